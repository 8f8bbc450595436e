#pragma once
// BillboardTechnique<P, V>: trees drawn as billboards, V the material type served
// (31 BILLBOARD, 32 BILLBOARD_MULTI), in the MAIN, DEPTH and COLOR passes; SSAO
// and CBLEND have no member.
//
// Every vertex of a billboard mesh is one billboard, drawn as a point
// (GL_POINTS): "attrPositionIdx" holds its foot and, in w, its index into the
// material's lists, "attrNormal" its normal. The program builds the picture
// around the point from the per-billboard uniforms: a BILLBOARD material binds
// its one billboard, fade-out range and alpha scale (element 0 of the uniform
// arrays, and the plain uniforms); a BILLBOARD_MULTI material its lists, element
// by element (an empty list binds nothing and is still drawn). Then the alpha
// test (MAIN: alpha to coverage, the threshold or blending; DEPTH and COLOR: the
// threshold only); MAIN also "props" and the normal map on unit 1; the colour map
// on unit 0, last.
//
// Neither two-sidedness nor a polygon offset is bound; DEPTH and COLOR leave out
// materials drawn with an offset but without depth writes. COLOR sets
// "viewInverse" besides its pass uniforms.
//
// Instance attributes: "instAttrModel"; COLOR then "instAttrColor" (slot 0, four
// floats), which every instance must carry. The program is asked for by name
// whenever it is needed; construction looks up the instance attributes, the
// first vertex array the vertex attributes, both as required.

#include "lib/model/material.h"
#include "lib/model/materialtypes.h"
#include "lib/renderer/model/technique/familytechnique.h"

#include <utility>

struct BillboardFamily : FamilyTraits {
  using Variants = std::integer_sequence<int, static_cast<int>(MaterialType::BILLBOARD),
                                         static_cast<int>(MaterialType::BILLBOARD_MULTI)>;
  static constexpr MaterialType TypeOf(int v) { return static_cast<MaterialType>(v); }
  static constexpr bool Has(RenderPass pass, int v) {
    return (pass == RenderPass::MAIN || pass == RenderPass::DEPTH || pass == RenderPass::COLOR) &&
           (v == static_cast<int>(MaterialType::BILLBOARD) || v == static_cast<int>(MaterialType::BILLBOARD_MULTI));
  }
  // A type with lists of billboards (one per point) rather than one billboard.
  static constexpr bool IsMulti(int v) { return HasProperty(TypeOf(v), "billboards"); }

  static constexpr MeshAttr kAttrs[] = {{"attrPositionIdx", vertex_attr::POSITION_IDX, 4},
                                        {"attrNormal", vertex_attr::NORMAL, 3}};
  static constexpr const char* ProgramName(RenderPass pass, int v) {
    switch (pass) {
      case RenderPass::MAIN:
        return IsMulti(v) ? "bbTreeMulti" : "bbTree";
      case RenderPass::DEPTH:
        return IsMulti(v) ? "bbTreeMultiDepth" : "bbTreeDepth";
      default:
        return IsMulti(v) ? "bbTreeMultiColor" : "bbTreeColor";
    }
  }
  template <RenderPass P, int V>
  static constexpr MemberSpec kSpec = MakeMemberSpec(ProgramName(P, V), kAttrs);

  // GL_POINTS: the geometry stage makes each point a quad.
  static constexpr GLenum kPrimitiveMode = GL_POINTS;
};

template <RenderPass P, int V>
using BillboardTechnique = FamilyTechnique<BillboardFamily, P, V>;
