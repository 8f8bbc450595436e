#pragma once
// DynamicModelRenderer: the mesh instances of one frame, drawn once per render
// pass with hardware instancing.
//
// A frame is Clear, any number of Add (one per visited mesh of a visible level
// of detail, render_util::ModelInstanceAdderDynamic), Sort once, then Render
// once per pass with that pass's technique row (TechniqueProvider::Get); Render
// leaves the collection as it is. Instances are bucketed by mesh, mirroring
// (the sign of the first matrix's determinant) and material configuration; each
// bucket gives one draw call per mesh group, sorted so that material types,
// materials and meshes come in runs. Render binds each material once per run,
// puts all instances of one material type into one set of instance buffers (one
// upload per instance attribute and type) and draws each draw call with one
// instanced draw, or instance by instance when the driver has no instanced
// arrays or the technique binds instances itself.
//
// Draw calls that Render leaves out: those whose type has no technique in the
// row, whose technique refuses the material, that the mode excludes, whose
// mesh group lacks what the technique reads (VaoManager::Get), and those of
// skinned instances (several matrices each) for a technique that takes one
// matrix per instance; the last two are reported once per mesh and technique
// (VaoManager::GetReports).
//
// Render expects depth testing and face culling enabled (the culled face
// GL_BACK) and leaves the context's default vertex array bound, face culling
// enabled again when disableCulling was set, and whatever the techniques' End
// and UnbindMaterial leave.

#include "lib/core/mat.h"
#include "lib/renderer/model/technique/itechnique.h"

#include <cstddef>
#include <memory>
#include <vector>

class MeshReports;
struct ModelData;
class VaoManager;

class DynamicModelRenderer {
 public:
  enum class RenderMode { ALL = 0, OPAQUE_TYPES = 1, OTHER_TYPES = 2 };

  // The bucket of an instance: the mesh id, or its complement (-1 - id) when the
  // first matrix mirrors, and the material configuration row.
  struct DrawKey {
    int mesh;
    int matConfig;

    bool operator==(const DrawKey& other) const { return mesh == other.mesh && matConfig == other.matConfig; }
  };
  // The hash of mesh, then matConfig (lib/renderer/model/hashkey.h).
  struct DrawKeyHash {
    std::size_t operator()(const DrawKey& key) const;
  };

  // What one bucket collected in the frame, instance after instance: the number
  // of matrices of each (counts) and the matrices; the number of attribute slots
  // of each (attrCounts) and the slots, each an offset into attr or -1 for an
  // unset slot; the attribute values.
  struct TransfList {
    std::vector<int> counts;
    std::vector<CMat4f> transfs;
    std::vector<int> attrCounts;
    std::vector<int> attrPos;
    std::vector<float> attr;
  };

  // One per bucket and mesh group. mesh is the DrawKey's (complemented when
  // mirrored); transfList is shared by the bucket's groups.
  struct DrawCall {
    const Material* material;
    int mesh;
    int group;
    const TransfList* transfList;
  };

  // Neither is owned; the model data's meshes and materials are read.
  DynamicModelRenderer(const ModelData* modelData, VaoManager* vaoManager);
  ~DynamicModelRenderer();
  DynamicModelRenderer(const DynamicModelRenderer&) = delete;
  DynamicModelRenderer& operator=(const DynamicModelRenderer&) = delete;

  // One instance of the mesh under material configuration row matConfig, made of
  // count (> 0; assertion) consecutive matrices: one for a plain mesh, one per
  // joint for a skinned one. attrPos and attr are the instance's attribute slots
  // and values as ModelInstance keeps them, both given or both null.
  void Add(int mesh, int matConfig, const CMat4f* transfs, int count, const std::vector<int>* attrPos,
           const std::vector<float>* attr);
  void Add(int mesh, int matConfig, const CMat4f* transf, const std::vector<int>* attrPos,
           const std::vector<float>* attr) {
    Add(mesh, matConfig, transf, 1, attrPos, attr);
  }
  // Starts a frame. Buckets keep their lists' capacity from frame to frame; when
  // more than 64 exist and more than half of them were not used since the last
  // Clear, all are dropped.
  void Clear();
  // Orders the draw calls by material type, material order, material, mesh
  // (mirrored variants first) and group.
  void Sort();
  // Draws the frame's draw calls with the technique row (indexed by material type).
  void Render(const engine::RenderHelper& rh, ITechnique* const* techniques, bool wireframe, bool disableCulling,
              RenderMode mode) const;

  // The frame's draw calls, in Sort's order once sorted.
  const std::vector<DrawCall>& GetDrawCalls() const;
  // The number of buckets, used or not.
  std::size_t GetNumBuckets() const;
  // Where meshes that are not drawn are reported: the vertex array manager's.
  MeshReports& GetMeshReports() const;

 private:
  struct Impl;

  const ModelData* m_modelData;
  VaoManager* m_vaoManager;
  std::unique_ptr<Impl> m_impl;
};
