#include "lib/renderer/model/technique/leafcardtechnique.h"

#include "game/engine/program.h"
#include "lib/renderer/model/technique/mat_bind.h"
#include "lib/renderer/model/technique/meshtechnique.h"
#include "lib/renderer/model/technique/technique_util.h"

namespace {

namespace va = vertex_attr;

// Both members' attributes: MAIN reads those that the type reads, DEPTH the first three.
constexpr MeshAttr kAttrs[] = {{"attrPosAmbient", va::POSITION_AMBIENT, 4},
                               {"attrOffset", va::OFFSET, 3},
                               {"attrTexCoord", va::UV0, 2},
                               {"attrNormal", va::NORMAL, 3},
                               {"attrTangent", va::TANGENT, 3}};

template <RenderPass P>
constexpr MemberSpec kMember{P == RenderPass::MAIN ? "leafCard" : "leafCardDepth", kAttrs,
                             P == RenderPass::MAIN ? NumReadBy(MaterialType::LEAF_CARD, kAttrs) : 3};
static_assert(ReadExactlyTheTypesAttrs(MaterialType::LEAF_CARD, kMember<RenderPass::MAIN>,
                                       kMember<RenderPass::DEPTH>),
              "the members read the vertex attributes of the type table");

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
LeafCardTechnique<P>::LeafCardTechnique(TextureManager* textureManager)
    : InstancedMeshTechnique(kMember<P>, textureManager, P) {}

template <RenderPass P>
const char* LeafCardTechnique<P>::GetProgramName() {
  return kMember<P>.program;
}

template <RenderPass P>
const std::vector<const char*>& LeafCardTechnique<P>::GetVertexAttrNames() {
  static const std::vector<const char*> names = VertexAttrNamesOf(kMember<P>);
  return names;
}

template <RenderPass P>
void LeafCardTechnique<P>::BindMaterial(const engine::RenderHelper& rh, const Material* material) {
  BindLeafCardMaterial<P>(GetProgram(), rh, material, m_textureManager);
}

template <RenderPass P>
void LeafCardTechnique<P>::Begin(const engine::RenderHelper& rh) {
  engine::Program& program = UseProgram();
  SetPassUniforms<P>(program, rh);
  SetMatrix(program, "proj", rh.GetCamera().proj);
  SetMatrix(program, "view", rh.GetCamera().view);
}

template <RenderPass P>
bool LeafCardTechnique<P>::IsMaterialRendered(const Material* material) {
  return IsDrawnInPass(P, material);
}

template <RenderPass P>
void LeafCardTechnique<P>::UnbindMaterial(const engine::RenderHelper& rh, const Material* material) {
  UnbindLeafCardMaterial<P>(rh, material);
}

template class LeafCardTechnique<RenderPass::MAIN>;
template class LeafCardTechnique<RenderPass::DEPTH>;
