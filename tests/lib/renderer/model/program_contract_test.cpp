// The contract between the model programs of the program table and the
// techniques that draw with them, checked on llvmpipe over the game's program
// list and the tool's technique table (all 125 techniques). The techniques'
// declarations and bindings are the contract; nothing here restates them:
// - every program of the list is drawn by a technique of the table, or is one of
//   the GL layer's, the UI's and the editor's own programs, which only have to
//   link;
// - a technique's program has exactly the active attributes that the technique
//   feeds (its vertex and instance attributes, at their locations, of their
//   float counts), the first of them, the position, at location 0;
// - after Begin and BindMaterial (and BindInstance, where instances are drawn
//   one at a time) with a material of its type from the material factory, every
//   active uniform of the program but the samplers holds a value the technique
//   gave it, every active sampler sits on a unit of its own with a texture
//   bound, unit 0 is active and a draw raises no GL error (a uniform set with
//   the wrong type is one). A sampler that the technique leaves alone reads unit
//   0, GL's first value: the physically based transparent members draw with the
//   transparent family's depth and SSAO programs, whose "colorAlphaTex" finds
//   their albedo there.
#include "lit_draw_support.h"

#include "game/engine/programmanager.h"
#include "lib/model/mat_lib.h"
#include "lib/renderer/model/techniquetable.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

// The GL layer's, the UI's and the editor's own programs: not drawn by
// techniques (the editor's room asks for each of its attributes by name).
const std::set<std::string> kOutsideTheTable = {"stdCol", "stdTexCol", "one_mask_alpha", "hdrCompose", "hdrHistogram",
                                                "hdrLum", "hdrScale",  "hdrBlurH",       "hdrBlurV",   "hdrBlurCompose",
                                                "ssao",   "showDepth", "stdTex",         "noTexture",  "noTextureSsao"};

// What no technique writes: the uniforms but the samplers hold it before Begin.
constexpr float kUnfed = -7777.25f;
constexpr GLint kUnfedInt = -7777;

bool IsSampler(GLenum type) {
  return type == GL_SAMPLER_2D || type == GL_SAMPLER_CUBE || type == GL_SAMPLER_2D_SHADOW ||
         type == GL_SAMPLER_2D_ARRAY;
}

// The GL type of an attribute of size floats at arrSize locations.
GLenum AttributeType(int size, int arrSize) {
  if (arrSize == 4 && size == 4) return GL_FLOAT_MAT4;
  const GLenum types[] = {GL_FLOAT, GL_FLOAT_VEC2, GL_FLOAT_VEC3, GL_FLOAT_VEC4};
  return arrSize == 1 && size >= 1 && size <= 4 ? types[size - 1] : GL_NONE;
}

// The program's active attributes, by location.
std::map<GLint, GLenum> ActiveAttributes(GLuint program) {
  GLint count = 0;
  glGetProgramiv(program, GL_ACTIVE_ATTRIBUTES, &count);
  std::map<GLint, GLenum> active;
  for (GLint i = 0; i < count; ++i) {
    char name[256];
    GLint size = 0;
    GLenum type = 0;
    glGetActiveAttrib(program, static_cast<GLuint>(i), sizeof name, nullptr, &size, &type, name);
    active[glGetAttribLocation(program, name)] = type;
  }
  return active;
}

// The attributes the technique feeds, by location.
std::map<GLint, GLenum> FedAttributes(const ITechnique& technique) {
  std::map<GLint, GLenum> fed;
  for (int i = 0; i < technique.GetNumVertexAttrs(); ++i) {
    fed[technique.GetVertexAttrLocation(i)] =
        AttributeType(technique.GetVertexAttrSize(i), technique.GetVertexAttrArrSize(i));
  }
  for (int i = 0; i < technique.GetNumInstAttrs(); ++i) {
    const VertexAttr a = technique.GetInstAttr(i);
    fed[a.location] = AttributeType(a.size, a.arrSize);
  }
  return fed;
}

struct Uniform {
  std::string name;  // as GL gives it: "billboards[0].texCoords[0]"
  GLint location;
  GLint size;
  GLenum type;
};

std::vector<Uniform> ActiveUniforms(GLuint program) {
  GLint count = 0;
  glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
  std::vector<Uniform> uniforms;
  for (GLint i = 0; i < count; ++i) {
    char name[256];
    Uniform u;
    glGetActiveUniform(program, static_cast<GLuint>(i), sizeof name, nullptr, &u.size, &u.type, name);
    u.name = name;
    u.location = glGetUniformLocation(program, name);
    uniforms.push_back(u);
  }
  return uniforms;
}

