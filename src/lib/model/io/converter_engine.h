#pragma once
// The Lua forms of the engine's texture descriptions and their enumerations.
//
// A texture description is a table of the ten fields by their names, each optional
// (absent: the default description's value) and read in declaration order, so the
// first field that fails is the one reported; other keys are ignored. The writer
// writes all ten. Enumerations are their enumerator names.

#include "lib/model/io/converter.h"
#include "lib/renderer/texturedesc.h"

#include <string>

inline constexpr EnumNames<engine::TexType, 3> kTexTypeNames = {"invalid texture type: ",
                                                                {{engine::TexType::TWOD, "TWOD"},
                                                                 {engine::TexType::CUBE_MAP, "CUBE_MAP"},
                                                                 {engine::TexType::TWOD_ARRAY, "TWOD_ARRAY"}}};

inline constexpr EnumNames<engine::MagFilterMode, 2> kMagFilterModeNames = {
    "invalid mag filter mode: ",
    {{engine::MagFilterMode::NEAREST, "NEAREST"}, {engine::MagFilterMode::LINEAR, "LINEAR"}}};

inline constexpr EnumNames<engine::MinFilterMode, 3> kMinFilterModeNames = {
    "invalid min filter mode: ",
    {{engine::MinFilterMode::NEAREST, "NEAREST"},
     {engine::MinFilterMode::LINEAR, "LINEAR"},
     {engine::MinFilterMode::LINEAR_MIPMAP_LINEAR, "LINEAR_MIPMAP_LINEAR"}}};

inline constexpr EnumNames<engine::WrapMode, 2> kWrapModeNames = {
    "invalid wrap mode: ", {{engine::WrapMode::REPEAT, "REPEAT"}, {engine::WrapMode::CLAMP_TO_EDGE, "CLAMP_TO_EDGE"}}};

template <>
struct Converter<engine::TexType> : EnumConverter<engine::TexType, kTexTypeNames> {};
template <>
struct Converter<engine::MagFilterMode> : EnumConverter<engine::MagFilterMode, kMagFilterModeNames> {};
template <>
struct Converter<engine::MinFilterMode> : EnumConverter<engine::MinFilterMode, kMinFilterModeNames> {};
template <>
struct Converter<engine::WrapMode> : EnumConverter<engine::WrapMode, kWrapModeNames> {};

// {type, fileName, magFilter, minFilter, wrapS, wrapT, mipmapAlphaScale,
//  compressionAllowed, redGreen, scaleDownAllowed}
// A mipmapAlphaScale that is not a number (Lua's 0/0) raises ConversionException
// "Number out of range (float expected): nan" at its key: such a description
// would never equal itself, so no texture cache could find it again.
extern template struct RecordConverter<engine::TextureDesc>;
template <>
struct Converter<engine::TextureDesc> : RecordConverter<engine::TextureDesc> {
  using RecordConverter<engine::TextureDesc>::operator();
  engine::TextureDesc operator()(const lua::Value& value) const;
};

// The description of a texture that the program makes itself: the default
// description named "?" + name. Whoever registers, releases or names such a texture
// builds its description here, so that the descriptions compare equal.
engine::TextureDesc MakeCustomTextureDesc(const std::string& name);
