/*
 * Exercises ModelVisitor by recording what it reports to an IModelInstanceVisitor and comparing
 * order, ids and world transforms. TimeRamp animations turn time into the translation x, so the
 * event time that was played can be read from m[12] of a reported transform. The small models fix
 * a known walk order, in which a parent is reported before its children and a skinned mesh after
 * its whole skeleton. A model whose events are played has its duration cache built first, and one
 * walker can be reused by setting another visitor. The last tests check CalcTransf and MakeTransf
 * without a walk.
 */
#include "lib/model/modelvisitor.h"

#include "lib/model/model_util.h"
#include "model_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace test_model;

// Records every report; answers false to the report numbered stopAt.
struct Recorder : IModelInstanceVisitor {
  struct Entry {
    std::string kind;  // "group", "mesh" or "skin"
    const Group* group;
    int id;
    int matConfig;
    CMat4f transf;
    std::vector<CMat4f> joints;
  };

  void SetInstance(const ModelInstance* i) override { instance = i; }
  bool VisitGroup(const Group* group, int matConfig, const CMat4f& transf) override {
    entries.push_back({"group", group, -1, matConfig, transf, {}});
    return Answer();
  }
  bool VisitMesh(int meshId, int matConfig, const CMat4f& transf) override {
    // Thrown before anything is recorded, to stand for a visitor that fails in the middle of a
    // walk.
    if (throwOnMesh) throw std::runtime_error("visitor failed");
    entries.push_back({"mesh", nullptr, meshId, matConfig, transf, {}});
    return Answer();
  }
  void VisitSkinnedMesh(int meshId, int matConfig, const std::vector<CMat4f>& joints) override {
    entries.push_back({"skin", nullptr, meshId, matConfig, CMat4f(), joints});
  }
  // Called after the entry is pushed, so size - 1 is the number of the current report. The default
  // stopAt of -1 never matches.
  bool Answer() const { return static_cast<int>(entries.size()) - 1 != stopAt; }

  std::vector<std::string> Kinds() const {
    std::vector<std::string> result;
    for (const Entry& e : entries) result.push_back(e.kind);
    return result;
  }

  std::vector<Entry> entries;
  const ModelInstance* instance = nullptr;
  int stopAt = -1;
  bool throwOnMesh = false;
};

void ExpectNear(const CMat4f& a, const CMat4f& b) {
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(a.m[i], b.m[i], 1e-4f) << "element " << i;
}

// A level with a ramp animation "a" of the given length played for itself by
// event e, and one mesh child.
struct RampModel {
  explicit RampModel(std::int64_t length, const std::string& event = "e") {
    const int mesh = AddMesh(data, "m", {CVec3f(0, 0, 0)});
    ModelLod lod;
    lod.children = {MeshChild(mesh, Translation(0, 0, 1))};
    SetRows(lod);
    lod.animations["a"] = TimeRamp(length);
    lod.events[event] = {{"a", true}, {"", true}};
    modelId = AddModel(data, "model", {lod});
    model_util::MakeAnimDurationCache(data.groups, data.meshes, data.animations, data.models.Get(modelId));
  }

  // The level's reported translation x: the event time the walk played.
  float PlayedTime(const ModelInstance& instance, std::int64_t clock) {
    Recorder recorder;
    ModelVisitor walker(&data, &recorder);
    walker.Visit(clock, instance, 0, nullptr);
    return recorder.entries.at(0).transf.m[12];
  }

  OwnedModelData data;
  int modelId;
};

// A level with mesh A at (1, 0, 0) and group G at (0, 2, 0) holding mesh B at
// (0, 0, 3); the instance stands at (10, 0, 0). Walk order: level, A, G, B.
struct SmallModel {
  SmallModel() {
    meshA = AddMesh(data, "a", {CVec3f()});
    const int meshB = AddMesh(data, "b", {CVec3f()});
    group = AddGroup(data, "g", {MeshChild(meshB, Translation(0, 0, 3))});
    ModelLod lod;
    lod.children = {MeshChild(meshA, Translation(1, 0, 0)), GroupChild(group, Translation(0, 2, 0))};
    SetRows(lod);
    lod.animations["a"] = TimeRamp(1000);  // never played: there is no event
    instance.modelId = AddModel(data, "model", {lod});
    instance.transf = Translation(10, 0, 0);
  }

