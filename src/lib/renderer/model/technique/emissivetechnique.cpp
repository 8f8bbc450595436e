/*
 * Binds emissive materials: MAIN sends the light scale, fade-out range and emissive map, while the
 * other passes send just the sidedness and polygon offset.
 */
#include "lib/renderer/model/technique/emissivetechnique.h"

#include "game/engine/renderhelper.h"
#include "lib/renderer/model/technique/familymembers.h"

template <>
struct FamilyBindings<EmissiveFamily> : DefaultBindings {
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
    // Runs in every pass because the inherited Unbind undoes both in every pass; the two must stay
    // paired.
    BindSidesAndOffset(program, material);
  }
};

// CBLEND is left out to match Has, which the check below compares with these instantiations pass
// by pass.
VANDRELLE_FAMILY_MEMBERS_BUT_MASK(EmissiveFamily, 0)
VANDRELLE_FAMILY_MEMBERS_CHECKED(EmissiveFamily)
