#include "lib/model/io/converter_model.h"

#include "lib/core/assert.h"

#include <cmath>
#include <cstdio>

const IdRep<AnimationFile*>* s_currentAnimations = nullptr;

namespace {

// pi/180 and its inverse's single-precision neighbour below 180/pi.
const float kDegToRad = 0.017453292f;
const float kRadToDeg = 57.295776f;

CVec3f Scaled(const CVec3f& v, float s) { return CVec3f(v.x * s, v.y * s, v.z * s); }

std::int64_t GetTime(const lua::Table& table) {
  const double milliseconds = Get<double>(table, "time");
  return ReadAtKey("time", [&] { return MillisecondsToMicroseconds(milliseconds); });
}

// The box and the cylinder: {halfExtents? = {0, 0, 0}}.
template <class Shape>
Shape ReadHalfExtents(const lua::Value& value) {
  Shape shape;
  GetOptional(shape.halfExtents, AsTable(value), "halfExtents");
  return shape;
}

template <class Shape>
lua::Value WriteHalfExtents(const Shape& shape) {
  lua::Table table;
  table.Put("halfExtents", Write(shape.halfExtents));
  return table;
}

}  // namespace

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
  table.Put("rot", Write(Scaled(keyframe.rot, kRadToDeg)));
  table.Put("transl", Write(keyframe.transl));
  return table;
}

Animation::KeyframeParamList Converter<Animation::KeyframeParamList>::operator()(const lua::Value& value) const {
  const lua::Table& table = AsTable(value);
  Animation::KeyframeParamList params;
  Get(params.origin, table, "origin");
  Get(params.keyframes, table, "keyframes");
  return params;
}

lua::Value Converter<Animation::KeyframeParamList>::operator()(const Animation::KeyframeParamList& params) const {
  lua::Table table;
  table.Put("origin", Write(params.origin));
  table.Put("keyframes", Write(params.keyframes));
  return table;
}

Animation::KeyframeMatrixParamList::Keyframe Converter<Animation::KeyframeMatrixParamList::Keyframe>::operator()(
    const lua::Value& value) const {
  const lua::Table& table = AsTable(value);
  Animation::KeyframeMatrixParamList::Keyframe keyframe;
  keyframe.time = GetTime(table);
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

Animation::KeyframeMatrixParamList Converter<Animation::KeyframeMatrixParamList>::operator()(
    const lua::Value& value) const {
  Animation::KeyframeMatrixParamList params;
  Get(params.keyframes, AsTable(value), "keyframes");
  return params;
}

lua::Value Converter<Animation::KeyframeMatrixParamList>::operator()(
    const Animation::KeyframeMatrixParamList& params) const {
  lua::Table table;
  table.Put("keyframes", Write(params.keyframes));
  return table;
}

Animation::FileRefParamList Converter<Animation::FileRefParamList>::operator()(const lua::Value& value) const {
  VANDRELLE_ASSERT(s_currentAnimations != nullptr);
  const std::string name = Get<std::string>(AsTable(value), "id");
  Animation::FileRefParamList params;
  params.id = s_currentAnimations->FindId(name);
  if (params.id < 0) {
    ReadAtKey("id", [&] {
      BOOST_THROW_EXCEPTION(ConversionException() << error_infos::ErrorMessage("Animation file not loaded: " + name));
    });
  }
  return params;
}

lua::Value Converter<Animation::FileRefParamList>::operator()(const Animation::FileRefParamList& params) const {
  VANDRELLE_ASSERT(s_currentAnimations != nullptr);
  VANDRELLE_ASSERT(params.id >= 0 && params.id < s_currentAnimations->Size());
  lua::Table table;
  table.Put("id", Write(s_currentAnimations->GetName(params.id)));
  return table;
}

Animation Converter<Animation>::operator()(const lua::Value& value) const {
  const lua::Table& table = AsTable(value);
  Animation animation;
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

EventConfigEntry Converter<EventConfigEntry>::operator()(const lua::Value& value) const {
  const lua::Table& table = AsTable(value);
  EventConfigEntry entry;
  Get(entry.name, table, "name");
  Get(entry.forward, table, "forward");
  return entry;
}

lua::Value Converter<EventConfigEntry>::operator()(const EventConfigEntry& entry) const {
  lua::Table table;
  table.Put("name", Write(entry.name));
  table.Put("forward", Write(entry.forward));
  return table;
}

// --- colliders ---------------------------------------------------------------

Collider::Box Converter<Collider::Box>::operator()(const lua::Value& value) const {
  return ReadHalfExtents<Collider::Box>(value);
}

lua::Value Converter<Collider::Box>::operator()(const Collider::Box& box) const { return WriteHalfExtents(box); }

Collider::Cylinder Converter<Collider::Cylinder>::operator()(const lua::Value& value) const {
  return ReadHalfExtents<Collider::Cylinder>(value);
}

lua::Value Converter<Collider::Cylinder>::operator()(const Collider::Cylinder& cylinder) const {
  return WriteHalfExtents(cylinder);
}

// Nothing is read: any value will do.
Collider::Mesh Converter<Collider::Mesh>::operator()(const lua::Value&) const { return Collider::Mesh(); }

lua::Value Converter<Collider::Mesh>::operator()(const Collider::Mesh&) const { return lua::Value(lua::Table()); }

Collider::PointCloud Converter<Collider::PointCloud>::operator()(const lua::Value& value) const {
  Collider::PointCloud pointCloud;
  Get(pointCloud.points, AsTable(value), "points");
  return pointCloud;
}

lua::Value Converter<Collider::PointCloud>::operator()(const Collider::PointCloud& pointCloud) const {
  lua::Table table;
  table.Put("points", Write(pointCloud.points));
  return table;
}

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
      Get(collider.pointCloud, table, "params");
      break;
  }
  return collider;
}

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
