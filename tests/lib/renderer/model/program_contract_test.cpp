// The contract between the model programs of the program table and the
// techniques that draw with them, checked on llvmpipe over every program of the
// game's program list:
// - every program of the list has its contract below (or is one of the GL
//   layer's and UI's own programs, which only have to link);
// - each links, its active attributes are exactly those of its contract (the
//   techniques require every one of them, and the position at location 0), and
//   its active uniforms and samplers are among its contract's, of their types;
// - after Begin and BindMaterial of each technique of the tool's table (all 125)
//   with a material of its type from the material factory, unit 0 is active,
//   every active sampler of the program sits on its contract's unit and a draw
//   raises no GL error; together they draw with every program of a contract.
//
// To add a family: give each program a row of kContracts (its attributes, its
// pass's uniforms and its material's; samplers with their units; uniform arrays
// and struct members named without their indices, "billboards.texCoords"); the
// table builder registers its techniques.
#include "lit_draw_support.h"

#include "game/engine/programmanager.h"
#include "lib/model/mat_lib.h"
#include "lib/renderer/model/techniquetable.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// ---------------------------------------------------------------------------
// The contracts.

const char* const kMainPass =
    "projView mat4, viewInverse mat4, lightDir vec3, lightTex0 samplerCube 8, lightTex1 samplerCube 9, "
    "lightScale float, depthTex sampler2DShadow 7, lightMat mat4, ssaoTex sampler2D 6, viewport vec4, "
    "exposure float, fogColor vec3, fogDensity float, fogDist vec2";
const char* const kDepthPass = "projView mat4, camPos vec3, lightDir vec3";
const char* const kSsaoPass = "proj mat4, view mat4, nearFar vec2";
const char* const kColorPass = "projView mat4, fogDensity float, fogDist vec2";
const char* const kCblendPass = "projView mat4";

// The physically based variants, piece by piece.
const std::string kPbrAttrs = "attrPosAmbient vec3, attrNormal vec3, attrTexCoord vec2, instAttrModel mat4";
const std::string kTangent = ", attrTangent vec4";
const std::string kUv1 = ", attrTexCoord1 vec2";
const std::string kCblendColor = ", instAttrCblendColor vec3";
const std::string kAge = ", instAttrAge float";
const std::string kLogoLayer = ", instAttrLogoLayer float";
const std::string kPbr = "fadeOutDist vec2, flipNormal int, albedoTex sampler2D 0, metalGlossAoTex sampler2D 1";
const std::string kGlossOnly = "fadeOutDist vec2, flipNormal int, albedoGlossTex sampler2D 0";
const std::string kNormalMap = ", normalTex sampler2D 2, normalScale float";
const std::string kOp2 =
    ", opTex1 sampler2D 5, opTex2 sampler2D 4, opSettings1 ivec2, opScale1 vec2, opOpacity1 float, "
    "opSettings2 ivec2, opScale2 vec2, opOpacity2 float";
const std::string kCblend = ", cblendTex sampler2D 3, cblendScale float";
const std::string kDirt =
    ", cblendDirtRustTex sampler2D 3, cblendScale float, rustNormalTex sampler2D 4, rustTex sampler2D 5, "
    "dirtNormalTex sampler2D 10, dirtTex sampler2D 11, dirtColor vec3, rustColor vec3, dirtScale float, "
    "rustScale float, dirtOpacity float, rustOpacity float";
const std::string kLogo = ", logoTex sampler2DArray 12";
const std::string kAo = ", aoTex sampler2D 3";

// The classic families: reflective, transparent, emissive and skinned.
const std::string kClassicAttrs = "attrPosAmbient vec3, attrNormal vec3, attrTexCoord vec2, instAttrModel mat4";
const std::string kDetailAttr = ", attrTexCoordDetail vec2";
const std::string kOp = ", opSettings ivec2, opScale vec2, opOpacity float";
const std::string kRefl =
    "matCoeff vec4, fadeOutDist vec2, flipNormal int, colorReflectTex sampler2D 0, envTex samplerCube 1";
const std::string kTranspAlpha = "fadeOutDist vec2, flipNormal int, alphaScale float, alphaThreshold float, "
                                 "colorAlphaTex sampler2D 0";
const std::string kTransp = "matCoeff vec4, " + kTranspAlpha;
const char* const kEmissivePass =
    "projView mat4, viewInverse mat4, exposure float, fogColor vec3, fogDensity float, fogDist vec2";
