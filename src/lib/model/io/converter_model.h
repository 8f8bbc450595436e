#pragma once
// The Lua forms of the records that model, level, group and mesh tables embed:
// animations with their three kinds of parameters, event entries and the collider
// with its four shapes. All are tables ("table" in the wrong-type message);
// enumerations are their exact upper-case names.
//
//   animation  {type = "KEYFRAME" | "KEYFRAME_MATRIX" | "FILE_REF", params = {...}}
//     KEYFRAME         params {origin = {x, y, z}, keyframes = {{time, rot?, transl?}, ...}}
//     KEYFRAME_MATRIX  params {keyframes = {{time, transf = 16 numbers}, ...}}
//     FILE_REF         params {id = animation file name}
//   event entry {name, forward}
//   collider   {mode? = "DEFAULT", type, transf? = identity, params}
//     BOX, CYLINDER    params? {halfExtents? = {0, 0, 0}}; MESH: params unread;
//     POINT_CLOUD      params {points = {{x, y, z}, ...}}
//
// Key times are milliseconds in files and int64 microseconds in memory; keyframe
// angles degrees in files and radians in memory. Writers write every key of the
// record (zeros included), and an animation only the params of its type.
//
// "FILE_REF" animations name animation files, resolved in s_currentAnimations; a
// name that is not loaded raises ConversionException "Animation file not loaded: <name>".

#include "lib/model/animation.h"
#include "lib/model/collider.h"
#include "lib/model/io/converter.h"
#include "lib/util/idrep.h"

#include <cstdint>
#include <string>

// A file time in milliseconds as microseconds, floor(t * 1000 + 0.5) in double
// precision; a time that is not finite or beyond the int64 range raises
// ConversionException "Number out of range (time expected): <t>".
std::int64_t MillisecondsToMicroseconds(double milliseconds);
// A time in memory as the file's milliseconds.
inline double MicrosecondsToMilliseconds(std::int64_t microseconds) { return microseconds / 1000.0; }

// The animation files that "FILE_REF" animations name, looked up exactly as
// written. Every reader and writer that can meet an animation points it at its
// repository before it converts anything.
extern const IdRep<AnimationFile*>* s_currentAnimations;

inline constexpr EnumNames<Animation::Type, 3> kAnimationTypeNames = {
    "invalid animation type: ",
    {{Animation::Type::KEYFRAME, "KEYFRAME"},
     {Animation::Type::KEYFRAME_MATRIX, "KEYFRAME_MATRIX"},
     {Animation::Type::FILE_REF, "FILE_REF"}}};

inline constexpr EnumNames<Collider::Mode, 2> kColliderModeNames = {
    "invalid collider mode: ",
    {{Collider::Mode::DEFAULT, "DEFAULT"}, {Collider::Mode::NON_SELECTABLE, "NON_SELECTABLE"}}};

inline constexpr EnumNames<Collider::Type, 4> kColliderTypeNames = {"invalid collider type: ",
                                                                    {{Collider::Type::BOX, "BOX"},
                                                                     {Collider::Type::CYLINDER, "CYLINDER"},
                                                                     {Collider::Type::MESH, "MESH"},
                                                                     {Collider::Type::POINT_CLOUD, "POINT_CLOUD"}}};

template <>
struct Converter<Animation::Type> : EnumConverter<Animation::Type, kAnimationTypeNames> {};
template <>
struct Converter<Collider::Mode> : EnumConverter<Collider::Mode, kColliderModeNames> {};
template <>
struct Converter<Collider::Type> : EnumConverter<Collider::Type, kColliderTypeNames> {};

// The records with rules of their own: a reader from a lua::Value and a writer to a
// new table.
#define VANDRELLE_RECORD_CONVERTER(T)             \
  template <>                                     \
  struct Converter<T> : TableConverter {          \
    T operator()(const lua::Value& value) const;  \
    lua::Value operator()(const T& record) const; \
  }

VANDRELLE_RECORD_CONVERTER(Animation::KeyframeParamList::Keyframe);
VANDRELLE_RECORD_CONVERTER(Animation::KeyframeMatrixParamList::Keyframe);
VANDRELLE_RECORD_CONVERTER(Animation::FileRefParamList);
VANDRELLE_RECORD_CONVERTER(Animation);
VANDRELLE_RECORD_CONVERTER(Collider::Mesh);
VANDRELLE_RECORD_CONVERTER(Collider);

#undef VANDRELLE_RECORD_CONVERTER

// The records that are a plain list of keys.
template <>
struct Converter<Animation::KeyframeParamList> : RecordConverter<Animation::KeyframeParamList> {};
template <>
struct Converter<Animation::KeyframeMatrixParamList> : RecordConverter<Animation::KeyframeMatrixParamList> {};
template <>
struct Converter<EventConfigEntry> : RecordConverter<EventConfigEntry> {};
template <>
struct Converter<Collider::Box> : RecordConverter<Collider::Box> {};
template <>
struct Converter<Collider::Cylinder> : RecordConverter<Collider::Cylinder> {};
template <>
struct Converter<Collider::PointCloud> : RecordConverter<Collider::PointCloud> {};
