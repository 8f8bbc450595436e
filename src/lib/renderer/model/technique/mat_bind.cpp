/*
 * Turns material records into uniforms, texture bindings and GL switches on the current program,
 * and fills or reads the per-instance attribute slots. The bindings that change GL switches come
 * in pairs whose unbind repeats the bind's decision from the same record, so nothing is remembered
 * between the two calls. Uniforms have no unbind: they keep their value in the program until the
 * next material overwrites them. The slot functions work on an instance's float array through a
 * list of positions, with a default instance standing in for unset slots.
 */
#include "lib/renderer/model/technique/mat_bind.h"

#include "game/engine/program.h"
#include "lib/model/modelinstance.h"
#include "lib/renderer/model/technique/lod_scale.h"
#include "lib/renderer/texturemanager.h"

#include <algorithm>

void BindTwoSidedness(engine::Program& program, const prop::TwoSidedNess& twoSided) {
  if (twoSided.twoSided) glDisable(GL_CULL_FACE);
  // Uploaded for both outcomes, because a skipped 0 would leave the previous material's 1 in the
  // program. The condition groups as (twoSided || flipNormal) ? 1 : 0.
  glUniform1i(program.GetUniformLocation("flipNormal"), twoSided.twoSided || twoSided.flipNormal ? 1 : 0);
}

void UnbindTwoSidedness(const prop::TwoSidedNess& twoSided) {
  if (twoSided.twoSided) glEnable(GL_CULL_FACE);
}

bool HasPolygonOffset(const prop::PolygonOffset& offset) {
  // Written as "not equal" so that a NaN counts as an offset.
  return offset.factor != 0.0f || offset.units != 0.0f;
}

void BindPolygonOffset(const prop::PolygonOffset& offset) {
  if (!HasPolygonOffset(offset)) return;
  glPolygonOffset(offset.factor, offset.units);
  glEnable(GL_POLYGON_OFFSET_FILL);
  // The depth mask also governs glClear, so if UnbindPolygonOffset were left out, a later clear of
  // the depth buffer would have no effect.
  if (!offset.forceDepthWrite) glDepthMask(GL_FALSE);
}

void UnbindPolygonOffset(const prop::PolygonOffset& offset) {
  if (!HasPolygonOffset(offset)) return;
  if (!offset.forceDepthWrite) glDepthMask(GL_TRUE);
  glDisable(GL_POLYGON_OFFSET_FILL);
}

bool IsDrawnInDepthPasses(const prop::PolygonOffset& offset) {
  return !HasPolygonOffset(offset) || offset.forceDepthWrite;
}

void BindMap(engine::Program& program, const engine::TextureDesc& desc, const char* sampler, int unit,
             const TextureManager* textureManager) {
  const Texture& texture = textureManager->Get(desc);
  // The sampler takes the plain unit number, while glActiveTexture takes the enum: unit 3 is
  // uploaded as 3 but selected as GL_TEXTURE0 + 3. The unit must be selected before glBindTexture,
  // which acts on the active one.
  glUniform1i(program.GetUniformLocation(sampler), unit);
  glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
  glBindTexture(texture.target, texture.id);
}

CVec2f FadeOutDistances(const prop::FadeOutRange& range, const engine::RenderHelper& rh) {
  const engine::View& camera = rh.GetCamera();
  const float s = CalcLodDistanceScale(camera.width, camera.height);
  const float end = range.fadeOutEndDist * s;
  const float start = range.fadeOutStartDist * s;
  // For a range from 50 to 100 and a viewport 1436 pixels high at quality 2, s is 2 and the result
  // is (200, 0.01). For a distance d, (end - d) times the second component is then 1 at the
  // stretched start, 100, and 0 at the stretched end, 200.
  return CVec2f(end, 1.0f / (end - start));
}

