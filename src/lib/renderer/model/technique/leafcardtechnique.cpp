/*
 * Supplies what the shared family code needs to draw leaf cards in the MAIN and DEPTH passes.
 * SetUniforms uploads the values that hold for a whole group of draws, the pass uniforms and the
 * camera matrices; Bind uploads those that change with the material.
 */
#include "lib/renderer/model/technique/leafcardtechnique.h"

#include "lib/renderer/model/technique/familymembers.h"

namespace {

void SetMatrix(engine::Program& program, const char* name, const CMat4f& m) {
  // GL_FALSE means no transpose, so GL reads the 16 floats column by column.
  glUniformMatrix4fv(program.GetUniformLocation(name), 1, GL_FALSE, m.m);
}

}  // namespace

// Must stay above the member macros, because a specialisation has to be declared before anything
// instantiates it.
template <>
struct FamilyBindings<LeafCardFamily> : FoliageBindings {
  template <RenderPass P>
  static void SetUniforms(engine::Program& program, const engine::RenderHelper& rh) {
    SetPassUniforms<P>(program, rh);
    SetMatrix(program, "proj", rh.GetCamera().proj);
    SetMatrix(program, "view", rh.GetCamera().view);
  }

  template <RenderPass P, int V>
  static void Bind(engine::Program& program, const engine::RenderHelper& rh, const Material* material,
                   const TextureManager* textures) {
    BindAlphaTest<P>(program, material->GetProperty<prop::AlphaTest>("alpha_test"), rh);
    BindAlphaScale(program, material->GetProperty<prop::AlphaScale>("alpha_scale"), rh);
    BindFadeOutRange(program, material->GetProperty<prop::FadeOutRange>("fade_out_range"), rh);
    BindFoliageMaps<P>(program, material, textures);
  }
};

VANDRELLE_FAMILY_MEMBER(LeafCardFamily, MAIN, 0)
VANDRELLE_FAMILY_MEMBER(LeafCardFamily, DEPTH, 0)
VANDRELLE_FAMILY_MEMBERS_CHECKED(LeafCardFamily)
