#pragma once
// ReflectiveTechnique<P, V>: the reflective materials, one member per render
// pass P (MAIN, DEPTH, SSAO, COLOR) and material type V (REFLECTIVE 0,
// REFLECTIVE_NRML_MAP 1, REFLECTIVE_OP 2, REFLECTIVE_NRML_MAP_OP 3): 16 members
// of ReflectiveFamily over the variant table, each the table entry (V, P).
// Reflective materials have no CBLEND member.
//
// MAIN draws with the variant's program and binds, in this order: "props"
// ("matCoeff"), "fade_out_range", the operation and "map_op" ("opTex", unit 2,
// or 3 beside a normal map), "map_normal" ("normalTex", unit 2), "map_env"
// ("envTex", a cube map, unit 1), "map_color_reflect" ("colorReflectTex", unit
// 0, left active; its alpha is how much of the environment the surface
// reflects), "two_sided", "polygon_offset". DEPTH ("reflDepth"), SSAO
// ("reflSsao") and COLOR ("reflColor") bind two-sidedness and polygon offset
// only, and leave out materials drawn with an offset but without depth writes;
// their four members differ only in the type they are registered under.
//
// Vertex attributes: "attrPosAmbient" (MAIN; the mesh's plain position) or
// "attrPosition", "attrNormal" (MAIN, SSAO), "attrTexCoord" and, beside a
// normal map, "attrTangent" (MAIN). Instance attributes: "instAttrModel", and
// "instAttrColor" in COLOR.

#include "lib/model/materialtypes.h"
#include "lib/renderer/model/technique/familytechnique.h"

#include <iterator>
#include <utility>

inline constexpr FamilyVariant kReflectiveVariants[] = {
    {MaterialType::REFLECTIVE, "refl"},
    {MaterialType::REFLECTIVE_NRML_MAP, "reflNrmlMap"},
    {MaterialType::REFLECTIVE_OP, "reflOp"},
    {MaterialType::REFLECTIVE_NRML_MAP_OP, "reflNrmlMapOp"},
};
constexpr int kNumReflectiveVariants = static_cast<int>(std::size(kReflectiveVariants));

struct ReflectiveFamily : FamilyTraits {
  using Variants = std::make_integer_sequence<int, kNumReflectiveVariants>;
  static constexpr MaterialType TypeOf(int v) { return kReflectiveVariants[v].type; }
  static constexpr bool Has(RenderPass pass, int v) {
    return pass != RenderPass::CBLEND && v >= 0 && v < kNumReflectiveVariants;
  }

  // MAIN reads the surface attributes that the type reads.
  template <RenderPass P, int V>
  static constexpr MemberSpec kSpec =
      P == RenderPass::MAIN
          ? MakeMemberSpec(kReflectiveVariants[V].mainProgram, kSurfaceAttrs, NumReadBy(TypeOf(V), kSurfaceAttrs))
          : SharedPassSpec(P);
};

template <RenderPass P, int V>
using ReflectiveTechnique = FamilyTechnique<ReflectiveFamily, P, V>;
