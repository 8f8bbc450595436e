#pragma once
// TransparentTechnique<P, V>: the transparent materials, one member per render
// pass P (MAIN, DEPTH, SSAO, COLOR) and variant V, the material type minus 24
// (TRANSPARENT 0, TRANSPARENT_DETAIL 1, TRANSPARENT_NRML_MAP 2, TRANSPARENT_OP
// 3, TRANSPARENT_NRML_MAP_OP 4): 20 members of TransparentFamily over the
// variant table, each the table entry (24 + V, P). No CBLEND member.
//
// Transparency is the material's "alpha_test", and only MAIN changes GL state
// for it (BindAlphaTest<P>): alpha to coverage when the material prefers it and
// the render helper's framebuffer is multisampled, the shader's threshold when it
// prefers it without multisampling, blending with the standing blend function
// when it does not prefer it. Its `blend` field is not read. DEPTH, SSAO and
// COLOR only hand the threshold to the program. Nothing is sorted, and depth
// writes stay on unless the polygon offset turns them off.
//
// MAIN binds, in this order: "props" ("matCoeff"); the variant's own: the
// operation and "map_op" ("opTex", unit 1, or 2 beside a normal map),
// "map_normal" ("normalTex", unit 1), "map_detail" ("detailTex", unit 1);
// then "fade_out_range", "two_sided", "alpha_scale", "alpha_test",
// "map_color_alpha" ("colorAlphaTex", unit 0, left active), "polygon_offset".
// The other passes bind the same from "fade_out_range" on, with the programs
// "transpDepth", "transpSsao" and "reflColor", and leave out materials drawn
// with an offset but without depth writes; their five members differ only in
// the type they are registered under. UnbindMaterial sets culling on after a
// two-sided material, switches off alpha to coverage or blending, then the
// polygon offset, each to its fixed value.
//
// Vertex attributes: MAIN "attrPosAmbient" (the mesh's plain position),
// "attrNormal", "attrTexCoord", then "attrTexCoordDetail" (uv1, DETAIL) or
// "attrTangent" (the normal-map variants); DEPTH "attrPosition",
// "attrTexCoord"; SSAO "attrPosition", "attrNormal", "attrTexCoord"; COLOR
// "attrPosition". Instance attributes: "instAttrModel", and "instAttrColor" in
// COLOR.

#include "lib/model/materialtypes.h"
#include "lib/renderer/model/technique/familytechnique.h"

#include <iterator>
#include <utility>

inline constexpr FamilyVariant kTransparentVariants[] = {
    {MaterialType::TRANSPARENT, "transp"},
    {MaterialType::TRANSPARENT_DETAIL, "transpDetail"},
    {MaterialType::TRANSPARENT_NRML_MAP, "transpNrmlMap"},
    {MaterialType::TRANSPARENT_OP, "transpOp"},
    {MaterialType::TRANSPARENT_NRML_MAP_OP, "transpNrmlMapOp"},
};
constexpr int kNumTransparentVariants = static_cast<int>(std::size(kTransparentVariants));

struct TransparentFamily : FamilyTraits {
  using Variants = std::make_integer_sequence<int, kNumTransparentVariants>;
  static constexpr MaterialType TypeOf(int v) { return kTransparentVariants[v].type; }
  static constexpr bool Has(RenderPass pass, int v) {
    return pass != RenderPass::CBLEND && v >= 0 && v < kNumTransparentVariants;
  }

  // MAIN reads the surface attributes that the type reads, or where it reads
  // the second texture coordinates, the detail ones.
  static constexpr MeshAttr kMainDetailAttrs[] = {{"attrPosAmbient", vertex_attr::POSITION, 3},
                                                  {"attrNormal", vertex_attr::NORMAL, 3},
                                                  {"attrTexCoord", vertex_attr::UV0, 2},
                                                  {"attrTexCoordDetail", vertex_attr::UV1, 2}};
  static constexpr MemberSpec MainSpec(const FamilyVariant& v) {
    return ReadsVertexAttr(v.type, vertex_attr::UV1)
               ? MakeMemberSpec(v.mainProgram, kMainDetailAttrs, NumReadBy(v.type, kMainDetailAttrs))
               : MakeMemberSpec(v.mainProgram, kSurfaceAttrs, NumReadBy(v.type, kSurfaceAttrs));
  }
  template <RenderPass P, int V>
  static constexpr MemberSpec kSpec = P == RenderPass::MAIN ? MainSpec(kTransparentVariants[V]) : CutOutPassSpec(P);
};

template <RenderPass P, int V>
using TransparentTechnique = FamilyTechnique<TransparentFamily, P, V>;
