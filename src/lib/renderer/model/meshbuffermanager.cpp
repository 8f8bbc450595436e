/*
 * Expands indexed vertex attributes into flat arrays with one entry per index, cached by mesh and
 * group. Get fills an entry on first use; after Remove or Clear the next Get expands it again from
 * the mesh.
 */
#include "lib/renderer/model/meshbuffermanager.h"

#include "lib/core/assert.h"
#include "lib/renderer/model/grow_util.h"

#include <algorithm>
#include <utility>

FloatBuffer::Buffer MeshBufferManager::Expand(int mesh, int group, int va) const {
  const Mesh* source = m_meshes->Get(mesh);
  const std::vector<std::vector<int>>& va2indices = source->groups[group].va2indices;
  FloatBuffer::Buffer result;
  // Get skips such a result by its numComp, so absent attributes are not stored.
  if (va < 0 || va >= static_cast<int>(va2indices.size()) || va2indices[va].empty()) return result;

  const std::vector<int>& indices = va2indices[va];
  const std::vector<FloatBuffer::Buffer>& va2vertexAttr = source->va2vertexAttr;
  VANDRELLE_ASSERT(va < (int)va2vertexAttr.size());
  const FloatBuffer::Buffer& src = va2vertexAttr[va];
  VANDRELLE_ASSERT(src.numComp > 0);
  const std::size_t numComp = static_cast<std::size_t>(src.numComp);
  result.numComp = src.numComp;
  result.data.resize(indices.size() * numComp);
  for (std::size_t j = 0; j < indices.size(); ++j) {
    // With numComp 3, index 5 at position 2 copies floats 15 to 17 into 6 to 8.
    const float* from = &src.data[static_cast<std::size_t>(indices[j]) * numComp];
    std::copy(from, from + numComp, &result.data[j * numComp]);
  }
  return result;
}

// The reference points into the cache, so finish with it before another Get, Remove or Clear.
const MeshBufferManager::GroupBuffers& MeshBufferManager::Get(int mesh, int group) {
  GroupBuffers& result = GrowAt(GrowAt(m_cache, mesh), group);
  if (!result.empty()) return result;

  const int numAttrs = static_cast<int>(m_meshes->Get(mesh)->groups[group].va2indices.size());
  for (int va = 0; va < numAttrs; ++va) {
    FloatBuffer::Buffer buffer = Expand(mesh, group, va);
    // Positions stay equal to attribute numbers: if only 0 and 2 exist, entry 1 is a default
    // buffer.
    if (buffer.numComp > 0) GrowAt(result, va) = std::move(buffer);
  }
  VANDRELLE_ASSERT(!result.empty());
  return result;
}

void MeshBufferManager::Clear() { m_cache.clear(); }

void MeshBufferManager::Remove(int mesh) {
  if (mesh < static_cast<int>(m_cache.size())) m_cache[mesh].clear();
}
