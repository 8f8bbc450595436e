// What sets the skinning family apart: the joint palette of each instance, and
// the physically based variants with their four colour-blend layers, which the
// technique table does not hold and which draw here with two small programs of
// a test program list.
#include "lib/renderer/model/technique/skinningtechnique.h"

#include "family_members.h"
#include "gl_call_recorder.h"
#include "lit_draw_support.h"

#include "game/engine/programmanager.h"

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

namespace {

using technique_test::Family;
using technique_test::Member;
using test_support::GLCallRecorder;
typedef std::vector<float> Values;

// The two programs of the physically based variants: the layer colours mixed
// over the albedo by the mask times each layer's scale (a layer of colour
// (-1, -1, -1) left out), times the occlusion; with a normal map its green
// times "normalScale" brightens the result.
test_support::TestProgram PhysicalTestProgram(const std::string& name, bool normalMap) {
  // An input that contributes to no output can be dropped when the program is linked, and its
  // location lookup then gives -1. Adding a millionth of the tangent to uv keeps attrTangent
  // active without a visible shift of the texture.
  const std::string tangentIn = normalMap ? "in vec4 attrTangent;\n" : "";
  const std::string tangentUse = normalMap ? " + attrTangent.xy * 1e-6" : "";
  const std::string normalDecl = normalMap ? "uniform sampler2D normalTex;\nuniform float normalScale;\n" : "";
  const std::string normalUse = normalMap ? "  c *= 1.0 + texture(normalTex, uv).g * normalScale;\n" : "";
  // attrInfluence holds joint, weight, joint, weight, so (0, 1, 0, 0) follows joint 0 alone. A
  // layer is mixed in by mask times scale: with a mask of 1 and a scale of 0.5 the result lies
  // halfway between the colour so far and the layer. Later layers cover earlier ones, so their
  // order matters. The -1 test looks at red only.
  return {name,
          "#version 150 core\n"
          "in vec3 attrPosition;\n"
          "in vec3 attrNormal;\n"
          "in vec2 attrTexCoord;\n"
          "in vec4 attrInfluence;\n" +
              tangentIn +
              "in vec3 instAttrCblendColors[4];\n"
              "uniform mat4 joints[40];\n"
              "uniform mat4 projView;\n"
              "out vec2 uv;\n"
              "out float facing;\n"
              "flat out vec3 layers[4];\n"
              "void main() {\n"
              "  mat4 m = joints[int(attrInfluence.x)] * attrInfluence.y + joints[int(attrInfluence.z)] * "
              "attrInfluence.w;\n"
              "  uv = attrTexCoord" +
              tangentUse +
              ";\n"
              "  facing = (mat3(m) * attrNormal).z;\n"
              "  for (int i = 0; i < 4; ++i) layers[i] = instAttrCblendColors[i];\n"
              "  gl_Position = projView * m * vec4(attrPosition, 1.0);\n"
              "}\n",
          "#version 150 core\n"
          "uniform sampler2D albedoTex;\n"
          "uniform sampler2D metalGlossAoTex;\n"
          "uniform sampler2D cblendTex;\n"
          "uniform float cblendScales[4];\n"
          "uniform int flipNormal;\n" +
              normalDecl +
              "in vec2 uv;\n"
              "in float facing;\n"
              "flat in vec3 layers[4];\n"
              "out vec4 fragColor;\n"
              "void main() {\n"
              "  if (flipNormal == 0 && facing < 0.0) discard;\n"
              "  vec3 c = texture(albedoTex, uv).rgb;\n"
              "  float mask = texture(cblendTex, uv).r;\n"
              "  for (int i = 0; i < 4; ++i) {\n"
              "    if (layers[i].r >= 0.0) c = mix(c, layers[i], mask * cblendScales[i]);\n"
              "  }\n"
              "  c *= texture(metalGlossAoTex, uv).b;\n" +
              normalUse +
              "  fragColor = vec4(c, 1.0);\n"
              "}\n"};
}

// The constructor writes the two programs and loads the list before a test body runs, so Make and
// ProgramId can rely on them. Materials handed out as raw pointers stay owned by the fixture.
class SkinningTechniqueTest : public test_support::LitDrawTest {
 protected:
  SkinningTechniqueTest() {
    // The path depends on the working directory. Its trailing slash is needed because the list's
    // name is appended to it as plain text.
    const std::string shaders = (boost::filesystem::current_path() / "res/shaders/").string();
    test_support::WriteProgramList(shaders,
                                   {PhysicalTestProgram("skinningPhysCblend4", false),
                                    PhysicalTestProgram("skinningPhysNrmlMapCblend4", true)},
                                   "test_shaders.txt");
    // The list has to be on disk by now, since Init is given its path.
    engine::ProgramManager::GetInstance().Init(shaders, shaders + "test_shaders.txt");
  }