// Every element of the current program's uniform (not a sampler) set to the
// unfed values.
void SetUnfed(const Uniform& u) {
  const std::vector<GLfloat> floats(static_cast<std::size_t>(16 * u.size), kUnfed);
  const std::vector<GLint> ints(static_cast<std::size_t>(2 * u.size), kUnfedInt);
  switch (u.type) {
    case GL_FLOAT:
      glUniform1fv(u.location, u.size, floats.data());
      break;
    case GL_FLOAT_VEC2:
      glUniform2fv(u.location, u.size, floats.data());
      break;
    case GL_FLOAT_VEC3:
      glUniform3fv(u.location, u.size, floats.data());
      break;
    case GL_FLOAT_VEC4:
      glUniform4fv(u.location, u.size, floats.data());
      break;
    case GL_FLOAT_MAT4:
      glUniformMatrix4fv(u.location, u.size, GL_FALSE, floats.data());
      break;
    case GL_INT_VEC2:
      glUniform2iv(u.location, u.size, ints.data());
      break;
    default:  // int
      glUniform1iv(u.location, u.size, ints.data());
      break;
  }
}

// Whether the first element of the uniform holds a value the technique gave it.
bool IsFed(GLuint program, const Uniform& u) {
  GLfloat floats[16] = {};
  GLint ints[2] = {};
  if (u.type == GL_INT || u.type == GL_INT_VEC2) {
    glGetUniformiv(program, u.location, ints);
    return ints[0] != kUnfedInt;
  }
  glGetUniformfv(program, u.location, floats);
  return floats[0] != kUnfed;
}

// A uniform of a later array element ("[1]" or beyond), which a material with
// one element of each list does not reach.
bool IsLaterElement(const std::string& name) { return std::regex_search(name, std::regex("\\[[1-9][0-9]*\\]")); }

// Whether some texture is bound on the unit.
bool HasTextureOn(GLint unit) {
  glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
  bool bound = false;
  for (GLenum binding : {GL_TEXTURE_BINDING_2D, GL_TEXTURE_BINDING_CUBE_MAP, GL_TEXTURE_BINDING_2D_ARRAY}) {
    GLint texture = 0;
    glGetIntegerv(binding, &texture);
    bound = bound || texture != 0;
  }
  glActiveTexture(GL_TEXTURE0);
  return bound;
}

class ProgramContractTest : public test_support::LitDrawTest {
 protected:
  ProgramContractTest() : m_table(render_util::CreateTechniqueProvider(&m_textures)) {}

  static engine::ProgramManagerImpl& Programs() { return engine::ProgramManager::GetInstance(); }

  // Calls fn with every technique of the table, its name and its program's id
  // (after a Begin and an End).
  template <class Fn>
  void ForEachTechnique(Fn fn) {
    const engine::RenderHelper helper = PassHelper(true);
    for (int p = 0; p < kNumRenderPasses; ++p) {
      for (int t = 0; t < kNumMaterialTypes; ++t) {
        ITechnique* technique = m_table->Get(static_cast<::RenderPass>(p))[t];
        if (technique == nullptr) continue;
        technique->Begin(helper);
        GLint id = 0;
        glGetIntegerv(GL_CURRENT_PROGRAM, &id);
        technique->End(helper);
        fn(*technique, "type " + std::to_string(t) + " pass " + std::to_string(p), static_cast<GLuint>(id),
           static_cast<MaterialType>(t));
      }
    }
  }

  // A factory material of the type whose per-billboard lists hold one default
  // element each, so that their uniforms are fed too; its maps referenced.
  std::unique_ptr<Material> MaterialOf(MaterialType type) {
    std::unique_ptr<Material> material(mat_lib::CreateMaterial(type, 0));
    for (auto& property : material->GetProperties()) {
      if (auto* scales = boost::get<std::vector<prop::AlphaScale>>(&property.second)) scales->emplace_back();
      if (auto* ranges = boost::get<std::vector<prop::FadeOutRange>>(&property.second)) ranges->emplace_back();
      if (auto* billboards = boost::get<std::vector<prop::Billboard>>(&property.second)) billboards->emplace_back();
    }
    ReferenceMaps(*material);
    return material;
  }

  std::unique_ptr<TechniqueProvider> m_table;
};

TEST_F(ProgramContractTest, EveryProgramOfTheListIsDrawnByTheTableOrIsTheToolsOwn) {
  std::set<std::string> listed;
  for (const auto& program : engine::ParseProgramList(test_support::ReadFile("res/shaders/shaders.txt"))) {
    listed.insert(program.first);
  }
  std::set<std::string> known = kOutsideTheTable;
  int techniques = 0;
  ForEachTechnique([&](const ITechnique&, const std::string&, GLuint id, MaterialType) {
    ++techniques;
    known.insert(Programs().FindProgramName(id));
  });
  EXPECT_EQ(techniques, 125);
  EXPECT_EQ(listed, known);
  for (const std::string& name : kOutsideTheTable) EXPECT_NO_THROW(Programs().GetProgram(name)) << name;
}

