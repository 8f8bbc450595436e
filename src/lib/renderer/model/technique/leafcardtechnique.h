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

#include "lib/renderer/model/technique/meshtechnique.h"

#include <vector>

class TextureManager;

template <RenderPass P>
class LeafCardTechnique : public InstancedMeshTechnique {
  static_assert(P == RenderPass::MAIN || P == RenderPass::DEPTH, "leaf cards draw in MAIN and DEPTH only");

 public:
  // Fetches the program (the first request compiles it) and looks up
  // "instAttrModel". The texture manager is kept, not owned.
  explicit LeafCardTechnique(TextureManager* textureManager);

  static const char* GetProgramName();
  // The program's names of the vertex attributes, in GetVertexAttrId order.
  static const std::vector<const char*>& GetVertexAttrNames();

  void BindMaterial(const engine::RenderHelper& rh, const Material* material) override;
  void Begin(const engine::RenderHelper& rh) override;
  bool IsMaterialRendered(const Material* material) override;
  void UnbindMaterial(const engine::RenderHelper& rh, const Material* material) override;
};
