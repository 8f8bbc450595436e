/*
 * Checks how MeshBufferManager turns a mesh group, whose attributes each have an index list of
 * their own, into flat arrays with one entry per index, and how long it keeps them. AddMesh puts
 * one small mesh into an OwnedModelData, and each manager gets the address of its mesh container,
 * so a test can change the mesh behind the manager's back and see whether it is read again. Expand
 * is checked for its values, Get for caching, Remove and Clear for dropping what was cached.
 */
#include "lib/renderer/model/meshbuffermanager.h"

#include "model_draw_support.h"

#include <gtest/gtest.h>

namespace {

using test_support::OwnedModelData;

// Positions (0..3, three components) and uv (0..2, two components) with index
// lists of their own; normals exist in the mesh but group 0 does not use them.
int AddMesh(OwnedModelData& data) {
  Mesh* mesh = new Mesh;
  FloatBuffer::Buffer& position = mesh->CreateVertexAttr(0, 4, 3);
  for (int i = 0; i < 12; ++i) position.data[i] = static_cast<float>(i);
  FloatBuffer::Buffer& uv = mesh->CreateVertexAttr(1, 3, 2);
  uv.data = {0.5f, 0.25f, 1.5f, 1.25f, 2.5f, 2.25f};
  mesh->CreateVertexAttr(2, 4, 3);
  MeshGroup& group = mesh->AddGroup();
  group.CreateIndices(0, 3) = {3, 0, 3};
  // Index 3 is valid for the four positions but not for the three uvs, so the two lists cannot be
  // swapped unnoticed.
  group.CreateIndices(1, 3) = {2, 2, 1};
  group.CreateIndices(2, 0);
  group.materials = {0};
  mesh->matConfigs = {{0}};
  return data.meshes.Add("m.msh", mesh);
}

TEST(MeshBufferManagerTest, ExpandsEachAttributeByItsOwnIndices) {
  OwnedModelData data;
  const int mesh = AddMesh(data);
  const MeshBufferManager manager(&data.meshes);
  const FloatBuffer::Buffer position = manager.Expand(mesh, 0, 0);
  EXPECT_EQ(position.numComp, 3);
  EXPECT_EQ(position.data, (std::vector<float>{9, 10, 11, 0, 1, 2, 9, 10, 11}));
  const FloatBuffer::Buffer uv = manager.Expand(mesh, 0, 1);
  EXPECT_EQ(uv.numComp, 2);
  EXPECT_EQ(uv.data, (std::vector<float>{2.5f, 2.25f, 2.5f, 2.25f, 1.5f, 1.25f}));
}

TEST(MeshBufferManagerTest, AnAttributeTheGroupDoesNotUseExpandsToNothing) {
  OwnedModelData data;
  const int mesh = AddMesh(data);
  const MeshBufferManager manager(&data.meshes);
  // An empty index list, and ids past the group's lists.
  for (int va : {2, 3, 12}) {
    const FloatBuffer::Buffer buffer = manager.Expand(mesh, 0, va);
    EXPECT_EQ(buffer.numComp, 0) << va;
    EXPECT_TRUE(buffer.data.empty()) << va;
  }
}

TEST(MeshBufferManagerTest, AGroupIsExpandedOnceUntilCleared) {
  OwnedModelData data;
  const int mesh = AddMesh(data);
  MeshBufferManager manager(&data.meshes);
  const MeshBufferManager::GroupBuffers& buffers = manager.Get(mesh, 0);
  ASSERT_EQ(buffers.size(), 2u) << "up to the last attribute the group uses";
  EXPECT_EQ(buffers[1].data, manager.Expand(mesh, 0, 1).data);
  // Comparing addresses shows that the second Get returns the same storage, not an equal copy.
  const FloatBuffer::Buffer* first = &buffers[0];
  // Float 9 is the x of position 3, which the group's first index picks, so a rebuild shows up in
  // data[0].
  data.meshes.Get(mesh)->va2vertexAttr[0].data[9] = -1.0f;
  EXPECT_EQ(&manager.Get(mesh, 0)[0], first);
  EXPECT_EQ(manager.Get(mesh, 0)[0].data[0], 9.0f) << "the mesh is not read again";

  manager.Remove(mesh + 5);  // beyond the cache: nothing
  EXPECT_EQ(manager.Get(mesh, 0)[0].data[0], 9.0f);
  manager.Clear();
  EXPECT_EQ(manager.Get(mesh, 0)[0].data[0], -1.0f) << "rebuilt from the current mesh";
  data.meshes.Get(mesh)->va2vertexAttr[0].data[9] = 7.0f;
  manager.Remove(mesh);
  EXPECT_EQ(manager.Get(mesh, 0)[0].data[0], 7.0f);
}

TEST(MeshBufferManagerTest, AnAttributeTheGroupDoesNotUseStaysEmptyInTheGroup) {
  OwnedModelData data;
  const int mesh = AddMesh(data);
  // Attribute 0 loses its indices while 1 keeps them: the entry has to stay as an empty
  // placeholder, since buffers are looked up by attribute id.
  data.meshes.Get(mesh)->groups[0].va2indices[0].clear();
  MeshBufferManager manager(&data.meshes);
  const MeshBufferManager::GroupBuffers& buffers = manager.Get(mesh, 0);
  ASSERT_EQ(buffers.size(), 2u);
  EXPECT_EQ(buffers[0].numComp, 0);
  EXPECT_TRUE(buffers[0].data.empty());
}

}  // namespace
