#pragma once
// The Lua forms of the engine's texture enumerations: their enumerator names.

#include "lib/model/io/converter.h"
#include "lib/renderer/texturedesc.h"

inline constexpr EnumNames<engine::TexType, 3> kTexTypeNames = {
    "invalid texture type: ",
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
    "invalid wrap mode: ",
    {{engine::WrapMode::REPEAT, "REPEAT"}, {engine::WrapMode::CLAMP_TO_EDGE, "CLAMP_TO_EDGE"}}};

template <>
struct Converter<engine::TexType> : EnumConverter<engine::TexType, kTexTypeNames> {};
template <>
struct Converter<engine::MagFilterMode> : EnumConverter<engine::MagFilterMode, kMagFilterModeNames> {};
template <>
struct Converter<engine::MinFilterMode> : EnumConverter<engine::MinFilterMode, kMinFilterModeNames> {};
template <>
struct Converter<engine::WrapMode> : EnumConverter<engine::WrapMode, kWrapModeNames> {};
