#pragma once
// EmissiveTechnique<P, V>: the emissive materials (type EMISSIVE), surfaces that
// give off their own light; one member per render pass P (MAIN, DEPTH, SSAO,
// COLOR), V always 0, each the table entry (EMISSIVE, P). No CBLEND member.
//
// MAIN draws with "emissive": Begin sets the camera ("projView",
// "viewInverse"), the exposure and the fog only, no light, shadow or SSAO, and
// leaves texture units 6 to 9 as they were; the binding sets the material's own
// "lightScale", the fade-out range, "map_emissive" ("emissiveTex", unit 0, left
// active), then two-sidedness and polygon offset. The other passes draw an
// emissive mesh like any opaque one, with the shared programs "reflDepth",
// "reflSsao" and "reflColor", binding two-sidedness and polygon offset and
// leaving out materials drawn with an offset but without depth writes.
//
// Vertex attributes: MAIN "attrPosAmbient" (the mesh's plain position) and
// "attrTexCoord"; DEPTH and COLOR "attrPosition"; SSAO "attrPosition" and
// "attrNormal". Instance attributes: "instAttrModel", and "instAttrColor" in
// COLOR.

#include "lib/renderer/model/technique/familytechnique.h"

#include <utility>

struct EmissiveFamily : FamilyTraits {
  using Variants = std::integer_sequence<int, 0>;
  static constexpr MaterialType TypeOf(int) { return MaterialType::EMISSIVE; }
  static constexpr bool Has(RenderPass pass, int v) { return pass != RenderPass::CBLEND && v == 0; }

  static constexpr MeshAttr kMainAttrs[] = {{"attrPosAmbient", vertex_attr::POSITION, 3},
                                            {"attrTexCoord", vertex_attr::UV0, 2}};
  template <RenderPass P, int V>
  static constexpr MemberSpec kSpec =
      P == RenderPass::MAIN ? MakeMemberSpec("emissive", kMainAttrs) : SharedPassSpec(P);
};

template <RenderPass P, int V>
using EmissiveTechnique = FamilyTechnique<EmissiveFamily, P, V>;
