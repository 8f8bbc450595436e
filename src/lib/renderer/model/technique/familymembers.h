#pragma once
// The members of FamilyTechnique<F, P, V> (familytechnique.h), for the .cpp file
// of a family, which defines its code, FamilyBindings<F>, and instantiates its
// members; and the bindings that several families share.

#include "game/engine/program.h"
#include "lib/core/assert.h"
#include "lib/renderer/model/technique/familytechnique.h"
#include "lib/renderer/model/technique/mat_bind.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>

// The code of family F, a specialisation derived from DefaultBindings in the
// family's .cpp file, all static:
//   template <RenderPass P, int V> void Bind(engine::Program&, const engine::RenderHelper&, const Material*,
//     const TextureManager*): the material binding of BindMaterial;
//   template <RenderPass P, int V> void Unbind(const engine::RenderHelper&, const Material*): what
//     UnbindMaterial undoes (DefaultBindings: two-sidedness and the polygon offset, which the opaque
//     families bind last);
//   template <RenderPass P> void SetUniforms(engine::Program&, const engine::RenderHelper&): Begin's
//     uniforms after glUseProgram (DefaultBindings: the render helper's setter of the pass).
template <class F>
struct FamilyBindings;

struct DefaultBindings {
  template <RenderPass P>
  static void SetUniforms(engine::Program& program, const engine::RenderHelper& rh) {
    SetPassUniforms<P>(program, rh);
  }
  template <RenderPass P, int V>
  static void Unbind(const engine::RenderHelper&, const Material* material) {
    UnbindSidesAndOffset(material);
  }
};

namespace family_detail {

// Whether the family's .cpp file instantiates member (P, V) of F.
template <class F, RenderPass P, int V>
constexpr bool kInstantiated = false;

template <class F, int V, int... P>
constexpr bool InstantiatesThePassesOf(std::integer_sequence<int, P...>) {
  return ((F::Has(static_cast<RenderPass>(P), V) == (kInstantiated<F, static_cast<RenderPass>(P), V>)) && ...);
}

template <class F, int... V>
constexpr bool InstantiatesEveryMember(std::integer_sequence<int, V...>) {
  return (InstantiatesThePassesOf<F, V>(std::make_integer_sequence<int, kNumRenderPasses>()) && ...);
}

}  // namespace family_detail

// The explicit instantiation of the members of family F in pass P (MAIN, DEPTH,
// SSAO, COLOR, CBLEND) for variant V, and in the four passes but CBLEND; after
// the last, the check that they are the family's members, every pass of every
// variant that it has (a row added to a variant table needs its members here).
#define VANDRELLE_FAMILY_MEMBER(F, P, V)               \
  template class FamilyTechnique<F, RenderPass::P, V>; \
  template <>                                          \
  constexpr bool family_detail::kInstantiated<F, RenderPass::P, V> = true;
#define VANDRELLE_FAMILY_MEMBERS_BUT_MASK(F, V) \
  VANDRELLE_FAMILY_MEMBER(F, MAIN, V)           \
  VANDRELLE_FAMILY_MEMBER(F, DEPTH, V)          \
  VANDRELLE_FAMILY_MEMBER(F, SSAO, V)           \
  VANDRELLE_FAMILY_MEMBER(F, COLOR, V)
#define VANDRELLE_FAMILY_MEMBERS_CHECKED(F)                                        \
  static_assert(family_detail::InstantiatesEveryMember<F>(typename F::Variants()), \
                "the members instantiated are those of the family: every pass of every variant that it has");

// The last steps of a transparent family's binding in every pass but CBLEND,
// the whole of it in its cut-out passes: "fade_out_range", "two_sided",
// "alpha_scale", with alphaTest "alpha_test" (BindAlphaTest<P>), the map under
// key on the sampler on unit 0, "polygon_offset".
template <RenderPass P>
void BindCutOut(engine::Program& program, const engine::RenderHelper& rh, const Material* material,
                const TextureManager* textures, const char* key, const char* sampler, bool alphaTest) {
  BindFadeOutRange(program, material->GetProperty<prop::FadeOutRange>("fade_out_range"), rh);
  BindTwoSidedness(program, material->GetProperty<prop::TwoSidedNess>("two_sided"));
  BindAlphaScale(program, material->GetProperty<prop::AlphaScale>("alpha_scale"), rh);
  if (alphaTest) BindAlphaTest<P>(program, material->GetProperty<prop::AlphaTest>("alpha_test"), rh);
  BindMaterialMap(program, material, key, sampler, 0, textures);
  BindPolygonOffset(material->GetProperty<prop::PolygonOffset>("polygon_offset"));
}

