/*
 * Turns animations, event entries and colliders into Lua tables and back. Records whose form is
 * just their keys are given as Fields lists; the others are written out because they convert
 * units, look up names or choose the form of "params" by "type". Times and angles change unit on
 * the way: milliseconds and degrees in files, microseconds and radians in memory. File references
 * are the one form that depends on shared state, the repository behind s_currentAnimations, which
 * must be set and filled before such an animation is read or written.
 */
#include "lib/model/io/converter_model.h"

#include "lib/core/assert.h"
#include "lib/model/io/converter_record.h"

#include <cmath>
#include <cstdio>
#include <tuple>

// Translates between animation file names in Lua and ids in memory. While it is null, converting a
// FILE_REF animation fails an assertion; the other types do not use it.
const IdRep<AnimationFile*>* s_currentAnimations = nullptr;

namespace {

// pi/180 and its inverse's single-precision neighbour below 180/pi.
const float kDegToRad = 0.017453292f;
// Neither factor is exact in single precision, so an angle that is read and written back may
// differ in its last digits.
const float kRadToDeg = 57.295776f;

CVec3f Scaled(const CVec3f& v, float s) { return CVec3f(v.x * s, v.y * s, v.z * s); }

// The conversion runs after Get has returned, so it needs its own ReadAtKey for a range error to
// name "time" in its path.
std::int64_t GetTime(const lua::Table& table) {
  const double milliseconds = Get<double>(table, "time");
  return ReadAtKey("time", [&] { return MillisecondsToMicroseconds(milliseconds); });
}

}  // namespace

