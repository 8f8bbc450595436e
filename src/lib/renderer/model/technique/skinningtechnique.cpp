#include "lib/renderer/model/technique/skinningtechnique.h"

#include "game/engine/program.h"
#include "lib/core/assert.h"
#include "lib/renderer/model/technique/mat_bind.h"

#include <algorithm>

const std::vector<int> CblendColorSlots = {0, 3, 4, 5};

namespace {

namespace va = vertex_attr;

// MAIN reads those that the type reads.
constexpr MeshAttr kMainAttrs[] = {{"attrPosition", va::POSITION, 3},
                                   {"attrNormal", va::NORMAL, 3},
                                   {"attrTexCoord", va::UV0, 2},
                                   {"attrInfluence", va::JOINT_WEIGHTS, 4},
                                   {"attrTangent", va::TANGENT, 4}};
constexpr MeshAttr kDepthAttrs[] = {{"attrPosition", va::POSITION, 3}, {"attrInfluence", va::JOINT_WEIGHTS, 4}};
constexpr MeshAttr kSsaoAttrs[] = {
    {"attrPosition", va::POSITION, 3}, {"attrNormal", va::NORMAL, 3}, {"attrInfluence", va::JOINT_WEIGHTS, 4}};

template <RenderPass P, int V>
constexpr MemberSpec MakeSpec() {
  constexpr MaterialType type = kSkinningVariants[V].type;
  constexpr MemberSpec kMain =
      MakeMemberSpec(kSkinningVariants[V].mainProgram, kMainAttrs, NumReadBy(type, kMainAttrs));
  constexpr MemberSpec kDepth = MakeMemberSpec("skinningDepth", kDepthAttrs);
  constexpr MemberSpec kSsao = MakeMemberSpec("skinningSsao", kSsaoAttrs);
  constexpr MemberSpec kColor = MakeMemberSpec("skinningColor", kDepthAttrs);
  static_assert(ReadExactlyTheTypesAttrs(type, kMain, kDepth, kSsao, kColor),
                "the members read the vertex attributes of the type table");
  switch (P) {
    case RenderPass::MAIN:
      return kMain;
    case RenderPass::DEPTH:
      return kDepth;
    case RenderPass::SSAO:
      return kSsao;
    default:
      return kColor;
  }
}

template <RenderPass P, int V>
constexpr MemberSpec kSpec = MakeSpec<P, V>();

// Whether the member feeds the colour-blend layers.
template <RenderPass P, int V>
constexpr bool kCblendColors = P == RenderPass::MAIN && kSkinningVariants[V].physical;

template <RenderPass P, int V>
void BindSkinningMaterial(engine::Program& program, const Material* material, const TextureManager* textures) {
  if constexpr (P == RenderPass::MAIN && !kSkinningVariants[V].physical) {
    BindBasicProps(program, material->GetProperty<prop::BasicProps>("props"));
    BindMaterialMap(program, material, "map_color", "colorTex", 0, textures);
  } else if constexpr (P == RenderPass::MAIN) {
    BindMaterialMap(program, material, "map_cblend", "cblendTex", 3, textures);
    BindColorBlendScales(program, material->GetProperty<prop::ColorBlend>("color_blend"), CblendColorSlots);
    if constexpr (kSkinningVariants[V].normalMap) {
      BindMaterialMap(program, material, "map_normal", "normalTex", 2, textures);
      BindNormalScale(program, material->GetProperty<prop::NormalScale>("normal_scale"));
    }
    BindMaterialMap(program, material, "map_metal_gloss_ao", "metalGlossAoTex", 1, textures);
    BindMaterialMap(program, material, "map_albedo", "albedoTex", 0, textures);
  }
  BindTwoSidedness(program, material->GetProperty<prop::TwoSidedNess>("two_sided"));
}

}  // namespace

