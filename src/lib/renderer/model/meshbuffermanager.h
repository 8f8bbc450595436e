#pragma once
// MeshBufferManager: mesh groups de-indexed for drawing.
//
// A mesh stores one index list per vertex attribute; GL draws one index per
// vertex. Expand lays one attribute of a mesh group out as a flat list of one
// value per index, for the upload of its vertex buffer (MeshVBOManager). The list
// is the caller's and nothing of it is kept here: once uploaded, a mesh's vertex
// data lives only in the mesh and in the GL buffers.

#include "lib/model/mesh.h"
#include "lib/util/idrep.h"

class MeshBufferManager {
 public:
  // The mesh repository is not owned.
  explicit MeshBufferManager(const IdRep<Mesh*>* meshes) : m_meshes(meshes) {}

  // The values of attribute va for every index of the group's list va; numComp 0
  // and no values when the group does not use the attribute. An attribute the
  // group uses must be one the mesh has, with components (assertions; the mesh
  // reader ensures both).
  FloatBuffer::Buffer Expand(int mesh, int group, int va) const;

 private:
  const IdRep<Mesh*>* m_meshes;
};
