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
// The same buses with their physically based materials only (body, worn body,
// wheels: the physically based family's rows, which leave the glass, lights and
// driver out) through the shadow depth, SSAO and main passes with the real
// render helper (light, shadow map, SSAO, exposure), with the textures at the
// anisotropy the loader gives them (anisotropy 0: the settings' 4, or 1 on a
// software rasteriser), at 4 and at 1: the frame time and each pass's, and per
// pass the BindMaterial calls next to the runs of one material in the sorted
// draw calls, which they must equal. BM_ProgramFirstRequest gives the compile
// and link time of each of the family's 16 programs at its first request, in
// the order the rows ask for them (the first one also compiles the shared
// lighting library).
//
// The bus's driver, skinned, at 1, 10 and 100 instances through the main pass of
// the skinning family, one draw per instance with its palette of two joints,
// next to the same mesh drawn instanced with the reflective family's main
// member (a copy of the skin under a reflective material with the driver's
// colour map): the time per instance of Render with a glFinish, with the real
// render helper, at the settings' anisotropy (4) and at 1.
//
// Runs in a copy of the game's scripts, the sample models with their generated
// blobs, shaders and textures in the system's temporary folder.

#include "gl_call_recorder.h"
#include "family_members.h"
#include "physical_members.h"
#include "test_technique.h"

#include "game/engine/glcontext.h"
#include "game/engine/hdrhelper.h"
#include "game/engine/lighthelper.h"
#include "game/engine/programmanager.h"
#include "game/engine/renderhelper.h"
#include "game/engine/shadowmap.h"
#include "game/engine/ssaohelper.h"
#include "lib/lua/loader.h"
#include "lib/model/io/importer.h"
#include "lib/model/mat_lib.h"
#include "lib/model/mesh.h"
#include "lib/model/model.h"
#include "lib/model/model_util.h"
#include "lib/model/modeldata.h"
#include "lib/renderer/model/dynamicmodelrenderer.h"
#include "lib/renderer/model/instancevisitors.h"
#include "lib/renderer/model/meshbuffermanager.h"
#include "lib/renderer/model/meshvbomanager.h"
#include "lib/renderer/model/texturerefvisitor.h"
#include "lib/renderer/model/vaomanager.h"
#include "lib/renderer/tex_util.h"
#include "lib/renderer/texturemanager.h"
#include "lib/util/filesystem.h"

#include <benchmark/benchmark.h>
#include <boost/filesystem.hpp>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = boost::filesystem;

const char kBus[] = "vehicle/bus/city_bus.mdl";

