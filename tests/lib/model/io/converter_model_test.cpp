/*
 * These tests pass hand-built Lua tables through Read and Write for animations, event entries and
 * colliders, then compare the structures in memory and the tables written back. The conversions
 * change units as well as form: times are scaled and rounded, and angles go through float
 * constants. Broken input runs inside Capture, and ExpectFailure compares the kind, the message
 * and the path of keys, innermost first. File references are the one conversion here that needs
 * outside state: s_currentAnimations must point at a repository while they are read or written.
 */
#include "lib/model/io/converter_model.h"

#include "conversion_failure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using conversion_failure::Capture;
using conversion_failure::ExpectFailure;

// The post-increment hands out the old key, so the first number lands under 1, where Lua arrays
// start, and the third under 3.
lua::Table Array(std::initializer_list<double> numbers) {
  lua::Table table;
  double key = 1;
  for (double n : numbers) table.Put(lua::Value(key++), n);
  return table;
}

// Holds nothing but the time, so that tests can see what the converter supplies for rot and
// transl, or add just the keys they need.
lua::Table Keyframe(double time) {
  lua::Table table;
  table.Put("time", time);
  return table;
}

// Points s_currentAnimations at files for the scope.
struct AnimationFiles {
  AnimationFiles() {
    // The first entry added gets id 0, which the FILE_REF test expects. The repository keeps the
    // address of track, a member of this same object.
    files.Add("a.ani", &track);
    s_currentAnimations = &files;
  }
  // Without this reset the global would keep pointing at files after its destruction, and a later
  // test would read a dead object.
  ~AnimationFiles() { s_currentAnimations = nullptr; }

  AnimationFile track;
  IdRep<AnimationFile*> files;
};

TEST(AnimationConverterTest, KeyTimesAreMillisecondsInFilesAndMicrosecondsInMemory) {
  // Each file time is multiplied by 1000 and rounded to the nearest integer: 0.0125 gives 12.5 and
  // becomes 13, where truncation would give 12, while 0.0124 gives 12.4 and becomes 12.
  const std::pair<double, std::int64_t> cases[] = {{12.5, 12500},
                                                   {0.0125, 13},
                                                   {0.0124, 12},
                                                   {1000, 1000000},
                                                   {-2.5, -2500}};
  for (const auto& c : cases) {
    EXPECT_EQ(Read<Animation::KeyframeParamList::Keyframe>(Keyframe(c.first)).time, c.second) << c.first;
    // Matrix keyframes have a converter of their own, so the same times are checked there with an
    // identity matrix added.
    lua::Table matrixKey = Keyframe(c.first);
    matrixKey.Put("transf", Write(CMat4f::Identity()));
    EXPECT_EQ(Read<Animation::KeyframeMatrixParamList::Keyframe>(matrixKey).time, c.second) << c.first;
  }
  Animation::KeyframeParamList::Keyframe keyframe;
  keyframe.time = 1000000;
  // Writing divides by 1000 again, so 1000000 microseconds become 1000.0 in the table.
  EXPECT_EQ(boost::get<lua::Table>(Write(keyframe)).Get("time"), lua::Value(1000.0));

  // Neither value fits a 64-bit integer, so the reader has to raise instead of converting. The
  // message shows 17 significant digits, hence the long form of 1e300. NaN compares unequal to
  // everything, which is why the test for the expected text asks about 1e300.
  for (double bad : {std::nan(""), 1e300}) {
    ExpectFailure(Capture([&] { Read<Animation::KeyframeParamList::Keyframe>(Keyframe(bad)); }), "ConversionException",
                  bad == 1e300 ? "Number out of range (time expected): 1.0000000000000001e+300"
                               : "Number out of range (time expected): nan",
                  {"time"});
  }
}

