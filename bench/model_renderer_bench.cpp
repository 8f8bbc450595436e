// The model renderer's frame for 1, 100 and 10,000 instances of the sample bus's
// near level, on the offscreen context of a 1024 by 768 window, with the tests'
// flat technique in every entry of the row but the skinning types (a skinned
// instance needs a technique that draws instances one at a time, so the driver
// is left out):
// - the time per instance of Clear, Add (the model walk of each instance and its
//   DynamicModelRenderer::Add calls), Sort and Render (with a glFinish, so
//   llvmpipe's work counts) in a frame of them all, and of Render once more with
//   the draws not passed on to GL ("render_nodraw_ns": the renderer's own work,
//   the instance data gathered and uploaded);
// - Render's draw calls per pass, counted by forwarding wrappers around the GL
//   draw entry points, next to those of one instance ("draws_one_instance").
//
//   build/release/bench/model_renderer_bench
//
// Runs in a copy of the game's scripts and the sample models with their
// generated blobs in the system's temporary folder.

#include "gl_call_recorder.h"
#include "test_technique.h"

#include "game/engine/glcontext.h"
#include "game/engine/programmanager.h"
#include "game/engine/renderhelper.h"
#include "lib/lua/loader.h"
#include "lib/model/io/importer.h"
#include "lib/model/model.h"
#include "lib/model/model_util.h"
#include "lib/model/modeldata.h"
#include "lib/renderer/model/dynamicmodelrenderer.h"
#include "lib/renderer/model/instancevisitors.h"
#include "lib/renderer/model/meshbuffermanager.h"
#include "lib/renderer/model/meshvbomanager.h"
#include "lib/renderer/model/vaomanager.h"
#include "lib/util/filesystem.h"

#include <benchmark/benchmark.h>
#include <boost/filesystem.hpp>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = boost::filesystem;

const char kBus[] = "vehicle/bus/city_bus.mdl";

void CopyTree(const fs::path& from, const fs::path& to) {
  fs::create_directories(to);
  fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

// The window and context, the sample bus, the renderer with its caches and the
// technique row, made on first use and released at exit.
class Scene {
 public:
  // From above the middle of the grid of 10,000 buses (1,200 by 400 m).
  Scene()
      : m_root(fs::temp_directory_path() / fs::unique_path("model-renderer-bench-%%%%")),
        m_camera(1024, 768, 0.8f, 1.0f, 3000.0f, CVec3f(600, -900, 700), CVec3f(600, 200, 0), CVec3f(0, 0, 1)) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    engine::GLContextImpl& context = engine::GLContext::GetInstance();
    context.Init();
    context.SetVideoMode("model_renderer_bench", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1024, 768, false, 4,
                         false);

    CopyTree(fs::path(VANDRELLE_GAME_DIR) / "res/scripts", m_root / "res/scripts");
    CopyTree(fs::path(VANDRELLE_GAME_DIR) / "res/models", m_root / "res/models");
    CopyTree(fs::path(VANDRELLE_GENERATED_GAME_DIR) / "res/models", m_root / "res/models");
    fs::create_directories(m_root / "shaders");
    fs::current_path(m_root);
    test_support::WriteProgramList((m_root / "shaders").string() + "/", test_support::TestTechniquePrograms());
    engine::ProgramManager::GetInstance().Init((m_root / "shaders").string() + "/",
                                               (m_root / "shaders/shaders.txt").string());

    const FileSystem fileSystem(nullptr, {}, {}, {});
    const lua::Loader loader;
    const IdRep<std::string> vertexAttrNames = model_util::MakeDefaultVertexAttrRep();
    const ModelFolders folders = {{ModelType::MODEL, "res/models/model/"},
                                  {ModelType::GROUP, "res/models/group/"},
                                  {ModelType::MESH, "res/models/mesh/"},
                                  {ModelType::ANIMATION, "res/models/animation/"},
                                  {ModelType::MATERIAL, "res/models/material/"}};
    m_bus = Importer(&fileSystem, &loader, &m_data, &vertexAttrNames, &folders).Import(kBus, "", -1);
    const Model& bus = *m_data.models.Get(m_bus);
    for (std::size_t i = 0; i < bus.lods.size(); ++i) {
      if (bus.lods[i].visibleFrom == 0.0f) m_nearLod = static_cast<int>(i);
    }

    m_meshBuffers = std::make_unique<MeshBufferManager>(&m_data.meshes);
    m_vbos = std::make_unique<MeshVBOManager>(m_meshBuffers.get());
    m_vaos = std::make_unique<VaoManager>(&m_data.meshes, m_vbos.get());
    m_renderer = std::make_unique<DynamicModelRenderer>(&m_data, m_vaos.get());
    m_technique = std::make_unique<test_support::TestTechnique>();
    m_helper = std::make_unique<engine::RenderHelper>(m_camera, nullptr, &m_fogColor, nullptr, nullptr, nullptr);
    m_row.assign(kNumMaterialTypes, m_technique.get());
    for (MaterialType skinned : {MaterialType::SKINNING_TEXTURED, MaterialType::SKINNING_PHYS_CBLEND4,
                                 MaterialType::SKINNING_PHYS_NRML_MAP_CBLEND4}) {
      m_row[static_cast<int>(skinned)] = nullptr;
    }
    Collect(1);
    m_drawsOneInstance = CountDraws();
  }

  ~Scene() {
    m_renderer.reset();
    m_vaos.reset();
    m_vbos.reset();
    m_meshBuffers.reset();
    m_technique.reset();
    m_data.Clear();
    engine::ProgramManager::GetInstance().Clear();
    engine::GLContext::GetInstance().Release();
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(m_root);
  }

  // count buses in rows of 100, 12 m apart along x and 4 m along y.
  void MakeInstances(int count) {
    m_instances.assign(static_cast<std::size_t>(count), ModelInstance());
    for (int i = 0; i < count; ++i) {
      ModelInstance& instance = m_instances[static_cast<std::size_t>(i)];
      instance.modelId = m_bus;
      instance.transf.m[12] = 12.0f * static_cast<float>(i % 100);
      instance.transf.m[13] = 4.0f * static_cast<float>(i / 100);
      instance.SetInstAttr(0, CVec3f(0.2f + 0.6f * static_cast<float>(i % 7) / 7.0f, 0.5f, 0.3f));
    }
  }

  // The near level of every instance.
  void Add() {
    render_util::ModelInstanceAdderDynamic adder(-1, &m_data, nullptr, m_renderer.get());
    for (const ModelInstance& instance : m_instances) adder.Add(instance, m_nearLod);
  }

  // A frame's collection of count buses.
  void Collect(int count) {
    MakeInstances(count);
    m_renderer->Clear();
    Add();
    m_renderer->Sort();
  }

  void Render() const {
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    m_renderer->Render(*m_helper, m_row.data(), false, false, DynamicModelRenderer::RenderMode::ALL);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glFinish();
  }

  int CountDraws() const {
    test_support::GLCallRecorder recorder;
    Render();
    return recorder.DrawCount();
  }

  DynamicModelRenderer& Renderer() { return *m_renderer; }
  int DrawsOneInstance() const { return m_drawsOneInstance; }

 private:
  fs::path m_root;
  engine::View m_camera;
  CVec3f m_fogColor = CVec3f(0.5f, 0.5f, 0.5f);
  std::unique_ptr<engine::RenderHelper> m_helper;
  ModelData m_data;
  int m_bus = -1;
  int m_nearLod = 0;
  std::unique_ptr<MeshBufferManager> m_meshBuffers;
  std::unique_ptr<MeshVBOManager> m_vbos;
  std::unique_ptr<VaoManager> m_vaos;
  std::unique_ptr<DynamicModelRenderer> m_renderer;
  std::unique_ptr<test_support::TestTechnique> m_technique;
  std::vector<ITechnique*> m_row;
  std::vector<ModelInstance> m_instances;
  int m_drawsOneInstance = 0;
};

