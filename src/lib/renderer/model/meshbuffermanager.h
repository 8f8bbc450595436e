#pragma once
// MeshBufferManager: mesh groups de-indexed for drawing.
//
// A mesh stores one index list per vertex attribute; GL draws one index per
// vertex. Expand lays one attribute of a mesh group out as a flat list of one
// value per index and keeps nothing: the vertex buffers (MeshVBOManager) take
// their data from it, so once uploaded a mesh's vertex data lives only in the
// mesh and in the GL buffers. Get expands every attribute a group uses (entry i
// for attribute id i, numComp 0 where the group does not use it) and keeps the
// result until Clear or Remove, for callers that want the whole group on the
// CPU. Both caches are keyed by mesh id: since ids are reused, clear them
// whenever meshes are unloaded.

#include "lib/model/mesh.h"
#include "lib/util/idrep.h"

#include <vector>

class MeshBufferManager {
 public:
  typedef std::vector<FloatBuffer::Buffer> GroupBuffers;

  // The mesh repository is not owned.
  explicit MeshBufferManager(const IdRep<Mesh*>* meshes) : m_meshes(meshes) {}

  // The values of attribute va for every index of the group's list va; numComp 0
  // and no values when the group does not use the attribute. An attribute the
  // group uses must be one the mesh has, with components (assertions; the mesh
  // reader ensures both).
  FloatBuffer::Buffer Expand(int mesh, int group, int va) const;

  // Every attribute of the group expanded, built on first use and kept. The group
  // must use at least one attribute (assertion).
  const GroupBuffers& Get(int mesh, int group);
  void Clear();
  // Forgets one mesh, if the cache reaches that far.
  void Remove(int mesh);

 private:
  const IdRep<Mesh*>* m_meshes;
  std::vector<std::vector<GroupBuffers>> m_cache;
};