  OwnedModelData data;
  int meshA;
  int group;
  ModelInstance instance;
};

TEST(ModelVisitorTest, PlainWalkReportsNodesInOrderWithWorldTransforms) {
  SmallModel model;
  Recorder recorder;
  ModelVisitor walker(&model.data, &recorder);
  walker.Visit(-1, model.instance, 0, nullptr);
  EXPECT_EQ(recorder.instance, &model.instance);
  ASSERT_EQ(recorder.Kinds(), (std::vector<std::string>{"group", "mesh", "group", "mesh"}));
  EXPECT_EQ(TranslationOf(recorder.entries[0].transf), CVec3f(10, 0, 0));
  EXPECT_EQ(recorder.entries[1].id, model.meshA);
  EXPECT_EQ(TranslationOf(recorder.entries[1].transf), CVec3f(11, 0, 0));
  const Group* group = model.data.groups.Get(model.group);
  EXPECT_EQ(recorder.entries[2].group, group);
  // The instance's (10, 0, 0), the group's (0, 2, 0) and the mesh's own (0, 0, 3) added up.
  EXPECT_EQ(TranslationOf(recorder.entries[3].transf), CVec3f(10, 2, 3));

  // A bare group walk reports no instance.
  Recorder bare;
  walker.SetVisitor(&bare);
  // The group starts at the given matrix and not at its place in the level, so its mesh ends at z
  // = 1 + 3 and y stays 0.
  walker.Visit(group, 0, Translation(0, 0, 1));
  EXPECT_EQ(bare.instance, nullptr);
  ASSERT_EQ(bare.Kinds(), (std::vector<std::string>{"group", "mesh"}));
  EXPECT_EQ(TranslationOf(bare.entries[1].transf), CVec3f(0, 0, 4));
}

// The ramp lasts 1000. Looping wraps the time, so -250 becomes 750 and exactly 1000 becomes 0;
// without looping it is held in 0..1000. Reverse plays the duration minus the time: 1000 - 750 =
// 250. With a startTime other than -1 the clock counts: clock 2 stands for 2000, less 1500 gives
// 500, and clock 3 less 500 gives 2500, which loops to 500.
TEST(ModelVisitorTest, InstanceEventTimeFollowsLoopReverseAndStartTime) {
  struct Case {
    bool loop;
    bool reverse;
    std::int64_t time;
    std::int64_t startTime;
    std::int64_t clock;  // milliseconds
    float played;
  };
  const Case cases[] = {
      {true, false, -250, -1, -1, 750}, {true, true, -250, -1, -1, 250}, {false, false, 1500, -1, -1, 1000},
      {false, false, -100, -1, -1, 0},  {false, true, 300, -1, -1, 700}, {true, false, 1000, -1, -1, 0},
      {false, false, 0, 1500, 2, 500},  {true, false, 0, 500, 3, 500},
  };
  RampModel model(1000);
  for (const Case& c : cases) {
    ModelInstance instance;
    instance.modelId = model.modelId;
    instance.event = "e";
    instance.loop = c.loop;
    instance.reverse = c.reverse;
    instance.time = c.time;
    instance.startTime = c.startTime;
    EXPECT_EQ(model.PlayedTime(instance, c.clock), c.played) << c.time << " " << c.startTime;
  }
}

TEST(ModelVisitorTest, ForeverEventRunsOnTheClockOnly) {
  RampModel model(1500, "forever");
  ModelInstance instance;
  instance.modelId = model.modelId;
  // No event is set on the instance, and the one named forever still plays: clock 2 is 2000, and
  // 2000 modulo the duration 1500 is 500.
  EXPECT_EQ(model.PlayedTime(instance, 2), 500);
  EXPECT_EQ(model.PlayedTime(instance, 0), 0);
  EXPECT_EQ(model.PlayedTime(instance, -1), 0);  // not played: the level's own transform
}

