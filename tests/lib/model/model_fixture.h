#pragma once
// Small hand-built model data for the tests of walks, durations and utilities.

#include "lib/model/group.h"
#include "lib/model/mesh.h"
#include "lib/model/metadatamap.h"
#include "lib/model/model.h"
#include "lib/model/modeldata.h"

#include <string>
#include <vector>

namespace test_model {

// Model data that deletes its parts at the end of the test.
struct OwnedModelData : ModelData {
  OwnedModelData() = default;
  OwnedModelData(const OwnedModelData&) = delete;
  OwnedModelData& operator=(const OwnedModelData&) = delete;
  ~OwnedModelData() { Clear(); }
};

inline CMat4f Translation(float x, float y, float z) {
  CMat4f m = CMat4f::Identity();
  m.m[12] = x;
  m.m[13] = y;
  m.m[14] = z;
  return m;
}

inline CVec3f TranslationOf(const CMat4f& m) { return CVec3f(m.m[12], m.m[13], m.m[14]); }

// A mesh of the given vertices (attribute 0, three components) in one sub-mesh
// with the given number of material configurations.
inline int AddMesh(ModelData& data, const std::string& name, const std::vector<CVec3f>& positions, int rows = 1) {
  Mesh* mesh = new Mesh;
  FloatBuffer::Buffer& buffer = mesh->CreateVertexAttr(0, static_cast<int>(positions.size()), 3);
  for (std::size_t i = 0; i < positions.size(); ++i) {
    for (int c = 0; c < 3; ++c) buffer.data[i * 3 + c] = positions[i][c];
  }
  MeshGroup& group = mesh->AddGroup();
  group.CreateIndices(0, static_cast<int>(positions.size()));
  group.materials.assign(rows, 0);
  for (int r = 0; r < rows; ++r) mesh->matConfigs.push_back({r});
  return data.meshes.Add(name, mesh);
}

inline Child MeshChild(int id, const CMat4f& transf = CMat4f::Identity()) {
  return Child(Child::Type::MESH, id, transf, -1);
}

inline Child GroupChild(int id, const CMat4f& transf = CMat4f::Identity(), int skinId = -1) {
  return Child(Child::Type::GROUP, id, transf, skinId);
}

// Gives the node `rows` material configurations, each row selecting row 0 of every child.
template <class Node>
void SetRows(Node& node, int rows = 1) {
  node.matConfigs.assign(rows, std::vector<int>(node.children.size(), 0));
}

inline int AddGroup(ModelData& data, const std::string& name, const std::vector<Child>& children) {
  Group* group = new Group;
  group->children = children;
  SetRows(*group);
  return data.groups.Add(name, group);
}

// A model of the given levels with empty metadata, added under name.
inline int AddModel(ModelData& data, const std::string& name, const std::vector<ModelLod>& lods) {
  return data.models.Add(name, new Model(lods, new MetadataMap, new BoundingInfo(), Collider()));
}

// A matrix animation whose translation x equals the time in microseconds from 0 to end.
inline Animation TimeRamp(std::int64_t end) {
  Animation animation;
  animation.type = Animation::Type::KEYFRAME_MATRIX;
  animation.keyframeMatrixParams.keyframes = {{0, CMat4f::Identity()},
                                              {end, Translation(static_cast<float>(end), 0, 0)}};
  return animation;
}

// A mesh with one sub-mesh and one configuration whose animation `animation` is a
// TimeRamp of the given length.
inline int AddAnimatedMesh(ModelData& data, const std::string& name, const std::string& animation,
                           std::int64_t length) {
  Mesh* mesh = new Mesh;
  mesh->animations[animation] = TimeRamp(length);
  mesh->AddGroup().materials = {0};
  mesh->matConfigs = {{0}};
  return data.meshes.Add(name, mesh);
}

}  // namespace test_model