const std::string kSkinnedAttrs = "attrPosition vec3, attrInfluence vec4";
const std::string kJoints = "joints mat4, flipNormal int";
// The transparent and alpha-tested physically based variants.
const std::string kPbrAlpha = "fadeOutDist vec2, flipNormal int, alphaScale float, metalGlossAoTex sampler2D 1";
const std::string kPremul = ", albedoOpacityTex sampler2D 0";
const std::string kAlphaTested = ", albedoAlphaTex sampler2D 0, alphaThreshold float";
const std::string kOp2Alpha =
    ", opTex1 sampler2D 4, opTex2 sampler2D 3, opSettings1 ivec2, opScale1 vec2, opOpacity1 float, "
    "opSettings2 ivec2, opScale2 vec2, opOpacity2 float";

// Leaf cards and billboards.
const std::string kLeafAttrs = "attrPosAmbient vec4, attrOffset vec3, attrTexCoord vec2, instAttrModel mat4";
const std::string kLeafCamera = ", proj mat4, view mat4";
const std::string kBillboardAttrs = "attrPositionIdx vec4, attrNormal vec3, instAttrModel mat4";
const std::string kBillboards =
    "billboards.texCoords vec4, billboards.dimFadeIn vec4, billboards.coordsOH vec4, billboards.heightOH float, "
    "fadeOutDists.fadeOutDist vec2, alphaScales.alphaScale float, alphaThreshold float, colorAlphaTex sampler2D 0";
const std::string kClassicMaps = ", matCoeff vec4, normalTex sampler2D 1";

struct ProgramContract {
  std::string name;
  std::string attributes;  // "name type, ..."
  std::string pass;        // the uniforms of its pass
  std::string material;    // "name type" or, for a sampler, "name type unit"
};

