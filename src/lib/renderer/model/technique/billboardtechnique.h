#pragma once
// BillboardTechnique<P, V>: trees drawn as billboards, a member for each render
// pass P that BillboardFamily::Has, V the material type served.
//
// Every vertex of a billboard mesh is one billboard, drawn as a point that the
// program builds the picture around from the material's per-billboard
// uniforms: its one billboard, or its lists indexed by the point (an empty list
// binds nothing and is still drawn). The billboards are alpha tested (mat_bind's
// alpha test); neither two-sidedness nor a polygon offset is bound, and DEPTH
// and COLOR leave out materials drawn with an offset but without depth writes.
//
// GL state: BindMaterial leaves texture unit 0 active; UnbindMaterial switches
// off the alpha to coverage or blending of MAIN's alpha test; End leaves no
// program current.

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
