/*
 * Binds and unbinds materials of the transparent and alpha-tested physically based family, and
 * instantiates its members. Outside CBLEND, Bind ends in BindCutOut and Unbind mirrors it with
 * UnbindCutOut for the same pass; the main pass runs its surface steps first. Whether a variant is
 * premultiplied decides the albedo key, the sampler and the alpha-test flag.
 */
#include "lib/renderer/model/technique/phystransparenttechnique.h"

#include "lib/renderer/model/technique/familymembers.h"

template <>
struct FamilyBindings<PhysTransparentFamily> : DefaultBindings {
  template <RenderPass P, int V>
  static void Bind(engine::Program& program, const engine::RenderHelper& rh, const Material* material,
                   const TextureManager* textures) {
    constexpr bool kPremultiplied = IsPremultiplied(V);
    if constexpr (P == RenderPass::CBLEND) {
      BindMaterialMap(program, material, "map_cblend_dirt_rust", "cblendTex", 0, textures);
    } else {
      if constexpr (P == RenderPass::MAIN) {
        // This mask leaves out the fade-out range, two-sidedness and polygon offset, which the
        // cut-out below binds.
        BindPhysSteps(PhysTransparentSteps(V), &PhysStepBinding::transparentUnit, program, rh, material, textures);
      }
      // The albedo on unit 0; the threshold in DEPTH and SSAO, and in MAIN and
      // COLOR of the alpha-tested variants (MAIN: the choice of alpha to
      // coverage, threshold or blending).
      constexpr bool kAlphaTest = P == RenderPass::DEPTH || P == RenderPass::SSAO || !kPremultiplied;
      if constexpr (kPremultiplied) {
        // For these variants kAlphaTest is true in DEPTH and SSAO but false in MAIN and COLOR.
        BindCutOut<P>(program, rh, material, textures, "map_albedo_opacity", "albedoOpacityTex", kAlphaTest);
      } else {
        BindCutOut<P>(program, rh, material, textures, "map_albedo_alpha", "albedoAlphaTex", kAlphaTest);
      }
    }
  }

  template <RenderPass P, int V>
  static void Unbind(const engine::RenderHelper& rh, const Material* material) {
    if constexpr (P != RenderPass::CBLEND) {
      // The flag is true only for the main pass of an alpha-tested variant, the one case where
      // binding may have chosen alpha to coverage or blending.
      UnbindCutOut<P>(rh, material, P == RenderPass::MAIN && !IsPremultiplied(V));
    }
  }
};

VANDRELLE_FAMILY_MEMBERS_BUT_MASK(PhysTransparentFamily, 0)
VANDRELLE_FAMILY_MEMBERS_BUT_MASK(PhysTransparentFamily, 1)
VANDRELLE_FAMILY_MEMBERS_BUT_MASK(PhysTransparentFamily, 2)
VANDRELLE_FAMILY_MEMBERS_BUT_MASK(PhysTransparentFamily, 3)
VANDRELLE_FAMILY_MEMBERS_BUT_MASK(PhysTransparentFamily, 4)
VANDRELLE_FAMILY_MEMBER(PhysTransparentFamily, CBLEND, 2)
VANDRELLE_FAMILY_MEMBERS_CHECKED(PhysTransparentFamily)
