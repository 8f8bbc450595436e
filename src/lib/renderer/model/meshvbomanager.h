#pragma once
// MeshVBOManager: one static GL array buffer per vertex attribute of a
// de-indexed mesh group (MeshBufferManager), created on first use and owned
// until Clear, Remove or the destructor delete it. Keyed by mesh id: since ids
// are reused, clear it whenever meshes are unloaded. Needs the GL context for
// its whole life.

#include "lib/gl/gl.h"

#include <vector>

class MeshBufferManager;

class MeshVBOManager {
 public:
  // The mesh buffer manager is not owned.
  explicit MeshVBOManager(const MeshBufferManager* meshBuffers) : m_meshBuffers(meshBuffers) {}
  ~MeshVBOManager();
  MeshVBOManager(const MeshVBOManager&) = delete;
  MeshVBOManager& operator=(const MeshVBOManager&) = delete;

  // The buffer of attribute va of the group, which the group must use
  // (assertion). Leaves no array buffer bound.
  GLuint Get(int mesh, int group, int va);
  void Clear();
  // Deletes the buffers of one mesh, if the cache reaches that far.
  void Remove(int mesh);

 private:
  typedef std::vector<std::vector<std::vector<GLuint>>> Cache;

  const MeshBufferManager* m_meshBuffers;
  // mesh -> group -> attribute id -> buffer name (0 = not created)
  Cache m_cache;
};
