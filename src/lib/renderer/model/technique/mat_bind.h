#pragma once
// The material bindings that the technique families share: one function per
// property kind, turning a material's record into uniforms, samplers and GL
// state; the instance-attribute fetchers of the InstAttrGetAttrs slots; and the
// dispatch from a render pass to its render-helper setter.
//
// Every function is stateless and uploads straight from the record it is given.
// They run between a technique's Begin (which made the program current) and its
// End, so every glUniform lands in that program; a uniform the program does not
// declare has location -1 and is silently skipped. Names are string literals:
// engine::Program caches locations under the address of the name.
//
// Conventions of the families:
// - Texture units: 6 to 9 belong to the render helper's main-pass textures
//   (SSAO 6, shadow 7, sky 8, sun 9); material maps use 0 to 5 and 10 to 12,
//   are bound in descending unit order, and the colour-bearing map sits on unit
//   0, so unit 0 is the active unit after a BindMaterial.
// - GL state a binding may change, and its value between materials, to which
//   every unbind returns without saving the previous value: face culling
//   (enabled), polygon-offset fill (disabled) and the depth mask (GL_TRUE),
//   alpha to coverage (disabled), blending (disabled, except in techniques that
//   switch it on in their Begin). glPolygonOffset values are not reset.
// - An unbind decides from the same record (and render helper) as its bind, so a
//   family unbinds with the material it bound.
// - Polygon offset: a factor or units other than 0 switches it on; a NaN counts
//   as other than 0. In the DEPTH, SSAO and COLOR passes a material with an
//   offset is drawn only when it forces depth writes (IsDrawnInDepthPasses).

#include "game/engine/renderhelper.h"
#include "lib/model/material.h"
#include "lib/renderer/model/technique/itechnique.h"

#include <vector>

class TextureManager;
struct ModelInstance;

namespace engine {
class Program;
}  // namespace engine

// "two_sided": a two-sided material switches face culling off; int "flipNormal"
// is 1 when it is two-sided or asks for flipped normals.
void BindTwoSidedness(engine::Program& program, const prop::TwoSidedNess& twoSided);
// Culling back on after a two-sided material, whatever it was before.
void UnbindTwoSidedness(const prop::TwoSidedNess& twoSided);

// Whether the record offsets at all: factor or units not 0 (NaN counts as not 0).
bool HasPolygonOffset(const prop::PolygonOffset& offset);
// With an offset: glPolygonOffset(factor, units), offset fill on and, unless it
// forces depth writes, the depth mask off. Without one: no GL call.
void BindPolygonOffset(const prop::PolygonOffset& offset);
// With an offset: the depth mask back on (unless it forced depth writes), then
// offset fill off. Without one: no GL call.
void UnbindPolygonOffset(const prop::PolygonOffset& offset);
// The rule of the DEPTH, SSAO and COLOR passes: no offset, or forced depth writes.
bool IsDrawnInDepthPasses(const prop::PolygonOffset& offset);

// Binds the texture the manager holds for desc (it must hold it: an assertion)
// on unit, with the int sampler uniform = unit; leaves that unit active.
void BindMap(engine::Program& program, const engine::TextureDesc& desc, const char* sampler, int unit,
             const TextureManager* textureManager);

// The fade-out vector (end, 1 / (end - start)) of a range with both distances
// stretched by CalcLodDistanceScale of the camera's viewport. Start equal to end
// gives an infinite second component.
CVec2f FadeOutDistances(const prop::FadeOutRange& range, const engine::RenderHelper& rh);
// vec2 "fadeOutDist", then element 0 of "fadeOutDists[i].fadeOutDist".
void BindFadeOutRange(engine::Program& program, const prop::FadeOutRange& range, const engine::RenderHelper& rh);
// Element i of "fadeOutDists[i].fadeOutDist" per range; not the plain uniform.
void BindFadeOutRanges(engine::Program& program, const std::vector<prop::FadeOutRange>& ranges,
                       const engine::RenderHelper& rh);

// float "alphaScale" = the render helper's alpha factor times the scale, then
// element 0 of "alphaScales[i].alphaScale".
void BindAlphaScale(engine::Program& program, const prop::AlphaScale& scale, const engine::RenderHelper& rh);
// Element i of "alphaScales[i].alphaScale" per scale; not the plain uniform.
void BindAlphaScales(engine::Program& program, const std::vector<prop::AlphaScale>& scales,
                     const engine::RenderHelper& rh);

