// The editor's frame of the sample bus on the offscreen context of a 1024 by
// 768 window: the bus opened in the editor document, every material through the
// tool's technique table, the camera orbiting by 8 pixels of drag before each
// frame, with a glFinish so that llvmpipe's work counts.
//
// BM_OrbitFrame: the room, the axes and the bus alone; argument 1 (the default
// settings) draws every pass (shadow depth, SSAO, main and the HDR
// post-process), 0 turns shadows and SSAO off (the shadow map is still prepared
// and ended, as every frame does).
// BM_Frame: every pass, with the crew and passengers that "passengers:" at 4
// adds (share 1.0) when people is set, and the skeleton overlay drawn last when
// overlay is set; 0/0 is the bare frame to compare with.
// BM_FullTurn: every pass, one full turn of the orbit in 8-pixel steps from the
// viewport's first pose (pose 0: eye (-50, -50, 50), target (0, 0, 0)) or from
// the pose above the bus (pose 1: eye (-15, -15, 10), target (0, 0, 1)), each
// frame waited for and timed: the median and the largest frame with the drag
// (pixels) at which it came, so that one slow angle cannot hide in an average.
// BM_PassOff: a quarter turn from the pose above, timed the same way, with one
// pass turned off (0 none, 1 shadows, 2 SSAO, 3 HDR, 4 the room); a frame
// without a pass should cost no more than the frame with all of them.
//
//   build/release/bench/editor_renderer_bench
//
// Runs in a copy of the sample game in the system's temporary folder.

#include "test_support.h"

#include "ui/cameracontroller.h"
#include "ui/crew.h"
#include "ui/startup.h"
#include "renderer/renderer.h"
#include "renderer/scene.h"
#include "data/editor.h"
#include "game/engine/glcontext.h"
#include "game/engine/programmanager.h"
#include "game/register_metadata.h"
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

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

class Window {
 public:
  Window()
      : m_camera(1024, 768, 0.5235988f, 1.0f, 5000.0f, CVec3f(-15, -15, 10), CVec3f(0, 0, 1), CVec3f(0, 0, 1)),
        m_controller(m_camera) {
    setenv("VANDRELLE_GAME_DIR", VANDRELLE_GAME_DIR, 0);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    engine::GLContextImpl& context = engine::GLContext::GetInstance();
    context.Init();
    context.SetVideoMode("editor_renderer_bench", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1024, 768, false, 4,
                         false);
    RegisterMetadata();
    m_game = std::make_unique<test_support::TempDir>();
    test_support::CopyFromGame(*m_game, {"res"});
    m_cwd = std::make_unique<test_support::ScopedWorkingDir>(m_game->Path());
    engine::ProgramManager::GetInstance().Init("res/shaders/", "res/shaders/shaders.txt");
    m_editor = std::make_unique<Editor>(MakeModelFolders(), Editor::ImportPlugins());
    m_editor->Open("vehicle/bus/city_bus.mdl");
    ModelData& data = m_editor->GetModelData();
    m_scene.mainInstance.modelId = m_editor->GetModelId();
    model_util::ApplyColorConfig(data.models, m_scene.mainInstance, 0);
    m_people = GetCrewAndPassengers(m_editor.get(), m_scene.mainInstance, 1.0f);
    m_models = {m_scene.mainInstance.modelId};
    for (const ModelInstance& person : m_people) m_models.push_back(person.modelId);
    for (int model : m_models)
      render_util::CreateTextureRefVisitor(&data, &m_textures, true, nullptr).VisitModel(model);

    m_meshBuffers = std::make_unique<MeshBufferManager>(&data.meshes);
    m_vbos = std::make_unique<MeshVBOManager>(m_meshBuffers.get());
    m_vaos = std::make_unique<VaoManager>(&data.meshes, m_vbos.get());
    m_techniques = render_util::CreateTechniqueProvider(&m_textures);
    m_renderer =
        std::make_unique<Renderer>(&m_scene, &data, &m_textures, m_techniques.get(), m_meshBuffers.get(), m_vaos.get());
    m_renderer->Resize(1024, 768);
    SetPose(m_camera.eye, m_camera.target);
  }

  ~Window() {
    m_renderer.reset();
    m_techniques.reset();
    for (int model : m_models) {
      render_util::CreateTextureRefVisitor(&m_editor->GetModelData(), &m_textures, false, nullptr).VisitModel(model);
    }
    m_vaos.reset();
    m_vbos.reset();
    m_meshBuffers.reset();
    m_editor.reset();
    m_textures.PurgeUnused();
    engine::ProgramManager::GetInstance().Clear();
    m_cwd.reset();
    m_game.reset();
    engine::GLContext::GetInstance().Release();
  }

  struct Passes {
    bool shadows = true;
    bool ssao = true;
    bool hdr = true;
    bool room = true;
  };

  void SetUp(const Passes& passes, bool people, bool overlay) {
    m_renderer->SetShadowsEnabled(passes.shadows);
    if ((m_renderer->GetSsaoHelper() != nullptr) != passes.ssao) m_renderer->SetSsaoState(passes.ssao);
    m_renderer->SetHdrEnabled(passes.hdr);
    m_renderer->SetRenderEnvironment(passes.room);
    m_scene.extraInstances = people ? m_people : std::vector<ModelInstance>();
    if (overlay != m_overlay) m_renderer->SetDebugState(overlay);
    m_overlay = overlay;
  }

