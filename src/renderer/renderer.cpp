/*
 * Draws a frame of the scene in passes over one list of model instances, gathered and sorted once
 * at the start of Render. The shadow and SSAO passes come first because the main pass reads their
 * results through the RenderHelper; post-processing and the skeleton overlay follow. DrawPass sets
 * the depth and culling state, then draws the room and the models with the technique of the pass.
 * RenderColorBlend is a separate call that reuses the list and helper results of the last Render,
 * so it has to come after it.
 */
#include "renderer/renderer.h"

#include "renderer/environmentrenderer.h"
#include "renderer/scene.h"
#include "renderer/skeletonrenderer.h"
#include "lib/renderer/model/dynamicmodelrenderer.h"
#include "lib/renderer/model/instancevisitors.h"
#include "lib/renderer/model/lodselection.h"
#include "lib/renderer/model/technique/lod_scale.h"
#include "lib/renderer/model/techniqueprovider.h"
#include "game/engine/glcontext.h"
#include "game/engine/hdrhelper.h"
#include "game/engine/lighthelper.h"
#include "game/engine/renderhelper.h"
#include "game/engine/shadowmap.h"
#include "game/engine/ssaohelper.h"
#include "lib/model/modeldata.h"
#include "lib/gl/gl.h"
#include "lib/core/assert.h"

#include <cstdio>

namespace {

// The box whose part of the view frustum the shadow map covers.
const CVec3f kShadowBoxMin(-50.0f, -50.0f, 0.0f);
const CVec3f kShadowBoxMax(50.0f, 50.0f, 50.0f);

// Nine significant digits tell any two floats apart, and %g drops trailing zeros: 12.5f gives
// "12.5", 0.1f gives "0.100000001".
std::string FormatDistance(float distance) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*g", 9, static_cast<double>(distance));
  return text;
}

}  // namespace

// SSAO starts switched on, since its helper is made here; the first SetSsaoState call must
// therefore switch it off.
Renderer::Renderer(Scene* scene, const ModelData* modelData, TextureManager* textureManager,
                   TechniqueProvider* techniques, MeshBufferManager* /*meshBuffers*/, VaoManager* vaoManager)
    : m_scene(scene),
      m_modelData(modelData),
      m_techniqueProvider(techniques),
      m_lightHelper(std::make_unique<engine::LightHelper>(textureManager, scene)),
      m_hdrHelper(std::make_unique<engine::CHdrHelper>()),
      m_shadowMap(std::make_unique<engine::ShadowMap>()),
      m_ssaoHelper(std::make_unique<engine::SsaoHelper>(nullptr)),
      m_environment(std::make_unique<EnvironmentRenderer>(CVec3f(-250, -250, 0), CVec3f(250, 250, 250))),
      m_dynamicRenderer(std::make_unique<DynamicModelRenderer>(modelData, vaoManager)) {}

// The members go in reverse order: the skeleton overlay first, the light helper
// (and its cube-map references) last.
Renderer::~Renderer() = default;

void Renderer::Render(const engine::View& camera) {
  m_dynamicRenderer->Clear();
  {
    render_util::ModelInstanceAdderDynamic adder(-1, m_modelData, &camera, m_dynamicRenderer.get());
    // A negative modelId means that there is no main model; the extra instances are added without
    // this test.
    if (m_scene->mainInstance.modelId >= 0) adder.Add(m_scene->mainInstance);
    for (const ModelInstance& instance : m_scene->extraInstances) adder.Add(instance);
  }
  m_dynamicRenderer->Sort();

  CVec3f corners[8];
  const CVec2f nearFar = CalcFrustumCorners(kShadowBoxMin, kShadowBoxMax, 0.0f, camera.near, camera.view, camera.fovy,
                                            camera.width, camera.height, corners);
  // The depth pass draws with this copy, which Prepare receives beside the real camera; the later
  // passes use camera itself.
  engine::View lightCamera = camera;
  m_shadowMap->Prepare(lightCamera, *m_scene, corners, nearFar.x, nearFar.y, true, camera);
  // Prepare and End run even with shadows off. Only the drawing is skipped, so the main pass still
  // gets a shadow map, but one without models in it.
  if (m_shadowsEnabled) {
    const engine::RenderHelper rh(lightCamera, m_lightHelper.get(), &m_scene->fogColor, m_hdrHelper.get(),
                                  m_shadowMap.get(), m_ssaoHelper.get());
    DrawPass(rh, RenderPass::DEPTH, &EnvironmentRenderer::RenderDepth);
  }
  m_shadowMap->End();

  const engine::RenderHelper rh(camera, m_lightHelper.get(), &m_scene->fogColor, m_hdrHelper.get(), m_shadowMap.get(),
                                m_ssaoHelper.get());
  if (m_ssaoHelper != nullptr) {
    m_ssaoHelper->Prepare(camera.near, camera.far);
    DrawPass(rh, RenderPass::SSAO, &EnvironmentRenderer::RenderSsao);
    m_ssaoHelper->Finish(camera.fovy);
  }

  RenderMainPass(rh);
  // DrawPass has already done this, but the wireframe path returns with the depth test on.
  glDisable(GL_DEPTH_TEST);
  m_hdrHelper->DoPostProcess(m_hdrEnabled, true);
  // The overlay comes after post-processing, so exposure does not alter its colours.
  if (m_debugRenderer != nullptr && m_scene->mainInstance.modelId >= 0) {
    m_debugRenderer->instance = &m_scene->mainInstance;
    m_debugRenderer->Render(camera);
  }
}

