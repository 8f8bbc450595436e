/*
 * Uploads a skinned material's maps and parameters to the member's program and undoes the culling
 * change afterwards. Pass and material type choose the branches at compile time, so a DEPTH, SSAO
 * or COLOR member comes down to the two-sidedness call alone.
 */
#include "lib/renderer/model/technique/skinningtechnique.h"

#include "lib/renderer/model/technique/familymembers.h"

const std::vector<int> CblendColorSlots = {0, 3, 4, 5};

template <>
struct FamilyBindings<SkinningFamily> : DefaultBindings {
  template <RenderPass P, int V>
  static void Bind(engine::Program& program, const engine::RenderHelper&, const Material* material,
                   const TextureManager* textures) {
    constexpr MaterialType kType = kSkinningVariants[V].type;
    // Row 0 has no colour blend and takes this branch in MAIN; rows 1 and 2 take the next one.
    if constexpr (P == RenderPass::MAIN && !HasProperty(kType, "color_blend")) {
      BindBasicProps(program, material->GetProperty<prop::BasicProps>("props"));
      BindMaterialMap(program, material, "map_color", "colorTex", 0, textures);
    } else if constexpr (P == RenderPass::MAIN) {
      // Maps go in by descending unit, 3, 2 (with a normal map), 1, 0, so that unit 0 is the one
      // left active, as the header promises. Keep unit 0 last when adding a map.
      BindMaterialMap(program, material, "map_cblend", "cblendTex", 3, textures);
      BindColorBlendScales(program, material->GetProperty<prop::ColorBlend>("color_blend"), CblendColorSlots);
      if constexpr (HasProperty(kType, "map_normal")) {
        BindMaterialMap(program, material, "map_normal", "normalTex", 2, textures);
        BindNormalScale(program, material->GetProperty<prop::NormalScale>("normal_scale"));
      }
      BindMaterialMap(program, material, "map_metal_gloss_ao", "metalGlossAoTex", 1, textures);
      BindMaterialMap(program, material, "map_albedo", "albedoTex", 0, textures);
    }
    BindTwoSidedness(program, material->GetProperty<prop::TwoSidedNess>("two_sided"));
  }

  template <RenderPass P, int V>
  static void Unbind(const engine::RenderHelper&, const Material* material) {
    UnbindTwoSidedness(material->GetProperty<prop::TwoSidedNess>("two_sided"));
  }
};

VANDRELLE_FAMILY_MEMBERS_BUT_MASK(SkinningFamily, 0)
VANDRELLE_FAMILY_MEMBERS_BUT_MASK(SkinningFamily, 1)
VANDRELLE_FAMILY_MEMBERS_BUT_MASK(SkinningFamily, 2)
VANDRELLE_FAMILY_MEMBERS_CHECKED(SkinningFamily)