// A looping event of length 0 has no range to wrap the time into, so time 123 and clock 7 must
// both come out as 0.
TEST(ModelVisitorTest, EventsOfDurationZeroPlayAtTimeZero) {
  for (const char* event : {"e", "forever"}) {
    RampModel model(0, event);
    ModelInstance instance;
    instance.modelId = model.modelId;
    instance.event = "e";
    instance.loop = true;
    instance.time = 123;
    EXPECT_EQ(model.PlayedTime(instance, 7), 0) << event;
  }
}

// Adds a model of the level, plays its event "e" at time and returns the reports.
Recorder PlayEvent(ModelData& data, const ModelLod& lod, std::int64_t time) {
  ModelInstance instance;
  instance.modelId = AddModel(data, "model", {lod});
  instance.event = "e";
  instance.time = time;
  model_util::MakeAnimDurationCache(data.groups, data.meshes, data.animations, data.models.Get(instance.modelId));
  Recorder recorder;
  ModelVisitor walker(&data, &recorder);
  walker.Visit(-1, instance, 0, nullptr);
  // Callers read just the entries: the instance that the walk was given ends with this function.
  return recorder;
}

// The level's event e hands e2 to group child 0 (whose own animation w plays
// forward) and the reversed animation s to mesh child 1; its entry past the
// children names nothing that plays, for the walk and the durations alike.
TEST(ModelVisitorTest, EventsArePassedDownToChildren) {
  OwnedModelData data;
  Group* group = new Group;
  group->animations["w"] = TimeRamp(4000);
  group->events["e2"] = {{"w", true}};
  const int groupId = data.groups.Add("g", group);
  const int meshId = AddAnimatedMesh(data, "m", "s", 1000);

  ModelLod lod;
  lod.children = {GroupChild(groupId), MeshChild(meshId)};
  SetRows(lod);
  lod.events["e"] = {{"", true}, {"e2", true}, {"s", false}, {"no such animation", true}};
  const Recorder recorder = PlayEvent(data, lod, 300);
  EXPECT_EQ(data.models.Get(0)->event2duration.at("e"), 4000);
  ASSERT_EQ(recorder.Kinds(), (std::vector<std::string>{"group", "group", "mesh"}));
  EXPECT_EQ(recorder.entries[0].transf.m[12], 0);
  EXPECT_EQ(recorder.entries[1].transf.m[12], 300);
  EXPECT_EQ(recorder.entries[2].transf.m[12], 700);  // duration of s minus the event time
}

// In the test above, the reversed mesh entry s runs over its own length of 1000. A group's own
// reversed entry is mirrored in the length of the whole event instead, here the 5000 of long, so
// it reaches its start when the longest child animation ends.
TEST(ModelVisitorTest, ReversedGroupEntryUsesTheEventDurationAtTheGroup) {
  OwnedModelData data;
  const int meshId = AddAnimatedMesh(data, "m", "long", 5000);
  Group* group = new Group;
  group->children = {MeshChild(meshId)};
  SetRows(*group);
  group->animations["w"] = TimeRamp(1000);
  group->events["e3"] = {{"w", false}, {"long", true}};
  const int groupId = data.groups.Add("g", group);

  ModelLod lod;
  lod.children = {GroupChild(groupId)};
  SetRows(lod);
  lod.events["e"] = {{"", true}, {"e3", true}};
  const Recorder recorder = PlayEvent(data, lod, 4500);
  ASSERT_EQ(recorder.entries.size(), 3u);
  EXPECT_EQ(recorder.entries[1].transf.m[12], 500);   // 5000 - 4500, not 1000 - 4500
  EXPECT_EQ(recorder.entries[2].transf.m[12], 5000);  // w at 500, then long at 4500
}

