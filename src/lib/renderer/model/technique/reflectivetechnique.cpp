#include "lib/renderer/model/technique/reflectivetechnique.h"

#include "lib/renderer/model/technique/familytechnique.h"

namespace {

namespace va = vertex_attr;

// MAIN reads those that the type reads.
constexpr MeshAttr kMainAttrs[] = {{"attrPosAmbient", va::POSITION, 3},
                                   {"attrNormal", va::NORMAL, 3},
                                   {"attrTexCoord", va::UV0, 2},
                                   {"attrTangent", va::TANGENT, 4}};

template <RenderPass P, int V>
constexpr MemberSpec MakeSpec() {
  static_assert(V >= 0 && V < kNumReflectiveVariants, "a variant of the table");
  static_assert(P != RenderPass::CBLEND, "reflective materials have no colour-blend mask");
  constexpr MaterialType type = kReflectiveVariants[V].type;
  constexpr MemberSpec kMain =
      MakeMemberSpec(kReflectiveVariants[V].mainProgram, kMainAttrs, NumReadBy(type, kMainAttrs));
  static_assert(ReadExactlyTheTypesAttrs(type, kMain, SharedPassSpec(RenderPass::DEPTH),
                                         SharedPassSpec(RenderPass::SSAO), SharedPassSpec(RenderPass::COLOR)),
                "the members read the vertex attributes of the type table");
  return P == RenderPass::MAIN ? kMain : SharedPassSpec(P);
}

}  // namespace

struct ReflectiveFamily : FamilyTraits {
  template <RenderPass P, int V>
  static constexpr MemberSpec kSpec = MakeSpec<P, V>();

  template <RenderPass P, int V>
  static void Bind(engine::Program& program, const engine::RenderHelper& rh, const Material* material,
                   const TextureManager* textures) {
    if constexpr (P == RenderPass::MAIN) {
      constexpr const ReflectiveVariant& variant = kReflectiveVariants[V];
      BindBasicProps(program, material->GetProperty<prop::BasicProps>("props"));
      BindFadeOutRange(program, material->GetProperty<prop::FadeOutRange>("fade_out_range"), rh);
      if constexpr (variant.operation) {
        BindOperation(program, material->GetProperty<prop::Operation>("operation"));
        BindMaterialMap(program, material, "map_op", "opTex", variant.normalMap ? 3 : 2, textures);
      }
      if constexpr (variant.normalMap) BindMaterialMap(program, material, "map_normal", "normalTex", 2, textures);
      BindMaterialMap(program, material, "map_env", "envTex", 1, textures);
      BindMaterialMap(program, material, "map_color_reflect", "colorReflectTex", 0, textures);
    }
    BindSidesAndOffset(program, material);
  }

  template <RenderPass P, int V>
  static void Unbind(const engine::RenderHelper&, const Material* material) {
    UnbindSidesAndOffset(material);
  }
};

// The 16 members.
#define VANDRELLE_REFLECTIVE_PASS(P)                  \
  template class FamilyTechnique<ReflectiveFamily, P, 0>; \
  template class FamilyTechnique<ReflectiveFamily, P, 1>; \
  template class FamilyTechnique<ReflectiveFamily, P, 2>; \
  template class FamilyTechnique<ReflectiveFamily, P, 3>;
VANDRELLE_REFLECTIVE_PASS(RenderPass::MAIN)
VANDRELLE_REFLECTIVE_PASS(RenderPass::DEPTH)
VANDRELLE_REFLECTIVE_PASS(RenderPass::SSAO)
VANDRELLE_REFLECTIVE_PASS(RenderPass::COLOR)
#undef VANDRELLE_REFLECTIVE_PASS