void BindFadeOutRange(engine::Program& program, const prop::FadeOutRange& range, const engine::RenderHelper& rh) {
  const CVec2f v = FadeOutDistances(range, rh);
  glUniform2fv(program.GetUniformLocation("fadeOutDist"), 1, &v.x);
  // Both spellings are set so that one binding serves programs that declare the plain uniform and
  // programs that declare the array; the undeclared one is skipped.
  glUniform2fv(program.GetUniformLocation("fadeOutDists", 0, "fadeOutDist"), 1, &v.x);
}

void BindFadeOutRanges(engine::Program& program, const std::vector<prop::FadeOutRange>& ranges,
                       const engine::RenderHelper& rh) {
  // An empty list uploads nothing, so the elements keep the values they had from an earlier
  // material.
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    const CVec2f v = FadeOutDistances(ranges[i], rh);
    glUniform2fv(program.GetUniformLocation("fadeOutDists", static_cast<int>(i), "fadeOutDist"), 1, &v.x);
  }
}

void BindAlphaScale(engine::Program& program, const prop::AlphaScale& scale, const engine::RenderHelper& rh) {
  const float a = rh.GetAlphaScale() * scale.alphaScale;
  glUniform1f(program.GetUniformLocation("alphaScale"), a);
  glUniform1f(program.GetUniformLocation("alphaScales", 0, "alphaScale"), a);
}

void BindAlphaScales(engine::Program& program, const std::vector<prop::AlphaScale>& scales,
                     const engine::RenderHelper& rh) {
  for (std::size_t i = 0; i < scales.size(); ++i) {
    glUniform1f(program.GetUniformLocation("alphaScales", static_cast<int>(i), "alphaScale"),
                scales[i].alphaScale * rh.GetAlphaScale());
  }
}

namespace {

// The three exclusive ways alpha takes effect: a threshold handed to the program, multisample
// coverage or blending. THRESHOLD needs no GL switch, the other two need one each.
enum class AlphaMode { THRESHOLD, COVERAGE, BLEND };

// Bind and unbind both ask this function, so they agree on the switch to touch. The answer depends
// on the render helper as well as the material: IsMultisampled must not change between the two
// calls, or coverage would stay enabled.
template <RenderPass P>
AlphaMode GetAlphaMode(const prop::AlphaTest& test, const engine::RenderHelper& rh) {
  if (P != RenderPass::MAIN) return AlphaMode::THRESHOLD;
  if (!test.preferAlphaToCoverage) return AlphaMode::BLEND;
  return rh.IsMultisampled() ? AlphaMode::COVERAGE : AlphaMode::THRESHOLD;
}

}  // namespace

template <RenderPass P>
void BindAlphaTest(engine::Program& program, const prop::AlphaTest& test, const engine::RenderHelper& rh) {
  const AlphaMode mode = GetAlphaMode<P>(test, rh);
  // Outside THRESHOLD the material's own value is ignored: a threshold of 0.5 under BLEND uploads
  // 0. Uploading in every mode also keeps the previous material's threshold from lingering.
  glUniform1f(program.GetUniformLocation("alphaThreshold"), mode == AlphaMode::THRESHOLD ? test.alphaThreshold : 0.0f);
  if (mode == AlphaMode::COVERAGE) glEnable(GL_SAMPLE_ALPHA_TO_COVERAGE);
  // Only the switch is set here; the blend function is whichever is current.
  if (mode == AlphaMode::BLEND) glEnable(GL_BLEND);
}

template <RenderPass P>
void UnbindAlphaTest(const prop::AlphaTest& test, const engine::RenderHelper& rh) {
  const AlphaMode mode = GetAlphaMode<P>(test, rh);
  if (mode == AlphaMode::COVERAGE) glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
  if (mode == AlphaMode::BLEND) glDisable(GL_BLEND);
}

// The template bodies are visible only in this file, so other files can link only to the
// instantiations listed below. A new render pass needs its own line here.
#define VANDRELLE_ALPHA_TEST(P)                                                                          \
  template void BindAlphaTest<P>(engine::Program&, const prop::AlphaTest&, const engine::RenderHelper&); \
  template void UnbindAlphaTest<P>(const prop::AlphaTest&, const engine::RenderHelper&);
