/*
 * Supplies what a test needs to draw models: shader programs, model data built by hand or imported
 * from the sample game, a camera, and a fixture that runs the renderer. Materials are added first,
 * since the quads of AddQuadMesh name them by id. RenderPass then draws the fixture's data with a
 * row of techniques indexed by material type. The program manager and the context's feature flags
 * are shared by the whole process, so the classes that change them clear or restore them when they
 * end.
 */
#include "model_draw_support.h"

#include "game/engine/programmanager.h"
#include "lib/core/assert.h"
#include "lib/lua/loader.h"
#include "lib/model/io/importer.h"
#include "lib/model/mat_lib.h"
#include "lib/model/mesh.h"
#include "lib/model/model_util.h"
#include "lib/util/filesystem.h"

#include <algorithm>
#include <cstring>

namespace test_support {

void SavePicture(const PixelTarget& target, const std::string& name) { target.SavePng(TempFilePath(name + ".png")); }

// The sources and their list have to be on disk before Init reads them. The folder stays as long
// as this object, because programs are compiled from it on first use.
TestPrograms::TestPrograms(const std::vector<TestProgram>& programs) {
  WriteProgramList(m_dir.Path(), programs);
  engine::ProgramManager::GetInstance().Init(m_dir.Path(), m_dir / "shaders.txt");
}

// Runs before m_dir is destroyed, so the manager lets go of the programs while their folder still
// exists.
TestPrograms::~TestPrograms() { engine::ProgramManager::GetInstance().Clear(); }

// The old flags are copied in the initialiser, before the body replaces them. Nested objects have
// to end in reverse order, or the wrong flags come back.
ScopedContextFeatures::ScopedContextFeatures(const engine::ContextFeatures& features)
    : m_previous(engine::GLContext::GetInstance().GetFeatures()) {
  engine::GLContext::GetInstance().SetFeatures(features);
}

ScopedContextFeatures::~ScopedContextFeatures() { engine::GLContext::GetInstance().SetFeatures(m_previous); }

// ---------------------------------------------------------------------------

int AddMaterial(ModelData& data, const std::string& name, MaterialType type, int order) {
  return data.materials.Add(name, mat_lib::CreateMaterial(type, order));
}

int AddQuadMesh(ModelData& data, const std::string& name, const std::vector<Quad>& quads, int numConfigs) {
  // Not deleted here: the mesh is handed to data.meshes at the end, and an OwnedModelData frees it
  // with its other parts.
  Mesh* mesh = new Mesh;
  const int vertices = static_cast<int>(quads.size()) * 4;
  mesh->CreateVertexAttr(0, vertices, 3);
  mesh->CreateVertexAttr(1, vertices, 2);
  mesh->CreateVertexAttr(2, vertices, 3);
  FloatBuffer::Buffer& position = mesh->va2vertexAttr[0];
  FloatBuffer::Buffer& uv = mesh->va2vertexAttr[1];
  FloatBuffer::Buffer& normal = mesh->va2vertexAttr[2];
  for (std::size_t q = 0; q < quads.size(); ++q) {
    const Quad& quad = quads[q];
    // The corners run counter-clockwise from (x0, y0), provided x0 < x1 and y0 < y1. Swapping one
    // pair turns the quad over, and face culling then hides it from above.
    const float corners[4][2] = {{quad.x0, quad.y0}, {quad.x1, quad.y0}, {quad.x1, quad.y1}, {quad.x0, quad.y1}};
    const float uvs[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int c = 0; c < 4; ++c) {
      // Quads share no vertices. Corner 2 of quad 1 is vertex 6, with its position at 18 to 20 and
      // its texture coordinate at 12 and 13.
      const std::size_t v = q * 4 + static_cast<std::size_t>(c);
      position.data[v * 3 + 0] = corners[c][0];
      position.data[v * 3 + 1] = corners[c][1];
      position.data[v * 3 + 2] = quad.z;
      uv.data[v * 2 + 0] = uvs[c][0];
      uv.data[v * 2 + 1] = uvs[c][1];
      normal.data[v * 3 + 2] = 1.0f;
    }
    MeshGroup& group = mesh->AddGroup();
    const int base = static_cast<int>(q) * 4;
    // Two triangles over the diagonal from corner 0 to corner 2. The second quad gets 4, 5, 6 and
    // 4, 6, 7.
    const int indices[6] = {base, base + 1, base + 2, base, base + 2, base + 3};
    for (int va : {0, 1, 2}) std::copy(indices, indices + 6, group.CreateIndices(va, 6).begin());
    group.materials = quad.materials;
  }
  for (int r = 0; r < numConfigs; ++r) {
    std::vector<int> row;
    // The row number is held at the last material: with two materials, rows 0, 1 and 2 select 0, 1
    // and 1. A quad without materials gets -1.
    for (const Quad& quad : quads) row.push_back(std::min(r, static_cast<int>(quad.materials.size()) - 1));
    mesh->matConfigs.push_back(row);
  }
  return data.meshes.Add(name, mesh);
}

engine::View OrthoCamera(int width, int height, float halfSize) {
  engine::View camera(width, height, 1.0f, 1.0f, 20.0f, CVec3f(0, 0, 10), CVec3f(0, 0, 0), CVec3f(0, 1, 0));
  // Replaces the perspective matrices that the constructor's arguments describe. With an identity
  // view, world x and y map straight to the picture: 128 pixels and a halfSize of 4 make 16 pixels
  // per unit, with the origin at (64, 64).
  camera.SetMatrices(CMat4f::Ortho(-halfSize, halfSize, -halfSize, halfSize, -10, 10), CMat4f::Identity());
  return camera;
}

// Column-major, so the translation sits in elements 12 to 14 and is not scaled. With sx = 2 and tx
// = 3, an x of 1 becomes 5.
CMat4f ScaleMove(float sx, float sy, float sz, float tx, float ty, float tz) {
  CMat4f m = CMat4f::Identity();
  m.m[0] = sx;
  m.m[5] = sy;
  m.m[10] = sz;
  m.m[12] = tx;
  m.m[13] = ty;
  m.m[14] = tz;
  return m;
}

// ---------------------------------------------------------------------------

const char* const SampleModels::kBus = "vehicle/bus/city_bus.mdl";
const char* const SampleModels::kTram = "!mods/vandrelle_tram_pack_1/!vehicle/tram/tram_1925.mdl";

// The order of the members matters: dir exists before cwd enters it, and on destruction cwd ends
// before the folder does. The model folders are relative paths, so they rely on that working
// directory. data belongs to the caller and has to outlive this object.
struct SampleModels::Impl {
  explicit Impl(ModelData* data_)
      : cwd(dir.Path()),
        fileSystem(nullptr, {}, {}, {}),
        vertexAttrNames(model_util::MakeDefaultVertexAttrRep()),
        folders{{ModelType::MODEL, "res/models/model/"},
                {ModelType::GROUP, "res/models/group/"},
                {ModelType::MESH, "res/models/mesh/"},
                {ModelType::ANIMATION, "res/models/animation/"},
                {ModelType::MATERIAL, "res/models/material/"}},
        data(data_) {}

