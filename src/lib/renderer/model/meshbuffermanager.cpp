#include "lib/renderer/model/meshbuffermanager.h"

#include "lib/core/assert.h"
#include "lib/renderer/model/grow_util.h"

#include <algorithm>

const MeshBufferManager::GroupBuffers& MeshBufferManager::Get(int mesh, int group) {
  GroupBuffers& result = GrowAt(GrowAt(m_cache, mesh), group);
  if (!result.empty()) return result;

  const Mesh* source = m_meshes->Get(mesh);
  const std::vector<std::vector<int>>& va2indices = source->groups[group].va2indices;
  const std::vector<FloatBuffer::Buffer>& va2vertexAttr = source->va2vertexAttr;
  for (int i = 0; i < static_cast<int>(va2indices.size()); ++i) {
    const std::vector<int>& indices = va2indices[i];
    if (indices.empty()) continue;
    VANDRELLE_ASSERT(i < (int)va2vertexAttr.size());
    const FloatBuffer::Buffer& src = va2vertexAttr[i];
    VANDRELLE_ASSERT(src.numComp > 0);
    FloatBuffer::Buffer& dst = GrowAt(result, i);
    VANDRELLE_ASSERT(dst.numComp == 0);
    const std::size_t numComp = static_cast<std::size_t>(src.numComp);
    dst.numComp = src.numComp;
    dst.data.resize(indices.size() * numComp);
    for (std::size_t j = 0; j < indices.size(); ++j) {
      const float* from = &src.data[static_cast<std::size_t>(indices[j]) * numComp];
      std::copy(from, from + numComp, &dst.data[j * numComp]);
    }
  }
  VANDRELLE_ASSERT(!result.empty());
  return result;
}

void MeshBufferManager::Clear() { m_cache.clear(); }

void MeshBufferManager::Remove(int mesh) {
  if (mesh < static_cast<int>(m_cache.size())) m_cache[mesh].clear();
}
