#pragma once
// PhysTransparentTechnique<P, V>: the transparent and alpha-tested physically
// based materials, one member per render pass P and variant V (one variant per
// material type, kPhysTransparentVariants).
//
// Every variant has a member for MAIN, DEPTH, SSAO and COLOR; variant 2 (colour
// blend, dirt and rust) one for CBLEND too: 21 members, all from this template.
// MAIN draws with the variant's own program. Variants 0 to 2 take their albedo
// and opacity from "map_albedo_opacity" and blend premultiplied colours (GL_ONE,
// GL_ONE_MINUS_SRC_ALPHA) from Begin to End, which puts the standing function
// (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA) back with blending off; variants 3 and 4
// take "map_albedo_alpha" and choose alpha to coverage, the threshold or
// blending per material ("alpha_test", mat_bind). DEPTH ("transpDepth"), SSAO
// ("transpSsao") and COLOR ("reflColor") bind the fade-out, two-sidedness, the
// alpha scale, the threshold (not in COLOR of variants 0 to 2), the albedo map on
// unit 0 and the polygon offset, and leave out materials drawn with an offset
// but without depth writes; CBLEND ("cblend") binds only the mask
// "map_cblend_dirt_rust" as "cblendTex" on unit 0, and unbinds nothing.
//
// Main-pass texture units: 0 the albedo, 1 "metalGlossAoTex", 2 "normalTex", 3
// "cblendDirtRustTex" / "opTex2", 4 "rustNormalTex" / "opTex1", 5 "rustTex", 10
// "dirtNormalTex", 11 "dirtTex"; the maps go in descending unit order, so unit 0
// is active after BindMaterial.
//
// Instance attributes: "instAttrModel" first in every member; MAIN of variant 2
// then "instAttrCblendColor" (slot 0) and "instAttrAge" (slot 1), falling back to
// the defaults of the material (SetDefaultInstAttrs: its first colour or "no
// colour", its age); COLOR "instAttrColor" (slot 0, four floats), which every
// instance must carry. Each instance brings exactly one matrix (an assertion);
// the renderer drops skinned instances before they reach the family.
//
// A technique keeps no program: it asks the program manager by name whenever it
// needs it. A compile or link error of the program leaves the constructor as the
// program manager's exception.

#include "lib/model/material.h"
#include "lib/model/materialtypes.h"
#include "lib/model/modelinstance.h"
#include "lib/renderer/model/technique/meshtechnique.h"

#include <vector>

class TextureManager;

// One row per variant: the program, and what the type table gives the type.
struct PhysTransparentVariant {
  MaterialType type;
  const char* mainProgram;
  // Premultiplied blending of the whole main pass, the albedo and opacity from
  // "map_albedo_opacity"; otherwise the alpha test of the material and
  // "map_albedo_alpha".
  bool premultiplied;
  bool normalMap;   // "map_normal" and "normal_scale"
  bool cblendDirt;  // colour blend, dirt and rust; the CBLEND member
  bool op2;         // "map_op_1", "map_op_2", "operation_1", "operation_2"
};

constexpr PhysTransparentVariant PhysTransparentRow(MaterialType type, const char* mainProgram) {
  return {type, mainProgram, HasProperty(type, "map_albedo_opacity"), HasProperty(type, "map_normal"),
          HasProperty(type, "dirt_rust"), HasProperty(type, "operation_1")};
}

constexpr int kNumPhysTransparentVariants = 5;

// The variants, in variant order.
inline constexpr PhysTransparentVariant kPhysTransparentVariants[kNumPhysTransparentVariants] = {
    PhysTransparentRow(MaterialType::PHYS_TRANSPARENT, "physTransp"),
    PhysTransparentRow(MaterialType::PHYS_TRANSPARENT_NRML_MAP, "physTranspNrmlMap"),
    PhysTransparentRow(MaterialType::PHYS_TRANSPARENT_NRML_MAP_CBLEND_DIRT, "physTranspNrmlMapCblendDirt"),
    PhysTransparentRow(MaterialType::PHYSICAL_ALPHA_NRML_MAP, "physAlphaNrmlMap"),
    PhysTransparentRow(MaterialType::PHYSICAL_ALPHA_NRML_MAP_OP, "physAlphaNrmlMapOp"),
};

// Whether the variant has a member for the pass.
constexpr bool HasPhysTransparentMember(RenderPass pass, int variant) {
  return pass != RenderPass::CBLEND || kPhysTransparentVariants[variant].cblendDirt;
}

template <RenderPass P, int V>
class PhysTransparentTechnique : public MeshTechnique {
  static_assert(V >= 0 && V < kNumPhysTransparentVariants, "a variant of the table");
  static_assert(HasPhysTransparentMember(P, V), "only variant 2 has a CBLEND member");

 public:
  // Fetches the program (the first request compiles it) and looks up its
  // instance attributes. The texture manager is kept, not owned.
  explicit PhysTransparentTechnique(TextureManager* textureManager);
  ~PhysTransparentTechnique() override;

  static const char* GetProgramName();
  // The program's names of the vertex attributes, in GetVertexAttrId order.
  static const std::vector<const char*>& GetVertexAttrNames();

  void BindMaterial(const engine::RenderHelper& rh, const Material* material) override;
  void Begin(const engine::RenderHelper& rh) override;
  bool IsMaterialRendered(const Material* material) override;
  void End(const engine::RenderHelper& rh) override;
  void UnbindMaterial(const engine::RenderHelper& rh, const Material* material) override;
  void SetDefaultInstAttrs(const Material* material) override;
  void InstAttrGetAttrs(const CMat4f* transfs, int count, const float* attr, const int* attrPos, int attrCount,
                        const std::vector<float*>& dstBufs) override;

  // Positions of the optional instance attributes in GetInstAttr order; -1 when
  // the member has none.
  int GetCblendColorIdx() const { return m_cblendColorIdx; }
  int GetAgeIdx() const { return m_ageIdx; }
  int GetColorIdx() const { return m_colorIdx; }

 private:
  int m_cblendColorIdx = -1;
  int m_ageIdx = -1;
  int m_colorIdx = -1;
  // The defaults of the material last given to SetDefaultInstAttrs.
  ModelInstance m_defaultInstance;
};