// The alpha test of pass P. Passes but MAIN: float "alphaThreshold" = the
// material's threshold, no GL state. MAIN: alpha to coverage on a multisampled
// framebuffer when the material prefers it (threshold 0), the plain threshold
// test on one without sample buffers, blending when it does not prefer alpha to
// coverage (threshold 0).
template <RenderPass P>
void BindAlphaTest(engine::Program& program, const prop::AlphaTest& test, const engine::RenderHelper& rh);
// Switches off what BindAlphaTest<P> switched on.
template <RenderPass P>
void UnbindAlphaTest(const prop::AlphaTest& test, const engine::RenderHelper& rh);

// vec4 "matCoeff".
void BindBasicProps(engine::Program& program, const prop::BasicProps& props);
// float "lightScale" (the material's own, as the emissive family reads it).
void BindLightScale(engine::Program& program, const prop::LightScale& scale);
// ivec2 "opSettings" (op, mode), vec2 "opScale", float "opOpacity"; the two
// numbered forms set the same with the suffix 1 or 2 (a material's first and
// second texture operation).
void BindOperation(engine::Program& program, const prop::Operation& operation);
void BindOperation1(engine::Program& program, const prop::Operation& operation);
void BindOperation2(engine::Program& program, const prop::Operation& operation);

// Element 0 of the struct array "billboards": "texCoords" (seven vec4),
// "dimFadeIn" (dimension x, y, fade-in start and end angle), "coordsOH" and
// "heightOH".
void BindBillboard(engine::Program& program, const prop::Billboard& billboard);
// The same members for element i of every billboard of the list.
void BindBillboards(engine::Program& program, const std::vector<prop::Billboard>& billboards);

// float "normalScale".
void BindNormalScale(engine::Program& program, const prop::NormalScale& scale);
// float "cblendScale": the first albedo scale, 1 when there is none.
void BindColorBlend(engine::Program& program, const prop::ColorBlend& colorBlend);
// vec3 "dirtColor", "rustColor"; floats "dirtScale", "rustScale", "dirtOpacity",
// "rustOpacity". The age reaches the programs per instance.
void BindDirtRust(engine::Program& program, const prop::DirtRust& dirtRust);
// Instance slot 0 := the first colour (3 floats), or (-1, -1, -1), "no colour",
// when the list is empty.
void SetColorBlendInstAttr(const prop::ColorBlend& colorBlend, ModelInstance& instance);
// Instance slot 1 := the age (1 float).
void SetDirtRustInstAttr(const prop::DirtRust& dirtRust, ModelInstance& instance);
// The colour-blend layers of the skinning family, one per entry of slots (the
// instance slots of the layers' colours):
// float array "cblendScales", element i = albedo scale i, 1 for a layer without
// one; scales beyond the layers are ignored. The elements are the consecutive
// locations from the array's first; a program without the array gets no upload.
void BindColorBlendScales(engine::Program& program, const prop::ColorBlend& colorBlend, const std::vector<int>& slots);
// Instance slot slots[i] := colour i (3 floats), or (-1, -1, -1), "no colour",
// for a layer the material gives no colour.
void SetColorBlendInstAttrs(const prop::ColorBlend& colorBlend, const std::vector<int>& slots, ModelInstance& instance);

// The floats of instance slot posIdx: attr + attrPos[posIdx]. The slot must lie
// in the list and be set (assertions "posIdx < attrCount", "attrPos[posIdx] >= 0").
const float* GetAttr(const float* attr, const int* attrPos, int attrCount, int posIdx);
// The COLOR pass's flat colour: the 4 floats of instance slot 0 (GetAttr: no
// default) copied to dst.
void CopyFlatColor(const float* attr, const int* attrPos, int attrCount, float* dst);
// The instance's own floats of the slot when it set the slot; otherwise those of
// the same slot of the default instance, which must have it (GetAttr).
const float* GetAttrOrDefault(const float* attr, const int* attrPos, int attrCount, int posIdx,
                              const ModelInstance& defaultInstance);

// The render helper's setter of pass P on the current program: MAIN SetUniforms,
// DEPTH SetDepthPassUniforms, SSAO SetSsaoPassUniforms, COLOR
// SetColorPassUniforms, CBLEND SetCblendPassUniforms.
template <RenderPass P>
void SetPassUniforms(engine::Program& program, const engine::RenderHelper& rh) {
  if constexpr (P == RenderPass::MAIN) {
    rh.SetUniforms(program);
  } else if constexpr (P == RenderPass::DEPTH) {
    rh.SetDepthPassUniforms(program);
  } else if constexpr (P == RenderPass::SSAO) {
    rh.SetSsaoPassUniforms(program);
  } else if constexpr (P == RenderPass::COLOR) {
    rh.SetColorPassUniforms(program);
  } else {
    static_assert(P == RenderPass::CBLEND, "one setter per pass");
    rh.SetCblendPassUniforms(program);
  }
}
