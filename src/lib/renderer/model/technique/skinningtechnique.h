#pragma once
// SkinningTechnique<P, V>: skinned meshes, whose vertices follow the joints of
// an animated skeleton; one member per render pass P (MAIN, DEPTH, SSAO, COLOR)
// and variant V: 0 textured (SKINNING_TEXTURED), 1 physically based with four
// colour-blend layers (SKINNING_PHYS_CBLEND4), 2 the same with a normal map
// (SKINNING_PHYS_NRML_MAP_CBLEND4). All 12 members are built from this one
// template over the variant table; the technique table holds only those of V 0
// (SKINNING_TEXTURED in the four passes), so the two physically based types
// have no technique there and their members are made by their tests alone.
//
// Every instance brings its own joint palette, at most kMaxSkinningJoints
// matrices: the technique asks to draw instances one at a time, and
// BindInstance uploads the palette to the uniform array "joints" just before
// the instance's draw (the renderer never hands a larger one: an assertion).
// There is no model matrix: an instance's placement reaches the programs only
// through its joints. Per-instance values go in as constant vertex attributes:
// the flat colour "instAttrColor" (slot 0, 4 floats, no default) in COLOR, and
// in MAIN of V 1 and V 2 the four layer colours "instAttrCblendColors" (3
// floats at 4 locations) from the slots of CblendColorSlots, each the
// instance's own or else the material's (SetDefaultInstAttrs: its colours in
// layer order, (-1, -1, -1) for a layer it gives none).
//
// MAIN binds: V 0 "props" ("matCoeff"), "map_color" ("colorTex", unit 0); V 1
// "map_cblend" ("cblendTex", unit 3), "color_blend" ("cblendScales"),
// "map_metal_gloss_ao" ("metalGlossAoTex", unit 1), "map_albedo" ("albedoTex",
// unit 0); V 2 as V 1 with "map_normal" ("normalTex", unit 2) and
// "normal_scale" after the colour blend; then "two_sided". DEPTH, SSAO and
// COLOR bind only "two_sided", and leave out materials with a polygon offset
// that does not force depth writes (no pass binds the offset itself).
// UnbindMaterial sets culling on again after a two-sided material.
//
// Vertex attributes: "attrPosition", then "attrNormal" (MAIN, SSAO),
// "attrTexCoord" (MAIN), "attrInfluence" (the mesh's jointWeights: joint,
// weight, joint, weight) and, in MAIN of V 2, "attrTangent".

#include "lib/model/materialtypes.h"
#include "lib/model/modelinstance.h"
#include "lib/renderer/model/technique/meshtechnique.h"

#include <vector>

// The instance slots of the four colour-blend layers, in layer order.
extern const std::vector<int> CblendColorSlots;

// One row per variant: the program, and what the type table gives the type.
struct SkinningVariant {
  MaterialType type;
  const char* mainProgram;
  bool physical;   // the colour-blend layers, metalness and albedo
  bool normalMap;  // "map_normal" and "normal_scale"
};

constexpr SkinningVariant SkinningRow(MaterialType type, const char* mainProgram) {
  return {type, mainProgram, HasProperty(type, "color_blend"), HasProperty(type, "map_normal")};
}

inline constexpr SkinningVariant kSkinningVariants[] = {
    SkinningRow(MaterialType::SKINNING_TEXTURED, "skinning"),
    SkinningRow(MaterialType::SKINNING_PHYS_CBLEND4, "skinningPhysCblend4"),
    SkinningRow(MaterialType::SKINNING_PHYS_NRML_MAP_CBLEND4, "skinningPhysNrmlMapCblend4"),
};
constexpr int kNumSkinningVariants = 3;

template <RenderPass P, int V>
class SkinningTechnique : public MeshTechnique {
  static_assert(V >= 0 && V < kNumSkinningVariants, "a variant of the table");
  static_assert(P != RenderPass::CBLEND, "skinned materials have no colour-blend mask");

 public:
  explicit SkinningTechnique(TextureManager* textureManager);
  ~SkinningTechnique() override;

  static const char* GetProgramName();
  static const std::vector<const char*>& GetVertexAttrNames();

  bool IsSingleInstanceBindNeeded() const override;
  void BindMaterial(const engine::RenderHelper& rh, const Material* material) override;
  void Begin(const engine::RenderHelper& rh) override;
  bool IsMaterialRendered(const Material* material) override;
  // Uploads the count joints (at most kMaxSkinningJoints) to "joints" as they lie.
  void BindInstance(const CMat4f* joints, int count, const float* attr, const int* attrPos,
                    int attrCount) const override;
  void UnbindMaterial(const engine::RenderHelper& rh, const Material* material) override;
  void SetDefaultInstAttrs(const Material* material) override;
  void InstAttrGetAttrs(const CMat4f* transfs, int count, const float* attr, const int* attrPos, int attrCount,
                        const std::vector<float*>& dstBufs) override;

  // Positions in GetInstAttr order; -1 when the member has none.
  int GetColorIdx() const { return m_colorIdx; }
  int GetCblendColorsIdx() const { return m_cblendColorsIdx; }

 private:
  int m_colorIdx = -1;
  int m_cblendColorsIdx = -1;
  // The location of "joints" in the program, found by the latest Begin.
  int m_jointsLoc = -1;
  // The defaults of the material last given to SetDefaultInstAttrs.
  ModelInstance m_defaultInstance;
};