  // The camera at a pose, and a new drag starting at the left of the middle row.
  void SetPose(const CVec3f& eye, const CVec3f& target) {
    m_camera.eye = eye;
    m_camera.target = target;
    m_camera.UpdateView();
    m_controller = CameraController(m_camera);
    m_controller.pixelScale = CVec2f(1.0f / 1024, 1.0f / 768);
    m_controller.BeginRotate(0, 384);
    m_dragX = 0;
  }

  int DragX() const { return m_dragX; }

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

  std::size_t NumPeople() const { return m_people.size(); }

 private:
  std::unique_ptr<test_support::TempDir> m_game;
  std::unique_ptr<test_support::ScopedWorkingDir> m_cwd;
  std::unique_ptr<Editor> m_editor;
  TextureManager m_textures;
  Scene m_scene;
  std::vector<ModelInstance> m_people;
  std::vector<int> m_models;
  std::unique_ptr<MeshBufferManager> m_meshBuffers;
  std::unique_ptr<MeshVBOManager> m_vbos;
  std::unique_ptr<VaoManager> m_vaos;
  std::unique_ptr<TechniqueProvider> m_techniques;
  std::unique_ptr<Renderer> m_renderer;
  engine::View m_camera;
  CameraController m_controller;
  int m_dragX = 0;
  bool m_overlay = false;
};

Window& TheWindow() {
  static Window window;
  return window;
}

void BM_OrbitFrame(benchmark::State& state) {
  Window& window = TheWindow();
  Window::Passes passes;
  passes.shadows = passes.ssao = state.range(0) != 0;
  window.SetUp(passes, false, false);
  window.OrbitFrame();  // the driver's shader variants
  for (auto _ : state) window.OrbitFrame();
}

void BM_Frame(benchmark::State& state) {
  Window& window = TheWindow();
  window.SetUp(Window::Passes(), state.range(0) != 0, state.range(1) != 0);
  // The first frames compile the shader variants and load the textures.
  for (int i = 0; i < 5; ++i) window.OrbitFrame();
  for (auto _ : state) window.OrbitFrame();
  state.counters["people"] = static_cast<double>(state.range(0) != 0 ? window.NumPeople() : 0);
}

const CVec3f kFirstEye(-50, -50, 50);
const CVec3f kFirstTarget(0, 0, 0);
const CVec3f kAboveEye(-15, -15, 10);
const CVec3f kAboveTarget(0, 0, 1);

// The 8-pixel steps of a full turn (ROTATE_SPEED radians per viewport width).
int FullTurnSteps() {
  return static_cast<int>(std::ceil(2.0 * M_PI / (CameraController::ROTATE_SPEED * 8.0 / 1024.0)));
}

// steps frames of a drag from a pose, each timed, after five frames that compile
// the shader variants and load the textures: the median and the largest frame,
// with the drag in pixels at which it came.
void TimeDrag(benchmark::State& state, Window& window, const CVec3f& eye, const CVec3f& target, int steps) {
  std::vector<double> frames;
  int slowestDrag = 0;
  for (auto _ : state) {
    window.SetPose(eye, target);
    for (int i = 0; i < 5; ++i) window.OrbitFrame();
    window.SetPose(eye, target);
    frames.clear();
    for (int i = 0; i < steps; ++i) {
      const auto start = std::chrono::steady_clock::now();
      window.OrbitFrame();
      frames.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
      if (frames.back() >= *std::max_element(frames.begin(), frames.end())) slowestDrag = window.DragX();
    }
  }
  std::vector<double> sorted = frames;
  std::nth_element(sorted.begin(), sorted.begin() + static_cast<long>(sorted.size() / 2), sorted.end());
  const double median = sorted[sorted.size() / 2];
  const double largest = *std::max_element(frames.begin(), frames.end());
  state.counters["median_ms"] = median;
  state.counters["max_ms"] = largest;
  state.counters["max_at_px"] = slowestDrag;
  state.counters["max_over_median"] = largest / median;
  state.counters["frames"] = static_cast<double>(frames.size());
}

void BM_FullTurn(benchmark::State& state) {
  Window& window = TheWindow();
  window.SetUp(Window::Passes(), false, false);
  const bool above = state.range(0) != 0;
  TimeDrag(state, window, above ? kAboveEye : kFirstEye, above ? kAboveTarget : kFirstTarget, FullTurnSteps());
}

void BM_PassOff(benchmark::State& state) {
  Window& window = TheWindow();
  Window::Passes passes;
  bool* const off[] = {nullptr, &passes.shadows, &passes.ssao, &passes.hdr, &passes.room};
  if (off[state.range(0)] != nullptr) *off[state.range(0)] = false;
  window.SetUp(passes, false, false);
  TimeDrag(state, window, kAboveEye, kAboveTarget, FullTurnSteps() / 4);
}

}  // namespace

BENCHMARK(BM_OrbitFrame)->Arg(1)->Arg(0)->ArgName("all_passes")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Frame)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->ArgNames({"people", "overlay"})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullTurn)->Arg(0)->Arg(1)->ArgName("pose")->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PassOff)->DenseRange(0, 4)->ArgName("off")->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