TEST(AnimationConverterTest, AnglesAreDegreesInFilesAndRadiansInMemory) {
  lua::Table table = Keyframe(0);
  table.Put("rot", Array({90, 0, -45}));
  const auto keyframe = Read<Animation::KeyframeParamList::Keyframe>(table);
  EXPECT_EQ(keyframe.rot.x, 1.5707964f);
  EXPECT_EQ(keyframe.transl, CVec3f());
  const lua::Table written = boost::get<lua::Table>(Write(keyframe));
  // Going to radians and back multiplies by two rounded float constants, which need not restore
  // -45 exactly. The expected number is therefore computed in float with the same constants and
  // only then widened.
  EXPECT_EQ(written.Get("rot"), lua::Value(Array({90, 0, static_cast<double>(-45.0f * 0.017453292f * 57.295776f)})));
  // The index of the variant's active alternative: the rotation must be stored as a table.
  EXPECT_EQ(written.Get("rot").which(), 4);

  // Without rot and transl: zeros, and both are written.
  const lua::Table plain = boost::get<lua::Table>(Write(Read<Animation::KeyframeParamList::Keyframe>(Keyframe(5))));
  EXPECT_EQ(plain.Get("rot"), lua::Value(Array({0, 0, 0})));
  EXPECT_EQ(plain.Get("transl"), lua::Value(Array({0, 0, 0})));
}

lua::Table AnimationTable(const char* type, const lua::Table& params) {
  lua::Table table;
  table.Put("type", type);
  table.Put("params", params);
  return table;
}

TEST(AnimationConverterTest, EachTypeReadsAndWritesItsOwnParams) {
  // Looks unused but must outlive the reads and writes below: reading FILE_REF turns the name
  // "a.ani" into an id through the global, and writing turns the id back into the name.
  AnimationFiles files;
  lua::Table keyframes;
  keyframes.Put(lua::Value(1.0), Keyframe(0));
  keyframes.Put(lua::Value(2.0), Keyframe(250));
  lua::Table keyframeParams;
  keyframeParams.Put("origin", Array({1, 2, 3}));
  keyframeParams.Put("keyframes", keyframes);
  lua::Table matrixKey = Keyframe(10);
  matrixKey.Put("transf", Write(CMat4f::Identity()));
  lua::Table matrixKeys;
  matrixKeys.Put(lua::Value(1.0), matrixKey);
  lua::Table matrixParams;
  matrixParams.Put("keyframes", matrixKeys);
  lua::Table fileParams;
  fileParams.Put("id", "a.ani");

  const Animation keyframe = Read<Animation>(AnimationTable("KEYFRAME", keyframeParams));
  EXPECT_EQ(keyframe.type, Animation::Type::KEYFRAME);
  EXPECT_EQ(keyframe.keyframeParams.origin, CVec3f(1, 2, 3));
  ASSERT_EQ(keyframe.keyframeParams.keyframes.size(), 2u);
  EXPECT_EQ(keyframe.keyframeParams.keyframes[1].time, 250000);

  const Animation matrix = Read<Animation>(AnimationTable("KEYFRAME_MATRIX", matrixParams));
  ASSERT_EQ(matrix.keyframeMatrixParams.keyframes.size(), 1u);
  EXPECT_EQ(matrix.keyframeMatrixParams.keyframes[0].time, 10000);
  // Only the params of the animation's own type are filled; those of the other types keep their
  // defaults.
  EXPECT_TRUE(matrix.keyframeParams.keyframes.empty());

  const Animation fileRef = Read<Animation>(AnimationTable("FILE_REF", fileParams));
  EXPECT_EQ(fileRef.fileRefParams.id, 0);

  // Written back: the same tables, keyframes completed with zero rot and transl.
  lua::Table complete = keyframeParams;
  // The nested tables are reached by reference, so the loop edits complete in place. Reading
  // filled the missing rotations and translations with zeros, and writing puts both keys out for
  // each keyframe.
  for (auto& entry : boost::get<lua::Table>(complete.entries.at(lua::Value("keyframes"))).entries) {
    lua::Table& key = boost::get<lua::Table>(entry.second);
    key.Put("rot", Array({0, 0, 0}));
    key.Put("transl", Array({0, 0, 0}));
  }
  EXPECT_EQ(Write(keyframe), lua::Value(AnimationTable("KEYFRAME", complete)));
  EXPECT_EQ(Write(matrix), lua::Value(AnimationTable("KEYFRAME_MATRIX", matrixParams)));
  EXPECT_EQ(Write(fileRef), lua::Value(AnimationTable("FILE_REF", fileParams)));
}

