#include "lib/model/nodecounter.h"

#include "io/conversion_failure.h"
#include "model_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

using conversion_failure::Capture;
using conversion_failure::ExpectFailure;
using test_model::GroupChild;
using test_model::MeshChild;
using test_model::OwnedModelData;

// Groups g1 ... gn, each listing the next `times` times; gn lists the bottom child
// (mesh 0 unless given) `times` times. g1 comes out as the last id.
int AddShared(OwnedModelData& data, int n, int times, const Child& bottom = MeshChild(0)) {
  int below = -1;
  for (int i = n; i >= 1; --i) {
    const Child child = below < 0 ? bottom : GroupChild(below);
    below = test_model::AddGroup(data, "g" + std::to_string(i) + ".grp", std::vector<Child>(times, child));
  }
  return below;
}

// A child that is a node and draws nothing: a group without children.
Child Empty(OwnedModelData& data) { return GroupChild(test_model::AddGroup(data, "empty.grp", {})); }

// A mesh of one sub-mesh of the given triangles.
int AddTriangles(OwnedModelData& data, const std::string& name, int triangles) {
  return test_model::AddMesh(data, name, std::vector<CVec3f>(3 * static_cast<std::size_t>(triangles)));
}

Group Level(const std::vector<Child>& children) {
  Group level;
  level.children = children;
  return level;
}

// Nodes, sub-meshes and triangles.
std::vector<std::int64_t> Of(const NodeCounter::Counts& counts) {
  return {counts.nodes, counts.subMeshes, counts.triangles};
}

TEST(NodeCounterTest, CountsEveryPathSubMeshAndRow) {
  OwnedModelData data;
  AddTriangles(data, "m.msh", 1);
  // Three sub-meshes, the first of two triangles, the others without indices.
  const int three = AddTriangles(data, "three.msh", 2);
  data.meshes.Get(three)->groups.resize(3);
  // g3: 1 + 2 meshes = 3; g2: 1 + 2 x 3 = 7; g1: 15 nodes, 8 meshes drawn.
  const int g1 = AddShared(data, 3, 2);
  NodeCounter counter(&data.groups, &data.meshes);
  counter.AddLevel(Level({GroupChild(g1), MeshChild(0)}));
  EXPECT_EQ(Of(counter.GetCounts()), (std::vector<std::int64_t>{1 + 15 + 1, 8 + 1, 8 + 1}));
  // A skin counts on each path; the counts of g1 are kept.
  counter.AddLevel(Level({GroupChild(g1, CMat4f::Identity(), 0), GroupChild(g1)}));
  EXPECT_EQ(Of(counter.GetCounts()), (std::vector<std::int64_t>{17 + 1 + 16 + 15, 9 + 1 + 8 + 8, 9 + 1 + 8 + 8}));
  // A mesh counts its sub-meshes, a level its rows; a frame draws one row.
  Group rows = Level({MeshChild(three)});
  test_model::SetRows(rows, 4);
  counter.AddLevel(rows);
  EXPECT_EQ(Of(counter.GetCounts()), (std::vector<std::int64_t>{49 + 4 * (1 + 3), 26 + 3, 26 + 2}));
}

