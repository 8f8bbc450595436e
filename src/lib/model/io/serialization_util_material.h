#pragma once
// The Lua forms of a material file's parts: the material type and the two texture
// operation enumerations by their names, and one table per property record whose
// keys are the record's field names, all optional (an absent key keeps the
// record's default). Writers write every key.
//
// Three records differ:
// - prop::ColorBlend reads "albedoScales" (a list of numbers) or else the single
//   "albedoScale", and "colors" (a list of {r, g, b}) or else the single "color";
//   it writes the two lists;
// - prop::Billboard reads "texCoords" as seven {u0, v0, u1, v1} or as 28 corner
//   pairs {u, v} (seven quads, of which corners 1 and 3 count); it writes the
//   seven quadruples;
// - prop::Map is a texture description table, or a string naming a texture the
//   program makes ("player-logo-array" for "?player-logo-array"); a table whose
//   file name begins with "?" raises ConversionException.

#include "lib/model/io/converter.h"
#include "lib/model/material.h"
#include "lib/model/materialtypes.h"

// The material types by their names in the type table.
constexpr EnumNames<MaterialType, kNumMaterialTypes> MakeMaterialTypeNames() {
  EnumNames<MaterialType, kNumMaterialTypes> names{"invalid material type: ", {}};
  for (int i = 0; i < kNumMaterialTypes; ++i) names.names[i] = {kMaterialTypes[i].type, kMaterialTypes[i].name};
  return names;
}
inline constexpr EnumNames<MaterialType, kNumMaterialTypes> kMaterialTypeNames = MakeMaterialTypeNames();

inline constexpr EnumNames<prop::Operation::Op, 4> kOperationOpNames = {
    "invalid operation type: ",
    {{prop::Operation::Op::NO_OP, "NO_OP"},
     {prop::Operation::Op::MULTIPLICATION, "MULTIPLICATION"},
     {prop::Operation::Op::OVERLAY, "OVERLAY"},
     {prop::Operation::Op::LINEAR_BURN, "LINEAR_BURN"}}};

inline constexpr EnumNames<prop::Operation::Mode, 3> kOperationModeNames = {
    "invalid operation mode: ",
    {{prop::Operation::Mode::TEXCOORD, "TEXCOORD"},
     {prop::Operation::Mode::WORLD_XY, "WORLD_XY"},
     {prop::Operation::Mode::NORMAL, "NORMAL"}}};

template <>
struct Converter<MaterialType> : EnumConverter<MaterialType, kMaterialTypeNames> {};
template <>
struct Converter<prop::Operation::Op> : EnumConverter<prop::Operation::Op, kOperationOpNames> {};
template <>
struct Converter<prop::Operation::Mode> : EnumConverter<prop::Operation::Mode, kOperationModeNames> {};

// The property records that are a plain list of keys.
template <>
struct Converter<prop::BasicProps> : RecordConverter<prop::BasicProps> {};
template <>
struct Converter<prop::TwoSidedNess> : RecordConverter<prop::TwoSidedNess> {};
template <>
struct Converter<prop::LightScale> : RecordConverter<prop::LightScale> {};
template <>
struct Converter<prop::AlphaScale> : RecordConverter<prop::AlphaScale> {};
template <>
struct Converter<prop::NormalScale> : RecordConverter<prop::NormalScale> {};
template <>
struct Converter<prop::AlphaTest> : RecordConverter<prop::AlphaTest> {};
template <>
struct Converter<prop::DirtRust> : RecordConverter<prop::DirtRust> {};
template <>
struct Converter<prop::FadeOutRange> : RecordConverter<prop::FadeOutRange> {};
template <>
struct Converter<prop::Operation> : RecordConverter<prop::Operation> {};
template <>
struct Converter<prop::PolygonOffset> : RecordConverter<prop::PolygonOffset> {};

// The two whose readers are not a plain list of keys.
template <>
struct Converter<prop::ColorBlend> : TableConverter {
  prop::ColorBlend operator()(const lua::Value& value) const;
  lua::Value operator()(const prop::ColorBlend& record) const;
};
template <>
struct Converter<prop::Billboard> : TableConverter {
  prop::Billboard operator()(const lua::Value& value) const;
  lua::Value operator()(const prop::Billboard& record) const;
};

// A table or a string; TypeName "table" names the wrong-type error of anything else.
template <>
struct Converter<prop::Map> : TableConverter {
  prop::Map operator()(const lua::Value& value) const;
  lua::Value operator()(const prop::Map& map) const;
};
