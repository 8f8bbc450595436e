#pragma once
// PhysTransparentTechnique<P, V>: the transparent and alpha-tested physically
// based materials, one member per render pass P and variant V (one variant per
// material type, kPhysTransparentVariants).
//
// Every variant has a member for MAIN, DEPTH, SSAO and COLOR; variant 2 (colour
// blend, dirt and rust) one for CBLEND too: 21 members of PhysTransparentFamily.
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
#include "lib/renderer/model/technique/familytechnique.h"
#include "lib/renderer/model/technique/physsteps.h"

#include <cstdint>
#include <iterator>
#include <utility>

// The variants, in variant order.
inline constexpr FamilyVariant kPhysTransparentVariants[] = {
    {MaterialType::PHYS_TRANSPARENT, "physTransp"},
    {MaterialType::PHYS_TRANSPARENT_NRML_MAP, "physTranspNrmlMap"},
    {MaterialType::PHYS_TRANSPARENT_NRML_MAP_CBLEND_DIRT, "physTranspNrmlMapCblendDirt"},
    {MaterialType::PHYSICAL_ALPHA_NRML_MAP, "physAlphaNrmlMap"},
    {MaterialType::PHYSICAL_ALPHA_NRML_MAP_OP, "physAlphaNrmlMapOp"},
};
constexpr int kNumPhysTransparentVariants = static_cast<int>(std::size(kPhysTransparentVariants));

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

struct PhysTransparentFamily : FamilyTraits {
  using Variants = std::make_integer_sequence<int, kNumPhysTransparentVariants>;
  static constexpr MaterialType TypeOf(int v) { return kPhysTransparentVariants[v].type; }
  static constexpr bool Has(RenderPass pass, int v) {
    return v >= 0 && v < kNumPhysTransparentVariants && HasPhysTransparentMember(pass, v);
  }

  // MAIN reads the surface attributes that the type reads; CBLEND (the mask)
  // those of DEPTH.
  template <RenderPass P, int V>
  static constexpr MemberSpec kSpec =
      P == RenderPass::MAIN     ? MakeMemberSpec(kPhysTransparentVariants[V].mainProgram, kSurfaceAttrs,
                                                 NumReadBy(TypeOf(V), kSurfaceAttrs))
      : P == RenderPass::CBLEND ? kMaskPassSpec
                                : CutOutPassSpec(P);

  template <RenderPass P, int V>
  static constexpr InstAttrColumns kInstAttrs{true, P == RenderPass::MAIN && HasDirt(V),
                                              P == RenderPass::MAIN && HasDirt(V), false, false};
  template <RenderPass P, int V>
  static constexpr Blend kBlend = P == RenderPass::MAIN && IsPremultiplied(V) ? Blend::PREMULTIPLIED : Blend::NONE;
};

template <RenderPass P, int V>
using PhysTransparentTechnique = FamilyTechnique<PhysTransparentFamily, P, V>;
