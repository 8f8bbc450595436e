#include "lib/renderer/model/technique/physicaltechnique.h"

#include "game/engine/programmanager.h"
#include "lib/core/assert.h"
#include "lib/renderer/model/technique/mat_bind.h"
#include "lib/renderer/model/technique/technique_util.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace {

namespace va = vertex_attr;

// The main pass's attributes, of which a member reads those that its type reads.
constexpr MeshAttr kMainAttrs[] = {{"attrPosAmbient", va::POSITION, 3},
                                   {"attrNormal", va::NORMAL, 3},
                                   {"attrTexCoord", va::UV0, 2},
                                   {"attrTangent", va::TANGENT, 4},
                                   {"attrTexCoord1", va::UV1, 2}};

// The constants of a member.
template <RenderPass P, int V>
struct Member {
  static constexpr const PhysicalVariant& kVariant = kPhysicalVariants[V];

  // MAIN: the variant's program; CBLEND: the mask over the position and the
  // texture coordinates; the other passes: the opaque families' programs.
  static constexpr MemberSpec Spec() {
    switch (P) {
      case RenderPass::MAIN:
        return MakeMemberSpec(kVariant.mainProgram, kMainAttrs, NumReadBy(kVariant.type, kMainAttrs));
      case RenderPass::CBLEND:
        return kMaskPassSpec;
      default:
        return SharedPassSpec(P);
    }
  }

  static constexpr bool kCblendColor = P == RenderPass::MAIN && kVariant.cblendColor;
  static constexpr bool kAge = P == RenderPass::MAIN && kVariant.age;
  static constexpr bool kLogoLayer = P == RenderPass::MAIN && kVariant.logoLayer;
  static constexpr bool kBlends = P == RenderPass::MAIN && kVariant.blends;
};

// The constants of a member as the mesh technique reads them.
template <RenderPass P, int V>
constexpr MemberSpec kMemberSpec = Member<P, V>::Spec();

// The members of variant V read together exactly the type's vertex attributes.
template <int V>
constexpr bool ReadsTheTypesAttrs() {
  using P = RenderPass;
  constexpr MaterialType type = kPhysicalVariants[V].type;
  constexpr vertex_attr::Set kMask = HasPhysicalMember(P::CBLEND, V) ? VertexAttrsOf(kMemberSpec<P::CBLEND, V>) : 0;
  return ReadExactlyTheTypesAttrs(type, kMemberSpec<P::MAIN, V>, kMemberSpec<P::DEPTH, V>, kMemberSpec<P::SSAO, V>,
                                  kMemberSpec<P::COLOR, V>) &&
         (kMask & ~MaterialTypeInfoOf(type).vertexAttrs) == 0;
}

// One step of a main-pass binding.
void BindStep(PhysStep step, engine::Program& program, const engine::RenderHelper& rh, const Material* material,
              const TextureManager* textures) {
  const PhysStepBinding& binding = kPhysStepBindings[static_cast<int>(step)];
  if (binding.sampler != nullptr) {
    BindMap(program, MapOf(material, binding.key), binding.sampler, binding.unit, textures);
    return;
  }
  switch (step) {
    case PhysStep::FADE_OUT_RANGE:
      BindFadeOutRange(program, material->GetProperty<prop::FadeOutRange>(binding.key), rh);
      break;
    case PhysStep::OPERATION_1:
      BindOperation1(program, material->GetProperty<prop::Operation>(binding.key));
      break;
    case PhysStep::OPERATION_2:
      BindOperation2(program, material->GetProperty<prop::Operation>(binding.key));
      break;
    case PhysStep::COLOR_BLEND:
      BindColorBlend(program, material->GetProperty<prop::ColorBlend>(binding.key));
      break;
    case PhysStep::DIRT_RUST:
      BindDirtRust(program, material->GetProperty<prop::DirtRust>(binding.key));
      break;
    case PhysStep::NORMAL_SCALE:
      BindNormalScale(program, material->GetProperty<prop::NormalScale>(binding.key));
      break;
    case PhysStep::TWO_SIDED:
      BindTwoSidedness(program, material->GetProperty<prop::TwoSidedNess>(binding.key));
      break;
    case PhysStep::POLYGON_OFFSET:
      BindPolygonOffset(material->GetProperty<prop::PolygonOffset>(binding.key));
      break;
    default:
      VANDRELLE_ASSERT(false);
  }
}

// The material binding of one member.
template <RenderPass P, int V>
void BindPhysicalMaterial(engine::Program& program, const engine::RenderHelper& rh, const Material* material,
                          const TextureManager* textures) {
  if constexpr (P == RenderPass::MAIN) {
    static_assert(ReadsTheTypesAttrs<V>(), "the members read the vertex attributes of the type table");
    for (int s = 0; s < kNumPhysSteps; ++s) {
      const auto step = static_cast<PhysStep>(s);
      if (HasPhysStep(kPhysicalVariants[V].mainSteps, step)) BindStep(step, program, rh, material, textures);
    }
  } else {
    if constexpr (P == RenderPass::CBLEND) {
      BindMap(program, MapOf(material, kPhysicalVariants[V].cblendMask), "cblendTex", 0, textures);
    }
    BindTwoSidedness(program, material->GetProperty<prop::TwoSidedNess>("two_sided"));
    BindPolygonOffset(material->GetProperty<prop::PolygonOffset>("polygon_offset"));
  }
}

// What UnbindMaterial undoes: the same in every member.
template <RenderPass P, int V>
void UnbindPhysicalMaterial(const Material* material) {
  UnbindTwoSidedness(material->GetProperty<prop::TwoSidedNess>("two_sided"));
  UnbindPolygonOffset(material->GetProperty<prop::PolygonOffset>("polygon_offset"));
}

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
  return kMemberSpec<P, V>.program;
}

template <RenderPass P, int V>
const std::vector<const char*>& PhysicalTechnique<P, V>::GetVertexAttrNames() {
  static const std::vector<const char*> names =
      P == RenderPass::MAIN ? VertexAttrNamesOf(kMainAttrs, static_cast<int>(std::size(kMainAttrs)))
                            : VertexAttrNamesOf(kMemberSpec<P, V>);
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
