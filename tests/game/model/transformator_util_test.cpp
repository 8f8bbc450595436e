/*
 * Tests how the transforms of a model's nodes are found and changed. CalcModelChildTransf is
 * checked on a small model by walking to a numbered node. Transform, Compose and TransformByAmount
 * are checked through UserTransf values, a mode and a matrix each, which the two transforming
 * functions change in a vector indexed by node number. Matrices are column-major, so elements 12
 * to 14 hold the translation.
 */
#include "game/model/transformator_util.h"

#include "../../lib/model/model_fixture.h"
#include "lib/model/model_util.h"
#include "lib/model/modelvisitor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

using namespace test_model;
using namespace transformator_util;

void ExpectNear(const CMat4f& a, const CMat4f& b) {
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(a.m[i], b.m[i], 1e-5f) << "element " << i;
}

// Level (node 0, playing "forever": a ramp of 2000) -> mesh (node 1) at (1, 0, 0),
// group (node 2) at (0, 2, 0) -> mesh (node 3) at (0, 0, 3).
struct NodeModel {
  NodeModel() {
    const int mesh = AddMesh(data, "m", {CVec3f()});
    const int group = AddGroup(data, "g", {MeshChild(mesh, Translation(0, 0, 3))});
    ModelLod lod;
    lod.children = {MeshChild(mesh, Translation(1, 0, 0)), GroupChild(group, Translation(0, 2, 0))};
    SetRows(lod);
    lod.animations["ramp"] = TimeRamp(2000);
    lod.events["forever"] = {{"ramp", true}, {"", true}, {"", true}};
    instance.modelId = AddModel(data, "model", {lod});
    instance.transf = Translation(10, 0, 0);
    // Looks the model up in data by its id, so it has to follow AddModel.
    model_util::MakeAnimDurationCache(data.groups, data.meshes, data.animations, data.models.Get(instance.modelId));
  }

  OwnedModelData data;
  ModelInstance instance;
};

TEST(CalcModelChildTransfTest, FindsANodeByItsWalkNumber) {
  NodeModel model;
  EXPECT_EQ(CalcModelChildTransf(0, model.instance, 0, nullptr, 0, &model.data), Translation(10, 0, 0));
  // At 1 ms the level's ramp has moved it by 1000.
  EXPECT_EQ(CalcModelChildTransf(0, model.instance, 0, nullptr, 1, &model.data), Translation(1010, 0, 0));
  EXPECT_EQ(CalcModelChildTransf(3, model.instance, 0, nullptr, 0, &model.data), Translation(10, 2, 3));

  const std::vector<UserTransf> overrides = {UserTransf(Translation(0, 0, 50))};
  // The override of node 0 replaces the instance's transform too: the 10 is gone from x, leaving
  // (0, 0, 50) plus the mesh's own (1, 0, 0). The vector may be shorter than the node count, as
  // node 1 has no entry.
  EXPECT_EQ(CalcModelChildTransf(1, model.instance, 0, &overrides, 0, &model.data), Translation(1, 0, 50));

  // No node 4: the identity.
  EXPECT_EQ(CalcModelChildTransf(4, model.instance, 0, nullptr, 0, &model.data), CMat4f::Identity());
}

TEST(CalcModelChildTransfTest, TheWalkerKeepsItsVisitor) {
  struct Counter : IModelInstanceVisitor {
    bool VisitGroup(const Group*, int, const CMat4f&) override { return ++calls > 0; }
    bool VisitMesh(int, int, const CMat4f&) override { return ++calls > 0; }
    void VisitSkinnedMesh(int, int, const std::vector<CMat4f>&) override {}
    int calls = 0;
  } counter;
  NodeModel model;
  ModelVisitor walker(&model.data, &counter);
  EXPECT_EQ(CalcModelChildTransf(walker, model.instance, 0, nullptr, 0, 2), Translation(10, 2, 0));
  EXPECT_EQ(walker.GetVisitor(), &counter);
  // The search borrows the caller's walker, but its visits must not reach the caller's visitor,
  // which has to be back in place afterwards.
  EXPECT_EQ(counter.calls, 0);
}

