/*
 * Checks that validating a model returns an empty string when its node tree is sound and otherwise
 * one message for the first problem: an empty node, a cycle, a differing number of material
 * configurations or a model without levels. The first test runs a table of level lists against the
 * same few groups. The second builds a deep chain of shared groups to show that the work grows
 * with the groups and not with the paths through them.
 */
#include "data/modelvalidation.h"

#include "../lib/model/model_fixture.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using test_model::GroupChild;
using test_model::MeshChild;

// The number of configurations can be set per level, which the mismatch cases use.
ModelLod Lod(const std::vector<Child>& children, int configs = 1) {
  ModelLod lod;
  lod.children = children;
  test_model::SetRows(lod, configs);
  return lod;
}

Group* NewGroup(const std::vector<Child>& children) {
  Group* group = new Group;
  group->children = children;
  test_model::SetRows(*group);
  return group;
}

// Model data with mesh 1 and groups 3 (holding group 4), 4 (holding mesh 1 or, for
// a cycle, group 3), 5 (holding mesh 1) and 6 (empty).
struct Case {
  const char* what;
  // Makes group 4 hold group 3 instead of mesh 1, closing the loop 3, 4, 3.
  bool cycle;
  std::function<std::vector<ModelLod>()> lods;
  // Empty when the model is valid.
  std::string expected;
};

// Level 0 sets the number of configurations: with 2, 2 and 3, level 2 is reported as needing 2.
// Where a level has both an empty group and a wrong count, the empty group is the one named.
// Listing a group twice side by side is no cycle; only a group reached from within itself is.
TEST(ModelValidation, NamesTheFirstProblem) {
  // clang-format off
  const Case cases[] = {
      {"one mesh", false, [] { return std::vector<ModelLod>{Lod({MeshChild(1)})}; }, ""},
      {"a group twice side by side and a mesh in several groups", false,
       [] { return std::vector<ModelLod>{Lod({GroupChild(5), GroupChild(5), GroupChild(3), MeshChild(1)})}; }, ""},
      {"an empty level", false,
       [] { return std::vector<ModelLod>{Lod({}), Lod({MeshChild(1)})}; },
       "empty node detected: model x.mdl (lod 0)"},
      {"an empty second level", false,
       [] { return std::vector<ModelLod>{Lod({MeshChild(1)}), Lod({})}; },
       "empty node detected: model x.mdl (lod 1)"},
      {"an empty group deep down", false,
       [] { return std::vector<ModelLod>{Lod({MeshChild(1), GroupChild(3)}), Lod({GroupChild(6)})}; },
       "empty node detected: group 6"},
      {"a group inside itself", true,
       [] { return std::vector<ModelLod>{Lod({GroupChild(3)})}; }, "cycle detected: 3"},
      {"fewer configurations than level 0", false,
       [] { return std::vector<ModelLod>{Lod({MeshChild(1)}, 2), Lod({MeshChild(1)}, 2), Lod({MeshChild(1)}, 3)}; },
       "model x.mdl (lod 2): need 2 matConfigs"},
      {"an empty node before a configuration mismatch", false,
       [] { return std::vector<ModelLod>{Lod({MeshChild(1)}, 2), Lod({GroupChild(6)}, 3)}; },
       "empty node detected: group 6"},
      {"no level at all", false, [] { return std::vector<ModelLod>{}; }, "model x.mdl has no lods"},
  };
  // clang-format on
  for (const Case& c : cases) {
    // Fresh data for each case, as the cycle flag changes what group 4 holds.
    test_model::OwnedModelData data;
    data.meshes.Add("m.msh", 1, new Mesh);
    // The ids are given explicitly because the children refer to them and the expected messages
    // contain them, as in "cycle detected: 3".
    data.groups.Add("g3.grp", 3, NewGroup({GroupChild(4)}));
    data.groups.Add("g4.grp", 4, NewGroup({c.cycle ? GroupChild(3) : MeshChild(1)}));
    data.groups.Add("g5.grp", 5, NewGroup({MeshChild(1)}));
    data.groups.Add("g6.grp", 6, NewGroup({}));
    const int id = data.models.Add("x.mdl", new Model({}, new MetadataMap, new BoundingInfo(), Collider()));
    data.models.Get(id)->lods = c.lods();  // unsorted on purpose: the order as given
    EXPECT_EQ(ModelValidation(&data).Validate(id), c.expected) << c.what;
  }
}

// Thirty groups that each list the next twice lead to 2^30 paths; each group is
// checked once (in a child that an alarm ends, as a walk of every path would hang).
TEST(ModelValidation, ChecksEachGroupOnceHoweverManyPathsLeadToIt) {
  // A sound tree has to be walked to its end, while an empty group at the bottom must still be
  // found and named.
  for (const bool empty : {false, true}) {
    // The parent sees only the exit code: 0 stands for a check that held in time, and the empty
    // pattern accepts whatever the child prints.
    EXPECT_EXIT(test_support::ExitAfterCheck(
                    30,
                    [&] {
                      test_model::OwnedModelData data;
                      data.meshes.Add("m.msh", new Mesh);
                      // Added without an id, the first group gets 0, which the expected message
                      // "group 0" relies on; the mesh likewise gets the 0 that MeshChild(0) refers
                      // to. This group therefore has to be added before the others.
                      int below = data.groups.Add("last.grp", NewGroup(empty ? std::vector<Child>{}
                                                                             : std::vector<Child>{MeshChild(0)}));
                      // Builds upwards: each new group lists the previous one twice, doubling the
                      // paths to the bottom group, and below ends as the topmost group, which the
                      // model's level holds.
                      for (int i = 0; i < 30; ++i)
                        below = data.groups.Add("g" + std::to_string(i) + ".grp",
                                                NewGroup({GroupChild(below), GroupChild(below)}));
                      const int id = data.models.Add("x.mdl", new Model({Lod({GroupChild(below)})}, new MetadataMap,
                                                                        new BoundingInfo(), Collider()));
                      return ModelValidation(&data).Validate(id) == (empty ? "empty node detected: group 0" : "");
                    }),
                testing::ExitedWithCode(0), "")
        << empty;
  }
}

}  // namespace