TEST(AnimationConverterTest, BrokenAnimationsRaiseWithTheirKeyPath) {
  AnimationFiles files;
  // Only "a.ani" is registered, so the lookup of this name has to fail.
  lua::Table unknownFile;
  unknownFile.Put("id", "b.ani");
  ExpectFailure(Capture([&] { Read<Animation>(AnimationTable("FILE_REF", unknownFile)); }), "ConversionException",
                "Animation file not loaded: b.ani", {"id", "params"});
  // Type names are matched with their case, so the lower-case form is unknown. It raises a
  // ConfigException, unlike the structural errors around it.
  ExpectFailure(Capture([&] { Read<Animation>(AnimationTable("keyframe", lua::Table())); }), "ConfigException",
                "invalid animation type: keyframe", {"type"});
  ExpectFailure(Capture([&] { Read<Animation>(AnimationTable("KEYFRAME", lua::Table())); }), "ConversionException",
                "Required key not found: origin", {"origin", "params"});
  ExpectFailure(Capture([&] { Read<Animation>(lua::Value(5.0)); }), "ConversionException",
                "Wrong data type (table expected)");

  lua::Table keyframes;
  keyframes.Put(lua::Value(1.0), Keyframe(0));
  // The second keyframe has no time. The expected path goes from "time" to "keyframes" to "params"
  // without saying which element failed.
  keyframes.Put(lua::Value(2.0), lua::Table());
  lua::Table params;
  params.Put("origin", Array({0, 0, 0}));
  params.Put("keyframes", keyframes);
  ExpectFailure(Capture([&] { Read<Animation>(AnimationTable("KEYFRAME", params)); }), "ConversionException",
                "Required key not found: time", {"time", "keyframes", "params"});
}

TEST(EventConfigEntryConverterTest, NameAndForwardAreRequired) {
  lua::Table table;
  table.Put("name", "open");
  // A stored false must count as present; only the absent key further down may raise.
  table.Put("forward", false);
  const EventConfigEntry entry = Read<EventConfigEntry>(table);
  EXPECT_EQ(entry.name, "open");
  EXPECT_FALSE(entry.forward);
  EXPECT_EQ(Write(entry), lua::Value(table));

  lua::Table noForward;
  noForward.Put("name", "open");
  ExpectFailure(Capture([&] { Read<EventConfigEntry>(noForward); }), "ConversionException",
                "Required key not found: forward", {"forward"});
}

lua::Table ColliderTable(const char* type) {
  lua::Table table;
  table.Put("type", type);
  return table;
}

