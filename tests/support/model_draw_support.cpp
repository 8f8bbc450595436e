#include "model_draw_support.h"

#include "game/engine/programmanager.h"
#include "lib/core/assert.h"
#include "lib/lua/loader.h"
#include "lib/model/io/importer.h"
#include "lib/model/mat_lib.h"
#include "lib/model/mesh.h"
#include "lib/model/model_util.h"
#include "lib/util/filesystem.h"

#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <cstring>

namespace test_support {

namespace {

const char* const kFlatFragment =
    "#version 150 core\n"
    "in vec4 color;\n"
    "out vec4 fragColor;\n"
    "void main() { fragColor = color; }\n";

// Taken before any test changes the working directory.
const std::string g_startDir = boost::filesystem::current_path().string() + "/";

}  // namespace

void SavePicture(const PixelTarget& target, const std::string& name) { target.SavePng(g_startDir + name + ".png"); }

const std::vector<TestProgram>& TestTechniquePrograms() {
  static const std::vector<TestProgram> programs = {
      {"testFlat",
       "#version 150 core\n"
       "in vec3 attrPosition;\n"
       "in mat4 instAttrModel;\n"
       "in vec4 instAttrColor;\n"
       "uniform mat4 projView;\n"
       "out vec4 color;\n"
       "void main() {\n"
       "  color = instAttrColor;\n"
       "  gl_Position = projView * instAttrModel * vec4(attrPosition, 1.0);\n"
       "}\n",
       kFlatFragment},
      {"testNormal",
       "#version 150 core\n"
       "in vec3 attrPosition;\n"
       "in vec3 attrNormal;\n"
       "in mat4 instAttrModel;\n"
       "in vec4 instAttrColor;\n"
       "uniform mat4 projView;\n"
       "out vec4 color;\n"
       "void main() {\n"
       "  color = vec4(abs(attrNormal), 1.0) * instAttrColor;\n"
       "  gl_Position = projView * instAttrModel * vec4(attrPosition, 1.0);\n"
       "}\n",
       kFlatFragment},
  };
  return programs;
}

TestPrograms::TestPrograms(const std::vector<TestProgram>& programs) {
  std::string list;
  for (const TestProgram& program : programs) {
    WriteFile(m_dir / (program.name + ".vs"), program.vertexSource);
    WriteFile(m_dir / (program.name + ".fs"), program.fragmentSource);
    list += program.name + "\t" + program.name + ".vs\t" + program.name + ".fs\n";
  }
  WriteFile(m_dir / "shaders.txt", list);
  engine::ProgramManager::GetInstance().Init(m_dir.Path(), m_dir / "shaders.txt");
}

TestPrograms::~TestPrograms() { engine::ProgramManager::GetInstance().Clear(); }

ScopedContextFeatures::ScopedContextFeatures(const engine::ContextFeatures& features)
    : m_previous(engine::GLContext::GetInstance().GetFeatures()) {
  engine::GLContext::GetInstance().SetFeatures(features);
}

ScopedContextFeatures::~ScopedContextFeatures() { engine::GLContext::GetInstance().SetFeatures(m_previous); }

// ---------------------------------------------------------------------------

TestTechnique::TestTechnique() : TestTechnique(Options()) {}

TestTechnique::TestTechnique(const Options& options) : m_options(options) {
  engine::Program* program = engine::ProgramManager::GetInstance().GetProgram(m_options.program);
  m_vertexAttrs = {VertexAttr(4, 4, program->GetAttribLocation("instAttrModel"), 1),
                   VertexAttr(4, 1, program->GetAttribLocation("instAttrColor"), 1)};
}

int TestTechnique::GetNumVertexAttrs() const { return static_cast<int>(m_options.vertexAttrs.size()); }

int TestTechnique::GetVertexAttrId(int i) const { return m_options.vertexAttrs[i].id; }

int TestTechnique::GetVertexAttrSize(int i) const { return m_options.vertexAttrs[i].size; }

int TestTechnique::GetVertexAttrArrSize(int) const { return 1; }

int TestTechnique::GetVertexAttrLocation(int i) const {
  return engine::ProgramManager::GetInstance().GetProgram(m_options.program)->GetAttribLocation(
      m_options.vertexAttrs[i].name);
}

int TestTechnique::GetNumInstAttrs() const { return static_cast<int>(m_vertexAttrs.size()); }

VertexAttr TestTechnique::GetInstAttr(int i) const {
  VANDRELLE_ASSERT(i < (int)m_vertexAttrs.size());
  return m_vertexAttrs[i];
}

bool TestTechnique::IsSingleInstanceBindNeeded() const { return m_options.singleInstance; }

void TestTechnique::BindMaterial(const engine::RenderHelper&, const Material* material) {
  Log("BindMaterial", material);
}

void TestTechnique::Begin(const engine::RenderHelper&) {
  Log("Begin", nullptr);
  engine::Program* program = engine::ProgramManager::GetInstance().GetProgram(m_options.program);
  glUseProgram(program->GetId());
  glUniformMatrix4fv(program->GetUniformLocation("projView"), 1, GL_FALSE, projView.m);
}

bool TestTechnique::IsMaterialRendered(const Material* material) {
  Log("IsMaterialRendered", material);
  return !isRendered || isRendered(material);
}

void TestTechnique::BindInstance(const CMat4f*, int count, const float*, const int*, int) const {
  Log("BindInstance", count);
}

GLenum TestTechnique::GetPrimitiveMode() {
  Log("GetPrimitiveMode", nullptr);
  return m_options.primitive;
}

void TestTechnique::End(const engine::RenderHelper&) {
  Log("End", nullptr);
  glUseProgram(0);
}

void TestTechnique::UnbindMaterial(const engine::RenderHelper&, const Material* material) {
  Log("UnbindMaterial", material);
}

void TestTechnique::SetDefaultInstAttrs(const Material* material) {
  Log("SetDefaultInstAttrs", material);
  auto it = materialColors.find(material);
  m_defaultColor = it != materialColors.end() ? it->second : CVec4f(1.0f, 1.0f, 1.0f, 1.0f);
}

void TestTechnique::InstAttrGetAttrs(const CMat4f* transfs, int count, const float* attr, const int* attrPos,
                                     int attrCount, const std::vector<float*>& dstBufs) {
  Log("InstAttrGetAttrs", count);
  VANDRELLE_ASSERT(dstBufs.size() == m_vertexAttrs.size());
  if (!m_options.singleInstance) VANDRELLE_ASSERT(count == 1);
  std::copy(transfs[0].m, transfs[0].m + 16, dstBufs[0]);
  const float* color = &m_defaultColor.x;
  float own[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  if (attrCount > 0 && attrPos[0] >= 0) {
    std::copy(attr + attrPos[0], attr + attrPos[0] + 3, own);
    color = own;
  }
  std::copy(color, color + 4, dstBufs[1]);
}

void TestTechnique::Log(const std::string& operation, const Material* material) const {
  if (m_options.log == nullptr) return;
  std::string line = m_options.name + "." + operation;
  if (material != nullptr) {
    std::string name = "?";
    if (m_options.modelData != nullptr) {
      const IdRep<Material*>& materials = m_options.modelData->materials;
      for (int id = 0; id < materials.Size(); ++id) {
        if (materials.Get(id) == material) name = materials.GetName(id);
      }
    }
    line += "(" + name + ")";
  }
  m_options.log->push_back(line);
}

void TestTechnique::Log(const std::string& operation, int count) const {
  if (m_options.log != nullptr) m_options.log->push_back(m_options.name + "." + operation + "(" + std::to_string(count) + ")");
}

// ---------------------------------------------------------------------------

int AddMaterial(ModelData& data, const std::string& name, MaterialType type, int order) {
  return data.materials.Add(name, mat_lib::CreateMaterial(type, order));
}

int AddQuadMesh(ModelData& data, const std::string& name, const std::vector<Quad>& quads, int numConfigs) {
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
    const float corners[4][2] = {{quad.x0, quad.y0}, {quad.x1, quad.y0}, {quad.x1, quad.y1}, {quad.x0, quad.y1}};
    const float uvs[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int c = 0; c < 4; ++c) {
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
    const int indices[6] = {base, base + 1, base + 2, base, base + 2, base + 3};
    for (int va : {0, 1, 2}) std::copy(indices, indices + 6, group.CreateIndices(va, 6).begin());
    group.materials = quad.materials;
  }
  for (int r = 0; r < numConfigs; ++r) {
    std::vector<int> row;
    for (const Quad& quad : quads) row.push_back(std::min(r, static_cast<int>(quad.materials.size()) - 1));
    mesh->matConfigs.push_back(row);
  }
  return data.meshes.Add(name, mesh);
}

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

int SampleModels::Import(const std::string& name) {
  Importer importer(&m_impl->fileSystem, m_impl->loader.get(), m_impl->data, &m_impl->vertexAttrNames, &m_impl->folders);
  return importer.Import(name, "", -1);
}

// ---------------------------------------------------------------------------

ModelDrawTest::ModelDrawTest()
    : m_meshBuffers(&m_data.meshes), m_vbos(&m_meshBuffers), m_vaos(&m_data.meshes, &m_vbos), m_renderer(&m_data, &m_vaos) {}

ModelDrawTest::~ModelDrawTest() = default;

void ModelDrawTest::RenderPass(ITechnique* const* row, bool wireframe, bool disableCulling,
                               DynamicModelRenderer::RenderMode mode) {
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  m_renderer.Render(Helper(), row, wireframe, disableCulling, mode);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
}

void ModelDrawTest::ClearCaches() {
  m_meshBuffers.Clear();
  m_vbos.Clear();
  m_vaos.Clear();
}

const engine::RenderHelper& ModelDrawTest::Helper() const {
  // The render helper of the GL layer is not there yet: no test technique reads it.
  alignas(64) static const unsigned char kNoHelper[64] = {};
  return *reinterpret_cast<const engine::RenderHelper*>(kNoHelper);
}

std::vector<ITechnique*> ModelDrawTest::Row(ITechnique* technique, const std::vector<MaterialType>& types) {
  std::vector<ITechnique*> row(kNumMaterialTypes, nullptr);
  for (MaterialType type : types) row[static_cast<int>(type)] = technique;
  return row;
}

}  // namespace test_support