VANDRELLE_ALPHA_TEST(RenderPass::MAIN)
VANDRELLE_ALPHA_TEST(RenderPass::DEPTH)
VANDRELLE_ALPHA_TEST(RenderPass::SSAO)
VANDRELLE_ALPHA_TEST(RenderPass::COLOR)
VANDRELLE_ALPHA_TEST(RenderPass::CBLEND)
#undef VANDRELLE_ALPHA_TEST

void BindBasicProps(engine::Program& program, const prop::BasicProps& props) {
  // Passing the address of x relies on the vector holding its components as consecutive floats;
  // the other vector uploads in this file do the same.
  glUniform4fv(program.GetUniformLocation("matCoeff"), 1, &props.coeffs.x);
}

void BindLightScale(engine::Program& program, const prop::LightScale& scale) {
  glUniform1f(program.GetUniformLocation("lightScale"), scale.lightScale);
}

namespace {

// The uniform names arrive as three complete literals instead of a suffix to append, because the
// program caches locations by the address of the name; a string built here would have no stable
// address.
void BindOperationAs(engine::Program& program, const prop::Operation& operation, const char* settings,
                     const char* scale, const char* opacity) {
  const GLint values[2] = {static_cast<GLint>(operation.op), static_cast<GLint>(operation.mode)};
  glUniform2iv(program.GetUniformLocation(settings), 1, values);
  glUniform2fv(program.GetUniformLocation(scale), 1, &operation.scale.x);
  glUniform1f(program.GetUniformLocation(opacity), operation.opacity);
}

void BindBillboardAt(engine::Program& program, int i, const prop::Billboard& billboard) {
  // A count of 7 reads 28 consecutive floats from the first element, so texCoords must hold at
  // least seven contiguous vectors.
  glUniform4fv(program.GetUniformLocation("billboards", i, "texCoords"), 7, &billboard.texCoords[0].x);
  glUniform4f(program.GetUniformLocation("billboards", i, "dimFadeIn"), billboard.dimension.x, billboard.dimension.y,
              billboard.fadeInStartAngle, billboard.fadeInEndAngle);
  glUniform4fv(program.GetUniformLocation("billboards", i, "coordsOH"), 1, &billboard.coordsOH.x);
  glUniform1f(program.GetUniformLocation("billboards", i, "heightOH"), billboard.heightOH);
}

}  // namespace

void BindOperation(engine::Program& program, const prop::Operation& operation) {
  BindOperationAs(program, operation, "opSettings", "opScale", "opOpacity");
}

void BindOperation1(engine::Program& program, const prop::Operation& operation) {
  BindOperationAs(program, operation, "opSettings1", "opScale1", "opOpacity1");
}

void BindOperation2(engine::Program& program, const prop::Operation& operation) {
  BindOperationAs(program, operation, "opSettings2", "opScale2", "opOpacity2");
}

void BindBillboard(engine::Program& program, const prop::Billboard& billboard) {
  BindBillboardAt(program, 0, billboard);
}

void BindBillboards(engine::Program& program, const std::vector<prop::Billboard>& billboards) {
  for (std::size_t i = 0; i < billboards.size(); ++i) BindBillboardAt(program, static_cast<int>(i), billboards[i]);
}

void BindNormalScale(engine::Program& program, const prop::NormalScale& scale) {
  glUniform1f(program.GetUniformLocation("normalScale"), scale.normalScale);
}

void BindColorBlend(engine::Program& program, const prop::ColorBlend& colorBlend) {
  // Only the first scale counts: a list of 0.5 and 0.8 uploads 0.5. The per-layer form is
  // BindColorBlendScales.
  const float scale = colorBlend.albedoScales.empty() ? 1.0f : colorBlend.albedoScales.front();
  glUniform1f(program.GetUniformLocation("cblendScale"), scale);
}

