/*
 * Creates index lists and vertex attributes in slots numbered by attribute id, growing the slot
 * vectors on demand.
 */
#include "lib/model/mesh.h"

#include "lib/core/assert.h"

std::vector<int>& MeshGroup::CreateIndices(int va, int count) {
  VANDRELLE_ASSERT(va >= 0 && count >= 0);
  // Growing can move the slots, so a reference from an earlier call may dangle afterwards.
  if (static_cast<int>(va2indices.size()) < va + 1) va2indices.resize(va + 1);
  std::vector<int>& result = va2indices[va];
  VANDRELLE_ASSERT(result.empty());
  result.resize(count, 0);
  return result;
}

FloatBuffer::Buffer& Mesh::CreateVertexAttr(int va, int count, int numComp) {
  VANDRELLE_ASSERT(va >= 0 && count >= 0 && numComp >= 0);
  if (static_cast<int>(va2vertexAttr.size()) < va + 1) va2vertexAttr.resize(va + 1);
  FloatBuffer::Buffer& result = va2vertexAttr[va];
  VANDRELLE_ASSERT(result.numComp == 0);
  result.numComp = numComp;
  // Widened before multiplying, so a large product does not overflow int.
  result.data.assign(static_cast<std::size_t>(count) * numComp, 0.0f);
  return result;
}

MeshGroup& Mesh::AddGroup() {
  groups.emplace_back();
  return groups.back();
}
