#include "lib/renderer/model/technique/reflectivetechnique.h"

#include "lib/renderer/model/technique/familytechnique.h"

namespace {

constexpr MeshAttr kMainAttrs[] = {
    {"attrPosAmbient", 0, 3}, {"attrNormal", 2, 3}, {"attrTexCoord", 1, 2}, {"attrTangent", 3, 4}};

template <RenderPass P, int V>
constexpr MemberSpec MakeSpec() {
  static_assert(V >= 0 && V < kNumReflectiveVariants, "a variant of the table");
  static_assert(P != RenderPass::CBLEND, "reflective materials have no colour-blend mask");
  constexpr const ReflectiveVariant& variant = kReflectiveVariants[V];
  return P == RenderPass::MAIN ? MakeMemberSpec(variant.mainProgram, kMainAttrs, variant.normalMap ? 4 : 3)
                               : SharedPassSpec(P);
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