const std::vector<ProgramContract>& Contracts() {
  static const std::vector<ProgramContract> contracts = {
      {"phys", kPbrAttrs, kMainPass, kPbr},
      {"physOp", kPbrAttrs, kMainPass, kPbr + kOp2},
      {"physNrmlMap", kPbrAttrs + kTangent, kMainPass, kPbr + kNormalMap},
      {"physNrmlMapCblend", kPbrAttrs + kTangent + kCblendColor, kMainPass, kPbr + kNormalMap + kCblend},
      {"physNrmlMapCblendDirt", kPbrAttrs + kTangent + kCblendColor + kAge, kMainPass, kPbr + kNormalMap + kDirt},
      {"physNrmlMapCblendDirtLogo", kPbrAttrs + kTangent + kUv1 + kCblendColor + kAge + kLogoLayer, kMainPass,
       kPbr + kNormalMap + kDirt + kLogo},
      {"physNrmlMapOp", kPbrAttrs + kTangent, kMainPass, kPbr + kNormalMap + kOp2},
      {"physNrmlMapCblendOp", kPbrAttrs + kTangent + kCblendColor, kMainPass, kPbr + kNormalMap + kCblend + kOp2},
      {"physNrmlMapUv1Ao", kPbrAttrs + kTangent + kUv1, kMainPass, kPbr + kNormalMap + kAo},
      {"physNrmlMapOpUv1Ao", kPbrAttrs + kTangent + kUv1, kMainPass, kPbr + kNormalMap + kOp2 + kAo},
      {"physGlossOnly", kPbrAttrs, kMainPass, kGlossOnly},
      {"physOpGlossOnly", kPbrAttrs, kMainPass, kGlossOnly + kOp2},
      {"reflDepth", "attrPosition vec3, instAttrModel mat4", kDepthPass, "flipNormal int"},
      {"reflSsao", "attrPosition vec3, attrNormal vec3, instAttrModel mat4", kSsaoPass, "flipNormal int"},
      {"reflColor", "attrPosition vec3, instAttrModel mat4, instAttrColor vec4", kColorPass, "flipNormal int"},
      {"cblend", "attrPosition vec3, attrTexCoord vec2, instAttrModel mat4", kCblendPass,
       "cblendTex sampler2D 0, flipNormal int"},
      {"refl", kClassicAttrs, kMainPass, kRefl},
      {"reflNrmlMap", kClassicAttrs + kTangent, kMainPass, kRefl + ", normalTex sampler2D 2"},
      {"reflOp", kClassicAttrs, kMainPass, kRefl + ", opTex sampler2D 2" + kOp},
      {"reflNrmlMapOp", kClassicAttrs + kTangent, kMainPass, kRefl + ", normalTex sampler2D 2, opTex sampler2D 3" + kOp},
      {"transp", kClassicAttrs, kMainPass, kTransp},
      {"transpDetail", kClassicAttrs + kDetailAttr, kMainPass, kTransp + ", detailTex sampler2D 1"},
      {"transpNrmlMap", kClassicAttrs + kTangent, kMainPass, kTransp + ", normalTex sampler2D 1"},
      {"transpOp", kClassicAttrs, kMainPass, kTransp + ", opTex sampler2D 1" + kOp},
      {"transpNrmlMapOp", kClassicAttrs + kTangent, kMainPass,
       kTransp + ", normalTex sampler2D 1, opTex sampler2D 2" + kOp},
      {"transpDepth", "attrPosition vec3, attrTexCoord vec2, instAttrModel mat4", kDepthPass, kTranspAlpha},
      {"transpSsao", "attrPosition vec3, attrNormal vec3, attrTexCoord vec2, instAttrModel mat4", kSsaoPass,
       kTranspAlpha},
      {"emissive", "attrPosAmbient vec3, attrTexCoord vec2, instAttrModel mat4", kEmissivePass,
       "lightScale float, fadeOutDist vec2, flipNormal int, emissiveTex sampler2D 0"},
      {"skinning", kSkinnedAttrs + ", attrNormal vec3, attrTexCoord vec2", kMainPass,
       kJoints + ", matCoeff vec4, colorTex sampler2D 0"},
      {"skinningDepth", kSkinnedAttrs, kDepthPass, kJoints},
      {"skinningSsao", kSkinnedAttrs + ", attrNormal vec3", kSsaoPass, kJoints},
      {"skinningColor", kSkinnedAttrs + ", instAttrColor vec4", kColorPass, kJoints},
      {"physTransp", kPbrAttrs, kMainPass, kPbrAlpha + kPremul},
      {"physTranspNrmlMap", kPbrAttrs + kTangent, kMainPass, kPbrAlpha + kPremul + kNormalMap},
      {"physTranspNrmlMapCblendDirt", kPbrAttrs + kTangent + kCblendColor + kAge, kMainPass,
       kPbrAlpha + kPremul + kNormalMap + kDirt},
      {"physAlphaNrmlMap", kPbrAttrs + kTangent, kMainPass, kPbrAlpha + kAlphaTested + kNormalMap},
      {"physAlphaNrmlMapOp", kPbrAttrs + kTangent, kMainPass, kPbrAlpha + kAlphaTested + kNormalMap + kOp2Alpha},
      {"leafCard", kLeafAttrs + ", attrNormal vec3, attrTangent vec3", std::string(kMainPass) + kLeafCamera,
       kTransp + ", normalTex sampler2D 1"},
      {"leafCardDepth", kLeafAttrs, std::string(kDepthPass) + kLeafCamera, kTranspAlpha},
      {"bbTree", kBillboardAttrs, kMainPass, kBillboards + kClassicMaps},
      {"bbTreeMulti", kBillboardAttrs, kMainPass, kBillboards + kClassicMaps},
      {"bbTreeDepth", kBillboardAttrs, kDepthPass, kBillboards},
      {"bbTreeMultiDepth", kBillboardAttrs, kDepthPass, kBillboards},
      {"bbTreeColor", kBillboardAttrs + ", instAttrColor vec4", std::string(kColorPass) + ", viewInverse mat4", kBillboards},
      {"bbTreeMultiColor", kBillboardAttrs + ", instAttrColor vec4", std::string(kColorPass) + ", viewInverse mat4", kBillboards},
  };
  return contracts;
}

// The GL layer's, the UI's and the editor's own programs: not drawn by
// techniques (the editor's room asks for each of its attributes by name).
const std::set<std::string> kOutsideTheContract = {
    "stdCol",  "stdTexCol",     "one_mask_alpha", "hdrCompose", "hdrHistogram", "hdrLum",  "hdrScale",
    "hdrBlurH", "hdrBlurV",     "hdrBlurCompose", "ssao",       "showDepth",    "stdTex",
    "noTexture", "noTextureSsao"};

// ---------------------------------------------------------------------------

struct Variable {
  GLenum type;
  int unit;  // samplers; -1 otherwise
};
typedef std::map<std::string, Variable> Variables;

GLenum TypeOf(const std::string& name) {
  static const std::map<std::string, GLenum> types = {
      {"float", GL_FLOAT},           {"vec2", GL_FLOAT_VEC2},
      {"vec3", GL_FLOAT_VEC3},       {"vec4", GL_FLOAT_VEC4},
      {"int", GL_INT},               {"ivec2", GL_INT_VEC2},
      {"mat4", GL_FLOAT_MAT4},       {"sampler2D", GL_SAMPLER_2D},
      {"samplerCube", GL_SAMPLER_CUBE}, {"sampler2DShadow", GL_SAMPLER_2D_SHADOW},
      {"sampler2DArray", GL_SAMPLER_2D_ARRAY}};
  auto it = types.find(name);
  EXPECT_NE(it, types.end()) << "unknown type " << name;
  return it != types.end() ? it->second : 0;
}

