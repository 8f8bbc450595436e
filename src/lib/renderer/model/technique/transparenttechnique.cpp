#include "lib/renderer/model/technique/transparenttechnique.h"

#include "lib/renderer/model/technique/familytechnique.h"

namespace {

namespace va = vertex_attr;

// MAIN reads the entries of one of its lists that the type reads: the detail
// coordinates where it reads the second texture coordinates.
constexpr MeshAttr kMainAttrs[] = {{"attrPosAmbient", va::POSITION, 3},
                                   {"attrNormal", va::NORMAL, 3},
                                   {"attrTexCoord", va::UV0, 2},
                                   {"attrTangent", va::TANGENT, 4}};
constexpr MeshAttr kMainDetailAttrs[] = {{"attrPosAmbient", va::POSITION, 3},
                                         {"attrNormal", va::NORMAL, 3},
                                         {"attrTexCoord", va::UV0, 2},
                                         {"attrTexCoordDetail", va::UV1, 2}};

template <int V>
constexpr MemberSpec MainSpec() {
  constexpr const TransparentVariant& variant = kTransparentVariants[V];
  return ReadsVertexAttr(variant.type, va::UV1)
             ? MakeMemberSpec(variant.mainProgram, kMainDetailAttrs, NumReadBy(variant.type, kMainDetailAttrs))
             : MakeMemberSpec(variant.mainProgram, kMainAttrs, NumReadBy(variant.type, kMainAttrs));
}

template <RenderPass P, int V>
constexpr MemberSpec MakeSpec() {
  static_assert(V >= 0 && V < kNumTransparentVariants, "a variant of the table");
  static_assert(P != RenderPass::CBLEND, "transparent materials have no colour-blend mask");
  static_assert(ReadExactlyTheTypesAttrs(kTransparentVariants[V].type, MainSpec<V>(),
                                         CutOutPassSpec(RenderPass::DEPTH), CutOutPassSpec(RenderPass::SSAO),
                                         CutOutPassSpec(RenderPass::COLOR)),
                "the members read the vertex attributes of the type table");
  return P == RenderPass::MAIN ? MainSpec<V>() : CutOutPassSpec(P);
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
