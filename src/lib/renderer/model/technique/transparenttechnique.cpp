#include "lib/renderer/model/technique/transparenttechnique.h"

#include "lib/renderer/model/technique/familytechnique.h"

namespace {

constexpr MeshAttr kMainAttrs[] = {
    {"attrPosAmbient", 0, 3}, {"attrNormal", 2, 3}, {"attrTexCoord", 1, 2}, {"attrTangent", 3, 4}};
constexpr MeshAttr kMainDetailAttrs[] = {
    {"attrPosAmbient", 0, 3}, {"attrNormal", 2, 3}, {"attrTexCoord", 1, 2}, {"attrTexCoordDetail", 12, 2}};
constexpr MeshAttr kDepthAttrs[] = {{"attrPosition", 0, 3}, {"attrTexCoord", 1, 2}};
constexpr MeshAttr kSsaoAttrs[] = {{"attrPosition", 0, 3}, {"attrNormal", 2, 3}, {"attrTexCoord", 1, 2}};

template <RenderPass P, int V>
constexpr MemberSpec MakeSpec() {
  static_assert(V >= 0 && V < kNumTransparentVariants, "a variant of the table");
  static_assert(P != RenderPass::CBLEND, "transparent materials have no colour-blend mask");
  constexpr const TransparentVariant& variant = kTransparentVariants[V];
  switch (P) {
    case RenderPass::MAIN:
      return variant.detail      ? MakeMemberSpec(variant.mainProgram, kMainDetailAttrs)
             : variant.normalMap ? MakeMemberSpec(variant.mainProgram, kMainAttrs)
                                 : MakeMemberSpec(variant.mainProgram, kMainAttrs, 3);
    case RenderPass::DEPTH:
      return MakeMemberSpec("transpDepth", kDepthAttrs);
    case RenderPass::SSAO:
      return MakeMemberSpec("transpSsao", kSsaoAttrs);
    default:
      return SharedPassSpec(P);
  }
}

}  // namespace

struct TransparentFamily : FamilyTraits {
  template <RenderPass P, int V>
  static constexpr MemberSpec kSpec = MakeSpec<P, V>();

  template <RenderPass P, int V>
  static void Bind(engine::Program& program, const engine::RenderHelper& rh, const Material* material,
                   const TextureManager* textures) {
    if constexpr (P == RenderPass::MAIN) {
      constexpr const TransparentVariant& variant = kTransparentVariants[V];
      BindBasicProps(program, material->GetProperty<prop::BasicProps>("props"));
      if constexpr (variant.operation) {
        BindOperation(program, material->GetProperty<prop::Operation>("operation"));
        BindMaterialMap(program, material, "map_op", "opTex", variant.normalMap ? 2 : 1, textures);
      }
      if constexpr (variant.normalMap) BindMaterialMap(program, material, "map_normal", "normalTex", 1, textures);
      if constexpr (variant.detail) BindMaterialMap(program, material, "map_detail", "detailTex", 1, textures);
    }
    BindFadeOutRange(program, material->GetProperty<prop::FadeOutRange>("fade_out_range"), rh);
    BindTwoSidedness(program, material->GetProperty<prop::TwoSidedNess>("two_sided"));
    BindAlphaScale(program, material->GetProperty<prop::AlphaScale>("alpha_scale"), rh);
    BindAlphaTest<P>(program, material->GetProperty<prop::AlphaTest>("alpha_test"), rh);
    BindMaterialMap(program, material, "map_color_alpha", "colorAlphaTex", 0, textures);
    BindPolygonOffset(material->GetProperty<prop::PolygonOffset>("polygon_offset"));
  }

  template <RenderPass P, int V>
  static void Unbind(const engine::RenderHelper& rh, const Material* material) {
    UnbindTwoSidedness(material->GetProperty<prop::TwoSidedNess>("two_sided"));
    UnbindAlphaTest<P>(material->GetProperty<prop::AlphaTest>("alpha_test"), rh);
    UnbindPolygonOffset(material->GetProperty<prop::PolygonOffset>("polygon_offset"));
  }
};

// The 20 members.
#define VANDRELLE_TRANSPARENT_PASS(P)          \
  template class FamilyTechnique<TransparentFamily, P, 0>; \
  template class FamilyTechnique<TransparentFamily, P, 1>; \
  template class FamilyTechnique<TransparentFamily, P, 2>; \
  template class FamilyTechnique<TransparentFamily, P, 3>; \
  template class FamilyTechnique<TransparentFamily, P, 4>;
VANDRELLE_TRANSPARENT_PASS(RenderPass::MAIN)
VANDRELLE_TRANSPARENT_PASS(RenderPass::DEPTH)
VANDRELLE_TRANSPARENT_PASS(RenderPass::SSAO)
VANDRELLE_TRANSPARENT_PASS(RenderPass::COLOR)
#undef VANDRELLE_TRANSPARENT_PASS
