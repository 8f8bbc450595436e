#include "lib/renderer/model/technique/billboardtechnique.h"

#include "game/engine/program.h"
#include "lib/renderer/model/technique/mat_bind.h"
#include "lib/renderer/model/technique/meshtechnique.h"
#include "lib/renderer/model/technique/technique_util.h"

namespace {

constexpr MeshAttr kAttrs[] = {{"attrPositionIdx", vertex_attr::POSITION_IDX, 4},
                               {"attrNormal", vertex_attr::NORMAL, 3}};

// A type with lists of billboards (one per point) rather than one billboard.
constexpr bool IsMulti(int v) { return HasProperty(static_cast<MaterialType>(v), "billboards"); }

template <RenderPass P, int V>
constexpr const char* ProgramName() {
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
constexpr MemberSpec kMember = MakeMemberSpec(ProgramName<P, V>(), kAttrs);
static_assert(ReadExactlyTheTypesAttrs(MaterialType::BILLBOARD, kMember<RenderPass::MAIN, 31>) &&
                  ReadExactlyTheTypesAttrs(MaterialType::BILLBOARD_MULTI, kMember<RenderPass::MAIN, 32>),
              "the members (of every pass the same) read the vertex attributes of the type table");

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
BillboardTechnique<P, V>::BillboardTechnique(TextureManager* textureManager)
    : InstancedMeshTechnique(kMember<P, V>, textureManager, P) {}

template <RenderPass P, int V>
const char* BillboardTechnique<P, V>::GetProgramName() {
  return kMember<P, V>.program;
}

template <RenderPass P, int V>
const std::vector<const char*>& BillboardTechnique<P, V>::GetVertexAttrNames() {
  static const std::vector<const char*> names = VertexAttrNamesOf(kMember<P, V>);
  return names;
}

template <RenderPass P, int V>
void BillboardTechnique<P, V>::BindMaterial(const engine::RenderHelper& rh, const Material* material) {
  BindBillboardMaterial<P, V>(GetProgram(), rh, material, m_textureManager);
}

template <RenderPass P, int V>
void BillboardTechnique<P, V>::Begin(const engine::RenderHelper& rh) {
  engine::Program& program = UseProgram();
  SetPassUniforms<P>(program, rh);
  if (P == RenderPass::COLOR) {
    glUniformMatrix4fv(program.GetUniformLocation("viewInverse"), 1, GL_FALSE, rh.GetCamera().invView.m);
  }
}

template <RenderPass P, int V>
bool BillboardTechnique<P, V>::IsMaterialRendered(const Material* material) {
  return IsDrawnInPass(P, material);
}

template <RenderPass P, int V>
GLenum BillboardTechnique<P, V>::GetPrimitiveMode() {
  return GL_POINTS;
}

template <RenderPass P, int V>
void BillboardTechnique<P, V>::UnbindMaterial(const engine::RenderHelper& rh, const Material* material) {
  UnbindBillboardMaterial<P, V>(rh, material);
}

// The six members.
#define VANDRELLE_BILLBOARD_PASS(P)                                             \
  template class BillboardTechnique<P, static_cast<int>(MaterialType::BILLBOARD)>; \
  template class BillboardTechnique<P, static_cast<int>(MaterialType::BILLBOARD_MULTI)>;
VANDRELLE_BILLBOARD_PASS(RenderPass::MAIN)
VANDRELLE_BILLBOARD_PASS(RenderPass::DEPTH)
VANDRELLE_BILLBOARD_PASS(RenderPass::COLOR)
#undef VANDRELLE_BILLBOARD_PASS
