#include "lib/renderer/model/technique/physicaltechnique.h"

#include "game/engine/programmanager.h"
#include "lib/core/assert.h"
#include "lib/renderer/model/technique/mat_bind.h"
#include "lib/renderer/model/technique/technique_util.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace {

// The vertex attributes of each pass.
constexpr MeshAttr kMainAttrs[] = {
    {"attrPosAmbient", 0, 3}, {"attrNormal", 2, 3}, {"attrTexCoord", 1, 2}, {"attrTangent", 3, 4}, {"attrTexCoord1", 12, 2}};
constexpr MeshAttr kDepthAttrs[] = {{"attrPosition", 0, 3}};
constexpr MeshAttr kSsaoAttrs[] = {{"attrPosition", 0, 3}, {"attrNormal", 2, 3}};
constexpr MeshAttr kColorAttrs[] = {{"attrPosition", 0, 3}};
constexpr MeshAttr kCblendAttrs[] = {{"attrPosition", 0, 3}, {"attrTexCoord", 1, 2}};

// The constants of a member.
template <RenderPass P, int V>
struct Member {
  static constexpr const PhysicalVariant& kVariant = kPhysicalVariants[V];

  static constexpr const char* ProgramName() {
    switch (P) {
      case RenderPass::MAIN:
        return kVariant.mainProgram;
      case RenderPass::DEPTH:
        return "reflDepth";
      case RenderPass::SSAO:
        return "reflSsao";
      case RenderPass::COLOR:
        return "reflColor";
      case RenderPass::CBLEND:
        return "cblend";
    }
    return nullptr;
  }

  // The pass's attribute list and how many of it the member reads.
  static constexpr const MeshAttr* Attrs() {
    switch (P) {
      case RenderPass::MAIN:
        return kMainAttrs;
      case RenderPass::DEPTH:
        return kDepthAttrs;
      case RenderPass::SSAO:
        return kSsaoAttrs;
      case RenderPass::COLOR:
        return kColorAttrs;
      case RenderPass::CBLEND:
        return kCblendAttrs;
    }
    return nullptr;
  }
  static constexpr int ListSize() {
    switch (P) {
      case RenderPass::MAIN:
        return static_cast<int>(std::size(kMainAttrs));
      case RenderPass::SSAO:
      case RenderPass::CBLEND:
        return 2;
      default:
        return 1;
    }
  }
  static constexpr int NumAttrs() { return P == RenderPass::MAIN ? kVariant.numMainVertexAttrs : ListSize(); }

  static constexpr bool kCblendColor = P == RenderPass::MAIN && kVariant.cblendColor;
  static constexpr bool kAge = P == RenderPass::MAIN && kVariant.age;
  static constexpr bool kLogoLayer = P == RenderPass::MAIN && kVariant.logoLayer;
  // Only the logo type's main pass blends.
  static constexpr bool kBlends = P == RenderPass::MAIN && V == 5;

  static_assert(NumAttrs() <= ListSize(), "a variant reads at most the pass's attributes");
};

