// The editor's frame while the user orbits the sample bus, on the offscreen
// context of a 1024 by 768 window: the editor renderer's Render over the whole
// view (room, axes and the bus with every material through the tool's technique
// table), the camera turned by the orbit controller by 8 pixels of drag before
// each frame, with a glFinish so that llvmpipe's work counts. Argument 1 (the default
// settings) draws every pass: shadow depth, SSAO, main and the HDR
// post-process; argument 0 turns shadows and SSAO off (the shadow map is still
// prepared and ended, as every frame does).
//
//   build/release/bench/editor_renderer_bench
//
// Runs in the model tests' copy of the sample game (test_support::SampleModels)
// with the shaders in a folder of their own, both in the system's temporary folder.

#include "model_draw_support.h"

#include "ui/cameracontroller.h"
#include "renderer/renderer.h"
#include "renderer/scene.h"
#include "game/engine/glcontext.h"
#include "game/engine/programmanager.h"
#include "lib/model/model_util.h"
#include "lib/model/modeldata.h"
#include "lib/renderer/model/meshbuffermanager.h"
#include "lib/renderer/model/meshvbomanager.h"
#include "lib/renderer/model/techniqueprovider.h"
#include "lib/renderer/model/techniquetable.h"
#include "lib/renderer/model/texturerefvisitor.h"
#include "lib/renderer/model/vaomanager.h"
#include "lib/renderer/texturemanager.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

// The window, the bus open in the editor's scene and the renderer over it, made
// on first use and released at exit.
class Editor {
 public:
  Editor()
      : m_camera(1024, 768, 0.5235988f, 1.0f, 5000.0f, CVec3f(-15, -15, 10), CVec3f(0, 0, 1), CVec3f(0, 0, 1)),
        m_controller(m_camera) {
    setenv("VANDRELLE_GAME_DIR", VANDRELLE_GAME_DIR, 0);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    engine::GLContextImpl& context = engine::GLContext::GetInstance();
    context.Init();
    context.SetVideoMode("editor_renderer_bench", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1024, 768, false,
                         4, false);
    m_shaders = std::make_unique<test_support::TempDir>();
    test_support::CopyFromGame(*m_shaders, {"res/shaders"});
    engine::ProgramManager::GetInstance().Init(*m_shaders / "res/shaders/", *m_shaders / "res/shaders/shaders.txt");
    m_samples = std::make_unique<test_support::SampleModels>(&m_data);
    m_bus = m_samples->Import(test_support::SampleModels::kBus);
    render_util::CreateTextureRefVisitor(&m_data, &m_textures, true, nullptr).VisitModel(m_bus);
    m_scene.mainInstance.modelId = m_bus;
    model_util::ApplyColorConfig(m_data.models, m_scene.mainInstance, 0);

    m_meshBuffers = std::make_unique<MeshBufferManager>(&m_data.meshes);
    m_vbos = std::make_unique<MeshVBOManager>(m_meshBuffers.get());
    m_vaos = std::make_unique<VaoManager>(&m_data.meshes, m_vbos.get());
    m_techniques = render_util::CreateTechniqueProvider(&m_textures);
    m_renderer = std::make_unique<Renderer>(&m_scene, &m_data, &m_textures, m_techniques.get(), m_vaos.get());
    m_renderer->Resize(1024, 768);
    m_controller.pixelScale = CVec2f(1.0f / 1024, 1.0f / 768);
    m_controller.BeginRotate(0, 384);
  }

  ~Editor() {
    m_renderer.reset();
    m_techniques.reset();
    render_util::CreateTextureRefVisitor(&m_data, &m_textures, false, nullptr).VisitModel(m_bus);
    m_vaos.reset();
    m_vbos.reset();
    m_meshBuffers.reset();
    m_data.Clear();
    m_textures.PurgeUnused();
    m_samples.reset();
    engine::ProgramManager::GetInstance().Clear();
    m_shaders.reset();
    engine::GLContext::GetInstance().Release();
  }

  // One frame after a drag step of 8 pixels to the right.
  void OrbitFrame() {
    m_dragX += 8;
    m_controller.Rotate(m_dragX, 384, nullptr);
    m_camera.eye = m_controller.eye;
    m_camera.UpdateView();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    m_renderer->Render(m_camera);
    glFinish();
  }

  Renderer& TheRenderer() { return *m_renderer; }

 private:
  std::unique_ptr<test_support::TempDir> m_shaders;
  std::unique_ptr<test_support::SampleModels> m_samples;
  TextureManager m_textures;
  ModelData m_data;
  int m_bus = -1;
  Scene m_scene;
  std::unique_ptr<MeshBufferManager> m_meshBuffers;
  std::unique_ptr<MeshVBOManager> m_vbos;
  std::unique_ptr<VaoManager> m_vaos;
  std::unique_ptr<TechniqueProvider> m_techniques;
  std::unique_ptr<Renderer> m_renderer;
  engine::View m_camera;
  CameraController m_controller;
  int m_dragX = 0;
};

Editor& TheEditor() {
  static Editor editor;
  return editor;
}

void BM_OrbitFrame(benchmark::State& state) {
  Editor& editor = TheEditor();
  const bool allPasses = state.range(0) != 0;
  Renderer& renderer = editor.TheRenderer();
  renderer.SetShadowsEnabled(allPasses);
  if ((renderer.GetSsaoHelper() != nullptr) != allPasses) renderer.SetSsaoState(allPasses);
  editor.OrbitFrame();  // the driver's shader variants
  for (auto _ : state) editor.OrbitFrame();
}

}  // namespace

BENCHMARK(BM_OrbitFrame)->Arg(1)->Arg(0)->ArgName("all_passes")->UseRealTime()->Unit(benchmark::kMillisecond);
