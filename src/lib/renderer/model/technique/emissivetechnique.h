#pragma once
// EmissiveTechnique<P, V>: the emissive materials, surfaces that give off their
// own light; a member for each render pass P that EmissiveFamily::Has (V is 0).
//
// MAIN draws without the light, shadow and SSAO of the pass: Begin sets the
// camera, the exposure and the fog only. The other passes draw an emissive mesh
// like any opaque one and leave out materials drawn with an offset but without
// depth writes.
//
// GL state: Begin of MAIN leaves the texture units of the light, shadow and SSAO
// maps as they were, and its BindMaterial leaves unit 0 active; UnbindMaterial
// turns culling on again after a two-sided material and ends a polygon offset
// with its depth writes; End leaves no program current.

#include "lib/renderer/model/technique/familytechnique.h"

#include <utility>

struct EmissiveFamily : FamilyTraits {
  using Variants = std::integer_sequence<int, 0>;
  static constexpr MaterialType TypeOf(int) { return MaterialType::EMISSIVE; }
  static constexpr bool Has(RenderPass pass, int v) { return pass != RenderPass::CBLEND && v == 0; }

  static constexpr MeshAttr kMainAttrs[] = {{"attrPosAmbient", vertex_attr::POSITION, 3},
                                            {"attrTexCoord", vertex_attr::UV0, 2}};
  template <RenderPass P, int V>
  static constexpr MemberSpec kSpec = P == RenderPass::MAIN ? MakeMemberSpec("emissive", kMainAttrs)
                                                            : SharedPassSpec(P);
};

template <RenderPass P, int V>
using EmissiveTechnique = FamilyTechnique<EmissiveFamily, P, V>;