// What BindCutOut<P> switched on, with alphaTest the alpha test's.
template <RenderPass P>
void UnbindCutOut(const engine::RenderHelper& rh, const Material* material, bool alphaTest) {
  UnbindTwoSidedness(material->GetProperty<prop::TwoSidedNess>("two_sided"));
  if (alphaTest) UnbindAlphaTest<P>(material->GetProperty<prop::AlphaTest>("alpha_test"), rh);
  UnbindPolygonOffset(material->GetProperty<prop::PolygonOffset>("polygon_offset"));
}

// The operation and the normal map of the reflective and transparent main
// passes, where type T has them: "operation" with "map_op" ("opTex"), then
// "map_normal" ("normalTex") on unit; the operation's map goes on unit, or on
// the one above it beside a normal map.
template <MaterialType T>
void BindOperationAndNormalMap(engine::Program& program, const Material* material, const TextureManager* textures,
                               int unit) {
  constexpr bool kNormalMap = HasProperty(T, "map_normal");
  if constexpr (HasProperty(T, "operation")) {
    BindOperation(program, material->GetProperty<prop::Operation>("operation"));
    BindMaterialMap(program, material, "map_op", "opTex", kNormalMap ? unit + 1 : unit, textures);
  }
  if constexpr (kNormalMap) BindMaterialMap(program, material, "map_normal", "normalTex", unit, textures);
}

// The maps of the foliage families (leaf cards, billboards) after their alpha
// test: in MAIN "props" and "map_normal" ("normalTex", unit 1), then
// "map_color_alpha" ("colorAlphaTex", unit 0).
template <RenderPass P>
void BindFoliageMaps(engine::Program& program, const Material* material, const TextureManager* textures) {
  if constexpr (P == RenderPass::MAIN) {
    BindBasicProps(program, material->GetProperty<prop::BasicProps>("props"));
    BindMaterialMap(program, material, "map_normal", "normalTex", 1, textures);
  }
  BindMaterialMap(program, material, "map_color_alpha", "colorAlphaTex", 0, textures);
}

// The foliage families' unbinding: their alpha test's.
struct FoliageBindings : DefaultBindings {
  template <RenderPass P, int V>
  static void Unbind(const engine::RenderHelper& rh, const Material* material) {
    UnbindAlphaTest<P>(material->GetProperty<prop::AlphaTest>("alpha_test"), rh);
  }
};

namespace family_detail {

// The mesh attributes that member (P, V) of F reads; none where it is no member.
template <class F, RenderPass P, int V>
constexpr vertex_attr::Set MemberAttrs() {
  if constexpr (F::Has(P, V)) {
    return VertexAttrsOf(F::template kSpec<P, V>);
  } else {
    return 0;
  }
}

// Whether the members of variant V read together exactly its type's attributes.
template <class F, int V, int... P>
constexpr bool ReadsTheTypesAttrs(std::integer_sequence<int, P...>) {
  return (MemberAttrs<F, static_cast<RenderPass>(P), V>() | ...) == MaterialTypeInfoOf(F::TypeOf(V)).vertexAttrs;
}

}  // namespace family_detail

template <class F, RenderPass P, int V>
FamilyTechnique<F, P, V>::FamilyTechnique(TextureManager* textureManager)
    : MeshTechnique(F::template kSpec<P, V>, textureManager) {
  static_assert(family_detail::ReadsTheTypesAttrs<F, V>(std::make_integer_sequence<int, kNumRenderPasses>()),
                "the members read the vertex attributes of the type table");
  constexpr InstAttrColumns kColumns = F::template kInstAttrs<P, V>;
  if (kColumns.modelMatrix) AppendInstAttr("instAttrModel", 4, 4);
  if (kColumns.cblendColor) m_cblendColorIdx = AppendInstAttr("instAttrCblendColor", 3, 1);
  if (kColumns.age) m_ageIdx = AppendInstAttr("instAttrAge", 1, 1);
  if (kColumns.logoLayer) m_logoLayerIdx = AppendInstAttr("instAttrLogoLayer", 1, 1);
  if (P == RenderPass::COLOR) m_colorIdx = AppendInstAttr("instAttrColor", 4, 1);
  if (kColumns.cblendColors) m_cblendColorsIdx = AppendInstAttr("instAttrCblendColors", 3, 4);
}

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
bool FamilyTechnique<F, P, V>::IsSingleInstanceBindNeeded() const {
  return F::kPaletteUniform != nullptr;
}

template <class F, RenderPass P, int V>
void FamilyTechnique<F, P, V>::BindMaterial(const engine::RenderHelper& rh, const Material* material) {
  FamilyBindings<F>::template Bind<P, V>(GetProgram(), rh, material, m_textureManager);
}

