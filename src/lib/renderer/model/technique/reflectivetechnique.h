#pragma once
// ReflectiveTechnique<P, V>: the reflective materials, which mirror an
// environment cube map as far as the alpha of their colour map says; a member
// for each render pass P and variant V (a row of kReflectiveVariants, one per
// material type) that ReflectiveFamily::Has.
//
// MAIN binds the maps and parameters of its type; DEPTH, SSAO and COLOR bind
// two-sidedness and the polygon offset only, and leave out materials drawn with
// an offset but without depth writes.
//
// GL state: MAIN leaves texture unit 0 active after BindMaterial;
// UnbindMaterial turns culling on again after a two-sided material and ends a
// polygon offset with its depth writes; End leaves no program current.

#include "lib/model/materialtypes.h"
#include "lib/renderer/model/technique/familytechnique.h"

#include <utility>

// clang-format off
inline constexpr FamilyVariant kReflectiveVariants[] = {
    {MaterialType::REFLECTIVE, "refl"},
    {MaterialType::REFLECTIVE_NRML_MAP, "reflNrmlMap"},
    {MaterialType::REFLECTIVE_OP, "reflOp"},
    {MaterialType::REFLECTIVE_NRML_MAP_OP, "reflNrmlMapOp"},
};
// clang-format on

struct ReflectiveFamily : VariantTableTraits<kReflectiveVariants> {
  static constexpr bool Has(RenderPass pass, int v) { return pass != RenderPass::CBLEND && IsRow(v); }

  // MAIN reads the surface attributes that the type reads.
  template <RenderPass P, int V>
  static constexpr MemberSpec kSpec = P == RenderPass::MAIN
                                          ? MakeMemberSpec(kReflectiveVariants[V].mainProgram, kSurfaceAttrs,
                                                           NumReadBy(TypeOf(V), kSurfaceAttrs))
                                          : SharedPassSpec(P);
};

constexpr int kNumReflectiveVariants = ReflectiveFamily::kNumVariants;

template <RenderPass P, int V>
using ReflectiveTechnique = FamilyTechnique<ReflectiveFamily, P, V>;
