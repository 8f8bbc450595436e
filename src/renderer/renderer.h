#pragma once
// Renderer: the editor's frame of the scene for one camera, drawn with the game's
// model renderer and render passes.
//
// A frame (Render) collects the visible levels of detail of the scene's
// instances into the dynamic model renderer, then draws in this order: the
// shadow map (prepared and ended every frame; its depth pass only while shadows
// are on, so with shadows off nothing is shadowed), the SSAO pass while SSAO is
// on, the main pass with the room and the axes (or its wireframe form: the room
// filled, the models as 2-pixel edges with back faces), and the HDR
// post-process, and last, while switched on, the skeleton overlay of the open
// model with depth testing off. Between passes depth testing and face culling are off. The
// caller sets the GL viewport and clears depth; Resize must follow every change
// of its size. RenderColorBlend draws what the last Render collected into the
// colour-blend mask.
//
// The renderer owns its render-pass helpers, the room and the dynamic model
// renderer; the scene, model data, texture manager, technique table and vertex
// array manager are the main window's and must outlive it.

#include "lib/core/mat.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

enum class RenderPass : std::int32_t;
class DynamicModelRenderer;
class EnvironmentRenderer;
class MeshBufferManager;
class SkeletonRenderer;
class TechniqueProvider;
class TextureManager;
class VaoManager;
struct ModelData;
struct Scene;

namespace engine {
class CHdrHelper;
class LightHelper;
class RenderHelper;
class ShadowMap;
class SsaoHelper;
}  // namespace engine

class Renderer {
 public:
  // Nothing is owned. The mesh buffers are taken and not used: the VAO manager
  // reaches them through its VBO manager.
  Renderer(Scene* scene, const ModelData* modelData, TextureManager* textureManager, TechniqueProvider* techniques,
           MeshBufferManager* meshBuffers, VaoManager* vaoManager);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  void Render(const engine::View& camera);
  void RenderColorBlend(const engine::View& camera);
  void Resize(int width, int height);

  // Creates or deletes the SSAO helper; a new one takes the last size at once.
  // Switching it to the state it is in is an assertion failure.
  void SetSsaoState(bool on);
  // Creates or deletes the skeleton overlay; switching it to the state it is in
  // is an assertion failure.
  void SetDebugState(bool on);
  void SetShadowsEnabled(bool on) { m_shadowsEnabled = on; }
  void SetHdrEnabled(bool on) { m_hdrEnabled = on; }
  void SetWireframe(bool on) { m_wireframe = on; }
  void SetRenderEnvironment(bool on);
  void SetRenderAxes(bool on);
  // A fixed exposure for the main pass; -1 returns to automatic exposure.
  void SetManualExposure(float exposure);

  // Empty without an open model; else "model distance: " and "lod model
  // distance: " with the open model's distance to the eye (the second divided
  // by the level-of-detail scale of the camera's size), each "%.*g" at
  // precision 9, and "model lods:" with n - 1 - i for every visible level i of n.
  std::vector<std::string> GetDebugText(const engine::View& camera) const;

  int GetWidth() const { return m_width; }
  int GetHeight() const { return m_height; }
  // Null while SSAO is off.
  const engine::SsaoHelper* GetSsaoHelper() const { return m_ssaoHelper.get(); }

 private:
  typedef void (EnvironmentRenderer::*RoomPass)(const engine::RenderHelper&) const;

  void RenderMainPass(const engine::RenderHelper& rh);
  // Depth test and culling on around the room's part of the pass (none: null)
  // and the models' pass with its technique row; both off afterwards.
  void DrawPass(const engine::RenderHelper& rh, RenderPass pass, RoomPass room);

  Scene* m_scene;
  const ModelData* m_modelData;
  TechniqueProvider* m_techniqueProvider;
  std::unique_ptr<engine::LightHelper> m_lightHelper;
  std::unique_ptr<engine::CHdrHelper> m_hdrHelper;
  std::unique_ptr<engine::ShadowMap> m_shadowMap;
  std::unique_ptr<engine::SsaoHelper> m_ssaoHelper;
  std::unique_ptr<EnvironmentRenderer> m_environment;
  std::unique_ptr<DynamicModelRenderer> m_dynamicRenderer;
  std::unique_ptr<SkeletonRenderer> m_debugRenderer;
  int m_width = 0;
  int m_height = 0;
  bool m_shadowsEnabled = true;
  bool m_hdrEnabled = true;
  bool m_wireframe = false;
};
