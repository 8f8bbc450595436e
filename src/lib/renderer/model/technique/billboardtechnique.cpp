/*
 * Supplies the billboard family's uniforms and material bindings and instantiates its members.
 * Begin reaches SetUniforms and BindMaterial reaches Bind, with pass and variant as template
 * arguments, so each member compiles just its own branch. Unbinding is inherited from
 * FoliageBindings, which undoes the alpha test.
 */
#include "lib/renderer/model/technique/billboardtechnique.h"

#include "lib/renderer/model/technique/familymembers.h"

template <>
struct FamilyBindings<BillboardFamily> : FoliageBindings {
  template <RenderPass P>
  static void SetUniforms(engine::Program& program, const engine::RenderHelper& rh) {
    SetPassUniforms<P>(program, rh);
    if constexpr (P == RenderPass::COLOR) {
      glUniformMatrix4fv(program.GetUniformLocation("viewInverse"), 1, GL_FALSE, rh.GetCamera().invView.m);
    }
  }

  template <RenderPass P, int V>
  static void Bind(engine::Program& program, const engine::RenderHelper& rh, const Material* material,
                   const TextureManager* textures) {
    // The two kinds keep their properties under different keys, plural for the lists, and a
    // missing key asserts, so the branch has to follow the type.
    if constexpr (BillboardFamily::IsMulti(V)) {
      BindFadeOutRanges(program, material->GetProperty<std::vector<prop::FadeOutRange>>("fade_out_ranges"), rh);
      BindBillboards(program, material->GetProperty<std::vector<prop::Billboard>>("billboards"));
      BindAlphaScales(program, material->GetProperty<std::vector<prop::AlphaScale>>("alpha_scales"), rh);
    } else {
      BindFadeOutRange(program, material->GetProperty<prop::FadeOutRange>("fade_out_range"), rh);
      BindBillboard(program, material->GetProperty<prop::Billboard>("billboard"));
      BindAlphaScale(program, material->GetProperty<prop::AlphaScale>("alpha_scale"), rh);
    }
    BindAlphaTest<P>(program, material->GetProperty<prop::AlphaTest>("alpha_test"), rh);
    BindFoliageMaps<P>(program, material, textures);
  }
};

// V is the material type's own number here: one that Has rejects fails the class's assertion, and
// a member left out fails the check at the end.
VANDRELLE_FAMILY_MEMBER(BillboardFamily, MAIN, 31)
VANDRELLE_FAMILY_MEMBER(BillboardFamily, MAIN, 32)
VANDRELLE_FAMILY_MEMBER(BillboardFamily, DEPTH, 31)
VANDRELLE_FAMILY_MEMBER(BillboardFamily, DEPTH, 32)
VANDRELLE_FAMILY_MEMBER(BillboardFamily, COLOR, 31)
VANDRELLE_FAMILY_MEMBER(BillboardFamily, COLOR, 32)
VANDRELLE_FAMILY_MEMBERS_CHECKED(BillboardFamily)
