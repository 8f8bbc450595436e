/*
 * Provides two small GLSL programs, writes program lists to disk, and implements a technique that
 * draws with one program and can log the calls it gets. The constructor asks the program manager
 * for the program, so that must be set up first. SetDefaultInstAttrs stores the colour that later
 * InstAttrGetAttrs calls fall back on, so it has to run before a material's instances are written.
 * The log and model data are borrowed and must outlive the technique.
 */
#include "test_technique.h"

#include "game/engine/programmanager.h"
#include "game/engine/renderhelper.h"
#include "lib/core/assert.h"

#include <algorithm>
#include <fstream>

namespace test_support {

namespace {

// Shared by both programs, so each vertex shader must declare a matching "out vec4 color".
const char* const kFlatFragment =
    "#version 150 core\n"
    "in vec4 color;\n"
    "out vec4 fragColor;\n"
    "void main() { fragColor = color; }\n";

}  // namespace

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

void WriteProgramList(const std::string& folder, const std::vector<TestProgram>& programs,
                      const std::string& listName) {
  const auto write = [&folder](const std::string& name, const std::string& text) {
    std::ofstream out(folder + name, std::ios::binary);
    out << text;
    VANDRELLE_ASSERT(out.good());
  };
  std::string list;
  for (const TestProgram& program : programs) {
    write(program.name + ".vs", program.vertexSource);
    write(program.name + ".fs", program.fragmentSource);
    // One line per program with three tab-separated fields: "testFlat" gives testFlat, testFlat.vs
    // and testFlat.fs.
    list += program.name + "\t" + program.name + ".vs\t" + program.name + ".fs\n";
  }
  write(listName, list);
}

TestTechnique::TestTechnique() : TestTechnique(Options()) {}

TestTechnique::TestTechnique(const Options& options) : m_options(options) {
  engine::Program* program = engine::ProgramManager::GetInstance().GetProgram(m_options.program);
  // This order is the order of dstBufs in InstAttrGetAttrs: 4 * 4 = 16 floats of matrix at index
  // 0, then 4 * 1 = 4 floats of colour at index 1. Change both together.
  m_vertexAttrs = {VertexAttr(4, 4, program->GetAttribLocation("instAttrModel"), 1),
                   VertexAttr(4, 1, program->GetAttribLocation("instAttrColor"), 1)};
}

int TestTechnique::GetNumVertexAttrs() const { return static_cast<int>(m_options.vertexAttrs.size()); }

int TestTechnique::GetVertexAttrId(int i) const { return m_options.vertexAttrs[i].id; }

int TestTechnique::GetVertexAttrSize(int i) const { return m_options.vertexAttrs[i].size; }

int TestTechnique::GetVertexAttrArrSize(int) const { return 1; }

int TestTechnique::GetVertexAttrLocation(int i) const {
  return engine::ProgramManager::GetInstance()
      .GetProgram(m_options.program)
      ->GetAttribLocation(m_options.vertexAttrs[i].name);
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

void TestTechnique::Begin(const engine::RenderHelper& rh) {
  Log("Begin", nullptr);
  engine::Program* program = engine::ProgramManager::GetInstance().GetProgram(m_options.program);
  // Comes before the camera uniforms because glUniform calls write to the program in use.
  glUseProgram(program->GetId());
  rh.SetCameraUniforms(*program);
}

bool TestTechnique::IsMaterialRendered(const Material* material) {
  // Logged before the predicate is asked, so rejected materials appear in the log too.
  Log("IsMaterialRendered", material);
  return !isRendered || isRendered(material);
}

void TestTechnique::BindInstance(const CMat4f*, int count, const float*, const int*, int) const {
  // Sets no uniform: the shaders take matrix and colour from the instance attributes that
  // InstAttrGetAttrs fills.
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
  // Materials are matched by address. One without an entry gets white, which also clears the
  // colour left by the material before it.
  m_defaultColor = it != materialColors.end() ? it->second : CVec4f(1.0f, 1.0f, 1.0f, 1.0f);
}

void TestTechnique::InstAttrGetAttrs(const CMat4f* transfs, int count, const float* attr, const int* attrPos,
                                     int attrCount, const std::vector<float*>& dstBufs) {
  Log("InstAttrGetAttrs", count);
  VANDRELLE_ASSERT(dstBufs.size() == m_vertexAttrs.size());
  // With singleInstance set, count may exceed 1, but only the first matrix is used.
  if (!m_options.singleInstance) VANDRELLE_ASSERT(count == 1);
  std::copy(transfs[0].m, transfs[0].m + 16, dstBufs[0]);
  // Read as four consecutive floats by the copy at the end, so this relies on CVec4f storing its
  // components in a row from x.
  const float* color = &m_defaultColor.x;
  float own[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  // attrPos[0] is an offset in floats into attr, negative when the slot is unset. With offset 3
  // and attr {9, 9, 9, 0.2, 0.4, 0.6}, own becomes {0.2, 0.4, 0.6, 1}; only three floats are
  // copied, so alpha stays 1.
  if (attrCount > 0 && attrPos[0] >= 0) {
    std::copy(attr + attrPos[0], attr + attrPos[0] + 3, own);
    color = own;
  }
  std::copy(color, color + 4, dstBufs[1]);
}

void TestTechnique::Log(const std::string& operation, const Material* material) const {
  // Returning first spares runs without a log the search through the materials.
  if (m_options.log == nullptr) return;
  std::string line = m_options.name + "." + operation;
  if (material != nullptr) {
    // Stays "?" when there is no model data or the material is not in it. A null material gets no
    // brackets at all, as in "T.Begin".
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

// Callers without a material must pass nullptr to the other overload; a literal 0 would choose
// this one and log "(0)".
void TestTechnique::Log(const std::string& operation, int count) const {
  if (m_options.log != nullptr)
    m_options.log->push_back(m_options.name + "." + operation + "(" + std::to_string(count) + ")");
}

// ---------------------------------------------------------------------------

}  // namespace test_support
