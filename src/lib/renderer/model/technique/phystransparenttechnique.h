#pragma once
// PhysTransparentTechnique<P, V>: the transparent and alpha-tested physically
// based materials, a member for each render pass P and variant V (a row of
// kPhysTransparentVariants, one per material type) that
// PhysTransparentFamily::Has.
//
// MAIN binds the surface steps of its type (physsteps.h); MAIN, DEPTH, SSAO and
// COLOR then cut out by the alpha of the albedo map, the DEPTH, SSAO and COLOR
// members leaving out materials drawn with an offset but without depth writes;
// CBLEND binds only the colour-blend map as the mask. The types with an albedo
// and opacity map blend premultiplied colours over the whole main pass; the
// alpha-tested types choose alpha to coverage, the threshold or blending per
// material (mat_bind's alpha test).
//
// GL state: BindMaterial leaves texture unit 0 active; UnbindMaterial undoes
// what it changed (culling, alpha to coverage or blending, the polygon offset
// and its depth mask), CBLEND's nothing. A premultiplied main pass blends
// with (GL_ONE, GL_ONE_MINUS_SRC_ALPHA) from Begin, and End puts the standing
// function back with blending off. End leaves no program current.

#include "lib/model/material.h"
#include "lib/model/materialtypes.h"
#include "lib/renderer/model/technique/familytechnique.h"
#include "lib/renderer/model/technique/physsteps.h"

#include <cstdint>
#include <utility>

// The variants, in variant order.
// clang-format off
inline constexpr FamilyVariant kPhysTransparentVariants[] = {
    {MaterialType::PHYS_TRANSPARENT, "physTransp"},
    {MaterialType::PHYS_TRANSPARENT_NRML_MAP, "physTranspNrmlMap"},
    {MaterialType::PHYS_TRANSPARENT_NRML_MAP_CBLEND_DIRT, "physTranspNrmlMapCblendDirt"},
    {MaterialType::PHYSICAL_ALPHA_NRML_MAP, "physAlphaNrmlMap"},
    {MaterialType::PHYSICAL_ALPHA_NRML_MAP_OP, "physAlphaNrmlMapOp"},
};
// clang-format on

// The main pass's steps before the cut-out (the fade-out range, two-sidedness,
// the alpha, the albedo on unit 0 and the polygon offset): the surface steps of
// the properties its type holds.
constexpr std::uint32_t PhysTransparentSteps(int variant) {
  return PhysStepsHeldBy(kPhysTransparentVariants[variant].type, kPhysSurfaceSteps);
}

// The variants of the types with an albedo and opacity map blend premultiplied
// colours over the whole main pass; the others take the alpha test of their
// material and an albedo and alpha map.
constexpr bool IsPremultiplied(int variant) {
  return HasProperty(kPhysTransparentVariants[variant].type, "map_albedo_opacity");
}
// Colour blend, dirt and rust: the main pass's colour and age, the CBLEND member.
constexpr bool HasDirt(int variant) { return HasProperty(kPhysTransparentVariants[variant].type, "dirt_rust"); }

// Whether the variant has a member for the pass.
constexpr bool HasPhysTransparentMember(RenderPass pass, int variant) {
  return pass != RenderPass::CBLEND || HasDirt(variant);
}

struct PhysTransparentFamily : VariantTableTraits<kPhysTransparentVariants> {
  static constexpr bool Has(RenderPass pass, int v) { return IsRow(v) && HasPhysTransparentMember(pass, v); }

  // MAIN reads the surface attributes that the type reads; CBLEND (the mask)
  // those of DEPTH.
  template <RenderPass P, int V>
  static constexpr MemberSpec kSpec = P == RenderPass::MAIN
                                          ? MakeMemberSpec(kPhysTransparentVariants[V].mainProgram, kSurfaceAttrs,
                                                           NumReadBy(TypeOf(V), kSurfaceAttrs))
                                      : P == RenderPass::CBLEND ? kMaskPassSpec
                                                                : CutOutPassSpec(P);

  template <RenderPass P, int V>
  static constexpr InstAttrColumns kInstAttrs{true, (P == RenderPass::MAIN) && HasDirt(V),
                                              (P == RenderPass::MAIN) && HasDirt(V), false, false};
  template <RenderPass P, int V>
  static constexpr Blend kBlend = (P == RenderPass::MAIN) && IsPremultiplied(V) ? Blend::PREMULTIPLIED : Blend::NONE;
};

constexpr int kNumPhysTransparentVariants = PhysTransparentFamily::kNumVariants;

template <RenderPass P, int V>
using PhysTransparentTechnique = FamilyTechnique<PhysTransparentFamily, P, V>;
