/*
 * Creates a GL buffer for an attribute on the first request and returns the cached name
 * afterwards, with 0 marking a slot not yet filled.
 */
#include "lib/renderer/model/meshvbomanager.h"

#include "lib/core/assert.h"
#include "lib/renderer/model/grow_util.h"
#include "lib/renderer/model/meshbuffermanager.h"

namespace {

void DeleteBuffers(std::vector<std::vector<GLuint>>& groups) {
  for (std::vector<GLuint>& names : groups) {
    for (GLuint name : names) {
      if (name != 0) glDeleteBuffers(1, &name);
    }
  }
  groups.clear();
}

}  // namespace

MeshVBOManager::~MeshVBOManager() { Clear(); }

GLuint MeshVBOManager::Get(int mesh, int group, int va) {
  // A reference into the cache, so glGenBuffers below stores the new name there directly; the
  // cache must not grow in between.
  GLuint& name = GrowAt(GrowAt(GrowAt(m_cache, mesh), group), va);
  if (name != 0) return name;

  // Made for this upload only: the GL buffer keeps the values.
  const FloatBuffer::Buffer buf = m_meshBuffers->Expand(mesh, group, va);
  VANDRELLE_ASSERT(buf.numComp > 0);
  glGenBuffers(1, &name);
  glBindBuffer(GL_ARRAY_BUFFER, name);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(buf.data.size() * sizeof(float)), buf.data.data(),
               GL_STATIC_DRAW);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  return name;
}

void MeshVBOManager::Clear() {
  for (auto& groups : m_cache) DeleteBuffers(groups);
  m_cache.clear();
}

void MeshVBOManager::Remove(int mesh) {
  // Empties the mesh's groups but keeps its slot, so the other ids keep their index.
  if (mesh < static_cast<int>(m_cache.size())) DeleteBuffers(m_cache[mesh]);
}