template <class F, RenderPass P, int V>
void FamilyTechnique<F, P, V>::Begin(const engine::RenderHelper& rh) {
  engine::Program& program = UseProgram();
  if constexpr (F::kPaletteUniform != nullptr) m_jointsLoc = program.GetUniformLocation(F::kPaletteUniform);
  FamilyBindings<F>::template SetUniforms<P>(program, rh);
  constexpr Blend kBlend = F::template kBlend<P, V>;
  if constexpr (kBlend == Blend::PREMULTIPLIED) glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  if constexpr (kBlend != Blend::NONE) glEnable(GL_BLEND);
}

template <class F, RenderPass P, int V>
bool FamilyTechnique<F, P, V>::IsMaterialRendered(const Material* material) {
  return IsDrawnInPass(P, material);
}

template <class F, RenderPass P, int V>
void FamilyTechnique<F, P, V>::BindInstance(const CMat4f* transfs, int count, const float*, const int*, int) const {
  if constexpr (F::kPaletteUniform != nullptr) {
    VANDRELLE_ASSERT(count <= kMaxSkinningJoints);
    glUniformMatrix4fv(m_jointsLoc, count, GL_FALSE, transfs[0].m);
  }
}

template <class F, RenderPass P, int V>
GLenum FamilyTechnique<F, P, V>::GetPrimitiveMode() {
  return F::kPrimitiveMode;
}

template <class F, RenderPass P, int V>
void FamilyTechnique<F, P, V>::End(const engine::RenderHelper&) {
  constexpr Blend kBlend = F::template kBlend<P, V>;
  if constexpr (kBlend != Blend::NONE) glDisable(GL_BLEND);
  if constexpr (kBlend == Blend::PREMULTIPLIED) glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(0);
}

template <class F, RenderPass P, int V>
void FamilyTechnique<F, P, V>::UnbindMaterial(const engine::RenderHelper& rh, const Material* material) {
  FamilyBindings<F>::template Unbind<P, V>(rh, material);
}

template <class F, RenderPass P, int V>
void FamilyTechnique<F, P, V>::SetDefaultInstAttrs(const Material* material) {
  constexpr InstAttrColumns kColumns = F::template kInstAttrs<P, V>;
  if constexpr (kColumns.cblendColor || kColumns.age || kColumns.logoLayer || kColumns.cblendColors) {
    m_defaultInstance.ClearInstAttrs();
    if (kColumns.logoLayer) m_defaultInstance.SetInstAttr(2, 1.0f);
    if (kColumns.cblendColor) {
      SetColorBlendInstAttr(material->GetProperty<prop::ColorBlend>("color_blend"), m_defaultInstance);
    }
    if (kColumns.age) SetDirtRustInstAttr(material->GetProperty<prop::DirtRust>("dirt_rust"), m_defaultInstance);
    if (kColumns.cblendColors) {
      SetColorBlendInstAttrs(material->GetProperty<prop::ColorBlend>("color_blend"), CblendColorSlots,
                             m_defaultInstance);
    }
  }
}

template <class F, RenderPass P, int V>
void FamilyTechnique<F, P, V>::InstAttrGetAttrs(const CMat4f* transfs, int count, const float* attr, const int* attrPos,
                                                int attrCount, const std::vector<float*>& dstBufs) {
  constexpr bool kInstanced = F::template kInstAttrs<P, V>.modelMatrix;
  if constexpr (kInstanced) VANDRELLE_ASSERT(count == 1);
  VANDRELLE_ASSERT(dstBufs.size() == m_vertexAttrs.size());
  if constexpr (kInstanced) std::copy(transfs[0].m, transfs[0].m + 16, dstBufs[0]);
  if (m_cblendColorIdx >= 0) {
    const float* v = GetAttrOrDefault(attr, attrPos, attrCount, 0, m_defaultInstance);
    std::copy(v, v + 3, dstBufs[m_cblendColorIdx]);
  }
  if (m_ageIdx >= 0) dstBufs[m_ageIdx][0] = GetAttrOrDefault(attr, attrPos, attrCount, 1, m_defaultInstance)[0];
  if (m_logoLayerIdx >= 0) {
    dstBufs[m_logoLayerIdx][0] = GetAttrOrDefault(attr, attrPos, attrCount, 2, m_defaultInstance)[0];
  }
  if (m_cblendColorsIdx >= 0) {
    for (std::size_t layer = 0; layer < CblendColorSlots.size(); ++layer) {
      const float* color = GetAttrOrDefault(attr, attrPos, attrCount, CblendColorSlots[layer], m_defaultInstance);
      std::copy(color, color + 3, dstBufs[m_cblendColorsIdx] + 3 * layer);
    }
  }
  if (m_colorIdx >= 0) CopyFlatColor(attr, attrPos, attrCount, dstBufs[m_colorIdx]);
}
