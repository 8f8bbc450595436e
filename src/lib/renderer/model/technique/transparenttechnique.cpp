/*
 * Binds the transparent materials: MAIN adds basic properties and the extra maps of its type, and
 * each pass then sets up the cut-out from the colour map's alpha. Unbind passes the same pass and
 * flag to UnbindCutOut as Bind gave BindCutOut, so the two must change together.
 */
#include "lib/renderer/model/technique/transparenttechnique.h"

#include "lib/renderer/model/technique/familymembers.h"

template <>
struct FamilyBindings<TransparentFamily> : DefaultBindings {
  template <RenderPass P, int V>
  static void Bind(engine::Program& program, const engine::RenderHelper& rh, const Material* material,
                   const TextureManager* textures) {
    if constexpr (P == RenderPass::MAIN) {
      constexpr MaterialType kType = kTransparentVariants[V].type;
      BindBasicProps(program, material->GetProperty<prop::BasicProps>("props"));
      BindOperationAndNormalMap<kType>(program, material, textures, 1);
      if constexpr (HasProperty(kType, "map_detail")) {
        BindMaterialMap(program, material, "map_detail", "detailTex", 1, textures);
      }
    }
    // This comes after the maps above, which use unit 1, because BindMaterial must end with
    // texture unit 0 active.
    BindCutOut<P>(program, rh, material, textures, "map_color_alpha", "colorAlphaTex", true);
  }

  template <RenderPass P, int V>
  static void Unbind(const engine::RenderHelper& rh, const Material* material) {
    UnbindCutOut<P>(rh, material, true);
  }
};

VANDRELLE_FAMILY_MEMBERS_BUT_MASK(TransparentFamily, 0)
VANDRELLE_FAMILY_MEMBERS_BUT_MASK(TransparentFamily, 1)
VANDRELLE_FAMILY_MEMBERS_BUT_MASK(TransparentFamily, 2)
VANDRELLE_FAMILY_MEMBERS_BUT_MASK(TransparentFamily, 3)
VANDRELLE_FAMILY_MEMBERS_BUT_MASK(TransparentFamily, 4)
VANDRELLE_FAMILY_MEMBERS_CHECKED(TransparentFamily)
