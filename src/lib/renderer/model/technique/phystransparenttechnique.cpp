#include "lib/renderer/model/technique/phystransparenttechnique.h"

#include "game/engine/program.h"
#include "lib/core/assert.h"
#include "lib/renderer/model/technique/mat_bind.h"
#include "lib/renderer/model/technique/meshtechnique.h"
#include "lib/renderer/model/technique/technique_util.h"

#include <algorithm>

namespace {

namespace va = vertex_attr;

constexpr MeshAttr kMainAttrs[] = {{"attrPosAmbient", va::POSITION, 3},
                                   {"attrNormal", va::NORMAL, 3},
                                   {"attrTexCoord", va::UV0, 2},
                                   {"attrTangent", va::TANGENT, 4}};

// The constants of a member.
template <RenderPass P, int V>
struct Member {
  static constexpr const PhysTransparentVariant& kVariant = kPhysTransparentVariants[V];

  // MAIN: the variant's program, the attributes the type reads; CBLEND: the mask
  // over the attributes of DEPTH; the other passes: the transparent families'.
  static constexpr MemberSpec Spec() {
    switch (P) {
      case RenderPass::MAIN:
        return MakeMemberSpec(kVariant.mainProgram, kMainAttrs, NumReadBy(kVariant.type, kMainAttrs));
      case RenderPass::CBLEND:
        return kMaskPassSpec;
      default:
        return CutOutPassSpec(P);
    }
  }