TEST_F(ProgramContractTest, ProgramsLinkWithExactlyTheAttributesOfTheirTechniques) {
  ForEachTechnique([&](const ITechnique& technique, const std::string& name, GLuint program, MaterialType) {
    const std::string where = name + " (" + Programs().FindProgramName(program) + ")";
    EXPECT_EQ(ActiveAttributes(program), FedAttributes(technique)) << where << ": location to type";
    ASSERT_GT(technique.GetNumVertexAttrs(), 0) << where;
    EXPECT_EQ(technique.GetVertexAttrLocation(0), 0) << where << ": the position at location 0";
  });
}

// Every active uniform of the bound program fed (not the unfed values; of an
// array its first element), every sampler on a unit of its own with a texture.
void ExpectFedAndOnUnitsOfTheirOwn(GLuint program, const std::vector<Uniform>& uniforms, const std::string& where) {
  std::map<GLint, std::string> units;
  for (const Uniform& u : uniforms) {
    if (IsLaterElement(u.name)) continue;
    if (!IsSampler(u.type)) {
      EXPECT_TRUE(IsFed(program, u)) << where << ": nothing sets " << u.name;
      continue;
    }
    GLint unit = 0;
    glGetUniformiv(program, u.location, &unit);
    const auto it = units.emplace(unit, u.name);
    EXPECT_TRUE(it.second) << where << ": " << u.name << " shares unit " << unit << " with " << it.first->second;
    EXPECT_TRUE(HasTextureOn(unit)) << where << ": no texture on unit " << unit << " of " << u.name;
  }
}

// One triangle in the bound vertex array with the technique's vertex attributes
// and its instance attributes as constant values (the identity matrix).
void DrawTriangle(ITechnique& technique) {
  std::vector<GLuint> buffers(static_cast<std::size_t>(technique.GetNumVertexAttrs()));
  glGenBuffers(static_cast<GLsizei>(buffers.size()), buffers.data());
  for (int i = 0; i < technique.GetNumVertexAttrs(); ++i) {
    const int size = technique.GetVertexAttrSize(i);
    const std::vector<float> values = {0, 0, 0, 1, 1, 0, 0, 1, 0, 1, 0, 1};
    std::vector<float> data;
    for (int vertex = 0; vertex < 3; ++vertex) {
      data.insert(data.end(), values.begin() + vertex * 4, values.begin() + vertex * 4 + size);
    }
    glBindBuffer(GL_ARRAY_BUFFER, buffers[static_cast<std::size_t>(i)]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), GL_STATIC_DRAW);
    const GLuint location = static_cast<GLuint>(technique.GetVertexAttrLocation(i));
    glVertexAttribPointer(location, size, GL_FLOAT, GL_FALSE, 0, nullptr);
    glEnableVertexAttribArray(location);
  }
  for (int i = 0; i < technique.GetNumInstAttrs(); ++i) {
    const VertexAttr a = technique.GetInstAttr(i);
    for (int j = 0; j < a.arrSize; ++j) {
      const bool matrix = a.arrSize == 4;
      glVertexAttrib4f(static_cast<GLuint>(a.location + j), !matrix || j == 0 ? 1.0f : 0.0f,
                       !matrix || j == 1 ? 1.0f : 0.0f, !matrix || j == 2 ? 1.0f : 0.0f, 1.0f);
    }
  }
  glDrawArrays(technique.GetPrimitiveMode(), 0, 3);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glDeleteBuffers(static_cast<GLsizei>(buffers.size()), buffers.data());
}

TEST_F(ProgramContractTest, TechniquesFeedEveryUniformAndPutEachSamplerOnAUnitOfItsOwn) {
  const engine::RenderHelper helper = PassHelper(true);
  test_support::PixelTarget target(16, 16, true);
  GLint defaultVao = 0;
  glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &defaultVao);
  GLuint vao = 0;
  glGenVertexArrays(1, &vao);
  ForEachTechnique([&](ITechnique& technique, const std::string& name, GLuint program, MaterialType type) {
    const std::string where = name + " (" + Programs().FindProgramName(program) + ")";
    const std::unique_ptr<Material> material = MaterialOf(type);
    const std::vector<Uniform> uniforms = ActiveUniforms(program);
    glUseProgram(program);
    for (const Uniform& u : uniforms) {
      if (!IsSampler(u.type)) SetUnfed(u);
    }
    technique.Begin(helper);
    technique.BindMaterial(helper, material.get());
    const CMat4f joint = CMat4f::Identity();
    if (technique.IsSingleInstanceBindNeeded()) technique.BindInstance(&joint, 1, nullptr, nullptr, 0);
    GLint active = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    EXPECT_EQ(active, GL_TEXTURE0) << where;
    ExpectFedAndOnUnitsOfTheirOwn(program, uniforms, where);

    glBindVertexArray(vao);
    DrawTriangle(technique);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << where;
    glBindVertexArray(static_cast<GLuint>(defaultVao));
    technique.UnbindMaterial(helper, material.get());
    technique.End(helper);
  });
  glDeleteVertexArrays(1, &vao);
}

}  // namespace