TEST(ModelVisitorTest, OverridesApplyInWalkOrder) {
  SmallModel model;
  auto walk = [&](const std::vector<UserTransf>* overrides) {
    Recorder recorder;
    ModelVisitor walker(&model.data, &recorder);
    walker.Visit(-1, model.instance, 0, overrides);
    std::vector<CVec3f> result;
    for (const auto& e : recorder.entries) result.push_back(TranslationOf(e.transf));
    return result;
  };
  const std::vector<CVec3f> plain = walk(nullptr);

  const std::vector<UserTransf> keep(4, UserTransf());
  EXPECT_EQ(walk(&keep), plain);

  // Replacing sets the world transform itself: the instance offset of 10 is gone too, and the
  // children are placed from (0, 0, 100). Nodes past the end of the list get no override of their
  // own.
  const std::vector<UserTransf> replaceLevel = {UserTransf(Translation(0, 0, 100))};
  EXPECT_EQ(walk(&replaceLevel),
            (std::vector<CVec3f>{CVec3f(0, 0, 100), CVec3f(1, 0, 100), CVec3f(0, 2, 100), CVec3f(0, 2, 103)}));

  // Index 2 is the group child, the second child visited.
  const std::vector<UserTransf> multiplyGroup = {UserTransf(), UserTransf(), UserTransf(1, Translation(5, 0, 0))};
  EXPECT_EQ(walk(&multiplyGroup),
            (std::vector<CVec3f>{CVec3f(10, 0, 0), CVec3f(11, 0, 0), CVec3f(15, 2, 0), CVec3f(15, 2, 3)}));
}

// Level -> skinned group S (skin K) -> groups G1 (-> G2), G3 and mesh M.
struct SkinnedModel {
  SkinnedModel() {
    skin = AddMesh(data, "skin", {CVec3f()});
    mesh = AddMesh(data, "m", {CVec3f()});
    const int g2 = AddGroup(data, "g2", {});
    const int g1 = AddGroup(data, "g1", {GroupChild(g2, Translation(0, 0, 1))});
    const int g3 = AddGroup(data, "g3", {});
    skinned = AddGroup(data, "s", {GroupChild(g1, Translation(1, 0, 0)), GroupChild(g3), MeshChild(mesh)});
    // One row for each of the level's three configurations and one column for each of the three
    // children.
    data.groups.Get(skinned)->matConfigs = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    ModelLod lod;
    lod.children = {GroupChild(skinned, Translation(0, 4, 0), skin)};
    // One column, as the level has one child: configuration 2 of the level hands 2 to S.
    lod.matConfigs = {{0}, {1}, {2}};
    instance.modelId = AddModel(data, "model", {lod});
    instance.transf = Translation(5, 0, 0);
  }

  OwnedModelData data;
  int skin, mesh, skinned;
  ModelInstance instance;
};

TEST(ModelVisitorTest, SkinnedGroupReportsOneJointPerGroupOfItsSkeleton) {
  SkinnedModel model;
  model.instance.matConfig = 2;
  // Override 2 (G1) moves G1 and with it G2.
  const std::vector<UserTransf> overrides = {UserTransf(), UserTransf(), UserTransf(1, Translation(0, 1, 0))};
  Recorder recorder;
  ModelVisitor walker(&model.data, &recorder);
  walker.Visit(-1, model.instance, 0, &overrides);

  ASSERT_EQ(recorder.Kinds(), (std::vector<std::string>{"group", "group", "group", "group", "group", "mesh", "skin"}));
  const Recorder::Entry& skin = recorder.entries.back();
  EXPECT_EQ(skin.id, model.skin);
  // The group's row 2, clamped to the one configuration of the skin mesh.
  EXPECT_EQ(recorder.entries[1].matConfig, 2);
  EXPECT_EQ(skin.matConfig, 0);
  // A joint is the group's world transform with its rest placement taken out, so an unmoved group
  // shows just the instance offset (5, 0, 0). G1 stands at (5, 4, 0) + (1, 0, 0) + (0, 1, 0) = (6,
  // 5, 0) and rests at (1, 4, 0), which gives (5, 1, 0). G2 inherits the same move, and G3 does
  // not.
  ASSERT_EQ(skin.joints.size(), 4u);  // S, G1, G2, G3
  ExpectNear(skin.joints[0], Translation(5, 0, 0));
  ExpectNear(skin.joints[1], Translation(5, 1, 0));
  ExpectNear(skin.joints[2], Translation(5, 1, 0));
  ExpectNear(skin.joints[3], Translation(5, 0, 0));
  EXPECT_EQ(TranslationOf(recorder.entries[5].transf), CVec3f(5, 4, 0));

  // The walker is ready for another walk with the same skeleton.
  Recorder again;
  walker.SetVisitor(&again);
  walker.Visit(-1, model.instance, 0, nullptr);
  // Joints left over from the first walk would make this more than 4.
  EXPECT_EQ(again.entries.back().joints.size(), 4u);
}

