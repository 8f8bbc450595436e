#pragma once
// A mesh file in memory: vertex attributes by attribute id, sub-meshes with their
// index lists and materials, material configurations and animations.
//
// Attribute ids come from the vertex attribute table
// (model_util::MakeDefaultVertexAttrRep): "position" 0, "uv0" 1, "normal" 2, ...

#include "lib/model/animation.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace FloatBuffer {

// One vertex attribute: vertex count x numComp floats, vertex-major. numComp 0 means
// the attribute is absent.
struct Buffer {
  std::vector<float> data;
  int numComp = 0;

  // The number of vertices.
  int GetSize() const { return numComp > 0 ? static_cast<int>(data.size()) / numComp : 0; }
};

}  // namespace FloatBuffer

struct MeshGroup {
  // Per attribute id, the vertex indices into that attribute's data; an empty list
  // means the attribute has no indices in this sub-mesh.
  std::vector<std::vector<int>> va2indices;
  // Ids in ModelData::materials; never empty after reading.
  std::vector<int> materials;

  // The index list of attribute va, sized to count zeros; an attribute's indices are
  // created once (assertion).
  std::vector<int>& CreateIndices(int va, int count);
};

struct Mesh {
  std::vector<FloatBuffer::Buffer> va2vertexAttr;
  std::vector<MeshGroup> groups;
  // One row per material configuration, one entry per mesh group: entry i selects a
  // material of group i's list.
  std::vector<std::vector<int>> matConfigs;
  std::unordered_map<std::string, Animation> animations;

  // The slot of attribute va with count vertices of numComp zeros; an attribute is
  // created once (assertion).
  FloatBuffer::Buffer& CreateVertexAttr(int va, int count, int numComp);
  // Appends an empty mesh group and returns it.
  MeshGroup& AddGroup();
};
