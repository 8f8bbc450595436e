#pragma once
// LeafCardTechnique<P>: foliage of leaf cards, a member for each render pass P
// that LeafCardFamily::Has.
//
// Every corner of a card carries the card's centre with its ambient light and
// its offset from the centre in view space, so the program turns each card
// towards the camera (the light's camera in DEPTH) with the matrices that Begin
// uploads. The cards are alpha tested (mat_bind's alpha test); neither
// two-sidedness nor a polygon offset is bound, and DEPTH leaves out materials
// drawn with an offset but without depth writes.
//
// GL state: BindMaterial leaves texture unit 0 active; UnbindMaterial switches
// off the alpha to coverage or blending of MAIN's alpha test; End leaves no
// program current.

#include "lib/model/materialtypes.h"
#include "lib/renderer/model/technique/familytechnique.h"

#include <utility>

struct LeafCardFamily : FamilyTraits {
  using Variants = std::integer_sequence<int, 0>;
  static constexpr MaterialType TypeOf(int) { return MaterialType::LEAF_CARD; }
  static constexpr bool Has(RenderPass pass, int v) {
    return (pass == RenderPass::MAIN || pass == RenderPass::DEPTH) && v == 0;
  }

  // Both members' attributes: MAIN reads those that the type reads, DEPTH the first three.
  static constexpr MeshAttr kAttrs[] = {{"attrPosAmbient", vertex_attr::POSITION_AMBIENT, 4},
                                        {"attrOffset", vertex_attr::OFFSET, 3},
                                        {"attrTexCoord", vertex_attr::UV0, 2},
                                        {"attrNormal", vertex_attr::NORMAL, 3},
                                        {"attrTangent", vertex_attr::TANGENT, 3}};
  template <RenderPass P, int V>
  static constexpr MemberSpec kSpec = P == RenderPass::MAIN
                                          ? MakeMemberSpec("leafCard", kAttrs, NumReadBy(TypeOf(V), kAttrs))
                                          : MakeMemberSpec("leafCardDepth", kAttrs, 3);
};

template <RenderPass P>
using LeafCardTechnique = FamilyTechnique<LeafCardFamily, P, 0>;