// "name type [unit], ..." of any number of lists.
Variables Parse(std::initializer_list<std::string> lists) {
  Variables variables;
  for (const std::string& list : lists) {
    std::stringstream items(list);
    std::string item;
    while (std::getline(items, item, ',')) {
      std::stringstream fields(item);
      std::string name, type;
      int unit = -1;
      fields >> name >> type >> unit;
      if (name.empty()) continue;
      variables[name] = Variable{TypeOf(type), unit};
    }
  }
  return variables;
}

bool IsSampler(GLenum type) {
  return type == GL_SAMPLER_2D || type == GL_SAMPLER_CUBE || type == GL_SAMPLER_2D_SHADOW ||
         type == GL_SAMPLER_2D_ARRAY;
}

// The name without array indices: "billboards[0].texCoords[0]" is "billboards.texCoords".
std::string WithoutIndices(const std::string& name) { return std::regex_replace(name, std::regex("\\[[0-9]+\\]"), ""); }

// The program's active attributes or uniforms, by name without indices.
Variables Active(GLuint program, bool attributes) {
  GLint count = 0;
  glGetProgramiv(program, attributes ? GL_ACTIVE_ATTRIBUTES : GL_ACTIVE_UNIFORMS, &count);
  Variables active;
  for (GLint i = 0; i < count; ++i) {
    char name[256];
    GLint size = 0;
    GLenum type = 0;
    if (attributes) {
      glGetActiveAttrib(program, static_cast<GLuint>(i), sizeof name, nullptr, &size, &type, name);
    } else {
      glGetActiveUniform(program, static_cast<GLuint>(i), sizeof name, nullptr, &size, &type, name);
    }
    int unit = -1;
    if (!attributes && IsSampler(type)) glGetUniformiv(program, glGetUniformLocation(program, name), &unit);
    active[WithoutIndices(name)] = Variable{type, unit};
  }
  return active;
}

std::string Names(const Variables& variables) {
  std::string names;
  for (const auto& v : variables) names += (names.empty() ? "" : " ") + v.first;
  return names;
}

class ProgramContractTest : public test_support::LitDrawTest {
 protected:
  static engine::ProgramManagerImpl& Programs() { return engine::ProgramManager::GetInstance(); }
};

TEST_F(ProgramContractTest, EveryProgramOfTheListHasItsContract) {
  std::set<std::string> listed;
  for (const auto& program : engine::ParseProgramList(test_support::ReadFile("res/shaders/shaders.txt"))) {
    listed.insert(program.first);
  }
  std::set<std::string> known = kOutsideTheContract;
  for (const ProgramContract& contract : Contracts()) {
    EXPECT_TRUE(known.insert(contract.name).second) << contract.name << " has two contracts";
  }
  EXPECT_EQ(listed, known);
}

TEST_F(ProgramContractTest, ProgramsLinkWithTheirAttributesAndOnlyTheirUniforms) {
  for (const std::string& name : kOutsideTheContract) EXPECT_NO_THROW(Programs().GetProgram(name)) << name;
  for (const ProgramContract& contract : Contracts()) {
    GLuint program = 0;
    ASSERT_NO_THROW(program = Programs().GetProgram(contract.name)->GetId()) << contract.name;
    const Variables attributes = Parse({contract.attributes});
    const Variables activeAttributes = Active(program, true);
    EXPECT_EQ(Names(activeAttributes), Names(attributes)) << contract.name;
    for (const auto& a : activeAttributes) {
      auto it = attributes.find(a.first);
      if (it != attributes.end()) {
        EXPECT_EQ(a.second.type, it->second.type) << contract.name << " " << a.first;
      }
    }
    int positions = 0;
    for (const char* position : {"attrPosition", "attrPosAmbient", "attrPositionIdx", "attrPosAlpha"}) {
      if (attributes.count(position) == 0) continue;
      ++positions;
      EXPECT_EQ(glGetAttribLocation(program, position), 0) << contract.name;
    }
    EXPECT_EQ(positions, 1) << contract.name << ": one position at location 0";

    const Variables allowed = Parse({contract.pass, contract.material});
    for (const auto& u : Active(program, false)) {
      auto it = allowed.find(u.first);
      if (it == allowed.end()) {
        ADD_FAILURE() << contract.name << " reads " << u.first << ", which its contract does not give it";
        continue;
      }
      EXPECT_EQ(u.second.type, it->second.type) << contract.name << " " << u.first;
      if (IsSampler(u.second.type)) {
        EXPECT_GE(it->second.unit, 0) << contract.name << " " << u.first << " has no unit";
      }
    }
  }
}