  TempDir dir;
  ScopedWorkingDir cwd;
  FileSystem fileSystem;
  // Made once the scripts are copied: it runs them.
  std::unique_ptr<lua::Loader> loader;
  IdRep<std::string> vertexAttrNames;
  ModelFolders folders;
  ModelData* data;
};

SampleModels::SampleModels(ModelData* data) : m_impl(new Impl(data)) {
  CopyFromGame(m_impl->dir, {"res/scripts", "res/models", "res/textures", "mods/vandrelle_tram_pack_1"});
  m_impl->loader = std::make_unique<lua::Loader>();
}

SampleModels::~SampleModels() = default;

// Each call makes a new importer over the same loader, attribute names and model data, so models
// imported one after another end up together in data.
int SampleModels::Import(const std::string& name) {
  Importer importer(&m_impl->fileSystem, m_impl->loader.get(), m_impl->data, &m_impl->vertexAttrNames,
                    &m_impl->folders);
  return importer.Import(name, "", -1);
}

// ---------------------------------------------------------------------------

ModelDrawTest::ModelDrawTest()
    : m_meshBuffers(&m_data.meshes),
      m_vbos(&m_meshBuffers),
      m_vaos(&m_data.meshes, &m_vbos),
      m_renderer(&m_data, &m_vaos),
      m_camera(OrthoCamera(128, 128, 4.0f)),
      m_helper(m_camera, nullptr, &m_fogColor, nullptr, nullptr, nullptr) {}

// Members are destroyed in reverse order of declaration, so the renderer and the caches go before
// m_data, whose address they were built with, and m_programs goes last. Keep that order in the
// class.
ModelDrawTest::~ModelDrawTest() = default;

void ModelDrawTest::RenderPass(ITechnique* const* row, bool wireframe, bool disableCulling,
                               DynamicModelRenderer::RenderMode mode) {
  RenderPass(Helper(), row, wireframe, disableCulling, mode);
}

// Depth testing and culling are off afterwards, whatever they were before the call, so a test that
// wants them for its own drawing has to enable them again.
void ModelDrawTest::RenderPass(const engine::RenderHelper& helper, ITechnique* const* row, bool wireframe,
                               bool disableCulling, DynamicModelRenderer::RenderMode mode) {
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  m_renderer.Render(helper, row, wireframe, disableCulling, mode);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
}

void ModelDrawTest::ClearCaches() {
  m_vbos.Clear();
  m_vaos.Clear();
}

// Types not listed keep a null technique. RenderPass takes a plain pointer to the entries, so the
// returned vector has to be kept alive while the pass is drawn.
std::vector<ITechnique*> ModelDrawTest::Row(ITechnique* technique, const std::vector<MaterialType>& types) {
  std::vector<ITechnique*> row(kNumMaterialTypes, nullptr);
  for (MaterialType type : types) row[static_cast<int>(type)] = technique;
  return row;
}

}  // namespace test_support
