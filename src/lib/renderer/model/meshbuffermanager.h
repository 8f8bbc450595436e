#pragma once
// MeshBufferManager: mesh groups de-indexed for drawing.
//
// A mesh stores one index list per vertex attribute; GL draws one index per
// vertex. Get expands every attribute a mesh group uses into a flat list of one
// value per index (entry i of the result for attribute id i, numComp 0 where the
// group does not use the attribute), once per (mesh, group), and keeps it until
// Clear or Remove. The cache is keyed by mesh id: since ids are reused, clear it
// whenever meshes are unloaded.

#include "lib/model/mesh.h"
#include "lib/util/idrep.h"

#include <vector>

class MeshBufferManager {
 public:
  typedef std::vector<FloatBuffer::Buffer> GroupBuffers;

  // The mesh repository is not owned.
  explicit MeshBufferManager(const IdRep<Mesh*>* meshes) : m_meshes(meshes) {}

  // Built on first use. The group must use at least one attribute, and only
  // attributes the mesh has (assertions; the mesh reader ensures both).
  const GroupBuffers& Get(int mesh, int group);
  void Clear();
  // Forgets one mesh, if the cache reaches that far.
  void Remove(int mesh);

 private:
  const IdRep<Mesh*>* m_meshes;
  std::vector<std::vector<GroupBuffers>> m_cache;
};
