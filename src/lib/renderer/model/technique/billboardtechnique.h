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
#include "lib/renderer/model/technique/meshtechnique.h"

#include <vector>

class TextureManager;

template <RenderPass P, int V>
class BillboardTechnique : public InstancedMeshTechnique {
  static_assert(P == RenderPass::MAIN || P == RenderPass::DEPTH || P == RenderPass::COLOR,
                "billboards draw in MAIN, DEPTH and COLOR only");
  static_assert(V == static_cast<int>(MaterialType::BILLBOARD) || V == static_cast<int>(MaterialType::BILLBOARD_MULTI),
                "the variant is the material type served");

 public:
  // Fetches the program (the first request compiles it) and looks up its
  // instance attributes. The texture manager is kept, not owned.
  explicit BillboardTechnique(TextureManager* textureManager);

  static const char* GetProgramName();
  // The program's names of the vertex attributes, in GetVertexAttrId order.
  static const std::vector<const char*>& GetVertexAttrNames();

  void BindMaterial(const engine::RenderHelper& rh, const Material* material) override;
  void Begin(const engine::RenderHelper& rh) override;
  bool IsMaterialRendered(const Material* material) override;
  // GL_POINTS: the geometry stage makes each point a quad.
  GLenum GetPrimitiveMode() override;
  void UnbindMaterial(const engine::RenderHelper& rh, const Material* material) override;
};