TEST(TransformTest, PartsSitBetweenTheirChildrenAndWheelsTurn) {
  vehicle_util::ModelInfo info;
  // The point moves by 2 along its direction: (0, 0, 0) + 2 * (1, 0, 0) = (2, 0, 0).
  info.pointInfos = {{2.0f}};
  // Node 5 between point 0 and node 3; node 6 on node 5 alone, then lifted; node 7 on point 0.
  info.groupInfos = {{5, {-1, 3}, CMat4f::Identity()}, {6, {5}, Translation(0, 0, 1)}, {7, {-1}, CMat4f::Identity()}};
  info.wheels = {{8, 0.5f}};
  const std::vector<std::pair<CVec3f, CVec3f>> points = {{CVec3f(0, 0, 0), CVec3f(1, 0, 0)}};
  std::vector<UserTransf> overrides(9);
  overrides[3] = MakeReplace(Translation(6, 4, 0));
  Transform(info, points, 1.0f, overrides);

  // Halfway between (2, 0, 0) and (6, 4, 0), X pointing from the first to the second.
  const float r = std::sqrt(0.5f);
  EXPECT_EQ(overrides[5].mode, UserTransf::REPLACE);
  ExpectNear(overrides[5].transf, MakeMatrix(CVec3f(r, r, 0), CVec3f(-r, r, 0), CVec3f(0, 0, 1), CVec3f(4, 2, 0)));
  EXPECT_EQ(overrides[6].mode, UserTransf::REPLACE);
  ExpectNear(overrides[6].transf, overrides[5].transf * Translation(0, 0, 1));
  ExpectNear(overrides[7].transf, Translation(2, 0, 0));

  EXPECT_EQ(overrides[8].mode, UserTransf::MULTIPLY);
  // The angle is distance over radius: 1.0 / 0.5 = 2 radians.
  ExpectNear(overrides[8].transf, MakeRotationY(2.0f));
  EXPECT_NEAR(overrides[8].transf.m[8], std::sin(2.0f), 1e-6f);
}

TEST(TransformTest, ComposingKeepsOrTurnsTheMode) {
  const CMat4f m = Translation(1, 0, 0);
  EXPECT_EQ(Compose(UserTransf(), m).mode, UserTransf::MULTIPLY);
  const UserTransf multiplied = Compose(MakeMultiply(Translation(0, 2, 0)), m);
  EXPECT_EQ(multiplied.mode, UserTransf::MULTIPLY);
  // Translations commute, so this result does not pin down the order in which Compose multiplies.
  EXPECT_EQ(multiplied.transf, Translation(1, 2, 0));
  EXPECT_EQ(Compose(MakeReplace(Translation(0, 2, 0)), m).mode, UserTransf::REPLACE);
}

TEST(TransformByAmountTest, AmountsPickNodeListsAndPushNodes) {
  vehicle_util::AmountConfig lists;
  lists.nodeLists = {{0}, {1}, {2}};
  lists.hiddenNodes = {3};
  vehicle_util::AmountConfig pushed;
  pushed.node = 4;
  pushed.extent = 2.0f;
  // The expected pushes fit a share of (amount - 2) / 8, held between 0 and 1, times the extent of
  // 2: 6 gives 0.5 and a push of 1, 12 gives 1.25, cut to 1, and a push of 2, and 0 gives none.
  // For the lists, 15 of 10 picks the last, 4 the middle and -3 the first.
  const std::vector<std::vector<vehicle_util::AmountRecord>> records = {{{10, 0, {lists}}, {8, 2, {pushed}}}};

  struct Case {
    int amount0;
    int amount1;
    int shownList;  // the list shrunk away
    float push;
  };
  for (const Case& c : {Case{15, 6, 2, 1.0f}, Case{4, 12, 1, 2.0f}, Case{-3, 0, 0, 0.0f}}) {
    std::vector<UserTransf> overrides(5);
    TransformByAmount([&](int j) { return j == 0 ? c.amount0 : c.amount1; }, 0, records, overrides);
    for (int node = 0; node < 3; ++node) {
      EXPECT_EQ(overrides[node].mode, node == c.shownList ? UserTransf::MULTIPLY : UserTransf::KEEP) << node;
    }
    // Hidden nodes are scaled to almost nothing, not removed; node 3 is hidden whatever the
    // amounts are.
    EXPECT_NEAR(overrides[c.shownList].transf.m[0], 0.0001f, 1e-9f);
    EXPECT_NEAR(overrides[3].transf.m[5], 0.0001f, 1e-9f);
    EXPECT_NEAR(overrides[4].transf.m[14], c.push, 1e-6f);
  }

  std::vector<UserTransf> overrides(5);
  // Calling an empty std::function throws, so the caller has to supply a working source of
  // amounts.
  EXPECT_THROW(TransformByAmount(std::function<int(int)>(), 0, records, overrides), std::bad_function_call);
}

}  // namespace
