#pragma once
// TransparentTechnique<P, V>: the transparent materials, cut out by the alpha of
// their colour map; a member for each render pass P and variant V (a row of
// kTransparentVariants, one per material type) that TransparentFamily::Has.
//
// Transparency is the material's alpha test, and only MAIN changes GL state for
// it (mat_bind: alpha to coverage, the threshold or blending with the standing
// function); DEPTH, SSAO and COLOR hand the threshold to the program and leave
// out materials drawn with an offset but without depth writes. Nothing is
// sorted, and depth writes stay on unless the polygon offset turns them off.
//
// GL state: BindMaterial leaves texture unit 0 active; UnbindMaterial turns
// culling on again after a two-sided material, switches off alpha to coverage
// or blending, then ends the polygon offset; End leaves no program current.

#include "lib/model/materialtypes.h"
#include "lib/renderer/model/technique/familytechnique.h"

#include <utility>

// clang-format off
inline constexpr FamilyVariant kTransparentVariants[] = {
    {MaterialType::TRANSPARENT, "transp"},
    {MaterialType::TRANSPARENT_DETAIL, "transpDetail"},
    {MaterialType::TRANSPARENT_NRML_MAP, "transpNrmlMap"},
    {MaterialType::TRANSPARENT_OP, "transpOp"},
    {MaterialType::TRANSPARENT_NRML_MAP_OP, "transpNrmlMapOp"},
};
// clang-format on

struct TransparentFamily : VariantTableTraits<kTransparentVariants> {
  static constexpr bool Has(RenderPass pass, int v) { return pass != RenderPass::CBLEND && IsRow(v); }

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

constexpr int kNumTransparentVariants = TransparentFamily::kNumVariants;

template <RenderPass P, int V>
using TransparentTechnique = FamilyTechnique<TransparentFamily, P, V>;