// Rounds to the nearest microsecond, halves upward: 0.0625 ms is 62.5, plus 0.5 is 63, floor 63;
// -0.0625 ms gives -62. A result outside int64 raises ConversionException with the original
// milliseconds in its text, since casting it would be undefined.
std::int64_t MillisecondsToMicroseconds(double milliseconds) {
  const double microseconds = std::floor(milliseconds * 1000.0 + 0.5);
  // The int64 range is [-2^63, 2^63); NaN fails both tests.
  if (microseconds >= -9223372036854775808.0 && microseconds < 9223372036854775808.0) {
    return static_cast<std::int64_t>(microseconds);
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", milliseconds);
  BOOST_THROW_EXCEPTION(ConversionException()
                        << error_infos::ErrorMessage(std::string("Number out of range (time expected): ") + text));
}

// --- animations --------------------------------------------------------------

Animation::KeyframeParamList::Keyframe Converter<Animation::KeyframeParamList::Keyframe>::operator()(
    const lua::Value& value) const {
  const lua::Table& table = AsTable(value);
  Animation::KeyframeParamList::Keyframe keyframe;
  keyframe.time = GetTime(table);
  // Read into a separate vector so that keyframe.rot only ever receives radians. Without "rot" the
  // default vector is scaled instead; only "time" is required.
  CVec3f degrees;
  GetOptional(degrees, table, "rot");
  keyframe.rot = Scaled(degrees, kDegToRad);
  GetOptional(keyframe.transl, table, "transl");
  return keyframe;
}

lua::Value Converter<Animation::KeyframeParamList::Keyframe>::operator()(
    const Animation::KeyframeParamList::Keyframe& keyframe) const {
  lua::Table table;
  table.Put("time", Write(MicrosecondsToMilliseconds(keyframe.time)));
  // Undoes the reader's scaling; dropping it on one side alone would change every rotation on each
  // load and save.
  table.Put("rot", Write(Scaled(keyframe.rot, kRadToDeg)));
  table.Put("transl", Write(keyframe.transl));
  return table;
}

template <>
struct Fields<Animation::KeyframeParamList> {
  // Both keys must be present, but an empty "keyframes" table is accepted and gives an empty list.
  typedef Animation::KeyframeParamList R;
  static constexpr auto kList = std::make_tuple(Required("origin", &R::origin), Required("keyframes", &R::keyframes));
};
template struct RecordConverter<Animation::KeyframeParamList>;

Animation::KeyframeMatrixParamList::Keyframe Converter<Animation::KeyframeMatrixParamList::Keyframe>::operator()(
    const lua::Value& value) const {
  const lua::Table& table = AsTable(value);
  Animation::KeyframeMatrixParamList::Keyframe keyframe;
  keyframe.time = GetTime(table);
  // Required, unlike "rot" and "transl" of the other keyframe form: a matrix keyframe without its
  // matrix is an error, not an identity.
  Get(keyframe.transf, table, "transf");
  return keyframe;
}

lua::Value Converter<Animation::KeyframeMatrixParamList::Keyframe>::operator()(
    const Animation::KeyframeMatrixParamList::Keyframe& keyframe) const {
  lua::Table table;
  table.Put("time", Write(MicrosecondsToMilliseconds(keyframe.time)));
  table.Put("transf", Write(keyframe.transf));
  return table;
}

template <>
struct Fields<Animation::KeyframeMatrixParamList> {
  static constexpr auto kList = std::make_tuple(Required("keyframes", &Animation::KeyframeMatrixParamList::keyframes));
};
template struct RecordConverter<Animation::KeyframeMatrixParamList>;

// Resolves the name under "id" to a repository id at once, so the animation file has to be in the
// repository before the table that refers to it is read.
Animation::FileRefParamList Converter<Animation::FileRefParamList>::operator()(const lua::Value& value) const {
  VANDRELLE_ASSERT(s_currentAnimations != nullptr);
  const std::string name = Get<std::string>(AsTable(value), "id");
  Animation::FileRefParamList params;
  params.id = s_currentAnimations->FindId(name);
  if (params.id < 0) {
    // The name itself was read without error, so the key is added to the path here for the failed
    // lookup.
    ReadAtKey("id", [&] {
      BOOST_THROW_EXCEPTION(ConversionException() << error_infos::ErrorMessage("Animation file not loaded: " + name));
    });
  }
  return params;
}

lua::Value Converter<Animation::FileRefParamList>::operator()(const Animation::FileRefParamList& params) const {
  VANDRELLE_ASSERT(s_currentAnimations != nullptr);
  // The default id of -1 fails here: a FILE_REF animation must have been given a valid id before
  // it is written.
  VANDRELLE_ASSERT(params.id >= 0 && params.id < s_currentAnimations->Size());
  lua::Table table;
  // Files hold the name because the id is only an index into the current repository.
  table.Put("id", Write(s_currentAnimations->GetName(params.id)));
  return table;
}

Animation Converter<Animation>::operator()(const lua::Value& value) const {
  const lua::Table& table = AsTable(value);
  Animation animation;
  // Must come before "params", since the type decides which reader that table gets. The two
  // parameter records not selected keep their defaults.
  Get(animation.type, table, "type");
  switch (animation.type) {
    case Animation::Type::KEYFRAME:
      Get(animation.keyframeParams, table, "params");
      break;
    case Animation::Type::KEYFRAME_MATRIX:
      Get(animation.keyframeMatrixParams, table, "params");
      break;
    case Animation::Type::FILE_REF:
      Get(animation.fileRefParams, table, "params");
      break;
  }
  return animation;
}

// Writes only the record that the type selects; whatever the other two hold is not saved and comes
// back as defaults after a reload.
lua::Value Converter<Animation>::operator()(const Animation& animation) const {
  lua::Table table;
  table.Put("type", Write(animation.type));
  switch (animation.type) {
    case Animation::Type::KEYFRAME:
      table.Put("params", Write(animation.keyframeParams));
      break;
    case Animation::Type::KEYFRAME_MATRIX:
      table.Put("params", Write(animation.keyframeMatrixParams));
      break;
    case Animation::Type::FILE_REF:
      table.Put("params", Write(animation.fileRefParams));
      break;
  }
  return table;
}

// --- event entries -----------------------------------------------------------

template <>
struct Fields<EventConfigEntry> {
  // An entry that plays nothing still needs both keys, with an empty string as its name.
  static constexpr auto kList =
      std::make_tuple(Required("name", &EventConfigEntry::name), Required("forward", &EventConfigEntry::forward));
};
template struct RecordConverter<EventConfigEntry>;

// --- colliders ---------------------------------------------------------------

// The box and the cylinder: {halfExtents? = {0, 0, 0}}.
template <>
struct Fields<Collider::Box> {
  static constexpr auto kList = std::make_tuple(Optional("halfExtents", &Collider::Box::halfExtents));
};
template struct RecordConverter<Collider::Box>;

template <>
struct Fields<Collider::Cylinder> {
  static constexpr auto kList = std::make_tuple(Optional("halfExtents", &Collider::Cylinder::halfExtents));
};
template struct RecordConverter<Collider::Cylinder>;

// Nothing is read: any value will do.
Collider::Mesh Converter<Collider::Mesh>::operator()(const lua::Value&) const { return Collider::Mesh(); }

// An empty table keeps "params" present for this type too, as it is for the other shapes.
lua::Value Converter<Collider::Mesh>::operator()(const Collider::Mesh&) const { return lua::Value(lua::Table()); }

template <>
struct Fields<Collider::PointCloud> {
  static constexpr auto kList = std::make_tuple(Required("points", &Collider::PointCloud::points));
};
template struct RecordConverter<Collider::PointCloud>;

// Only "type" is required at the top level, although a default Collider already has one. A table
// with just type = "BOX" gives a selectable-by-default box with identity transform and zero half
// extents. Shapes other than the selected one stay at their defaults.
Collider Converter<Collider>::operator()(const lua::Value& value) const {
  const lua::Table& table = AsTable(value);
  Collider collider;
  GetOptional(collider.mode, table, "mode");
  Get(collider.type, table, "type");
  GetOptional(collider.transf, table, "transf");
  switch (collider.type) {
    case Collider::Type::BOX:
      GetOptional(collider.box, table, "params");
      break;
    case Collider::Type::CYLINDER:
      GetOptional(collider.cylinder, table, "params");
      break;
    case Collider::Type::MESH:
      GetOptional(collider.mesh, table, "params");
      break;
    case Collider::Type::POINT_CLOUD:
      // The one shape whose "params" must be present, because its point list is a required key.
      Get(collider.pointCloud, table, "params");
      break;
  }
  return collider;
}

// Puts mode and transform even when they equal the defaults, so the output does not rely on what
// the reader fills in. As with animations, only the selected shape is saved.
lua::Value Converter<Collider>::operator()(const Collider& collider) const {
  lua::Table table;
  table.Put("mode", Write(collider.mode));
  table.Put("type", Write(collider.type));
  table.Put("transf", Write(collider.transf));
  switch (collider.type) {
    case Collider::Type::BOX:
      table.Put("params", Write(collider.box));
      break;
    case Collider::Type::CYLINDER:
      table.Put("params", Write(collider.cylinder));
      break;
    case Collider::Type::MESH:
      table.Put("params", Write(collider.mesh));
      break;
    case Collider::Type::POINT_CLOUD:
      table.Put("params", Write(collider.pointCloud));
      break;
  }
  return table;
}