void Renderer::RenderMainPass(const engine::RenderHelper& rh) {
  if (!m_wireframe) {
    DrawPass(rh, RenderPass::MAIN, &EnvironmentRenderer::RenderMain);
    return;
  }
  // The room filled, the models as edges with their back faces: culling stays
  // off, also after two-sided materials, whose unbinding turns it on.
  glEnable(GL_DEPTH_TEST);
  m_environment->RenderMain(rh);
  // Core profile contexts may reject widths above 1 with GL_INVALID_VALUE.
  if (g_wideLinesSupported) glLineWidth(2.0f);
  glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
  m_dynamicRenderer->Render(rh, m_techniqueProvider->Get(RenderPass::MAIN), false, true,
                            DynamicModelRenderer::RenderMode::ALL);
  // The polygon mode is global state: left at GL_LINE, it would turn the filled triangles drawn
  // later into outlines.
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glDisable(GL_CULL_FACE);
}

void Renderer::RenderColorBlend(const engine::View& camera) {
  const engine::RenderHelper rh(camera, m_lightHelper.get(), &m_scene->fogColor, m_hdrHelper.get(), m_shadowMap.get(),
                                m_ssaoHelper.get());
  // No room here: it is already in the picture, and a null member pointer makes DrawPass skip it.
  DrawPass(rh, RenderPass::CBLEND, nullptr);
}

void Renderer::DrawPass(const engine::RenderHelper& rh, RenderPass pass, RoomPass room) {
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  if (room != nullptr) (m_environment.get()->*room)(rh);
  m_dynamicRenderer->Render(rh, m_techniqueProvider->Get(pass), false, false, DynamicModelRenderer::RenderMode::ALL);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
}

void Renderer::Resize(int width, int height) {
  m_hdrHelper->ChangeSize(width, height);
  m_shadowMap->ChangeSize(width, height, 1);
  if (m_ssaoHelper != nullptr) m_ssaoHelper->ChangeSize(width, height);
  // Kept for SetSsaoState: a resize while SSAO is off reaches no helper, so the next one made
  // takes its size from here.
  m_width = width;
  m_height = height;
}

// Calls must alternate, because asking for the state already in force fails an assertion.
// SetDebugState follows the same rule.
void Renderer::SetSsaoState(bool on) {
  if (on) {
    VANDRELLE_ASSERT(m_ssaoHelper == nullptr);
    m_ssaoHelper = std::make_unique<engine::SsaoHelper>(nullptr);
    m_ssaoHelper->ChangeSize(m_width, m_height);
  } else {
    VANDRELLE_ASSERT(m_ssaoHelper != nullptr);
    m_ssaoHelper.reset();
  }
}

void Renderer::SetDebugState(bool on) {
  if (on) {
    VANDRELLE_ASSERT(m_debugRenderer == nullptr);
    m_debugRenderer = std::make_unique<SkeletonRenderer>(m_modelData);
  } else {
    VANDRELLE_ASSERT(m_debugRenderer != nullptr);
    m_debugRenderer.reset();
  }
}

void Renderer::SetRenderEnvironment(bool on) { m_environment->SetRenderEnvironment(on); }

void Renderer::SetRenderAxes(bool on) { m_environment->SetRenderAxes(on); }

void Renderer::SetManualExposure(float exposure) { m_hdrHelper->SetExposure(exposure); }

std::vector<std::string> Renderer::GetDebugText(const engine::View& camera) const {
  const ModelInstance& instance = m_scene->mainInstance;
  if (instance.modelId < 0) return {};
  const CMat4f& transf = instance.transf;
  // Elements 12 to 14 of the column-major matrix are its translation, so the distance runs from
  // the eye to the model's origin, not to its surface.
  const float distance = (CVec3f(transf.m[12], transf.m[13], transf.m[14]) - camera.eye).Length();

  std::vector<int> lods;
  render_util::GetVisibleLods(*m_modelData->models.Get(instance.modelId), transf, camera, lods);
  std::string lodLine = "model lods:";
  bool first = true;
  const int n = static_cast<int>(lods.size());
  // Labels count down from n - 1 while the index counts up, and negative entries are left out.
  // With lods {4, -1, 7}, n is 3: index 0 prints 2, index 1 nothing and index 2 prints 0, giving
  // "model lods: 2 /0".
  for (int i = 0; i < n; ++i) {
    if (lods[i] < 0) continue;
    lodLine += (first ? " " : " /") + std::to_string(n - 1 - i);
    first = false;
  }
  // The second line divides by the scale for the view size: distance 30 with scale 2 shows 15.
  return {"model distance: " + FormatDistance(distance),
          "lod model distance: " + FormatDistance(distance / CalcLodDistanceScale(camera.width, camera.height)),
          lodLine};
}