// The material binding of one member.
template <RenderPass P, int V>
void BindPhysicalMaterial(engine::Program& program, const engine::RenderHelper& rh, const Material* material,
                          const TextureManager* textures) {
  using S = PhysStep;
  if constexpr (P == RenderPass::MAIN) {
    constexpr std::uint32_t steps = kPhysicalVariants[V].mainSteps;
    if constexpr (HasPhysStep(steps, S::FADE_OUT_RANGE)) {
      BindFadeOutRange(program, material->GetProperty<prop::FadeOutRange>("fade_out_range"), rh);
    }
    if constexpr (HasPhysStep(steps, S::MAP_LOGO)) BindMap(program, MapOf(material, "map_logo"), "logoTex", 12, textures);
    if constexpr (HasPhysStep(steps, S::MAP_DIRT)) BindMap(program, MapOf(material, "map_dirt"), "dirtTex", 11, textures);
    if constexpr (HasPhysStep(steps, S::MAP_DIRT_NORMAL)) {
      BindMap(program, MapOf(material, "map_dirt_normal"), "dirtNormalTex", 10, textures);
    }
    if constexpr (HasPhysStep(steps, S::MAP_RUST)) BindMap(program, MapOf(material, "map_rust"), "rustTex", 5, textures);
    if constexpr (HasPhysStep(steps, S::MAP_RUST_NORMAL)) {
      BindMap(program, MapOf(material, "map_rust_normal"), "rustNormalTex", 4, textures);
    }
    if constexpr (HasPhysStep(steps, S::MAP_OP_1)) BindMap(program, MapOf(material, "map_op_1"), "opTex1", 5, textures);
    if constexpr (HasPhysStep(steps, S::MAP_OP_2)) BindMap(program, MapOf(material, "map_op_2"), "opTex2", 4, textures);
    if constexpr (HasPhysStep(steps, S::OPERATION_1)) {
      BindOperation1(program, material->GetProperty<prop::Operation>("operation_1"));
    }
    if constexpr (HasPhysStep(steps, S::OPERATION_2)) {
      BindOperation2(program, material->GetProperty<prop::Operation>("operation_2"));
    }
    if constexpr (HasPhysStep(steps, S::MAP_CBLEND_DIRT_RUST)) {
      BindMap(program, MapOf(material, "map_cblend_dirt_rust"), "cblendDirtRustTex", 3, textures);
    }
    if constexpr (HasPhysStep(steps, S::MAP_CBLEND)) {
      BindMap(program, MapOf(material, "map_cblend"), "cblendTex", 3, textures);
    }
    if constexpr (HasPhysStep(steps, S::MAP_AO)) BindMap(program, MapOf(material, "map_ao"), "aoTex", 3, textures);
    if constexpr (HasPhysStep(steps, S::COLOR_BLEND)) {
      BindColorBlend(program, material->GetProperty<prop::ColorBlend>("color_blend"));
    }
    if constexpr (HasPhysStep(steps, S::DIRT_RUST)) {
      BindDirtRust(program, material->GetProperty<prop::DirtRust>("dirt_rust"));
    }
    if constexpr (HasPhysStep(steps, S::MAP_NORMAL)) {
      BindMap(program, MapOf(material, "map_normal"), "normalTex", 2, textures);
    }
    if constexpr (HasPhysStep(steps, S::NORMAL_SCALE)) {
      BindNormalScale(program, material->GetProperty<prop::NormalScale>("normal_scale"));
    }
    if constexpr (HasPhysStep(steps, S::MAP_METAL_GLOSS_AO)) {
      BindMap(program, MapOf(material, "map_metal_gloss_ao"), "metalGlossAoTex", 1, textures);
    }
    if constexpr (HasPhysStep(steps, S::MAP_ALBEDO)) {
      BindMap(program, MapOf(material, "map_albedo"), "albedoTex", 0, textures);
    }
    if constexpr (HasPhysStep(steps, S::MAP_ALBEDO_GLOSS)) {
      BindMap(program, MapOf(material, "map_albedo_gloss"), "albedoGlossTex", 0, textures);
    }
    static_assert(HasPhysStep(steps, S::TWO_SIDED) && HasPhysStep(steps, S::POLYGON_OFFSET),
                  "every binding ends with two-sidedness and polygon offset");
  } else if constexpr (P == RenderPass::CBLEND) {
    BindMap(program, MapOf(material, kPhysicalVariants[V].cblendMask), "cblendTex", 0, textures);
  }
  BindTwoSidedness(program, material->GetProperty<prop::TwoSidedNess>("two_sided"));
  BindPolygonOffset(material->GetProperty<prop::PolygonOffset>("polygon_offset"));
}

// What UnbindMaterial undoes: the same in every member.
template <RenderPass P, int V>
void UnbindPhysicalMaterial(const Material* material) {
  UnbindTwoSidedness(material->GetProperty<prop::TwoSidedNess>("two_sided"));
  UnbindPolygonOffset(material->GetProperty<prop::PolygonOffset>("polygon_offset"));
}

// The member's constants as the mesh technique reads them.
template <RenderPass P, int V>
constexpr MemberSpec kMemberSpec{Member<P, V>::ProgramName(), Member<P, V>::Attrs(), Member<P, V>::NumAttrs()};

}  // namespace

template <RenderPass P, int V>
PhysicalTechnique<P, V>::PhysicalTechnique(TextureManager* textureManager)
    : MeshTechnique(kMemberSpec<P, V>, textureManager) {
  using M = Member<P, V>;
  AppendInstAttr("instAttrModel", 4, 4);
  if (M::kCblendColor) m_cblendColorIdx = AppendInstAttr("instAttrCblendColor", 3, 1);
  if (M::kAge) m_ageIdx = AppendInstAttr("instAttrAge", 1, 1);
  if (M::kLogoLayer) m_logoLayerIdx = AppendInstAttr("instAttrLogoLayer", 1, 1);
  if (P == RenderPass::COLOR) m_colorIdx = AppendInstAttr("instAttrColor", 4, 1);
}

template <RenderPass P, int V>
PhysicalTechnique<P, V>::~PhysicalTechnique() = default;

template <RenderPass P, int V>
const char* PhysicalTechnique<P, V>::GetProgramName() {
  return Member<P, V>::ProgramName();
}

template <RenderPass P, int V>
const std::vector<const char*>& PhysicalTechnique<P, V>::GetVertexAttrNames() {
  using M = Member<P, V>;
  static const std::vector<const char*> names = [] {
    std::vector<const char*> list;
    for (int i = 0; i < M::ListSize(); ++i) list.push_back(M::Attrs()[i].name);
    return list;
  }();
  return names;
}

