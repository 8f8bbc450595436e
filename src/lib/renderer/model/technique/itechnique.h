#pragma once
// ITechnique: how the meshes of one material type are drawn in one render pass.
//
// A technique chooses its shader program, declares the mesh vertex attributes
// the program reads and the per-instance attributes it needs, binds a
// material's textures, uniforms and state, and sets and restores its pass's
// state around a group of draws. The dynamic model renderer drives techniques
// only through this interface, and the vertex array manager builds vertex arrays
// only from what it declares. A technique's declarations (vertex attributes,
// instance attributes, primitive mode, single-instance need) never change after
// construction: vertex arrays and instance buffers are cached per technique
// object.
//
// The renderer calls, per Render and per group of draw calls of one material
// type: Begin; on each change of material BindMaterial (and, drawing one
// instance at a time, SetDefaultInstAttrs); per draw call GetPrimitiveMode and
// GetVertexAttrId(0); per instance, in the single-instance path,
// InstAttrGetAttrs and, when IsSingleInstanceBindNeeded, BindInstance; after the
// last draw call of a material UnbindMaterial; after the group End. Instanced
// drawing gathers every instance of a type first, before any Begin:
// SetDefaultInstAttrs at each change of material, then InstAttrGetAttrs per
// instance.
//
// State contract: Begin makes the pass program current and sets the pass's
// uniforms; BindMaterial sets uniforms, samplers and at most face culling (off
// for a two-sided material), polygon-offset fill with depth writes off and
// alpha-to-coverage or blending; UnbindMaterial returns exactly these to fixed
// values (culling on, offset fill off, depth writes on, alpha-to-coverage and
// blending off); End calls glUseProgram(0) and switches off what its Begin
// switched on. Textures, the active texture unit and uniforms are not restored.

#include "lib/core/mat.h"
#include "lib/gl/gl.h"

#include <cstdint>
#include <vector>

class Material;

namespace engine {
class RenderHelper;
}  // namespace engine

// The column of the technique table; every technique serves exactly one pass.
enum class RenderPass : std::int32_t {
  MAIN = 0,    // lit colour
  DEPTH = 1,   // depth into the shadow map
  SSAO = 2,    // position and normal input of the ambient occlusion
  COLOR = 3,   // flat colour per instance ("instAttrColor")
  CBLEND = 4,  // colour-blend mask of the colour-blend types
};

constexpr int kNumRenderPasses = 5;

// The most joint matrices one skinned instance may bring: the skinning programs
// declare "joints" with this many, and the renderer draws no larger palette.
constexpr int kMaxSkinningJoints = 40;

// One per-instance attribute: `size` floats at each of `arrSize` consecutive
// locations from `location` (4 x 4 for a matrix such as "instAttrModel"), with
// the instancing divisor. One instance of it takes size * arrSize floats,
// location after location.
struct VertexAttr {
  VertexAttr() = default;
  VertexAttr(int size_, int arrSize_, int location_, int divisor_)
      : size(size_), arrSize(arrSize_), location(location_), divisor(divisor_) {}

  int size = 0;
  int arrSize = 0;
  int location = 0;
  int divisor = 0;
};

class ITechnique {
 public:
  virtual ~ITechnique();

  // The mesh vertex attributes the program reads. Attribute i is the mesh's
  // attribute GetVertexAttrId(i) (an index into Mesh::va2vertexAttr and
  // MeshGroup::va2indices) with GetVertexAttrSize(i) floats at each of
  // GetVertexAttrArrSize(i) locations from GetVertexAttrLocation(i). The index
  // count of attribute GetVertexAttrId(0) is the vertex count of every draw.
  virtual int GetNumVertexAttrs() const = 0;
  virtual int GetVertexAttrId(int i) const = 0;
  virtual int GetVertexAttrSize(int i) const = 0;
  virtual int GetVertexAttrArrSize(int i) const = 0;
  virtual int GetVertexAttrLocation(int i) const = 0;
  // The instance attributes (implementations assert i < their count).
  virtual int GetNumInstAttrs() const { return 0; }
  virtual VertexAttr GetInstAttr(int i) const;
  // True: instances are drawn one at a time with BindInstance.
  virtual bool IsSingleInstanceBindNeeded() const { return false; }

  virtual void BindMaterial(const engine::RenderHelper& rh, const Material* material) = 0;
  virtual void Begin(const engine::RenderHelper& rh) = 0;
  // False drops every draw call of the material from this pass.
  virtual bool IsMaterialRendered(const Material* material) = 0;
  // Per-instance uniforms in the single-instance path: the instance's count
  // matrices (at most kMaxSkinningJoints) and its attribute slots.
  virtual void BindInstance(const CMat4f* transfs, int count, const float* attr, const int* attrPos,
                            int attrCount) const;
  // GL_TRIANGLES, or GL_POINTS for the billboards.
  virtual GLenum GetPrimitiveMode() = 0;
  virtual void End(const engine::RenderHelper& rh) = 0;
  virtual void UnbindMaterial(const engine::RenderHelper& rh, const Material* material) = 0;
  // Prepares the default instance attribute values that the material implies, for
  // the InstAttrGetAttrs and BindInstance calls that follow.
  virtual void SetDefaultInstAttrs(const Material* material);
  // Writes one instance's values of every instance attribute: size * arrSize
  // floats at dstBufs[i] for attribute i. dstBufs has GetNumInstAttrs entries;
  // the technique does not move them. attr is null and attrPos null with
  // attrCount 0 when the instance has no attribute slots; slot s is at
  // attr + attrPos[s], or unset when attrPos[s] is -1.
  virtual void InstAttrGetAttrs(const CMat4f* transfs, int count, const float* attr, const int* attrPos, int attrCount,
                                const std::vector<float*>& dstBufs);
};
