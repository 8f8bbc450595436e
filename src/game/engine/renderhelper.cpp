/*
 * Uploads to a shader program the uniforms that one render pass needs. Camera matrices and fog are
 * written here, while light, shadow, occlusion and exposure values come from the helpers, which
 * write their own. SetUniforms combines these for the main pass; the other setters upload smaller
 * sets for passes that need less. The values go in through glUniform calls, which act on the
 * program in use, so the program passed in has to be that one.
 */
#include "game/engine/renderhelper.h"

#include "game/engine/hdrhelper.h"
#include "game/engine/lighthelper.h"
#include "game/engine/program.h"
#include "game/engine/shadowmap.h"
#include "game/engine/ssaohelper.h"
#include "game/globalsettings.h"

namespace engine {

namespace {

void SetMatrix(Program& program, const char* name, const CMat4f& m) {
  // CMat4f keeps its elements column by column, which is GL's own order, so no transpose is asked
  // for.
  glUniformMatrix4fv(program.GetUniformLocation(name), 1, GL_FALSE, m.m);
}

}  // namespace

RenderHelper::RenderHelper(const View& camera, LightHelper* lightHelper, const CVec3f* fogColor, CHdrHelper* hdrHelper,
                           ShadowMap* shadowMap, SsaoHelper* ssaoHelper)
    : m_camera(&camera),
      m_lightHelper(lightHelper),
      m_fogColor(fogColor),
      m_hdrHelper(hdrHelper),
      m_shadowMap(shadowMap),
      m_ssaoHelper(ssaoHelper) {
  // Starts at 0 because a failed query leaves the variable untouched, which then counts as not
  // multisampled.
  GLint sampleBuffers = 0;
  glGetIntegerv(GL_SAMPLE_BUFFERS, &sampleBuffers);
  m_multisampled = sampleBuffers > 0;
}

void RenderHelper::SetCameraUniforms(Program& program) const {
  SetMatrix(program, "projView", m_camera->viewProj);
  SetMatrix(program, "viewInverse", m_camera->invView);
}

void RenderHelper::SetFogUniforms(Program& program) const {
  glUniform3fv(program.GetUniformLocation("fogColor"), 1, &m_fogColor->x);
  glUniform1f(program.GetUniformLocation("fogDensity"), 1.0f);
  const CVec2f fogDist = FogDistances(m_camera->far, GetAppConfig().geometryQuality);
  glUniform2f(program.GetUniformLocation("fogDist"), fogDist.x, fogDist.y);
}

// Only the SSAO helper may be null here; the light, shadow and exposure helpers and the fog colour
// are used unchecked.
void RenderHelper::SetUniforms(Program& program) const {
  SetCameraUniforms(program);
  m_lightHelper->SetUniforms(program);
  m_shadowMap->SetUniforms(program);
  if (m_ssaoHelper != nullptr) {
    m_ssaoHelper->SetUniforms(program);
  } else {
    // The shaders skip the occlusion lookup for this viewport, but a driver that
    // runs both sides of a branch (llvmpipe) still samples "ssaoTex": left at its
    // default it reads unit 0, where the shadow depth pass leaves a material's
    // texture, at coordinates one texture width apart per pixel. The empty SSAO
    // unit costs nothing to read.
    glUniform4f(program.GetUniformLocation("viewport"), -1.0f, -1.0f, -1.0f, -1.0f);
    glUniform1i(program.GetUniformLocation("ssaoTex"), SsaoHelper::kUnit);
    glActiveTexture(GL_TEXTURE0 + SsaoHelper::kUnit);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
  }
  m_hdrHelper->SetUniforms(program);
  SetFogUniforms(program);
}

void RenderHelper::SetDepthPassUniforms(Program& program) const {
  SetMatrix(program, "projView", m_camera->viewProj);
  glUniform3fv(program.GetUniformLocation("camPos"), 1, &m_camera->eye.x);
  m_lightHelper->SetLightDirUniform(program);
}

void RenderHelper::SetSsaoPassUniforms(Program& program) const {
  VANDRELLE_ASSERT(m_ssaoHelper != nullptr);
  SetMatrix(program, "proj", m_camera->proj);
  SetMatrix(program, "view", m_camera->view);
  // "nearFar" is built from the range stored by SsaoHelper::Prepare, so this call belongs after
  // Prepare.
  m_ssaoHelper->SetUniformsSsaoPass(program);
}

void RenderHelper::SetColorPassUniforms(Program& program) const {
  SetMatrix(program, "projView", m_camera->viewProj);
  glUniform1f(program.GetUniformLocation("fogDensity"), 0.0f);
  // A length of 1 instead of 0 keeps the result finite if a shader divides by it.
  glUniform2f(program.GetUniformLocation("fogDist"), 0.0f, 1.0f);
}

void RenderHelper::SetCblendPassUniforms(Program& program) const { SetMatrix(program, "projView", m_camera->viewProj); }

void RenderHelper::SetExposureUniform(Program& program) const { m_hdrHelper->SetUniforms(program); }

CVec2f RenderHelper::FogDistances(float zFar, int geometryQuality) {
  // Start and length add up to f, the distance where the fog ends. For zFar 1000, quality 1 gives
  // (330, 670) and quality 3 gives f = 500 and (125, 375).
  const float f = geometryQuality == 3 ? zFar * 0.5f : zFar;
  const float k = geometryQuality <= 0 ? 0.45f : geometryQuality == 1 ? 0.33f : 0.25f;
  return CVec2f(k * f, f - k * f);
}

}  // namespace engine
