#pragma once
// LeafCardTechnique<P>: foliage of leaf cards (LEAF_CARD), in the MAIN and DEPTH
// passes only; SSAO, COLOR and CBLEND have no member.
//
// Every corner of a card carries the card's centre with its ambient light
// ("attrPosAmbient", 4 floats from "positionAmbient") and its offset from the
// centre in view space ("attrOffset"), so the program turns each card towards
// the camera (the light's camera in DEPTH) with the "proj" and "view" matrices
// that Begin uploads. MAIN also reads the normal and a three-float tangent, so a
// leaf-card mesh carries three-component tangents; DEPTH reads only the first
// three attributes.
//
// The cards are alpha tested: MAIN binds "alpha_test" (alpha to coverage, the
// threshold or blending, mat_bind), "alpha_scale", "fade_out_range", "props",
// the normal map on unit 1 and the colour map on unit 0; DEPTH the same without
// "props" and the normal map, and uploads only the threshold. Neither binds
// two-sidedness or a polygon offset; DEPTH leaves out materials drawn with an
// offset but without depth writes.
//
// Instance attributes: "instAttrModel" only; the instance's slots are not read.
// The program is asked for by name whenever it is needed; construction looks up
// the instance attribute, the first vertex array the vertex attributes, both as
// required (a program lacking one is an assertion).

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
