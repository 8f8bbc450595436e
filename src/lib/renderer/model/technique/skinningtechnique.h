#pragma once
// SkinningTechnique<P, V>: skinned meshes, whose vertices follow the joints of
// an animated skeleton; a member for each render pass P and variant V (a row of
// kSkinningVariants, one per material type) that SkinningFamily::Has. The
// technique table holds the variants that InTable names; the others are made by
// their tests alone.
//
// Instances are drawn one at a time: BindInstance uploads the instance's joint
// palette, at most kMaxSkinningJoints matrices (an assertion), just before its
// draw. There is no model matrix: the joints place the instance. Instance
// attributes go in as constant vertex attributes, each the instance's own or
// else the material's (SetDefaultInstAttrs), but for COLOR's flat colour, which
// every instance must carry. DEPTH, SSAO and COLOR leave out materials with a
// polygon offset that does not force depth writes; no pass binds the offset.
//
// GL state: MAIN leaves texture unit 0 active after BindMaterial; UnbindMaterial
// turns culling on again after a two-sided material; End leaves no program
// current.

#include "lib/model/materialtypes.h"
#include "lib/renderer/model/technique/familytechnique.h"

#include <utility>

// The physically based variants (1, 2) are those of the types with a colour
// blend: its layers, metalness and albedo.
// clang-format off
inline constexpr FamilyVariant kSkinningVariants[] = {
    {MaterialType::SKINNING_TEXTURED, "skinning"},
    {MaterialType::SKINNING_PHYS_CBLEND4, "skinningPhysCblend4"},
    {MaterialType::SKINNING_PHYS_NRML_MAP_CBLEND4, "skinningPhysNrmlMapCblend4"},
};
// clang-format on

struct SkinningFamily : VariantTableTraits<kSkinningVariants> {
  static constexpr bool InTable(int v) { return v == 0; }
  static constexpr bool Has(RenderPass pass, int v) { return pass != RenderPass::CBLEND && IsRow(v); }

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
  static constexpr MemberSpec kSpec = P == RenderPass::MAIN
                                          ? MakeMemberSpec(kSkinningVariants[V].mainProgram, kMainAttrs,
                                                           NumReadBy(TypeOf(V), kMainAttrs))
                                      : P == RenderPass::DEPTH ? MakeMemberSpec("skinningDepth", kDepthAttrs)
                                      : P == RenderPass::SSAO  ? MakeMemberSpec("skinningSsao", kSsaoAttrs)
                                                               : MakeMemberSpec("skinningColor", kDepthAttrs);

  // No model matrix: the joints place the instance.
  template <RenderPass P, int V>
  static constexpr InstAttrColumns kInstAttrs{false, false, false, false,
                                              (P == RenderPass::MAIN) && HasProperty(TypeOf(V), "color_blend")};
  static constexpr const char* kPaletteUniform = "joints";
};

constexpr int kNumSkinningVariants = SkinningFamily::kNumVariants;

template <RenderPass P, int V>
using SkinningTechnique = FamilyTechnique<SkinningFamily, P, V>;