template <RenderPass P, int V>
void PhysicalTechnique<P, V>::BindMaterial(const engine::RenderHelper& rh, const Material* material) {
  BindPhysicalMaterial<P, V>(GetProgram(), rh, material, m_textureManager);
}

template <RenderPass P, int V>
void PhysicalTechnique<P, V>::Begin(const engine::RenderHelper& rh) {
  SetPassUniforms<P>(UseProgram(), rh);
  if (Member<P, V>::kBlends) glEnable(GL_BLEND);
}

template <RenderPass P, int V>
bool PhysicalTechnique<P, V>::IsMaterialRendered(const Material* material) {
  if (P == RenderPass::MAIN || P == RenderPass::CBLEND) return true;
  return IsDrawnInDepthPasses(material->GetProperty<prop::PolygonOffset>("polygon_offset"));
}

template <RenderPass P, int V>
void PhysicalTechnique<P, V>::End(const engine::RenderHelper& rh) {
  if (Member<P, V>::kBlends) glDisable(GL_BLEND);
  MeshTechnique::End(rh);
}

template <RenderPass P, int V>
void PhysicalTechnique<P, V>::UnbindMaterial(const engine::RenderHelper&, const Material* material) {
  UnbindPhysicalMaterial<P, V>(material);
}

template <RenderPass P, int V>
void PhysicalTechnique<P, V>::SetDefaultInstAttrs(const Material* material) {
  using M = Member<P, V>;
  m_defaultInstance.ClearInstAttrs();
  if (M::kLogoLayer) m_defaultInstance.SetInstAttr(2, 1.0f);
  if (M::kCblendColor) SetColorBlendInstAttr(material->GetProperty<prop::ColorBlend>("color_blend"), m_defaultInstance);
  if (M::kAge) SetDirtRustInstAttr(material->GetProperty<prop::DirtRust>("dirt_rust"), m_defaultInstance);
}

template <RenderPass P, int V>
void PhysicalTechnique<P, V>::InstAttrGetAttrs(const CMat4f* transfs, int count, const float* attr, const int* attrPos,
                                               int attrCount, const std::vector<float*>& dstBufs) {
  VANDRELLE_ASSERT(count == 1);
  VANDRELLE_ASSERT(dstBufs.size() == m_vertexAttrs.size());
  std::copy(transfs[0].m, transfs[0].m + 16, dstBufs[0]);
  if (m_cblendColorIdx >= 0) {
    const float* v = GetAttrOrDefault(attr, attrPos, attrCount, 0, m_defaultInstance);
    std::copy(v, v + 3, dstBufs[m_cblendColorIdx]);
  }
  if (m_ageIdx >= 0) dstBufs[m_ageIdx][0] = GetAttrOrDefault(attr, attrPos, attrCount, 1, m_defaultInstance)[0];
  if (m_logoLayerIdx >= 0) {
    dstBufs[m_logoLayerIdx][0] = GetAttrOrDefault(attr, attrPos, attrCount, 2, m_defaultInstance)[0];
  }
  if (m_colorIdx >= 0) CopyFlatColor(attr, attrPos, attrCount, dstBufs[m_colorIdx]);
}

// The 52 members.
#define VANDRELLE_PHYSICAL_PASS(P)                                                                                  \
  template class PhysicalTechnique<P, 0>;                                                                         \
  template class PhysicalTechnique<P, 1>;                                                                         \
  template class PhysicalTechnique<P, 2>;                                                                         \
  template class PhysicalTechnique<P, 3>;                                                                         \
  template class PhysicalTechnique<P, 4>;                                                                         \
  template class PhysicalTechnique<P, 5>;                                                                         \
  template class PhysicalTechnique<P, 6>;                                                                         \
  template class PhysicalTechnique<P, 7>;                                                                         \
  template class PhysicalTechnique<P, 8>;                                                                         \
  template class PhysicalTechnique<P, 9>;                                                                         \
  template class PhysicalTechnique<P, 10>;                                                                        \
  template class PhysicalTechnique<P, 11>;
VANDRELLE_PHYSICAL_PASS(RenderPass::MAIN)
VANDRELLE_PHYSICAL_PASS(RenderPass::DEPTH)
VANDRELLE_PHYSICAL_PASS(RenderPass::SSAO)
VANDRELLE_PHYSICAL_PASS(RenderPass::COLOR)
#undef VANDRELLE_PHYSICAL_PASS
template class PhysicalTechnique<RenderPass::CBLEND, 3>;
template class PhysicalTechnique<RenderPass::CBLEND, 4>;
template class PhysicalTechnique<RenderPass::CBLEND, 5>;
template class PhysicalTechnique<RenderPass::CBLEND, 7>;