  // The albedo map and its sampler, on unit 0 in every pass but CBLEND.
  static constexpr const char* kAlbedoMap = kVariant.premultiplied ? "map_albedo_opacity" : "map_albedo_alpha";
  static constexpr const char* kAlbedoSampler = kVariant.premultiplied ? "albedoOpacityTex" : "albedoAlphaTex";
  // MAIN of the premultiplied variants blends from Begin to End.
  static constexpr bool kBlends = P == RenderPass::MAIN && kVariant.premultiplied;
  // The passes that bind "alpha_test": MAIN and COLOR of the alpha-tested
  // variants (the MAIN choice, respectively the threshold), DEPTH and SSAO of
  // all (the threshold).
  static constexpr bool kAlphaTest =
      P == RenderPass::DEPTH || P == RenderPass::SSAO || (P != RenderPass::CBLEND && !kVariant.premultiplied);
  static constexpr bool kUnbindsAlphaTest = P == RenderPass::MAIN && !kVariant.premultiplied;
  static constexpr bool kCblendInstAttrs = P == RenderPass::MAIN && kVariant.cblendDirt;
};

// The member's constants as the mesh technique reads them.
template <RenderPass P, int V>
constexpr MemberSpec kMemberSpec = Member<P, V>::Spec();

// The members of variant V read together exactly the type's vertex attributes
// (CBLEND reads those of DEPTH).
template <int V>
constexpr bool ReadsTheTypesAttrs() {
  using P = RenderPass;
  return ReadExactlyTheTypesAttrs(kPhysTransparentVariants[V].type, kMemberSpec<P::MAIN, V>,
                                  kMemberSpec<P::DEPTH, V>, kMemberSpec<P::SSAO, V>, kMemberSpec<P::COLOR, V>);
}

template <RenderPass P, int V>
void BindPhysTransparentMaterial(engine::Program& program, const engine::RenderHelper& rh, const Material* material,
                                 const TextureManager* textures) {
  using M = Member<P, V>;
  constexpr const PhysTransparentVariant& variant = M::kVariant;
  static_assert(ReadsTheTypesAttrs<V>(), "the members read the vertex attributes of the type table");
  if constexpr (P == RenderPass::CBLEND) {
    BindMap(program, MapOf(material, "map_cblend_dirt_rust"), "cblendTex", 0, textures);
  } else {
    if constexpr (P == RenderPass::MAIN) {
      if constexpr (variant.op2) {
        BindMap(program, MapOf(material, "map_op_1"), "opTex1", 4, textures);
        BindMap(program, MapOf(material, "map_op_2"), "opTex2", 3, textures);
        BindOperation1(program, material->GetProperty<prop::Operation>("operation_1"));
        BindOperation2(program, material->GetProperty<prop::Operation>("operation_2"));
      }
      if constexpr (variant.cblendDirt) {
        BindMap(program, MapOf(material, "map_dirt"), "dirtTex", 11, textures);
        BindMap(program, MapOf(material, "map_dirt_normal"), "dirtNormalTex", 10, textures);
        BindMap(program, MapOf(material, "map_rust"), "rustTex", 5, textures);
        BindMap(program, MapOf(material, "map_rust_normal"), "rustNormalTex", 4, textures);
        BindMap(program, MapOf(material, "map_cblend_dirt_rust"), "cblendDirtRustTex", 3, textures);
        BindColorBlend(program, material->GetProperty<prop::ColorBlend>("color_blend"));
        BindDirtRust(program, material->GetProperty<prop::DirtRust>("dirt_rust"));
      }
      if constexpr (variant.normalMap) {
        BindMap(program, MapOf(material, "map_normal"), "normalTex", 2, textures);
        BindNormalScale(program, material->GetProperty<prop::NormalScale>("normal_scale"));
      }
      BindMap(program, MapOf(material, "map_metal_gloss_ao"), "metalGlossAoTex", 1, textures);
    }
    BindFadeOutRange(program, material->GetProperty<prop::FadeOutRange>("fade_out_range"), rh);
    BindTwoSidedness(program, material->GetProperty<prop::TwoSidedNess>("two_sided"));
    BindAlphaScale(program, material->GetProperty<prop::AlphaScale>("alpha_scale"), rh);
    if constexpr (M::kAlphaTest) BindAlphaTest<P>(program, material->GetProperty<prop::AlphaTest>("alpha_test"), rh);
    BindMap(program, MapOf(material, M::kAlbedoMap), M::kAlbedoSampler, 0, textures);
    BindPolygonOffset(material->GetProperty<prop::PolygonOffset>("polygon_offset"));
  }
}

template <RenderPass P, int V>
void UnbindPhysTransparentMaterial(const engine::RenderHelper& rh, const Material* material) {
  if constexpr (P != RenderPass::CBLEND) {
    UnbindTwoSidedness(material->GetProperty<prop::TwoSidedNess>("two_sided"));
    if constexpr (Member<P, V>::kUnbindsAlphaTest) {
      UnbindAlphaTest<P>(material->GetProperty<prop::AlphaTest>("alpha_test"), rh);
    }
    UnbindPolygonOffset(material->GetProperty<prop::PolygonOffset>("polygon_offset"));
  }
}

}  // namespace

template <RenderPass P, int V>
PhysTransparentTechnique<P, V>::PhysTransparentTechnique(TextureManager* textureManager)
    : MeshTechnique(kMemberSpec<P, V>, textureManager) {
  AppendInstAttr("instAttrModel", 4, 4);
  if (Member<P, V>::kCblendInstAttrs) {
    m_cblendColorIdx = AppendInstAttr("instAttrCblendColor", 3, 1);
    m_ageIdx = AppendInstAttr("instAttrAge", 1, 1);
  }
  if (P == RenderPass::COLOR) m_colorIdx = AppendInstAttr("instAttrColor", 4, 1);
}

template <RenderPass P, int V>
PhysTransparentTechnique<P, V>::~PhysTransparentTechnique() = default;

template <RenderPass P, int V>
const char* PhysTransparentTechnique<P, V>::GetProgramName() {
  return kMemberSpec<P, V>.program;
}

template <RenderPass P, int V>
const std::vector<const char*>& PhysTransparentTechnique<P, V>::GetVertexAttrNames() {
  static const std::vector<const char*> names = VertexAttrNamesOf(kMemberSpec<P, V>);
  return names;
}