TEST_F(ProgramContractTest, TechniquesPutTheirSamplersOnTheirUnitsAndDraw) {
  std::map<std::string, Variables> units;
  for (const ProgramContract& contract : Contracts()) units[contract.name] = Parse({contract.pass, contract.material});
  const engine::RenderHelper helper = PassHelper(true);
  test_support::PixelTarget target(16, 16, true);
  GLint defaultVao = 0;
  glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &defaultVao);
  GLuint vao = 0;
  glGenVertexArrays(1, &vao);
  const std::unique_ptr<TechniqueProvider> table = render_util::CreateTechniqueProvider(&m_textures);
  int members = 0;
  std::set<std::string> programs;
  for (int p = 0; p < kNumRenderPasses; ++p) {
    for (int t = 0; t < kNumMaterialTypes; ++t) {
      ITechnique* technique = table->Get(static_cast<::RenderPass>(p))[t];
      if (technique == nullptr) continue;
      ++members;
      const std::string name = "type " + std::to_string(t) + " pass " + std::to_string(p);
      std::unique_ptr<Material> material(mat_lib::CreateMaterial(static_cast<MaterialType>(t), 0));
      ReferenceMaps(*material);
      technique->Begin(helper);
      technique->BindMaterial(helper, material.get());
      GLint active = 0;
      glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
      EXPECT_EQ(active, GL_TEXTURE0) << name;

      GLint id = 0;
      glGetIntegerv(GL_CURRENT_PROGRAM, &id);
      const std::string program = Programs().FindProgramName(static_cast<GLuint>(id));
      programs.insert(program);
      ASSERT_EQ(units.count(program), 1u) << name << " draws with " << program << ", which has no contract";
      for (const auto& u : Active(static_cast<GLuint>(id), false)) {
        if (IsSampler(u.second.type)) {
          EXPECT_EQ(u.second.unit, units[program][u.first].unit) << name << " " << u.first;
        }
      }

      // One triangle with the technique's vertex attributes, its instance
      // attributes as constant values (the identity matrix).
      glBindVertexArray(vao);
      std::vector<GLuint> buffers(static_cast<std::size_t>(technique->GetNumVertexAttrs()));
      glGenBuffers(static_cast<GLsizei>(buffers.size()), buffers.data());
      for (int i = 0; i < technique->GetNumVertexAttrs(); ++i) {
        const int size = technique->GetVertexAttrSize(i);
        const std::vector<float> values = {0, 0, 0, 1, 1, 0, 0, 1, 0, 1, 0, 1};
        std::vector<float> data;
        for (int vertex = 0; vertex < 3; ++vertex) {
          data.insert(data.end(), values.begin() + vertex * 4, values.begin() + vertex * 4 + size);
        }
        glBindBuffer(GL_ARRAY_BUFFER, buffers[static_cast<std::size_t>(i)]);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(),
                     GL_STATIC_DRAW);
        const GLuint location = static_cast<GLuint>(technique->GetVertexAttrLocation(i));
        glVertexAttribPointer(location, size, GL_FLOAT, GL_FALSE, 0, nullptr);
        glEnableVertexAttribArray(location);
      }
      for (int i = 0; i < technique->GetNumInstAttrs(); ++i) {
        const VertexAttr a = technique->GetInstAttr(i);
        for (int j = 0; j < a.arrSize; ++j) {
          const bool matrix = a.arrSize == 4;
          glVertexAttrib4f(static_cast<GLuint>(a.location + j), !matrix || j == 0 ? 1.0f : 0.0f,
                           !matrix || j == 1 ? 1.0f : 0.0f, !matrix || j == 2 ? 1.0f : 0.0f, 1.0f);
        }
      }
      glDrawArrays(technique->GetPrimitiveMode(), 0, 3);
      EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << name;
      glBindBuffer(GL_ARRAY_BUFFER, 0);
      glBindVertexArray(static_cast<GLuint>(defaultVao));
      glDeleteBuffers(static_cast<GLsizei>(buffers.size()), buffers.data());
      technique->UnbindMaterial(helper, material.get());
      technique->End(helper);
    }
  }
  glDeleteVertexArrays(1, &vao);
  EXPECT_EQ(members, 125);
  std::set<std::string> contracted;
  for (const ProgramContract& contract : Contracts()) contracted.insert(contract.name);
  EXPECT_EQ(programs, contracted) << "the table draws with every program of a contract";
  EXPECT_EQ(programs.size(), 45u);
}

}  // namespace
