/*
 * Binds materials of the reflective family and instantiates its four variants, none with a CBLEND
 * member. The main pass binds properties and maps before the sides and offset that every pass
 * needs; the other passes bind just those last two, and unbinding comes from DefaultBindings.
 */
#include "lib/renderer/model/technique/reflectivetechnique.h"

#include "lib/renderer/model/technique/familymembers.h"

template <>
struct FamilyBindings<ReflectiveFamily> : DefaultBindings {
  template <RenderPass P, int V>
  static void Bind(engine::Program& program, const engine::RenderHelper& rh, const Material* material,
                   const TextureManager* textures) {
    if constexpr (P == RenderPass::MAIN) {
      BindBasicProps(program, material->GetProperty<prop::BasicProps>("props"));
      BindFadeOutRange(program, material->GetProperty<prop::FadeOutRange>("fade_out_range"), rh);
      // The variant's material type is a template argument, so what is bound here is settled at
      // compile time.
      BindOperationAndNormalMap<kReflectiveVariants[V].type>(program, material, textures, 2);
      BindMaterialMap(program, material, "map_env", "envTex", 1, textures);
      BindMaterialMap(program, material, "map_color_reflect", "colorReflectTex", 0, textures);
    }
    // Kept outside the branch so that DEPTH, SSAO and COLOR get it too.
    BindSidesAndOffset(program, material);
  }
};

VANDRELLE_FAMILY_MEMBERS_BUT_MASK(ReflectiveFamily, 0)
VANDRELLE_FAMILY_MEMBERS_BUT_MASK(ReflectiveFamily, 1)
VANDRELLE_FAMILY_MEMBERS_BUT_MASK(ReflectiveFamily, 2)
VANDRELLE_FAMILY_MEMBERS_BUT_MASK(ReflectiveFamily, 3)
VANDRELLE_FAMILY_MEMBERS_CHECKED(ReflectiveFamily)