TEST(NodeCounterTest, RefusesAtTheGroupOrLevelThatPassesTheBounds) {
  constexpr int kDepth = NodeCounter::kMaxGroupDepth;
  const std::string depthMessage = "groups nest more than " + std::to_string(kDepth) + " deep (at group ";
  // clang-format off
  const struct {
    const char* what;
    std::function<std::vector<Group>(OwnedModelData&)> levels;
    std::string message;  // "" when every level counts
  } cases[] = {
      // 20 groups that each list the next twice expand to 2^21 - 1 nodes: g2 is the
      // first past a million.
      {"a chain of groups listing the next twice", [](OwnedModelData& data) {
         return std::vector<Group>{Level({GroupChild(AddShared(data, 20, 2, Empty(data)))})};
       }, "group g2.grp expands to more than 1000000 nodes"},
      // g1 of six that list the next ten times: 1111111 nodes.
      {"six groups listing the next ten times", [](OwnedModelData& data) {
         return std::vector<Group>{Level({GroupChild(AddShared(data, 6, 10, Empty(data)))})};
       }, "group g1.grp expands to more than 1000000 nodes"},
      // g1 of five: 111111 nodes; nine of them and the level make 1000000 exactly.
      {"a level at the bound", [](OwnedModelData& data) {
         return std::vector<Group>{Level(std::vector<Child>(9, GroupChild(AddShared(data, 5, 10, Empty(data)))))};
       }, ""},
      {"two levels one node past it", [](OwnedModelData& data) {
         const int g1 = AddShared(data, 5, 10, Empty(data));
         return std::vector<Group>{Level(std::vector<Child>(4, GroupChild(g1))),
                                   Level(std::vector<Child>(5, GroupChild(g1)))};
       }, "the levels expand to more than 1000000 nodes over their material configurations"},
      // Drawing: g1 of two that list the next 100 times draws 10000 sub-meshes.
      {"a level drawing at the bound in every one of its rows", [](OwnedModelData& data) {
         Group level = Level(std::vector<Child>(2, GroupChild(AddShared(data, 2, 100))));
         test_model::SetRows(level, 40);
         return std::vector<Group>{level};
       }, ""},
      {"a group drawing one sub-mesh past it", [](OwnedModelData& data) {
         const int g1 = AddShared(data, 2, 100);
         const int above = test_model::AddGroup(data, "above.grp", {GroupChild(g1), GroupChild(g1), MeshChild(0)});
         return std::vector<Group>{Level({GroupChild(above)})};
       }, "group above.grp draws more than 20000 sub-meshes"},
      {"two levels drawing one past it together", [](OwnedModelData& data) {
         const int g1 = AddShared(data, 2, 100);
         return std::vector<Group>{Level({GroupChild(g1)}), Level({GroupChild(g1), MeshChild(0)})};
       }, "the levels draw more than 20000 sub-meshes"},
      {"a skin drawing one past it", [](OwnedModelData& data) {
         const int g1 = AddShared(data, 2, 100);
         return std::vector<Group>{Level({GroupChild(g1), GroupChild(g1, CMat4f::Identity(), 0)})};
       }, "the levels draw more than 20000 sub-meshes"},
      // g1 of two that list the next 100 times, the last a mesh of 200 triangles:
      // 2000000 triangles in 10000 sub-meshes.
      {"a level drawing triangles at the bound", [](OwnedModelData& data) {
         const int g1 = AddShared(data, 2, 100, MeshChild(AddTriangles(data, "k.msh", 200)));
         return std::vector<Group>{Level({GroupChild(g1)})};
       }, ""},
      {"a group drawing one triangle past it", [](OwnedModelData& data) {
         const int g1 = AddShared(data, 2, 100, MeshChild(AddTriangles(data, "k.msh", 200)));
         const int above = test_model::AddGroup(data, "above.grp", {GroupChild(g1), MeshChild(0)});
         return std::vector<Group>{Level({GroupChild(above)})};
       }, "group above.grp draws more than 2000000 triangles"},
      {"two levels drawing one triangle past it together", [](OwnedModelData& data) {
         const int g1 = AddShared(data, 2, 100, MeshChild(AddTriangles(data, "k.msh", 200)));
         return std::vector<Group>{Level({GroupChild(g1)}), Level({MeshChild(0)})};
       }, "the levels draw more than 2000000 triangles"},
      {"groups nested at the depth bound", [](OwnedModelData& data) {
         return std::vector<Group>{Level({GroupChild(AddShared(data, kDepth, 1))})};
       }, ""},
      {"groups nested one deeper", [](OwnedModelData& data) {
         return std::vector<Group>{Level({GroupChild(AddShared(data, kDepth + 1, 1))})};
       }, depthMessage + "g" + std::to_string(kDepth + 1) + ".grp)"},
      // Counted once below the level, the chain takes a second path one deeper.
      {"a counted chain met again one deeper", [](OwnedModelData& data) {
         const int g1 = AddShared(data, kDepth, 1);
         const int above = test_model::AddGroup(data, "above.grp", {GroupChild(g1)});
         return std::vector<Group>{Level({GroupChild(g1), GroupChild(above)})};
       }, depthMessage + "g1.grp)"},
      {"a group inside itself", [](OwnedModelData& data) {
         const int g1 = AddShared(data, 2, 1);
         data.groups.Get(g1 - 1)->children = {GroupChild(g1)};
         return std::vector<Group>{Level({GroupChild(g1)})};
       }, "cycle detected: g1.grp"},
  };
  // clang-format on
  for (const auto& c : cases) {
    OwnedModelData data;
    AddTriangles(data, "m.msh", 1);
    const std::vector<Group> levels = c.levels(data);
    NodeCounter counter(&data.groups, &data.meshes);
    const auto failure = Capture([&] {
      for (const Group& level : levels) counter.AddLevel(level);
    });
    if (c.message.empty()) {
      EXPECT_EQ(failure.kind, "none") << c.what << ": " << failure.message;
    } else {
      ExpectFailure(failure, "ConversionException", c.message);
    }
  }
}

}  // namespace
