// The tool's start-up cost of drawing models, then its steady frame, on the
// offscreen context of a 1024 by 768 window with 4 samples:
// - "list_ms": reading the program list; "table_ms": building the technique
//   table from there (render_util::CreateTechniqueProvider: every technique
//   program compiled and linked at its first request); "bus_ms": importing the
//   sample bus and loading its textures; "first_frame_ms": the first frame of
//   the bus's near level (shadow depth, SSAO and main passes with the table's
//   rows, then the HDR post-process, waited for); "startup_ms" the sum;
// - "<program>_ms": each program of the list compiled and linked alone, in the
//   list's order, in a second cycle of the program manager (shared shaders are
//   compiled by the first program that uses them); "programs_ms" their sum and
//   "construct_ms" the table built again over the linked programs;
// - "frame_ms": the median of 20 frames of the same scene, "worst_frame_ms" the
//   slowest of them, and "<pass>_share" each pass's part of the median (each
//   pass waited for).
// Each start runs in a process of its own, twice over: "shader_cache_off" with
// the driver's shader cache switched off, so every compile is a cold one as at
// the very first start; "shader_cache_on" as a second start, the cache filled
// by a first one (a cache folder of the benchmark's own, removed afterwards).
//
//   build/release/bench/first_frame_bench
//
// Runs in a copy of the game's scripts, the sample models with their generated
// blobs, shaders and textures in the system's temporary folder.

#include "game/engine/glcontext.h"
#include "game/engine/hdrhelper.h"
#include "game/engine/lighthelper.h"
#include "game/engine/programmanager.h"
#include "game/engine/renderhelper.h"
#include "game/engine/shadowmap.h"
#include "game/engine/ssaohelper.h"
#include "lib/lua/loader.h"
#include "lib/model/io/importer.h"
#include "lib/model/model.h"
#include "lib/model/model_util.h"
#include "lib/model/modeldata.h"
#include "lib/renderer/model/dynamicmodelrenderer.h"
#include "lib/renderer/model/instancevisitors.h"
#include "lib/renderer/model/meshbuffermanager.h"
#include "lib/renderer/model/meshvbomanager.h"
#include "lib/renderer/model/techniquetable.h"
#include "lib/renderer/model/texturerefvisitor.h"
#include "lib/renderer/model/vaomanager.h"
#include "lib/renderer/texturemanager.h"
#include "lib/util/filesystem.h"

#include <benchmark/benchmark.h>
#include <boost/filesystem.hpp>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = boost::filesystem;