TEST(ModelVisitorTest, StoppedOrFailedWalkLeavesTheWalkerReady) {
  SkinnedModel model;
  ModelVisitor walker(&model.data, nullptr);

  Recorder stopAtLevel;
  // Report 0 is the level, so a false answer there ends the walk before any child.
  stopAtLevel.stopAt = 0;
  walker.SetVisitor(&stopAtLevel);
  walker.Visit(-1, model.instance, 0, nullptr);
  EXPECT_EQ(stopAtLevel.Kinds(), std::vector<std::string>{"group"});

  Recorder stopInSkeleton;
  stopInSkeleton.stopAt = 3;  // G2
  walker.SetVisitor(&stopInSkeleton);
  walker.Visit(-1, model.instance, 0, nullptr);
  EXPECT_EQ(stopInSkeleton.Kinds(), (std::vector<std::string>{"group", "group", "group", "group"}));

  Recorder failing;
  // The exception leaves the walk at M, when S, G1, G2 and G3 have already been visited as joints.
  failing.throwOnMesh = true;
  walker.SetVisitor(&failing);
  EXPECT_THROW(walker.Visit(-1, model.instance, 0, nullptr), std::runtime_error);

  Recorder full;
  walker.SetVisitor(&full);
  walker.Visit(-1, model.instance, 0, nullptr);
  // All seven reports come, so neither the stops nor the exception left a half-finished skeleton
  // behind.
  EXPECT_EQ(full.entries.size(), 7u);
}

TEST(ModelVisitorTest, SkinInsideASkinIsWalkedAsPartOfTheOuterSkeleton) {
  OwnedModelData data;
  const int outerSkin = AddMesh(data, "outer", {CVec3f()});
  const int innerSkin = AddMesh(data, "inner", {CVec3f()});
  const int leaf = AddGroup(data, "leaf", {});
  const int inner = AddGroup(data, "inner", {GroupChild(leaf)});
  const int outer = AddGroup(data, "outer", {GroupChild(inner, CMat4f::Identity(), innerSkin)});
  ModelLod lod;
  lod.children = {GroupChild(outer, CMat4f::Identity(), outerSkin)};
  SetRows(lod);
  ModelInstance instance;
  instance.modelId = AddModel(data, "model", {lod});

  Recorder recorder;
  ModelVisitor walker(&data, &recorder);
  walker.Visit(-1, instance, 0, nullptr);
  ASSERT_EQ(recorder.Kinds(), (std::vector<std::string>{"group", "group", "group", "group", "skin"}));
  EXPECT_EQ(recorder.entries.back().id, outerSkin);
  // The groups outer, inner and leaf each give a joint. The inner skin produces no report of its
  // own; its group counts as a plain joint of the outer one.
  EXPECT_EQ(recorder.entries.back().joints.size(), 3u);
}

// Rz(a) * Ry(b) * Rx(c) built from the elementary rotations.
CMat4f ReferenceRotation(float a, float b, float c) {
  CMat4f rz = CMat4f::Identity(), ry = CMat4f::Identity(), rx = CMat4f::Identity();
  // Elements are stored by column: m[1] is row 1 of column 0, and the translation x sits in m[12].
  rz.m[0] = std::cos(a), rz.m[1] = std::sin(a), rz.m[4] = -std::sin(a), rz.m[5] = std::cos(a);
  ry.m[0] = std::cos(b), ry.m[2] = -std::sin(b), ry.m[8] = std::sin(b), ry.m[10] = std::cos(b);
  rx.m[5] = std::cos(c), rx.m[6] = std::sin(c), rx.m[9] = -std::sin(c), rx.m[10] = std::cos(c);
  return rz * ry * rx;
}