  Member Make(::RenderPass pass, int variant) {
    return technique_test::MakeMember(Family::SKINNING, pass, variant, &m_textures);
  }
  // The change runs before ReferenceMaps, so the maps referenced are those the material ends up
  // with. The returned pointer is valid until the fixture is destroyed.
  const Material* MaterialOf(MaterialType type, const std::function<void(Material&)>& change = {}) {
    Material* material = physical_test::MakeMaterial(type);
    if (change) change(*material);
    ReferenceMaps(*material);
    m_materials.emplace_back(material);
    return material;
  }
  // The result of GetProgram is dereferenced unchecked, so the name must be one the program list
  // supplies.
  static GLuint ProgramId(const char* name) { return engine::ProgramManager::GetInstance().GetProgram(name)->GetId(); }

  std::vector<std::unique_ptr<Material>> m_materials;
};

TEST_F(SkinningTechniqueTest, PhysicalVariantsReadTheirLayersAsAnInstanceAttribute) {
  for (int v : {1, 2}) {
    const Member m = Make(::RenderPass::MAIN, v);
    EXPECT_STREQ(m.program, v == 1 ? "skinningPhysCblend4" : "skinningPhysNrmlMapCblend4");
    std::vector<const char*> names = {"attrPosition", "attrNormal", "attrTexCoord", "attrInfluence"};
    // The tangent goes last because the names are compared by index: it is vertex attribute 4 of
    // the technique, while its id, checked below, is 3.
    if (v == 2) names.push_back("attrTangent");
    ASSERT_EQ(m.technique->GetNumVertexAttrs(), static_cast<int>(names.size())) << v;
    for (std::size_t i = 0; i < names.size(); ++i) EXPECT_STREQ((*m.vertexAttrNames)[i], names[i]) << v;
    if (v == 2) {
      EXPECT_EQ(m.technique->GetVertexAttrId(4), 3) << "the tangent";
    }
    ASSERT_EQ(m.technique->GetNumInstAttrs(), 1);
    const VertexAttr a = m.technique->GetInstAttr(0);
    // Three floats per colour, an array of four colours, and a divisor of 1, which makes GL
    // advance the attribute once per instance instead of once per vertex.
    EXPECT_EQ(std::vector<int>({a.size, a.arrSize, a.location, a.divisor}),
              std::vector<int>({3, 4, glGetAttribLocation(ProgramId(m.program), "instAttrCblendColors"), 1}));
    // The getter belongs to the concrete template, whose variant must be a compile-time constant,
    // so each variant needs a cast of its own.
    const int cblendColorsIdx =
        v == 1 ? static_cast<SkinningTechnique<::RenderPass::MAIN, 1>&>(*m.technique).GetCblendColorsIdx()
               : static_cast<SkinningTechnique<::RenderPass::MAIN, 2>&>(*m.technique).GetCblendColorsIdx();
    EXPECT_EQ(cblendColorsIdx, 0);
    // The other passes are those of V 0.
    const char* const passPrograms[] = {"skinningDepth", "skinningSsao", "skinningColor"};
    for (::RenderPass pass : {::RenderPass::DEPTH, ::RenderPass::SSAO, ::RenderPass::COLOR}) {
      // MAIN is pass 0 and has no entry in passPrograms, hence the - 1: DEPTH, which is 1, reads
      // entry 0.
      EXPECT_STREQ(Make(pass, v).program, passPrograms[static_cast<int>(pass) - 1]) << v;
    }
  }
}

// The maps from unit 3 down to 0, one scale per layer ("cblendScales", 1 where
// the material has none, the fifth and sixth ignored) and the normal scale.
TEST_F(SkinningTechniqueTest, PhysicalVariantsBindTheirMapsAndScales) {
  const engine::RenderHelper helper = PassHelper(true);
  struct Case {
    int variant;
    std::vector<float> scales;
    Values uploaded;
    std::vector<int> units;
  };
  // The first case has too few scales and the second too many. Unit 2 is expected only from
  // variant 2, the one with a normal map.
  const Case cases[] = {{1, {0.5f, 0.25f}, {0.5f, 0.25f, 1, 1}, {3, 1, 0}},
                        {2, {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f}, {0.1f, 0.2f, 0.3f, 0.4f}, {3, 2, 1, 0}}};
  for (const Case& c : cases) {
    const Member m = Make(::RenderPass::MAIN, c.variant);
    const Material* material = MaterialOf(m.type, [&](Material& mat) {
      mat.GetProperty<prop::ColorBlend>("color_blend").albedoScales = c.scales;
      if (c.variant == 2) mat.GetProperty<prop::NormalScale>("normal_scale").normalScale = 0.7f;
    });
    // Begin stays outside the recording, so the log holds the calls of BindMaterial alone.
    m.technique->Begin(helper);
    const std::vector<std::string> log =
        test_support::RecordedCalls([&] { m.technique->BindMaterial(helper, material); });
    std::vector<std::string> expected;
    for (int unit : c.units) expected.push_back(GLCallRecorder::Line("glActiveTexture", {GL_TEXTURE0 + unit}));
    // The whole log is compared, so an additional recorded call or another order of units fails
    // too.
    EXPECT_EQ(log, expected) << c.variant << ": maps only, no offset";
    const GLuint program = ProgramId(m.program);
    Values scales;
    // The start value of -1 is no expected scale. If the uniform is not found, glGetUniformfv
    // raises an error and leaves the value alone, and the comparison below fails.
    for (int i = 0; i < 4; ++i) {
      float value = -1;
      // Each element of a uniform array is looked up under its own name, such as
      // "cblendScales[2]".
      glGetUniformfv(program, glGetUniformLocation(program, ("cblendScales[" + std::to_string(i) + "]").c_str()),
                     &value);
      scales.push_back(value);
    }
    EXPECT_EQ(scales, c.uploaded) << c.variant;
    if (c.variant == 2) {
      float normalScale = 0;
      glGetUniformfv(program, glGetUniformLocation(program, "normalScale"), &normalScale);
      EXPECT_EQ(normalScale, 0.7f);
    }
    m.technique->UnbindMaterial(helper, material);
    m.technique->End(helper);
  }
}

// A material with one colour gives layer 0 that colour and the other layers
// (-1, -1, -1); an instance that sets only slot 4 has its own colour in layer 2.
TEST_F(SkinningTechniqueTest, LayerColoursFallBackToTheMaterials) {
  const Material* one = MaterialOf(MaterialType::SKINNING_PHYS_CBLEND4, [](Material& mat) {
    mat.GetProperty<prop::ColorBlend>("color_blend").colors = {CVec3f(0.9f, 0.1f, 0.2f)};
  });
  const Material* four = MaterialOf(MaterialType::SKINNING_PHYS_CBLEND4, [](Material& mat) {
    mat.GetProperty<prop::ColorBlend>("color_blend").colors = {CVec3f(1, 1, 1), CVec3f(1, 1, 1), CVec3f(1, 1, 1),
                                                               CVec3f(1, 1, 1)};
  });
  ModelInstance own;
  // Layer 2 takes floats 6 to 8 of the twelve written out.
  own.SetInstAttr(4, CVec3f(0.3f, 0.4f, 0.5f));
  for (int v : {1, 2}) {
    const Member m = Make(::RenderPass::MAIN, v);
    // These defaults fill all four layers with white. If the next call replaced only the colours
    // its material has, layers 1 and 3 would still be white instead of -1.
    m.technique->SetDefaultInstAttrs(four);  // whose defaults must not survive
    m.technique->SetDefaultInstAttrs(one);
    // Four layers of three floats. The 99 appears in no expected value, so a float left unwritten
    // shows up.
    Values layers(12, 99.0f);
    const CMat4f joints[2] = {CMat4f::Identity(), CMat4f::Identity()};
    m.technique->InstAttrGetAttrs(joints, 2, own.attr.data(), own.attrPos.data(), static_cast<int>(own.attrPos.size()),
                                  {layers.data()});
    EXPECT_EQ(layers, Values({0.9f, 0.1f, 0.2f, -1, -1, -1, 0.3f, 0.4f, 0.5f, -1, -1, -1})) << v;
  }
}

// Every joint of a palette of 40 arrives in "joints", as it lies.
TEST_F(SkinningTechniqueTest, PaletteOfFortyJointsIsUploadedInFull) {
  std::vector<CMat4f> palette;
  // The last arguments vary with j (17 gives 17, 34 and 3), so a joint that lands in the wrong
  // place cannot pass for its neighbour.
  for (int j = 0; j < kMaxSkinningJoints; ++j) palette.push_back(test_support::ScaleMove(1, 1, 1, j, 2.0f * j, 3));
  const engine::RenderHelper helper = PassHelper(true);
  for (::RenderPass pass : technique_test::kPasses) {
    const Member m = Make(pass, 0);
    m.technique->Begin(helper);
    m.technique->BindInstance(palette.data(), kMaxSkinningJoints, nullptr, nullptr, 0);
    const GLuint program = ProgramId(m.program);
    // The first joint, one from the middle and the last. Joint 39 would be missing if the upload
    // stopped short.
    for (int j : {0, 17, 39}) {
      Values uploaded(16);
      glGetUniformfv(program, glGetUniformLocation(program, ("joints[" + std::to_string(j) + "]").c_str()),
                     uploaded.data());
      // GL returns a matrix in column order, so equality with the sixteen floats in memory also
      // shows that the upload did not transpose them.
      EXPECT_EQ(uploaded, Values(palette[j].m, palette[j].m + 16)) << m.Name() << " joint " << j;
    }
    m.technique->End(helper);
  }
}

TEST_F(SkinningTechniqueTest, PaletteOfMoreThanFortyJointsIsAnAssertion) {
  const Member m = Make(::RenderPass::MAIN, 0);
  // The palette really holds one joint more than the limit, so the count passed below matches the
  // memory behind it and only the limit is broken.
  const std::vector<CMat4f> palette(kMaxSkinningJoints + 1, CMat4f::Identity());
  m.technique->Begin(PassHelper(true));
  // EXPECT_DEATH matches what the dying process writes to stderr; dup2 points stdout there too, so
  // the message is found on either stream. The statement runs in a child process, so the technique
  // in this process is still between Begin and End afterwards.
  EXPECT_DEATH((dup2(2, 1), m.technique->BindInstance(palette.data(), kMaxSkinningJoints + 1, nullptr, nullptr, 0)),
               "count <= kMaxSkinningJoints");
  m.technique->End(PassHelper(true));
}

}  // namespace