void CopyTree(const fs::path& from, const fs::path& to) {
  fs::create_directories(to);
  fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

template <class Fn>
double Milliseconds(Fn fn) {
  const auto start = std::chrono::steady_clock::now();
  fn();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kSteadyFrames = 20;

// The window, the copied game folder and what a frame of the bus needs, in the
// order the tool makes them.
class StartUp {
 public:
  StartUp()
      : m_root(fs::temp_directory_path() / fs::unique_path("first-frame-bench-%%%%")),
        m_camera(kWidth, kHeight, 0.8f, 1.0f, 3000.0f, CVec3f(-9, -16, 8), CVec3f(0, 0, 1.5f), CVec3f(0, 0, 1)) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    engine::GLContextImpl& context = engine::GLContext::GetInstance();
    context.Init();
    context.SetVideoMode("first_frame_bench", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, kWidth, kHeight, false,
                         4, false);
    for (const char* folder : {"res/scripts", "res/models", "res/textures", "res/shaders"}) {
      CopyTree(fs::path(VANDRELLE_GAME_DIR) / folder, m_root / folder);
    }
    for (const char* folder : {"res/models", "res/textures", "res/shaders"}) {
      CopyTree(fs::path(VANDRELLE_GENERATED_GAME_DIR) / folder, m_root / folder);
    }
    fs::current_path(m_root);
    m_shaders = (m_root / "res/shaders").string() + "/";
    m_textures = std::make_unique<TextureManager>();
  }
  ~StartUp() {
    m_table.reset();
    if (m_bus >= 0) render_util::CreateTextureRefVisitor(&m_data, m_textures.get(), false, nullptr).VisitModel(m_bus);
    m_ssao.reset();
    m_shadow.reset();
    m_hdr.reset();
    m_lightHelper.reset();
    m_textures.reset();
    m_renderer.reset();
    m_vaos.reset();
    m_vbos.reset();
    m_meshBuffers.reset();
    m_data.Clear();
    engine::ProgramManager::GetInstance().Clear();
    engine::GLContext::GetInstance().Release();
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(m_root);
  }

  void ReadProgramList() { engine::ProgramManager::GetInstance().Init(m_shaders, m_shaders + "shaders.txt"); }
  void BuildTable() { m_table = render_util::CreateTechniqueProvider(m_textures.get()); }
  // A new cycle of the program manager: every program of the list alone.
  std::vector<std::pair<std::string, double>> CompileEachProgram() {
    m_table.reset();
    engine::ProgramManager::GetInstance().Clear();
    ReadProgramList();
    std::vector<std::pair<std::string, double>> times;
    for (const auto& program : engine::ParseProgramList(ReadList())) {
      times.emplace_back(program.first,
                         Milliseconds([&] { engine::ProgramManager::GetInstance().GetProgram(program.first); }));
    }
    return times;
  }

  // The light and the passes' helpers, the caches and
  // the renderer, the bus with its textures, its near level collected.
  void LoadBus() {
    const FileSystem fileSystem(nullptr, {}, {}, {});
    const lua::Loader loader;
    const IdRep<std::string> vertexAttrNames = model_util::MakeDefaultVertexAttrRep();
    const ModelFolders folders = {{ModelType::MODEL, "res/models/model/"},
                                  {ModelType::GROUP, "res/models/group/"},
                                  {ModelType::MESH, "res/models/mesh/"},
                                  {ModelType::ANIMATION, "res/models/animation/"},
                                  {ModelType::MATERIAL, "res/models/material/"}};
    m_bus =
        Importer(&fileSystem, &loader, &m_data, &vertexAttrNames, &folders).Import("vehicle/bus/city_bus.mdl", "", -1);
    render_util::CreateTextureRefVisitor(&m_data, m_textures.get(), true, nullptr).VisitModel(m_bus);
    m_light.lightDir = CVec3f(0.3213938f, 0.5566704f, 0.7660444f);
    m_light.lightTex0 = "env/shadow.hdr";
    m_light.lightTex1 = "env/sun.hdr";
    m_lightHelper = std::make_unique<engine::LightHelper>(m_textures.get(), &m_light);
    m_hdr = std::make_unique<engine::CHdrHelper>();
    m_hdr->ChangeSize(kWidth, kHeight);
    m_shadow = std::make_unique<engine::ShadowMap>();
    m_shadow->ChangeSize(kWidth, kHeight, 1);
    m_ssao = std::make_unique<engine::SsaoHelper>(nullptr);
    m_ssao->ChangeSize(kWidth, kHeight);
    m_meshBuffers = std::make_unique<MeshBufferManager>(&m_data.meshes);
    m_vbos = std::make_unique<MeshVBOManager>(m_meshBuffers.get());
    m_vaos = std::make_unique<VaoManager>(&m_data.meshes, m_vbos.get());
    m_renderer = std::make_unique<DynamicModelRenderer>(&m_data, m_vaos.get());

    const std::vector<ModelLod>& lods = m_data.models.Get(m_bus)->lods;
    int nearLod = 0;
    for (std::size_t i = 0; i < lods.size(); ++i) {
      if (lods[i].visibleFrom == 0.0f) nearLod = static_cast<int>(i);
    }
    ModelInstance instance;
    instance.modelId = m_bus;
    model_util::ApplyColorConfig(m_data.models, instance, 0);
    m_renderer->Clear();
    render_util::ModelInstanceAdderDynamic(-1, &m_data, nullptr, m_renderer.get()).Add(instance, nearLod);
    m_renderer->Sort();
  }

  // One frame: shadow depth, SSAO, main, HDR post-process; the milliseconds of
  // each, each pass waited for.
  std::array<double, 4> Frame() {
    std::array<double, 4> ms{};
    auto start = std::chrono::steady_clock::now();
    const auto passEnd = [&](int pass) {
      glFinish();
      const auto now = std::chrono::steady_clock::now();
      ms[static_cast<std::size_t>(pass)] = std::chrono::duration<double, std::milli>(now - start).count();
      start = now;
    };
    CVec3f corners[8];
    const CVec2f nearFar = CalcFrustumCorners(CVec3f(-7, -2, 0), CVec3f(7, 2, 4), 0.0f, m_camera.near, m_camera.view,
                                              m_camera.fovy, m_camera.width, m_camera.height, corners);
    CCamera lightCamera = m_camera;
    m_shadow->Prepare(lightCamera, m_light, corners, nearFar.x, nearFar.y, true, m_camera);
    Render(engine::RenderHelper(lightCamera, m_lightHelper.get(), &m_fogColor, m_hdr.get(), m_shadow.get(), nullptr),
           RenderPass::DEPTH);
    m_shadow->End();
    passEnd(0);
    const engine::RenderHelper helper(m_camera, m_lightHelper.get(), &m_fogColor, m_hdr.get(), m_shadow.get(),
                                      m_ssao.get());
    m_ssao->Prepare(m_camera.near, m_camera.far);
    Render(helper, RenderPass::SSAO);
    m_ssao->Finish(m_camera.fovy);
    glDisable(GL_SCISSOR_TEST);
    passEnd(1);
    glClearColor(0.3f, 0.4f, 0.5f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    Render(helper, RenderPass::MAIN);
    passEnd(2);
    m_hdr->DoPostProcess(true, true);
    glDisable(GL_SCISSOR_TEST);
    passEnd(3);
    return ms;
  }

 private:
  std::string ReadList() const {
    std::ifstream in(m_shaders + "shaders.txt");
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  void Render(const engine::RenderHelper& helper, RenderPass pass) const {
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    m_renderer->Render(helper, m_table->Get(pass), false, false, DynamicModelRenderer::RenderMode::ALL);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
  }

  fs::path m_root;
  std::string m_shaders;
  engine::View m_camera;
  CVec3f m_fogColor = CVec3f(0.5f, 0.5f, 0.5f);
  ModelData m_data;
  int m_bus = -1;
  std::unique_ptr<TextureManager> m_textures;
  engine::LightSettings m_light;
  std::unique_ptr<engine::LightHelper> m_lightHelper;
  std::unique_ptr<engine::CHdrHelper> m_hdr;
  std::unique_ptr<engine::ShadowMap> m_shadow;
  std::unique_ptr<engine::SsaoHelper> m_ssao;
  std::unique_ptr<MeshBufferManager> m_meshBuffers;
  std::unique_ptr<MeshVBOManager> m_vbos;
  std::unique_ptr<VaoManager> m_vaos;
  std::unique_ptr<DynamicModelRenderer> m_renderer;
  std::unique_ptr<TechniqueProvider> m_table;
};

using Counters = std::map<std::string, double>;

// One start of the tool: the start-up, the steady frames and the programs
// compiled one by one.
Counters MeasureStart() {
  Counters counters;
  StartUp startUp;
  const double list = Milliseconds([&] { startUp.ReadProgramList(); });
  const double table = Milliseconds([&] { startUp.BuildTable(); });
  const double bus = Milliseconds([&] { startUp.LoadBus(); });
  const double first = Milliseconds([&] { startUp.Frame(); });
  counters["list_ms"] = list;
  counters["table_ms"] = table;
  counters["bus_ms"] = bus;
  counters["first_frame_ms"] = first;
  counters["startup_ms"] = list + table + bus + first;

  std::vector<double> frames;
  std::array<std::vector<double>, 4> passes;
  for (int i = 0; i < kSteadyFrames; ++i) {
    const std::array<double, 4> ms = startUp.Frame();
    double total = 0;
    for (std::size_t p = 0; p < ms.size(); ++p) {
      passes[p].push_back(ms[p]);
      total += ms[p];
    }
    frames.push_back(total);
  }
  const double frame = Median(frames);
  counters["frame_ms"] = frame;
  counters["worst_frame_ms"] = *std::max_element(frames.begin(), frames.end());
  const char* const names[] = {"depth", "ssao", "main", "hdr"};
  for (std::size_t p = 0; p < passes.size(); ++p) {
    counters[std::string(names[p]) + "_share"] = Median(passes[p]) / frame;
  }

  double programs = 0;
  for (const auto& program : startUp.CompileEachProgram()) {
    counters[program.first + "_ms"] = program.second;
    programs += program.second;
  }
  counters["programs_ms"] = programs;
  counters["construct_ms"] = Milliseconds([&] { startUp.BuildTable(); });
  return counters;
}

// MeasureStart in a process of its own, as a start of the tool is: the driver
// reads its settings, and its shader cache, when the process makes its first
// context. The counters come back through a pipe, one "name value" line each.
Counters MeasureStartInChild() {
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    close(fds[0]);
    std::ostringstream out;
    out.precision(17);
    for (const auto& counter : MeasureStart()) out << counter.first << ' ' << counter.second << '\n';
    const std::string text = out.str();
    const bool written = write(fds[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
    std::fflush(nullptr);
    _exit(written ? 0 : 1);
  }
  close(fds[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("the measured start failed");
  Counters counters;
  std::istringstream in(text);
  std::string name;
  for (double value; in >> name >> value;) counters[name] = value;
  return counters;
}

// With the cache off every compile is a cold one, as at the very first start.
// With it on, the measured start is a second one: a first start fills a cache
// folder of its own.
void BM_FirstFrame(benchmark::State& state, bool shaderCache) {
  for (auto _ : state) {
    const fs::path cache = fs::temp_directory_path() / fs::unique_path("first-frame-bench-cache-%%%%");
    setenv("MESA_SHADER_CACHE_DISABLE", shaderCache ? "false" : "true", 1);
    setenv("MESA_SHADER_CACHE_DIR", cache.string().c_str(), 1);
    if (shaderCache) MeasureStartInChild();
    for (const auto& counter : MeasureStartInChild()) state.counters[counter.first] = counter.second;
    fs::remove_all(cache);
  }
}

}  // namespace

BENCHMARK_CAPTURE(BM_FirstFrame, shader_cache_off, false)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FirstFrame, shader_cache_on, true)->Iterations(1)->Unit(benchmark::kMillisecond);