TEST(CalcTransfTest, KeyframesRotateAboutTheOriginThenTranslate) {
  Animation animation;
  animation.keyframeParams.origin = CVec3f(1, 2, 3);
  // A key is time, rotation and translation. The rotation's x, y and z are the angles a, b and c
  // of ReferenceRotation, that is, about Z, Y and X in that order.
  animation.keyframeParams.keyframes = {{0, CVec3f(0, 0, 0), CVec3f(0, 0, 0)},
                                        {1000, CVec3f(2.0f, 0.8f, -1.2f), CVec3f(4, 8, 12)}};
  const CMat4f rotation = ReferenceRotation(0.5f, 0.2f, -0.3f);
  // A quarter of the way gives the angles (0.5, 0.2, -0.3) and the translation (1, 2, 3), which
  // here equals the origin. A point is moved by minus the origin, rotated, moved back and then
  // translated.
  const CMat4f expected = Translation(1, 2, 3) * Translation(1, 2, 3) * rotation * Translation(-1, -2, -3);
  ExpectNear(CalcTransf(nullptr, animation, 250), expected);  // r = 0.25

  // The first factor joins the key's (4, 8, 12) and the origin (1, 2, 3). Times past the last key
  // hold it.
  const CMat4f last = Translation(5, 10, 15) * ReferenceRotation(2.0f, 0.8f, -1.2f) * Translation(-1, -2, -3);
  ExpectNear(CalcTransf(nullptr, animation, 1000), last);
  ExpectNear(CalcTransf(nullptr, animation, 5000), last);
  EXPECT_EQ(CalcTransf(nullptr, animation, -10), CMat4f::Identity());
  EXPECT_EQ(CalcTransf(nullptr, Animation(), 10), CMat4f::Identity());  // no keys
}

TEST(CalcTransfTest, MatrixKeysAndAnimationFilesInterpolateElementwise) {
  OwnedModelData data;
  AnimationFile* file = new AnimationFile;
  file->times = {0, 1000, 3000};
  file->transfs = {CMat4f::Identity(), Translation(8, 0, 0), Translation(8, 4, 0)};
  Animation fileRef;
  fileRef.type = Animation::Type::FILE_REF;
  fileRef.fileRefParams.id = data.animations.Add("track", file);
  // 500 is halfway between the keys at 0 and 1000, so x is 4. 2000 is halfway between 1000 and
  // 3000, so y is 2: the fraction is taken within the interval around the time, however long that
  // is.
  EXPECT_EQ(TranslationOf(CalcTransf(&data, fileRef, 500)), CVec3f(4, 0, 0));
  EXPECT_EQ(TranslationOf(CalcTransf(&data, fileRef, 2000)), CVec3f(8, 2, 0));
  EXPECT_EQ(TranslationOf(CalcTransf(&data, fileRef, 3000)), CVec3f(8, 4, 0));

  const Animation ramp = TimeRamp(1000);
  EXPECT_EQ(CalcTransf(&data, ramp, 250).m[12], 250.0f);
  EXPECT_EQ(CalcTransf(&data, ramp, 0), CMat4f::Identity());
}

// Scaled, then turned a quarter counterclockwise about +Z, then moved: each axis
// tells one step apart from the others.
TEST(PlacementTest, ScalesThenTurnsAboutZThenMoves) {
  // Point (1, 0, 0) goes to (2, 0, 0), then (0, 2, 0), then (1, 4, 3). Moving before turning or
  // scaling would also change where the origin ends up, which must be (1, 2, 3).
  const CMat4f m = MakeTransf(Placement{CVec3f(1, 2, 3), static_cast<float>(M_PI / 2), 2.0f});
  const struct {
    CVec3f point;
    CVec3f placed;
  } cases[] = {{CVec3f(0, 0, 0), CVec3f(1, 2, 3)},
               {CVec3f(1, 0, 0), CVec3f(1, 4, 3)},
               {CVec3f(0, 1, 0), CVec3f(-1, 2, 3)},
               {CVec3f(0, 0, 1), CVec3f(1, 2, 5)}};
  for (const auto& c : cases) {
    const CVec4f p = m * CVec4f(c.point, 1.0f);
    // A tolerance is needed because the cosine of a float near pi / 2 is not exactly 0.
    EXPECT_NEAR(p.x, c.placed.x, 1e-6f);
    EXPECT_NEAR(p.y, c.placed.y, 1e-6f);
    EXPECT_NEAR(p.z, c.placed.z, 1e-6f);
    EXPECT_EQ(p.w, 1.0f);
  }
  EXPECT_EQ(MakeTransf(Placement()), CMat4f::Identity());
}

}  // namespace