void CopyTree(const fs::path& from, const fs::path& to) {
  fs::create_directories(to);
  fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

// Seconds of one call of fn.
template <class Fn>
double Seconds(Fn fn) {
  const auto start = std::chrono::steady_clock::now();
  fn();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Forwards everything to a technique and counts its BindMaterial calls.
class CountingTechnique : public ITechnique {
 public:
  explicit CountingTechnique(ITechnique* technique) : m_technique(technique) {}

  int GetNumVertexAttrs() const override { return m_technique->GetNumVertexAttrs(); }
  int GetVertexAttrId(int i) const override { return m_technique->GetVertexAttrId(i); }
  int GetVertexAttrSize(int i) const override { return m_technique->GetVertexAttrSize(i); }
  int GetVertexAttrArrSize(int i) const override { return m_technique->GetVertexAttrArrSize(i); }
  int GetVertexAttrLocation(int i) const override { return m_technique->GetVertexAttrLocation(i); }
  int GetNumInstAttrs() const override { return m_technique->GetNumInstAttrs(); }
  VertexAttr GetInstAttr(int i) const override { return m_technique->GetInstAttr(i); }
  bool IsSingleInstanceBindNeeded() const override { return m_technique->IsSingleInstanceBindNeeded(); }
  void BindMaterial(const engine::RenderHelper& rh, const Material* material) override {
    ++binds;
    m_technique->BindMaterial(rh, material);
  }
  void Begin(const engine::RenderHelper& rh) override { m_technique->Begin(rh); }
  bool IsMaterialRendered(const Material* material) override { return m_technique->IsMaterialRendered(material); }
  void BindInstance(const CMat4f* transfs, int count, const float* attr, const int* attrPos,
                    int attrCount) const override {
    m_technique->BindInstance(transfs, count, attr, attrPos, attrCount);
  }
  GLenum GetPrimitiveMode() override { return m_technique->GetPrimitiveMode(); }
  void End(const engine::RenderHelper& rh) override { m_technique->End(rh); }
  void UnbindMaterial(const engine::RenderHelper& rh, const Material* material) override {
    m_technique->UnbindMaterial(rh, material);
  }
  void SetDefaultInstAttrs(const Material* material) override { m_technique->SetDefaultInstAttrs(material); }
  void InstAttrGetAttrs(const CMat4f* transfs, int count, const float* attr, const int* attrPos, int attrCount,
                        const std::vector<float*>& dstBufs) override {
    m_technique->InstAttrGetAttrs(transfs, count, attr, attrPos, attrCount, dstBufs);
  }

  int binds = 0;

 private:
  ITechnique* m_technique;
};

// The physically based family's row of one pass, each member behind a counter.
class CountedRow {
 public:
  CountedRow(RenderPass pass, TextureManager* textures) : m_members(pass, textures), m_row(kNumMaterialTypes, nullptr) {
    for (int type = 0; type < kNumMaterialTypes; ++type) {
      ITechnique* member = m_members[static_cast<MaterialType>(type)];
      if (member == nullptr) continue;
      m_counters.push_back(std::make_unique<CountingTechnique>(member));
      m_row[static_cast<std::size_t>(type)] = m_counters.back().get();
    }
  }
  ITechnique* const* Get() const { return m_row.data(); }
  int TakeBinds() {
    int binds = 0;
    for (auto& counter : m_counters) binds += std::exchange(counter->binds, 0);
    return binds;
  }
  // The runs of one material among the draw calls that the row draws.
  int CountRuns(const DynamicModelRenderer& renderer) const {
    int runs = 0;
    const Material* previous = nullptr;
    for (const DynamicModelRenderer::DrawCall& call : renderer.GetDrawCalls()) {
      ITechnique* technique = m_row[static_cast<std::size_t>(call.material->GetType())];
      if (technique == nullptr || !technique->IsMaterialRendered(call.material)) continue;
      if (call.material != previous) ++runs;
      previous = call.material;
    }
    return runs;
  }

 private:
  physical_test::PassRow m_members;
  std::vector<ITechnique*> m_row;
  std::vector<std::unique_ptr<CountingTechnique>> m_counters;
};

// The window and context, the sample bus, the renderer with its caches and the
// technique rows, made on first use and released at exit.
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
    CopyTree(fs::path(VANDRELLE_GAME_DIR) / "res/textures", m_root / "res/textures");
    CopyTree(fs::path(VANDRELLE_GENERATED_GAME_DIR) / "res/textures", m_root / "res/textures");
    fs::current_path(m_root);
    // The tests' programs under a list of their own beside the game's.
    const std::string shaders = (m_root / "res/shaders").string() + "/";
    fs::create_directories(shaders);
    test_support::WriteProgramList(shaders, test_support::TestTechniquePrograms());
    fs::rename(shaders + "shaders.txt", shaders + "test_shaders.txt");
    CopyTree(fs::path(VANDRELLE_GAME_DIR) / "res/shaders", shaders);
    CopyTree(fs::path(VANDRELLE_GENERATED_GAME_DIR) / "res/shaders", shaders);
    engine::ProgramManager::GetInstance().Init(shaders, shaders + "test_shaders.txt");
    engine::ProgramManager::GetInstance().Init(shaders, shaders + "shaders.txt");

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
    SetUpPhysical();
    SetUpDrivers();
  }

  ~Scene() {
    m_rows.clear();
    m_driverMembers.clear();
    for (const engine::TextureDesc& td : m_driverTextures) m_textures->RemoveRef(td);
    render_util::CreateTextureRefVisitor(&m_data, m_textures.get(), false, nullptr).VisitModel(m_bus);
    m_ssao.reset();
    m_shadow.reset();
    m_hdr.reset();
    m_lightHelper.reset();
    m_textures.reset();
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

  // The frame's collection through the physically based rows: shadow depth, SSAO,
  // main; with passSeconds, each pass waited for and timed.
  void RenderPhysical(double* passSeconds = nullptr) {
    auto passEnd = [&](int pass, std::chrono::steady_clock::time_point& start) {
      if (passSeconds == nullptr) return;
      glFinish();
      const auto now = std::chrono::steady_clock::now();
      passSeconds[pass] += std::chrono::duration<double>(now - start).count();
      start = now;
    };
    auto start = std::chrono::steady_clock::now();
    CVec3f corners[8];
    const CVec2f nearFar = CalcFrustumCorners(CVec3f(-10, -10, -1), CVec3f(1200, 410, 5), 0.0f, m_camera.near,
                                              m_camera.view, m_camera.fovy, m_camera.width, m_camera.height, corners);
    CCamera lightCamera = m_camera;
    m_shadow->Prepare(lightCamera, m_light, corners, nearFar.x, nearFar.y, true, m_camera);
    m_renderer->Render(engine::RenderHelper(lightCamera, m_lightHelper.get(), &m_fogColor, m_hdr.get(), m_shadow.get(),
                                            nullptr),
                       m_rows[0]->Get(), false, false, DynamicModelRenderer::RenderMode::ALL);
    m_shadow->End();
    passEnd(0, start);
    const engine::RenderHelper helper(m_camera, m_lightHelper.get(), &m_fogColor, m_hdr.get(), m_shadow.get(),
                                      m_ssao.get());
    m_ssao->Prepare(m_camera.near, m_camera.far);
    m_renderer->Render(helper, m_rows[1]->Get(), false, false, DynamicModelRenderer::RenderMode::ALL);
    m_ssao->Finish(m_camera.fovy);
    glDisable(GL_SCISSOR_TEST);
    passEnd(1, start);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    m_renderer->Render(helper, m_rows[2]->Get(), false, false, DynamicModelRenderer::RenderMode::ALL);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glFinish();
    passEnd(2, start);
  }

  // A main pass of count drivers, skinned or instanced, 12 m apart along x and
  // 4 m along y, waited for; its seconds and draws. With skipDraws the draws are
  // not passed on to GL (the technique's and renderer's own work).
  std::pair<double, int> RenderDrivers(int count, bool skinned, bool skipDraws = false) {
    m_palettes.assign(static_cast<std::size_t>(count), {});
    m_renderer->Clear();
    for (int i = 0; i < count; ++i) {
      CMat4f place = CMat4f::Identity();
      place.m[12] = 12.0f * static_cast<float>(i % 10);
      place.m[13] = 4.0f * static_cast<float>(i / 10);
      std::vector<CMat4f>& palette = m_palettes[static_cast<std::size_t>(i)];
      palette = {place, place};
      if (skinned) {
        m_renderer->Add(m_skin, 0, palette.data(), 2, nullptr, nullptr);
      } else {
        m_renderer->Add(m_instancedSkin, 0, palette.data(), nullptr, nullptr);
      }
    }
    m_renderer->Sort();
    const engine::RenderHelper helper(m_camera, m_lightHelper.get(), &m_fogColor, m_hdr.get(), m_shadow.get(), nullptr);
    test_support::GLCallRecorder recorder;
    recorder.SetSkipDraws(skipDraws);
    const double seconds = Seconds([&] {
      glEnable(GL_DEPTH_TEST);
      glEnable(GL_CULL_FACE);
      m_renderer->Render(helper, m_driverRow.data(), false, false, DynamicModelRenderer::RenderMode::ALL);
      glDisable(GL_CULL_FACE);
      glDisable(GL_DEPTH_TEST);
      glFinish();
    });
    return {seconds, recorder.DrawCount()};
  }

  // The anisotropy of the bus's textures (loaded with tex_util::AppliedAnisotropy).
  void SetAnisotropy(float degree) const {
    for (const engine::TextureDesc& td : m_busTextures) {
      const Texture& texture = m_textures->Get(td);
      glBindTexture(texture.target, texture.id);
      glTexParameterf(texture.target, GL_TEXTURE_MAX_ANISOTROPY_EXT, degree);
      glBindTexture(texture.target, 0);
    }
  }

  // DEPTH, SSAO and MAIN.
  CountedRow& PhysicalRow(int i) { return *m_rows[static_cast<std::size_t>(i)]; }
  const std::vector<std::pair<std::string, double>>& ProgramSeconds() const { return m_programSeconds; }

  DynamicModelRenderer& Renderer() { return *m_renderer; }
  int DrawsOneInstance() const { return m_drawsOneInstance; }

 private:
  // The light of the editor's sample folder, the render passes at the window's
  // size, the bus's textures, and the family's rows after timing the first
  // request of each of their programs.
  void SetUpPhysical() {
    m_textures = std::make_unique<TextureManager>();
    render_util::CreateTextureRefVisitor(&m_data, m_textures.get(), true, &m_busTextures).VisitModel(m_bus);
    m_light.lightDir = CVec3f(0.3213938f, 0.5566704f, 0.7660444f);
    m_light.lightTex0 = "env/shadow.hdr";
    m_light.lightTex1 = "env/sun.hdr";
    m_lightHelper = std::make_unique<engine::LightHelper>(m_textures.get(), &m_light);
    m_hdr = std::make_unique<engine::CHdrHelper>();
    m_hdr->ChangeSize(m_camera.width, m_camera.height);
    m_hdr->SetExposure(1.0f);
    m_shadow = std::make_unique<engine::ShadowMap>();
    m_shadow->ChangeSize(m_camera.width, m_camera.height, 1);
    m_ssao = std::make_unique<engine::SsaoHelper>(nullptr);
    m_ssao->ChangeSize(m_camera.width, m_camera.height);

    std::vector<std::string> programs;
    for (int v = 0; v < kNumPhysicalVariants; ++v) programs.push_back(kPhysicalVariants[v].mainProgram);
    for (const char* shared : {"reflDepth", "reflSsao", "reflColor", "cblend"}) programs.push_back(shared);
    for (const std::string& name : programs) {
      m_programSeconds.emplace_back(name, Seconds([&] { engine::ProgramManager::GetInstance().GetProgram(name); }));
    }
    for (RenderPass pass : {RenderPass::DEPTH, RenderPass::SSAO, RenderPass::MAIN}) {
      m_rows.push_back(std::make_unique<CountedRow>(pass, m_textures.get()));
    }
  }

  // The driver's skin, a copy of it under a reflective material, and the main
  // row of the skinning and reflective families for them.
  void SetUpDrivers() {
    m_skin = m_data.meshes.GetId("vehicle/bus/driver_skin.msh");
    // The driver's colour map as the reflective one's, so that both sample the same texture.
    Material* reflective = mat_lib::CreateMaterial(MaterialType::REFLECTIVE, 0);
    const Mesh& skin = *m_data.meshes.Get(m_skin);
    reflective->GetProperty<prop::Map>("map_color_reflect").td =
        m_data.materials.Get(skin.groups[0].materials[0])->GetProperty<prop::Map>("map_color").td;
    for (const auto& property : reflective->GetProperties()) {
      if (const prop::Map* map = boost::get<prop::Map>(&property.second)) {
        m_textures->AddRef(map->td);
        m_driverTextures.push_back(map->td);
      }
    }
    const int material = m_data.materials.Add("bench/driver_reflective.mtl", reflective);
    Mesh* copy = new Mesh(skin);
    for (MeshGroup& group : copy->groups) group.materials = {material};
    m_instancedSkin = m_data.meshes.Add("bench/driver_instanced.msh", copy);
    m_driverRow.assign(kNumMaterialTypes, nullptr);
    for (technique_test::Family family : {technique_test::Family::SKINNING, technique_test::Family::REFLECTIVE}) {
      technique_test::Member member = technique_test::MakeMember(family, RenderPass::MAIN, 0, m_textures.get());
      m_driverRow[static_cast<std::size_t>(member.type)] = member.technique.get();
      m_driverMembers.push_back(std::move(member.technique));
    }
  }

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

  std::unique_ptr<TextureManager> m_textures;
  std::vector<engine::TextureDesc> m_busTextures;
  engine::LightSettings m_light;
  std::unique_ptr<engine::LightHelper> m_lightHelper;
  std::unique_ptr<engine::CHdrHelper> m_hdr;
  std::unique_ptr<engine::ShadowMap> m_shadow;
  std::unique_ptr<engine::SsaoHelper> m_ssao;
  std::vector<std::pair<std::string, double>> m_programSeconds;
  std::vector<std::unique_ptr<CountedRow>> m_rows;

  int m_skin = -1;
  int m_instancedSkin = -1;
  std::vector<engine::TextureDesc> m_driverTextures;
  std::vector<std::unique_ptr<ITechnique>> m_driverMembers;
  std::vector<ITechnique*> m_driverRow;
  std::vector<std::vector<CMat4f>> m_palettes;
};

Scene& TheScene() {
  static Scene scene;
  return scene;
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

// A frame of state.range(0) buses through the physically based rows, with the
// textures sampled at the anisotropy state.range(1), 0 for the one they were
// loaded with (llvmpipe's anisotropic filtering is slow, so the loader leaves it
// out there), after one frame that lets the driver compile its shader
// variants. The benchmark's time is that of RenderPhysical; <pass>_ms the time
// of each pass in a frame waited for pass by pass; bind_<pass> and runs_<pass>
// are per frame.
void BM_PhysicalFrame(benchmark::State& state) {
  Scene& scene = TheScene();
  scene.Collect(static_cast<int>(state.range(0)));
  const float degree = static_cast<float>(state.range(1));
  scene.SetAnisotropy(degree > 0 ? degree : tex_util::AppliedAnisotropy());
  const char* const passes[] = {"depth", "ssao", "main"};
  double passSeconds[3] = {0, 0, 0};
  scene.RenderPhysical(passSeconds);
  passSeconds[0] = passSeconds[1] = passSeconds[2] = 0;
  scene.RenderPhysical(passSeconds);
  for (int i = 0; i < 3; ++i) {
    state.counters[std::string(passes[i]) + "_ms"] = passSeconds[i] * 1e3;
    scene.PhysicalRow(i).TakeBinds();
  }
  for (auto _ : state) scene.RenderPhysical();
  for (int i = 0; i < 3; ++i) {
    CountedRow& row = scene.PhysicalRow(i);
    state.counters[std::string("bind_") + passes[i]] =
        static_cast<double>(row.TakeBinds()) / static_cast<double>(state.iterations());
    state.counters[std::string("runs_") + passes[i]] = row.CountRuns(scene.Renderer());
  }
}

// state.range(0) drivers through the main pass, skinned (one draw each) and the
// same mesh instanced, both sampling the driver's colour map at the anisotropy
// state.range(1), after a frame of the bus through the three passes and one
// frame of each that builds the vertex arrays and
// lets the driver compile its shader variants. skinned_us and instanced_us are
// the microseconds per instance, averaged over the iterations, and *_nodraw_us
// the same without the draws passed on to GL; the benchmark's time is the sum
// of the four frames.
void BM_SkinnedDriver(benchmark::State& state) {
  Scene& scene = TheScene();
  const int count = static_cast<int>(state.range(0));
  // A frame of the passes first, as the editor draws the shadow map and the SSAO
  // input before the main pass: llvmpipe is many times slower per draw while
  // the shadow map has never been drawn.
  scene.Collect(1);
  scene.RenderPhysical();
  scene.SetAnisotropy(static_cast<float>(state.range(1)));
  scene.RenderDrivers(count, true);
  scene.RenderDrivers(count, false);
  double skinned = 0;
  double instanced = 0;
  double skinnedNoDraw = 0;
  double instancedNoDraw = 0;
  int skinnedDraws = 0;
  int instancedDraws = 0;
  for (auto _ : state) {
    std::pair<double, int> frame = scene.RenderDrivers(count, true);
    skinned += frame.first;
    skinnedDraws = frame.second;
    frame = scene.RenderDrivers(count, false);
    instanced += frame.first;
    instancedDraws = frame.second;
    skinnedNoDraw += scene.RenderDrivers(count, true, true).first;
    instancedNoDraw += scene.RenderDrivers(count, false, true).first;
  }
  const double perInstance = 1e6 / static_cast<double>(count) / static_cast<double>(state.iterations());
  state.counters["skinned_us"] = skinned * perInstance;
  state.counters["instanced_us"] = instanced * perInstance;
  state.counters["skinned_nodraw_us"] = skinnedNoDraw * perInstance;
  state.counters["instanced_nodraw_us"] = instancedNoDraw * perInstance;
  state.counters["skinned_draws"] = skinnedDraws;
  state.counters["instanced_draws"] = instancedDraws;
}

// The compile and link time of each program at its first request, in
// milliseconds, measured once when the scene is made.
void BM_ProgramFirstRequest(benchmark::State& state) {
  Scene& scene = TheScene();
  for (auto _ : state) {
  }
  double total = 0;
  for (const auto& program : scene.ProgramSeconds()) {
    state.counters[program.first + "_ms"] = program.second * 1e3;
    total += program.second * 1e3;
  }
  state.counters["all_ms"] = total;
}

}  // namespace

BENCHMARK(BM_Frame)->Arg(1)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PhysicalFrame)
    ->ArgsProduct({{1, 100, 10000}, {0, 4, 1}})
    ->ArgNames({"buses", "anisotropy"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SkinnedDriver)
    ->ArgsProduct({{1, 10, 100}, {4, 1}})
    ->ArgNames({"drivers", "anisotropy"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProgramFirstRequest)->Iterations(1);