void BindDirtRust(engine::Program& program, const prop::DirtRust& dirtRust) {
  glUniform3fv(program.GetUniformLocation("dirtColor"), 1, &dirtRust.dirtColor.x);
  glUniform3fv(program.GetUniformLocation("rustColor"), 1, &dirtRust.rustColor.x);
  glUniform1f(program.GetUniformLocation("dirtScale"), dirtRust.dirtScale);
  glUniform1f(program.GetUniformLocation("rustScale"), dirtRust.rustScale);
  glUniform1f(program.GetUniformLocation("dirtOpacity"), dirtRust.dirtOpacity);
  glUniform1f(program.GetUniformLocation("rustOpacity"), dirtRust.rustOpacity);
}

void SetColorBlendInstAttr(const prop::ColorBlend& colorBlend, ModelInstance& instance) {
  const CVec3f color = colorBlend.colors.empty() ? CVec3f(-1.0f, -1.0f, -1.0f) : colorBlend.colors.front();
  instance.SetInstAttr(0, &color.x, 3);
}

void SetDirtRustInstAttr(const prop::DirtRust& dirtRust, ModelInstance& instance) {
  // The age goes to slot 1 because SetColorBlendInstAttr uses slot 0, so one instance can carry
  // both.
  instance.SetInstAttr(1, &dirtRust.age, 1);
}

void BindColorBlendScales(engine::Program& program, const prop::ColorBlend& colorBlend, const std::vector<int>& slots) {
  const GLint location = program.GetUniformLocation("cblendScales");
  // -1 + i would land on other uniforms of the program.
  if (location < 0) return;
  // The loop runs over the layers, not the scales, so each layer's element is overwritten for
  // every material. With three slots and the single scale 0.5 the elements become 0.5, 1 and 1.
  for (std::size_t i = 0; i < slots.size(); ++i) {
    const float scale = i < colorBlend.albedoScales.size() ? colorBlend.albedoScales[i] : 1.0f;
    glUniform1f(location + static_cast<GLint>(i), scale);
  }
}

void SetColorBlendInstAttrs(const prop::ColorBlend& colorBlend, const std::vector<int>& slots,
                            ModelInstance& instance) {
  // With slots 0, 2 and 3 and a single colour, slot 0 gets that colour, and slots 2 and 3 get the
  // "no colour" value.
  for (std::size_t i = 0; i < slots.size(); ++i) {
    const CVec3f color = i < colorBlend.colors.size() ? colorBlend.colors[i] : CVec3f(-1.0f, -1.0f, -1.0f);
    instance.SetInstAttr(slots[i], &color.x, 3);
  }
}

const float* GetAttr(const float* attr, const int* attrPos, int attrCount, int posIdx) {
  VANDRELLE_ASSERT(posIdx < attrCount);
  // A position of -1 marks an unset slot and would otherwise point one float before the array.
  VANDRELLE_ASSERT(attrPos[posIdx] >= 0);
  return attr + attrPos[posIdx];
}

void CopyFlatColor(const float* attr, const int* attrPos, int attrCount, float* dst) {
  const float* color = GetAttr(attr, attrPos, attrCount, 0);
  // The position list records where a slot starts, not how wide it is, so slot 0 must have been
  // set with four floats before this pass reads it.
  std::copy(color, color + 4, dst);
}

const float* GetAttrOrDefault(const float* attr, const int* attrPos, int attrCount, int posIdx,
                              const ModelInstance& defaultInstance) {
  // The count is tested first because an instance without slots brings a null attrPos with count
  // 0. With positions 0, -1 and 3, slot 2 is read at attr + 3 and slot 1 falls through to the
  // default.
  if (posIdx < attrCount && attrPos[posIdx] >= 0) return attr + attrPos[posIdx];
  // This pointer refers to the default instance's own storage, so it holds only while that vector
  // is neither resized nor destroyed.
  return GetAttr(defaultInstance.attr.data(), defaultInstance.attrPos.data(),
                 static_cast<int>(defaultInstance.attrPos.size()), posIdx);
}
