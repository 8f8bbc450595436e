#pragma once
// SkinningTechnique<P, V>: skinned meshes, whose vertices follow the joints of
// an animated skeleton; one member per render pass P (MAIN, DEPTH, SSAO, COLOR)
// and variant V: 0 textured (SKINNING_TEXTURED), 1 physically based with four
// colour-blend layers (SKINNING_PHYS_CBLEND4), 2 the same with a normal map
// (SKINNING_PHYS_NRML_MAP_CBLEND4). All 12 members are SkinningFamily's, over
// the variant table; the technique table holds only those of V 0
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
#include "lib/renderer/model/technique/familytechnique.h"

#include <iterator>
#include <utility>

// The physically based variants (1, 2) are those of the types with a colour
// blend: its layers, metalness and albedo.
inline constexpr FamilyVariant kSkinningVariants[] = {
    {MaterialType::SKINNING_TEXTURED, "skinning"},
    {MaterialType::SKINNING_PHYS_CBLEND4, "skinningPhysCblend4"},
    {MaterialType::SKINNING_PHYS_NRML_MAP_CBLEND4, "skinningPhysNrmlMapCblend4"},
};
constexpr int kNumSkinningVariants = static_cast<int>(std::size(kSkinningVariants));

struct SkinningFamily : FamilyTraits {
  using Variants = std::make_integer_sequence<int, kNumSkinningVariants>;
  static constexpr bool InTable(int v) { return v == 0; }
  static constexpr MaterialType TypeOf(int v) { return kSkinningVariants[v].type; }
  static constexpr bool Has(RenderPass pass, int v) {
    return pass != RenderPass::CBLEND && v >= 0 && v < kNumSkinningVariants;
  }

  // MAIN reads those that the type reads.
  static constexpr MeshAttr kMainAttrs[] = {{"attrPosition", vertex_attr::POSITION, 3},
                                            {"attrNormal", vertex_attr::NORMAL, 3},
                                            {"attrTexCoord", vertex_attr::UV0, 2},
                                            {"attrInfluence", vertex_attr::JOINT_WEIGHTS, 4},
                                            {"attrTangent", vertex_attr::TANGENT, 4}};
  static constexpr MeshAttr kDepthAttrs[] = {{"attrPosition", vertex_attr::POSITION, 3},
                                             {"attrInfluence", vertex_attr::JOINT_WEIGHTS, 4}};
  static constexpr MeshAttr kSsaoAttrs[] = {{"attrPosition", vertex_attr::POSITION, 3},
                                            {"attrNormal", vertex_attr::NORMAL, 3},
                                            {"attrInfluence", vertex_attr::JOINT_WEIGHTS, 4}};
  template <RenderPass P, int V>
  static constexpr MemberSpec kSpec =
      P == RenderPass::MAIN
          ? MakeMemberSpec(kSkinningVariants[V].mainProgram, kMainAttrs, NumReadBy(TypeOf(V), kMainAttrs))
      : P == RenderPass::DEPTH ? MakeMemberSpec("skinningDepth", kDepthAttrs)
      : P == RenderPass::SSAO  ? MakeMemberSpec("skinningSsao", kSsaoAttrs)
                               : MakeMemberSpec("skinningColor", kDepthAttrs);

  // No model matrix: the joints place the instance.
  template <RenderPass P, int V>
  static constexpr InstAttrColumns kInstAttrs{false, false, false, false,
                                              P == RenderPass::MAIN && HasProperty(TypeOf(V), "color_blend")};
  static constexpr const char* kPaletteUniform = "joints";
};

template <RenderPass P, int V>
using SkinningTechnique = FamilyTechnique<SkinningFamily, P, V>;