template <RenderPass P, int V>
SkinningTechnique<P, V>::SkinningTechnique(TextureManager* textureManager) : MeshTechnique(kSpec<P, V>, textureManager) {
  if (P == RenderPass::COLOR) m_colorIdx = AppendInstAttr("instAttrColor", 4, 1);
  if (kCblendColors<P, V>) m_cblendColorsIdx = AppendInstAttr("instAttrCblendColors", 3, 4);
}

template <RenderPass P, int V>
SkinningTechnique<P, V>::~SkinningTechnique() = default;

template <RenderPass P, int V>
const char* SkinningTechnique<P, V>::GetProgramName() {
  return kSpec<P, V>.program;
}

template <RenderPass P, int V>
const std::vector<const char*>& SkinningTechnique<P, V>::GetVertexAttrNames() {
  static const std::vector<const char*> names = VertexAttrNamesOf(kSpec<P, V>);
  return names;
}

template <RenderPass P, int V>
bool SkinningTechnique<P, V>::IsSingleInstanceBindNeeded() const {
  return true;
}

template <RenderPass P, int V>
void SkinningTechnique<P, V>::BindMaterial(const engine::RenderHelper&, const Material* material) {
  BindSkinningMaterial<P, V>(GetProgram(), material, m_textureManager);
}

template <RenderPass P, int V>
void SkinningTechnique<P, V>::Begin(const engine::RenderHelper& rh) {
  engine::Program& program = UseProgram();
  m_jointsLoc = program.GetUniformLocation("joints");
  SetPassUniforms<P>(program, rh);
}

template <RenderPass P, int V>
bool SkinningTechnique<P, V>::IsMaterialRendered(const Material* material) {
  return IsDrawnInPass(P, material);
}

template <RenderPass P, int V>
void SkinningTechnique<P, V>::BindInstance(const CMat4f* joints, int count, const float*, const int*, int) const {
  VANDRELLE_ASSERT(count <= kMaxSkinningJoints);
  glUniformMatrix4fv(m_jointsLoc, count, GL_FALSE, joints[0].m);
}

template <RenderPass P, int V>
void SkinningTechnique<P, V>::UnbindMaterial(const engine::RenderHelper&, const Material* material) {
  UnbindTwoSidedness(material->GetProperty<prop::TwoSidedNess>("two_sided"));
}

template <RenderPass P, int V>
void SkinningTechnique<P, V>::SetDefaultInstAttrs(const Material* material) {
  m_defaultInstance.ClearInstAttrs();
  if (kCblendColors<P, V>) {
    SetColorBlendInstAttrs(material->GetProperty<prop::ColorBlend>("color_blend"), CblendColorSlots,
                           m_defaultInstance);
  }
}

template <RenderPass P, int V>
void SkinningTechnique<P, V>::InstAttrGetAttrs(const CMat4f*, int, const float* attr, const int* attrPos,
                                               int attrCount, const std::vector<float*>& dstBufs) {
  VANDRELLE_ASSERT(dstBufs.size() == m_vertexAttrs.size());
  if (m_cblendColorsIdx >= 0) {
    for (std::size_t layer = 0; layer < CblendColorSlots.size(); ++layer) {
      const float* color = GetAttrOrDefault(attr, attrPos, attrCount, CblendColorSlots[layer], m_defaultInstance);
      std::copy(color, color + 3, dstBufs[m_cblendColorsIdx] + 3 * layer);
    }
  }
  if (m_colorIdx >= 0) CopyFlatColor(attr, attrPos, attrCount, dstBufs[m_colorIdx]);
}

// The 12 members.
#define VANDRELLE_SKINNING_PASS(P)           \
  template class SkinningTechnique<P, 0>; \
  template class SkinningTechnique<P, 1>; \
  template class SkinningTechnique<P, 2>;
VANDRELLE_SKINNING_PASS(RenderPass::MAIN)
VANDRELLE_SKINNING_PASS(RenderPass::DEPTH)
VANDRELLE_SKINNING_PASS(RenderPass::SSAO)
VANDRELLE_SKINNING_PASS(RenderPass::COLOR)
#undef VANDRELLE_SKINNING_PASS
