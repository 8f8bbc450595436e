#pragma once
// VaoManager: the vertex arrays of the model renderer, one per (mesh, technique,
// mesh group), built from what the technique declares over the mesh group's
// vertex buffers (MeshVBOManager); one set of instance attribute buffers per
// technique; the element buffer of wireframe drawing; and the reports of meshes
// that cannot be drawn.
//
// Everything is made on first use and kept until Clear (the vertex arrays and
// instance buffers) or the destructor. The caches are keyed by mesh id and by
// technique address: when the open model closes, clear the mesh buffers, the
// vertex buffers and this manager, in that order, since mesh ids are reused.
// Needs the GL context for its whole life.
//
// Wireframe drawing draws GL_LINES from one element buffer whose 6 t indices
// give every triangle k of a non-indexed vertex stream its three edges
// (3k, 3k+1, 3k+1, 3k+2, 3k+2, 3k); it holds 1024 triangles at first and grows,
// under the same name, through EnsureWireframeIndices. Every vertex array
// captures it as its element buffer.

#include "lib/gl/gl.h"
#include "lib/model/mesh.h"
#include "lib/renderer/model/meshreports.h"
#include "lib/util/idrep.h"

#include <unordered_map>
#include <vector>

class ITechnique;
class MeshVBOManager;

// The key of a vertex array within its mesh.
struct VaoKey {
  const ITechnique* technique;
  int group;

  bool operator==(const VaoKey& other) const { return technique == other.technique && group == other.group; }
};

// The hash of the technique's address, then the group (lib/renderer/model/hashkey.h).
struct VaoKeyHash {
  std::size_t operator()(const VaoKey& key) const;
};

class VaoManager {
 public:
  // Neither is owned. Makes the wireframe element buffer.
  VaoManager(const IdRep<Mesh*>* meshes, MeshVBOManager* vbos);
  // Clear, then deletes the wireframe element buffer.
  ~VaoManager();
  VaoManager(const VaoManager&) = delete;
  VaoManager& operator=(const VaoManager&) = delete;

  // The vertex array of the triple, made on first use and then left bound. 0 when
  // the mesh group lacks what the technique reads: an attribute the technique
  // names must be in the mesh with size * arrSize components, and its index list
  // in the group must be non-empty and as long as that of GetVertexAttrId(0),
  // which gives the vertex count. The mesh and the current program are then
  // reported once and nothing is bound.
  GLuint Get(const ITechnique* technique, int meshId, int group);
  // The technique's instance attribute buffers, one per instance attribute,
  // made on first use. Only for techniques drawn instanced: instanced arrays
  // available, no single-instance binding, instance attributes (assertions).
  const std::vector<GLuint>& GetInstAttrVbos(const ITechnique* technique);
  // Points the instance attributes of the bound vertex array at instance
  // baseInstance of the technique's buffers, for drivers without base-instance
  // draws. Leaves the last of those buffers bound to GL_ARRAY_BUFFER.
  void AdjustInstAttrPointers(const ITechnique* technique, int baseInstance);

  // The wireframe element buffer's capacity in triangles.
  int GetWireframeCapacity() const { return m_wireframeCapacity; }
  // Grows the wireframe element buffer to at least that many triangles. Binds to
  // GL_ELEMENT_ARRAY_BUFFER: call it with the default vertex array bound.
  void EnsureWireframeIndices(int triangles);

  // Deletes every vertex array and instance buffer and forgets the reports.
  void Clear();
  // Deletes the vertex arrays of one mesh, if the cache reaches that far.
  void Remove(int mesh);

  // The reports of undrawable meshes, which Clear forgets.
  MeshReports& GetReports() { return m_reports; }

 private:
  // Whether the mesh group has what the technique reads; reports it when not.
  bool CanDraw(const ITechnique* technique, int meshId, int group);

  const IdRep<Mesh*>* m_meshes;
  MeshVBOManager* m_vbos;
  GLuint m_wireframeIndices = 0;
  int m_wireframeCapacity = 0;
  std::unordered_map<const ITechnique*, std::vector<GLuint>> m_technique2vbos;
  std::vector<std::unordered_map<VaoKey, GLuint, VaoKeyHash>> m_vaos;
  MeshReports m_reports;
};
