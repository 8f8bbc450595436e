#pragma once
// The members of FamilyTechnique<F, P, V> (meshtechnique.h), for the .cpp file
// of a family, which defines its traits F and instantiates its members.

#include "lib/renderer/model/technique/mat_bind.h"
#include "lib/renderer/model/technique/meshtechnique.h"

// The default of a family's traits: the render helper's setter of the pass.
struct FamilyTraits {
  template <RenderPass P>
  static void SetUniforms(engine::Program& program, const engine::RenderHelper& rh) {
    SetPassUniforms<P>(program, rh);
  }
};

template <class F, RenderPass P, int V>
FamilyTechnique<F, P, V>::FamilyTechnique(TextureManager* textureManager)
    : InstancedMeshTechnique(F::template kSpec<P, V>, textureManager, P) {}

template <class F, RenderPass P, int V>
const char* FamilyTechnique<F, P, V>::GetProgramName() {
  return F::template kSpec<P, V>.program;
}

template <class F, RenderPass P, int V>
const std::vector<const char*>& FamilyTechnique<F, P, V>::GetVertexAttrNames() {
  static const std::vector<const char*> names = VertexAttrNamesOf(F::template kSpec<P, V>);
  return names;
}

template <class F, RenderPass P, int V>
void FamilyTechnique<F, P, V>::BindMaterial(const engine::RenderHelper& rh, const Material* material) {
  F::template Bind<P, V>(GetProgram(), rh, material, m_textureManager);
}

template <class F, RenderPass P, int V>
void FamilyTechnique<F, P, V>::Begin(const engine::RenderHelper& rh) {
  F::template SetUniforms<P>(UseProgram(), rh);
}

template <class F, RenderPass P, int V>
bool FamilyTechnique<F, P, V>::IsMaterialRendered(const Material* material) {
  return IsDrawnInPass(P, material);
}

template <class F, RenderPass P, int V>
void FamilyTechnique<F, P, V>::UnbindMaterial(const engine::RenderHelper& rh, const Material* material) {
  F::template Unbind<P, V>(rh, material);
}
