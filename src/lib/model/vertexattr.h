#pragma once
// The mesh vertex attributes by id. An id is the index of the attribute's name
// in kNames, which is the order of the vertex attribute table
// (model_util::MakeDefaultVertexAttrRep), and so the index into
// Mesh::va2vertexAttr and MeshGroup::va2indices.

#include <cstdint>
#include <initializer_list>

namespace vertex_attr {

enum Id : int {
  POSITION,
  UV0,
  NORMAL,
  TANGENT,
  POSITION_AMBIENT,
  UV4,
  NORMAL4,
  TANGENT4,
  DIM_PIVOT,
  JOINT_WEIGHTS,
  POSITION_IDX,
  OFFSET,
  UV1
};

constexpr int kCount = UV1 + 1;

// The names, in id order.
inline constexpr const char* kNames[kCount] = {"position",    "uv0",     "normal",   "tangent",  "positionAmbient",
                                               "uv4",         "normal4", "tangent4", "dimPivot", "jointWeights",
                                               "positionIdx", "offset",  "uv1"};

// A set of ids, one bit per id.
using Set = std::uint32_t;

constexpr Set MakeSet(std::initializer_list<Id> ids) {
  Set set = 0;
  for (Id id : ids) set |= Set(1) << id;
  return set;
}

constexpr bool Contains(Set set, int id) { return (set & (Set(1) << id)) != 0; }

}  // namespace vertex_attr