template <RenderPass P, int V>
void PhysTransparentTechnique<P, V>::BindMaterial(const engine::RenderHelper& rh, const Material* material) {
  BindPhysTransparentMaterial<P, V>(GetProgram(), rh, material, m_textureManager);
}

template <RenderPass P, int V>
void PhysTransparentTechnique<P, V>::Begin(const engine::RenderHelper& rh) {
  SetPassUniforms<P>(UseProgram(), rh);
  if (Member<P, V>::kBlends) {
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
  }
}

template <RenderPass P, int V>
bool PhysTransparentTechnique<P, V>::IsMaterialRendered(const Material* material) {
  if (P == RenderPass::MAIN || P == RenderPass::CBLEND) return true;
  return IsDrawnInDepthPasses(material->GetProperty<prop::PolygonOffset>("polygon_offset"));
}

template <RenderPass P, int V>
void PhysTransparentTechnique<P, V>::End(const engine::RenderHelper& rh) {
  if (Member<P, V>::kBlends) {
    glDisable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  }
  MeshTechnique::End(rh);
}

template <RenderPass P, int V>
void PhysTransparentTechnique<P, V>::UnbindMaterial(const engine::RenderHelper& rh, const Material* material) {
  UnbindPhysTransparentMaterial<P, V>(rh, material);
}

template <RenderPass P, int V>
void PhysTransparentTechnique<P, V>::SetDefaultInstAttrs(const Material* material) {
  m_defaultInstance.ClearInstAttrs();
  if (Member<P, V>::kCblendInstAttrs) {
    SetColorBlendInstAttr(material->GetProperty<prop::ColorBlend>("color_blend"), m_defaultInstance);
    SetDirtRustInstAttr(material->GetProperty<prop::DirtRust>("dirt_rust"), m_defaultInstance);
  }
}

template <RenderPass P, int V>
void PhysTransparentTechnique<P, V>::InstAttrGetAttrs(const CMat4f* transfs, int count, const float* attr,
                                                      const int* attrPos, int attrCount,
                                                      const std::vector<float*>& dstBufs) {
  VANDRELLE_ASSERT(count == 1);
  VANDRELLE_ASSERT(dstBufs.size() == m_vertexAttrs.size());
  std::copy(transfs[0].m, transfs[0].m + 16, dstBufs[0]);
  if (m_cblendColorIdx >= 0) {
    const float* v = GetAttrOrDefault(attr, attrPos, attrCount, 0, m_defaultInstance);
    std::copy(v, v + 3, dstBufs[m_cblendColorIdx]);
  }
  if (m_ageIdx >= 0) dstBufs[m_ageIdx][0] = GetAttrOrDefault(attr, attrPos, attrCount, 1, m_defaultInstance)[0];
  if (m_colorIdx >= 0) {
    const float* v = GetAttr(attr, attrPos, attrCount, 0);
    std::copy(v, v + 4, dstBufs[m_colorIdx]);
  }
}

// The 21 members.
#define VANDRELLE_PHYS_TRANSPARENT_PASS(P)  \
  template class PhysTransparentTechnique<P, 0>; \
  template class PhysTransparentTechnique<P, 1>; \
  template class PhysTransparentTechnique<P, 2>; \
  template class PhysTransparentTechnique<P, 3>; \
  template class PhysTransparentTechnique<P, 4>;
VANDRELLE_PHYS_TRANSPARENT_PASS(RenderPass::MAIN)
VANDRELLE_PHYS_TRANSPARENT_PASS(RenderPass::DEPTH)
VANDRELLE_PHYS_TRANSPARENT_PASS(RenderPass::SSAO)
VANDRELLE_PHYS_TRANSPARENT_PASS(RenderPass::COLOR)
#undef VANDRELLE_PHYS_TRANSPARENT_PASS
template class PhysTransparentTechnique<RenderPass::CBLEND, 2>;
