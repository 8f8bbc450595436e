#include "lib/renderer/model/technique/phystransparenttechnique.h"

#include "lib/renderer/model/technique/familymembers.h"
#include "lib/renderer/model/technique/technique_util.h"

template <>
struct FamilyBindings<PhysTransparentFamily> : DefaultBindings {
  template <RenderPass P, int V>
  static void Bind(engine::Program& program, const engine::RenderHelper& rh, const Material* material,
                   const TextureManager* textures) {
    constexpr MaterialType kType = kPhysTransparentVariants[V].type;
    constexpr bool kPremultiplied = IsPremultiplied(V);
    if constexpr (P == RenderPass::CBLEND) {
      BindMap(program, MapOf(material, "map_cblend_dirt_rust"), "cblendTex", 0, textures);
    } else {
      if constexpr (P == RenderPass::MAIN) {
        if constexpr (HasProperty(kType, "operation_1")) {
          BindMap(program, MapOf(material, "map_op_1"), "opTex1", 4, textures);
          BindMap(program, MapOf(material, "map_op_2"), "opTex2", 3, textures);
          BindOperation1(program, material->GetProperty<prop::Operation>("operation_1"));
          BindOperation2(program, material->GetProperty<prop::Operation>("operation_2"));
        }
        if constexpr (HasDirt(V)) {
          BindMap(program, MapOf(material, "map_dirt"), "dirtTex", 11, textures);
          BindMap(program, MapOf(material, "map_dirt_normal"), "dirtNormalTex", 10, textures);
          BindMap(program, MapOf(material, "map_rust"), "rustTex", 5, textures);
          BindMap(program, MapOf(material, "map_rust_normal"), "rustNormalTex", 4, textures);
          BindMap(program, MapOf(material, "map_cblend_dirt_rust"), "cblendDirtRustTex", 3, textures);
          BindColorBlend(program, material->GetProperty<prop::ColorBlend>("color_blend"));
          BindDirtRust(program, material->GetProperty<prop::DirtRust>("dirt_rust"));
        }
        if constexpr (HasProperty(kType, "map_normal")) {
          BindMap(program, MapOf(material, "map_normal"), "normalTex", 2, textures);
          BindNormalScale(program, material->GetProperty<prop::NormalScale>("normal_scale"));
        }
        BindMap(program, MapOf(material, "map_metal_gloss_ao"), "metalGlossAoTex", 1, textures);
      }
      // The albedo on unit 0; the threshold in DEPTH and SSAO, and in MAIN and
      // COLOR of the alpha-tested variants (MAIN: the choice of alpha to
      // coverage, threshold or blending).
      constexpr bool kAlphaTest = P == RenderPass::DEPTH || P == RenderPass::SSAO || !kPremultiplied;
      if constexpr (kPremultiplied) {
        BindCutOut<P>(program, rh, material, textures, "map_albedo_opacity", "albedoOpacityTex", kAlphaTest);
      } else {
        BindCutOut<P>(program, rh, material, textures, "map_albedo_alpha", "albedoAlphaTex", kAlphaTest);
      }
    }
  }

  template <RenderPass P, int V>
  static void Unbind(const engine::RenderHelper& rh, const Material* material) {
    if constexpr (P != RenderPass::CBLEND) {
      UnbindCutOut<P>(rh, material, P == RenderPass::MAIN && !IsPremultiplied(V));
    }
  }
};

// The 21 members.
VANDRELLE_FAMILY_MEMBERS_BUT_MASK(PhysTransparentFamily, 0)
VANDRELLE_FAMILY_MEMBERS_BUT_MASK(PhysTransparentFamily, 1)
VANDRELLE_FAMILY_MEMBERS_BUT_MASK(PhysTransparentFamily, 2)
VANDRELLE_FAMILY_MEMBERS_BUT_MASK(PhysTransparentFamily, 3)
VANDRELLE_FAMILY_MEMBERS_BUT_MASK(PhysTransparentFamily, 4)
VANDRELLE_FAMILY_MEMBER(PhysTransparentFamily, CBLEND, 2)
