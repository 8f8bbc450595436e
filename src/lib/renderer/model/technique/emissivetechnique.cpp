#include "lib/renderer/model/technique/emissivetechnique.h"

#include "game/engine/renderhelper.h"
#include "lib/renderer/model/technique/familytechnique.h"

namespace {

constexpr MeshAttr kMainAttrs[] = {{"attrPosAmbient", vertex_attr::POSITION, 3}, {"attrTexCoord", vertex_attr::UV0, 2}};
constexpr MemberSpec kMainSpec = MakeMemberSpec("emissive", kMainAttrs);
static_assert(ReadExactlyTheTypesAttrs(MaterialType::EMISSIVE, kMainSpec, SharedPassSpec(RenderPass::DEPTH),
                                       SharedPassSpec(RenderPass::SSAO), SharedPassSpec(RenderPass::COLOR)),
              "the members read the vertex attributes of the type table");

template <RenderPass P, int V>
constexpr MemberSpec MakeSpec() {
  static_assert(V == 0, "one variant");
  static_assert(P != RenderPass::CBLEND, "emissive materials have no colour-blend mask");
  return P == RenderPass::MAIN ? kMainSpec : SharedPassSpec(P);
}

}  // namespace

struct EmissiveFamily {
  template <RenderPass P, int V>
  static constexpr MemberSpec kSpec = MakeSpec<P, V>();

  // MAIN: the camera, exposure and fog only.
  template <RenderPass P>
  static void SetUniforms(engine::Program& program, const engine::RenderHelper& rh) {
    if constexpr (P == RenderPass::MAIN) {
      rh.SetCameraUniforms(program);
      rh.SetExposureUniform(program);
      rh.SetFogUniforms(program);
    } else {
      SetPassUniforms<P>(program, rh);
    }
  }

  template <RenderPass P, int V>
  static void Bind(engine::Program& program, const engine::RenderHelper& rh, const Material* material,
                   const TextureManager* textures) {
    if constexpr (P == RenderPass::MAIN) {
      BindLightScale(program, material->GetProperty<prop::LightScale>("light_scale"));
      BindFadeOutRange(program, material->GetProperty<prop::FadeOutRange>("fade_out_range"), rh);
      BindMaterialMap(program, material, "map_emissive", "emissiveTex", 0, textures);
    }
    BindSidesAndOffset(program, material);
  }

  template <RenderPass P, int V>
  static void Unbind(const engine::RenderHelper&, const Material* material) {
    UnbindSidesAndOffset(material);
  }
};

// The four members.
template class FamilyTechnique<EmissiveFamily, RenderPass::MAIN, 0>;
template class FamilyTechnique<EmissiveFamily, RenderPass::DEPTH, 0>;
template class FamilyTechnique<EmissiveFamily, RenderPass::SSAO, 0>;
template class FamilyTechnique<EmissiveFamily, RenderPass::COLOR, 0>;
