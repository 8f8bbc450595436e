#include "lib/renderer/model/technique/leafcardtechnique.h"

#include "game/engine/program.h"
#include "lib/core/assert.h"
#include "lib/renderer/model/technique/mat_bind.h"
#include "lib/renderer/model/technique/meshtechnique.h"
#include "lib/renderer/model/technique/technique_util.h"

#include <algorithm>

namespace {

// Both members' attributes; DEPTH reads the first three.
constexpr MeshAttr kAttrs[] = {
    {"attrPosAmbient", 4, 4}, {"attrOffset", 11, 3}, {"attrTexCoord", 1, 2}, {"attrNormal", 2, 3}, {"attrTangent", 3, 3}};

template <RenderPass P>
constexpr int kNumAttrs = P == RenderPass::MAIN ? 5 : 3;

void SetMatrix(engine::Program& program, const char* name, const CMat4f& m) {
  glUniformMatrix4fv(program.GetUniformLocation(name), 1, GL_FALSE, m.m);
}

template <RenderPass P>
void BindLeafCardMaterial(engine::Program& program, const engine::RenderHelper& rh, const Material* material,
                          const TextureManager* textures) {
  BindAlphaTest<P>(program, material->GetProperty<prop::AlphaTest>("alpha_test"), rh);
  BindAlphaScale(program, material->GetProperty<prop::AlphaScale>("alpha_scale"), rh);
  BindFadeOutRange(program, material->GetProperty<prop::FadeOutRange>("fade_out_range"), rh);
  if constexpr (P == RenderPass::MAIN) {
    BindBasicProps(program, material->GetProperty<prop::BasicProps>("props"));
    BindMap(program, MapOf(material, "map_normal"), "normalTex", 1, textures);
  }
  BindMap(program, MapOf(material, "map_color_alpha"), "colorAlphaTex", 0, textures);
}

template <RenderPass P>
void UnbindLeafCardMaterial(const engine::RenderHelper& rh, const Material* material) {
  UnbindAlphaTest<P>(material->GetProperty<prop::AlphaTest>("alpha_test"), rh);
}

}  // namespace

template <RenderPass P>
LeafCardTechnique<P>::LeafCardTechnique(TextureManager* textureManager) : m_textureManager(textureManager) {
  engine::Program& program = GetProgramNamed(GetProgramName());
  m_vertexAttrs.emplace_back(4, 4, program.GetAttribLocation("instAttrModel"), 1);
}

template <RenderPass P>
LeafCardTechnique<P>::~LeafCardTechnique() = default;

template <RenderPass P>
const char* LeafCardTechnique<P>::GetProgramName() {
  return P == RenderPass::MAIN ? "leafCard" : "leafCardDepth";
}

template <RenderPass P>
const std::vector<const char*>& LeafCardTechnique<P>::GetVertexAttrNames() {
  static const std::vector<const char*> names = VertexAttrNamesOf(MemberSpec{GetProgramName(), kAttrs, kNumAttrs<P>});
  return names;
}

template <RenderPass P>
int LeafCardTechnique<P>::GetNumVertexAttrs() const {
  return kNumAttrs<P>;
}

template <RenderPass P>
int LeafCardTechnique<P>::GetVertexAttrId(int i) const {
  return kAttrs[i].id;
}

template <RenderPass P>
int LeafCardTechnique<P>::GetVertexAttrSize(int i) const {
  return kAttrs[i].size;
}

template <RenderPass P>
int LeafCardTechnique<P>::GetVertexAttrArrSize(int) const {
  return 1;
}

template <RenderPass P>
int LeafCardTechnique<P>::GetVertexAttrLocation(int i) const {
  return GetProgramNamed(GetProgramName()).GetAttribLocation(kAttrs[i].name);
}

template <RenderPass P>
int LeafCardTechnique<P>::GetNumInstAttrs() const {
  return static_cast<int>(m_vertexAttrs.size());
}

template <RenderPass P>
VertexAttr LeafCardTechnique<P>::GetInstAttr(int i) const {
  VANDRELLE_ASSERT(i < (int)m_vertexAttrs.size());
  return m_vertexAttrs[i];
}

template <RenderPass P>
void LeafCardTechnique<P>::BindMaterial(const engine::RenderHelper& rh, const Material* material) {
  BindLeafCardMaterial<P>(GetProgramNamed(GetProgramName()), rh, material, m_textureManager);
}

template <RenderPass P>
void LeafCardTechnique<P>::Begin(const engine::RenderHelper& rh) {
  engine::Program& program = GetProgramNamed(GetProgramName());
  glUseProgram(program.GetId());
  SetPassUniforms<P>(program, rh);
  SetMatrix(program, "proj", rh.GetCamera().proj);
  SetMatrix(program, "view", rh.GetCamera().view);
}

template <RenderPass P>
bool LeafCardTechnique<P>::IsMaterialRendered(const Material* material) {
  if (P == RenderPass::MAIN) return true;
  return IsDrawnInDepthPasses(material->GetProperty<prop::PolygonOffset>("polygon_offset"));
}

template <RenderPass P>
GLenum LeafCardTechnique<P>::GetPrimitiveMode() {
  return GL_TRIANGLES;
}

template <RenderPass P>
void LeafCardTechnique<P>::End(const engine::RenderHelper&) {
  glUseProgram(0);
}

template <RenderPass P>
void LeafCardTechnique<P>::UnbindMaterial(const engine::RenderHelper& rh, const Material* material) {
  UnbindLeafCardMaterial<P>(rh, material);
}

template <RenderPass P>
void LeafCardTechnique<P>::InstAttrGetAttrs(const CMat4f* transfs, int count, const float*, const int*, int,
                                            const std::vector<float*>& dstBufs) {
  VANDRELLE_ASSERT(count == 1);
  VANDRELLE_ASSERT(dstBufs.size() == m_vertexAttrs.size());
  std::copy(transfs[0].m, transfs[0].m + 16, dstBufs[0]);
}

template class LeafCardTechnique<RenderPass::MAIN>;
template class LeafCardTechnique<RenderPass::DEPTH>;
