#include "lib/renderer/model/technique/billboardtechnique.h"

#include "game/engine/program.h"
#include "lib/core/assert.h"
#include "lib/renderer/model/technique/mat_bind.h"
#include "lib/renderer/model/technique/meshtechnique.h"
#include "lib/renderer/model/technique/technique_util.h"

#include <algorithm>

namespace {

constexpr MeshAttr kAttrs[] = {{"attrPositionIdx", 10, 4}, {"attrNormal", 2, 3}};

constexpr bool IsMulti(int v) { return v == static_cast<int>(MaterialType::BILLBOARD_MULTI); }

template <RenderPass P, int V>
void BindBillboardMaterial(engine::Program& program, const engine::RenderHelper& rh, const Material* material,
                           const TextureManager* textures) {
  if constexpr (IsMulti(V)) {
    BindFadeOutRanges(program, material->GetProperty<std::vector<prop::FadeOutRange>>("fade_out_ranges"), rh);
    BindBillboards(program, material->GetProperty<std::vector<prop::Billboard>>("billboards"));
    BindAlphaScales(program, material->GetProperty<std::vector<prop::AlphaScale>>("alpha_scales"), rh);
  } else {
    BindFadeOutRange(program, material->GetProperty<prop::FadeOutRange>("fade_out_range"), rh);
    BindBillboard(program, material->GetProperty<prop::Billboard>("billboard"));
    BindAlphaScale(program, material->GetProperty<prop::AlphaScale>("alpha_scale"), rh);
  }
  BindAlphaTest<P>(program, material->GetProperty<prop::AlphaTest>("alpha_test"), rh);
  if constexpr (P == RenderPass::MAIN) {
    BindBasicProps(program, material->GetProperty<prop::BasicProps>("props"));
    BindMap(program, MapOf(material, "map_normal"), "normalTex", 1, textures);
  }
  BindMap(program, MapOf(material, "map_color_alpha"), "colorAlphaTex", 0, textures);
}

template <RenderPass P, int V>
void UnbindBillboardMaterial(const engine::RenderHelper& rh, const Material* material) {
  UnbindAlphaTest<P>(material->GetProperty<prop::AlphaTest>("alpha_test"), rh);
}

}  // namespace

template <RenderPass P, int V>
BillboardTechnique<P, V>::BillboardTechnique(TextureManager* textureManager) : m_textureManager(textureManager) {
  engine::Program& program = GetProgramNamed(GetProgramName());
  m_vertexAttrs.emplace_back(4, 4, program.GetAttribLocation("instAttrModel"), 1);
  if (P == RenderPass::COLOR) {
    m_vertexAttrs.emplace_back(4, 1, program.GetAttribLocation("instAttrColor"), 1);
    m_colorIdx = 1;
  }
}

template <RenderPass P, int V>
BillboardTechnique<P, V>::~BillboardTechnique() = default;

template <RenderPass P, int V>
const char* BillboardTechnique<P, V>::GetProgramName() {
  switch (P) {
    case RenderPass::MAIN:
      return IsMulti(V) ? "bbTreeMulti" : "bbTree";
    case RenderPass::DEPTH:
      return IsMulti(V) ? "bbTreeMultiDepth" : "bbTreeDepth";
    default:
      return IsMulti(V) ? "bbTreeMultiColor" : "bbTreeColor";
  }
}

template <RenderPass P, int V>
const std::vector<const char*>& BillboardTechnique<P, V>::GetVertexAttrNames() {
  static const std::vector<const char*> names = VertexAttrNamesOf(MakeMemberSpec(GetProgramName(), kAttrs));
  return names;
}

template <RenderPass P, int V>
int BillboardTechnique<P, V>::GetNumVertexAttrs() const {
  return 2;
}

template <RenderPass P, int V>
int BillboardTechnique<P, V>::GetVertexAttrId(int i) const {
  return kAttrs[i].id;
}

template <RenderPass P, int V>
int BillboardTechnique<P, V>::GetVertexAttrSize(int i) const {
  return i == 0 ? 4 : 3;
}

template <RenderPass P, int V>
int BillboardTechnique<P, V>::GetVertexAttrArrSize(int) const {
  return 1;
}

template <RenderPass P, int V>
int BillboardTechnique<P, V>::GetVertexAttrLocation(int i) const {
  return GetProgramNamed(GetProgramName()).GetAttribLocation(kAttrs[i].name);
}

template <RenderPass P, int V>
int BillboardTechnique<P, V>::GetNumInstAttrs() const {
  return static_cast<int>(m_vertexAttrs.size());
}

template <RenderPass P, int V>
VertexAttr BillboardTechnique<P, V>::GetInstAttr(int i) const {
  VANDRELLE_ASSERT(i < (int)m_vertexAttrs.size());
  return m_vertexAttrs[i];
}

template <RenderPass P, int V>
void BillboardTechnique<P, V>::BindMaterial(const engine::RenderHelper& rh, const Material* material) {
  BindBillboardMaterial<P, V>(GetProgramNamed(GetProgramName()), rh, material, m_textureManager);
}

template <RenderPass P, int V>
void BillboardTechnique<P, V>::Begin(const engine::RenderHelper& rh) {
  engine::Program& program = GetProgramNamed(GetProgramName());
  glUseProgram(program.GetId());
  SetPassUniforms<P>(program, rh);
  if (P == RenderPass::COLOR) {
    glUniformMatrix4fv(program.GetUniformLocation("viewInverse"), 1, GL_FALSE, rh.GetCamera().invView.m);
  }
}

template <RenderPass P, int V>
bool BillboardTechnique<P, V>::IsMaterialRendered(const Material* material) {
  if (P == RenderPass::MAIN) return true;
  return IsDrawnInDepthPasses(material->GetProperty<prop::PolygonOffset>("polygon_offset"));
}

template <RenderPass P, int V>
GLenum BillboardTechnique<P, V>::GetPrimitiveMode() {
  return GL_POINTS;
}

template <RenderPass P, int V>
void BillboardTechnique<P, V>::End(const engine::RenderHelper&) {
  glUseProgram(0);
}

template <RenderPass P, int V>
void BillboardTechnique<P, V>::UnbindMaterial(const engine::RenderHelper& rh, const Material* material) {
  UnbindBillboardMaterial<P, V>(rh, material);
}

template <RenderPass P, int V>
void BillboardTechnique<P, V>::InstAttrGetAttrs(const CMat4f* transfs, int count, const float* attr,
                                                const int* attrPos, int attrCount, const std::vector<float*>& dstBufs) {
  VANDRELLE_ASSERT(count == 1);
  VANDRELLE_ASSERT(dstBufs.size() == m_vertexAttrs.size());
  std::copy(transfs[0].m, transfs[0].m + 16, dstBufs[0]);
  if (m_colorIdx >= 0) {
    const float* color = GetAttr(attr, attrPos, attrCount, 0);
    std::copy(color, color + 4, dstBufs[m_colorIdx]);
  }
}

// The six members.
#define VANDRELLE_BILLBOARD_PASS(P)                                             \
  template class BillboardTechnique<P, static_cast<int>(MaterialType::BILLBOARD)>; \
  template class BillboardTechnique<P, static_cast<int>(MaterialType::BILLBOARD_MULTI)>;
VANDRELLE_BILLBOARD_PASS(RenderPass::MAIN)
VANDRELLE_BILLBOARD_PASS(RenderPass::DEPTH)
VANDRELLE_BILLBOARD_PASS(RenderPass::COLOR)
#undef VANDRELLE_BILLBOARD_PASS