TEST(ColliderConverterTest, ReadsTheShapeItsTypeSelects) {
  lua::Table box = ColliderTable("BOX");
  // With nothing but a type, the mode, the transform and the extents all fall back to defaults.
  Collider collider = Read<Collider>(box);
  EXPECT_EQ(collider.type, Collider::Type::BOX);
  EXPECT_EQ(collider.mode, Collider::Mode::DEFAULT);
  EXPECT_EQ(collider.transf, CMat4f::Identity());
  EXPECT_EQ(collider.box.halfExtents, CVec3f());

  lua::Table extents;
  extents.Put("halfExtents", Array({1, 2, 3}));
  lua::Table cylinder = ColliderTable("CYLINDER");
  cylinder.Put("mode", "NON_SELECTABLE");
  cylinder.Put("params", extents);
  collider = Read<Collider>(cylinder);
  EXPECT_EQ(collider.mode, Collider::Mode::NON_SELECTABLE);
  // Boxes and cylinders share the key "halfExtents", so the type alone decides which member
  // receives 1, 2, 3. The box member has to stay zero.
  EXPECT_EQ(collider.cylinder.halfExtents, CVec3f(1, 2, 3));
  EXPECT_EQ(collider.box.halfExtents, CVec3f());

  // A box with params that are not a table raises, as BrokenCollidersRaise shows, so a mesh
  // accepting a number here proves that its params are skipped.
  lua::Table mesh = ColliderTable("MESH");
  mesh.Put("params", 7.0);  // not read
  EXPECT_EQ(Read<Collider>(mesh).type, Collider::Type::MESH);

  lua::Table points;
  points.Put(lua::Value(1.0), Array({1, 0, 0}));
  lua::Table pointParams;
  pointParams.Put("points", points);
  lua::Table cloud = ColliderTable("POINT_CLOUD");
  cloud.Put("params", pointParams);
  EXPECT_EQ(Read<Collider>(cloud).pointCloud.points, std::vector<CVec3f>{CVec3f(1, 0, 0)});
}

TEST(ColliderConverterTest, WritesEveryKeyAndReadsBackTheSame) {
  Collider box;
  box.type = Collider::Type::BOX;
  box.box.halfExtents = CVec3f(1, 1, 2);
  // Moves the transform away from the identity, so that a transform lost on the way would show.
  box.transf.m[12] = 4;
  Collider cloud;
  cloud.type = Collider::Type::POINT_CLOUD;
  cloud.mode = Collider::Mode::NON_SELECTABLE;
  cloud.pointCloud.points = {CVec3f(0, 1, 2)};
  // The default collider joins as the MESH case, which has no shape data.
  for (const Collider& c : {box, cloud, Collider()}) {
    const lua::Value written = Write(c);
    const Collider back = Read<Collider>(written);
    EXPECT_EQ(back.type, c.type);
    EXPECT_EQ(back.mode, c.mode);
    EXPECT_EQ(back.transf, c.transf);
    // Both shapes are compared for each collider although only the selected one is written. This
    // holds because the other shape was left at its default.
    EXPECT_EQ(back.box.halfExtents, c.box.halfExtents);
    EXPECT_EQ(back.pointCloud.points, c.pointCloud.points);
    // Comparing the second written form with the first also covers fields without an expectation
    // of their own.
    EXPECT_EQ(Write(back), written);
  }
  const lua::Table mesh = boost::get<lua::Table>(Write(Collider()));
  // A mesh still gets an empty params table, so the written form has the same keys for each type.
  EXPECT_EQ(mesh.Get("params"), lua::Value(lua::Table()));
  EXPECT_EQ(mesh.Get("mode"), lua::Value("DEFAULT"));
  EXPECT_EQ(mesh.Get("type"), lua::Value("MESH"));
}

TEST(ColliderConverterTest, BrokenCollidersRaise) {
  // A point cloud cannot do without params, whereas a box reads with default extents.
  ExpectFailure(Capture([] { Read<Collider>(ColliderTable("POINT_CLOUD")); }), "ConversionException",
                "Required key not found: params", {"params"});
  ExpectFailure(Capture([] { Read<Collider>(ColliderTable("box")); }), "ConfigException", "invalid collider type: box",
                {"type"});
  lua::Table mode = ColliderTable("BOX");
  mode.Put("mode", "HIDDEN");
  ExpectFailure(Capture([&] { Read<Collider>(mode); }), "ConfigException", "invalid collider mode: HIDDEN", {"mode"});
  lua::Table params = ColliderTable("BOX");
  params.Put("params", "big");
  ExpectFailure(Capture([&] { Read<Collider>(params); }), "ConversionException", "Wrong data type (table expected)",
                {"params"});
}

}  // namespace