Scene& TheScene() {
  static Scene scene;
  return scene;
}

// Seconds of one call of fn.
template <class Fn>
double Seconds(Fn fn) {
  const auto start = std::chrono::steady_clock::now();
  fn();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A frame of state.range(0) buses: Clear, Add, Sort, Render, then Render without
// the draws. The counters give each phase's time per instance in nanoseconds,
// averaged over the frames; the benchmark's own time is the sum.
void BM_Frame(benchmark::State& state) {
  Scene& scene = TheScene();
  const int instances = static_cast<int>(state.range(0));
  scene.Collect(instances);
  const int draws = scene.CountDraws();
  double clear = 0;
  double add = 0;
  double sort = 0;
  double render = 0;
  double renderWithoutDraws = 0;
  for (auto _ : state) {
    clear += Seconds([&] { scene.Renderer().Clear(); });
    add += Seconds([&] { scene.Add(); });
    sort += Seconds([&] { scene.Renderer().Sort(); });
    render += Seconds([&] { scene.Render(); });
    test_support::GLCallRecorder recorder;
    recorder.SetSkipDraws(true);
    renderWithoutDraws += Seconds([&] { scene.Render(); });
  }
  const double perInstance = 1e9 / static_cast<double>(instances) / static_cast<double>(state.iterations());
  state.counters["clear_ns"] = clear * perInstance;
  state.counters["add_ns"] = add * perInstance;
  state.counters["sort_ns"] = sort * perInstance;
  state.counters["render_ns"] = render * perInstance;
  state.counters["render_nodraw_ns"] = renderWithoutDraws * perInstance;
  state.counters["draw_calls"] = static_cast<double>(scene.Renderer().GetDrawCalls().size());
  state.counters["draws_per_pass"] = draws;
  state.counters["draws_one_instance"] = scene.DrawsOneInstance();
}

}  // namespace

BENCHMARK(BM_Frame)->Arg(1)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);
