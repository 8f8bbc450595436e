/*
 * Checks how meshes and their groups create vertex attributes and index lists by id, and which
 * children may carry a skin. Creating an id grows the container up to it, and creating the same id
 * again is an assertion.
 */
#include "lib/model/group.h"
#include "lib/model/mesh.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

TEST(MeshTest, CreateVertexAttrGrowsTheSlotsUpToItsId) {
  Mesh mesh;
  FloatBuffer::Buffer& buffer = mesh.CreateVertexAttr(5, 10, 3);
  // Id 5 needs the slots 0 to 5. The unused ones keep zero components, which marks them as free.
  ASSERT_EQ(mesh.va2vertexAttr.size(), 6u);
  for (int va = 0; va < 5; ++va) EXPECT_EQ(mesh.va2vertexAttr[va].numComp, 0);
  EXPECT_EQ(&buffer, &mesh.va2vertexAttr[5]);
  EXPECT_EQ(buffer.numComp, 3);
  // Ten vertices of three components make 30 floats, all zero at first.
  EXPECT_EQ(buffer.data, std::vector<float>(30, 0.0f));
  EXPECT_EQ(buffer.GetSize(), 10);

  // A lower id fills its empty slot without growing.
  mesh.CreateVertexAttr(1, 10, 2);
  EXPECT_EQ(mesh.va2vertexAttr.size(), 6u);
  EXPECT_EQ(mesh.va2vertexAttr[1].data.size(), 20u);
}

TEST(MeshTest, CreateIndicesGrowsTheListsUpToItsId) {
  Mesh mesh;
  MeshGroup& group = mesh.AddGroup();
  EXPECT_EQ(mesh.groups.size(), 1u);
  std::vector<int>& indices = group.CreateIndices(2, 6);
  ASSERT_EQ(group.va2indices.size(), 3u);
  EXPECT_TRUE(group.va2indices[0].empty());
  EXPECT_EQ(indices, std::vector<int>(6, 0));
}

TEST(MeshDeathTest, AnAttributeOrIndexListIsCreatedOnce) {
  Mesh mesh;
  mesh.CreateVertexAttr(0, 3, 3);
  // The comma expression redirects standard output to standard error, where the death test looks
  // for the message, before the failing call.
  EXPECT_DEATH((dup2(2, 1), mesh.CreateVertexAttr(0, 3, 3)), "Assertion `result.numComp == 0' failed.");
  MeshGroup& group = mesh.AddGroup();
  group.CreateIndices(0, 3);
  EXPECT_DEATH((dup2(2, 1), group.CreateIndices(0, 3)), "Assertion `result.empty\\(\\)' failed.");
}

TEST(ChildTest, OnlyAGroupChildMayHaveASkin) {
  const Child group(Child::Type::GROUP, 2, CMat4f::Identity(), 4);
  EXPECT_EQ(group.skinId, 4);
  const Child mesh(Child::Type::MESH, 1, CMat4f::Identity(), -1);
  EXPECT_EQ(mesh.skinId, -1);
  // Zero is already a valid skin id; a negative one means no skin.
  EXPECT_DEATH((dup2(2, 1), Child(Child::Type::MESH, 1, CMat4f::Identity(), 0)),
               "Assertion `type == Type::GROUP \\|\\| skinId < 0' failed.");
}

}  // namespace
