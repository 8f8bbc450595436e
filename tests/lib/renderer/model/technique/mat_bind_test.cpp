// The shared material bindings on a program of the test's own that declares
// every uniform they set: the values they upload, the GL state they change and
// give back, and the instance-attribute fetchers.
#include "lib/renderer/model/technique/mat_bind.h"

#include "gl_call_recorder.h"
#include "gl_test_support.h"
#include "model_draw_support.h"

#include "game/engine/program.h"
#include "lib/model/modelinstance.h"
#include "lib/renderer/model/technique/lod_scale.h"
#include "lib/renderer/texturemanager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using test_support::GLCallRecorder;

// Nothing is drawn with this program; the vertex stage is there so that it links and its uniforms
// can be set and read back.
const char* const kVertex =
    "#version 150 core\n"
    "in vec2 attrPosition;\n"
    "void main() { gl_Position = vec4(attrPosition, 0.0, 1.0); }\n";

// Every uniform of the bindings, all used.
const char* const kFragment =
    "#version 150 core\n"
    "struct FadeOut { vec2 fadeOutDist; };\n"
    "struct Alpha { float alphaScale; };\n"
    "struct Billboard { vec4 texCoords[7]; vec4 dimFadeIn; vec4 coordsOH; float heightOH; };\n"
    "uniform FadeOut fadeOutDists[3];\n"
    "uniform Alpha alphaScales[3];\n"
    "uniform Billboard billboards[2];\n"
    "uniform int flipNormal;\n"
    "uniform vec2 fadeOutDist;\n"
    "uniform float alphaScale;\n"
    "uniform float alphaThreshold;\n"
    "uniform vec4 matCoeff;\n"
    "uniform float lightScale;\n"
    "uniform ivec2 opSettings, opSettings1, opSettings2;\n"
    "uniform vec2 opScale, opScale1, opScale2;\n"
    "uniform float opOpacity, opOpacity1, opOpacity2;\n"
    "uniform float normalScale, cblendScale;\n"
    "uniform vec3 dirtColor, rustColor;\n"
    "uniform float dirtScale, rustScale, dirtOpacity, rustOpacity;\n"
    "uniform float cblendScales[4];\n"
    "uniform sampler2D tex;\n"
    "out vec4 fragColor;\n"
    "void main() {\n"
    "  float s = float(flipNormal) + fadeOutDist.x + alphaScale + alphaThreshold + matCoeff.x + lightScale;\n"
    "  for (int i = 0; i < 3; ++i) s += fadeOutDists[i].fadeOutDist.y + alphaScales[i].alphaScale;\n"
    "  for (int i = 0; i < 2; ++i) {\n"
    "    for (int k = 0; k < 7; ++k) s += billboards[i].texCoords[k].w;\n"
    "    s += billboards[i].dimFadeIn.w + billboards[i].coordsOH.w + billboards[i].heightOH;\n"
    "  }\n"
    "  s += float(opSettings.x + opSettings1.x + opSettings2.x) + opScale.x + opScale1.x + opScale2.x;\n"
    "  s += opOpacity + opOpacity1 + opOpacity2 + normalScale + cblendScale + dirtColor.x + rustColor.x;\n"
    "  s += dirtScale + rustScale + dirtOpacity + rustOpacity;\n"
    "  for (int i = 0; i < 4; ++i) s += cblendScales[i];\n"
    "  fragColor = texture(tex, vec2(0.5)) * s;\n"
    "}\n";

// The constructor makes the program current because glUniform calls act on the current program.
// The bindings under test and Mark rely on that, while the readers name the program by its id.
class MatBindTest : public test_support::GLTest {
 protected:
  MatBindTest()
      : m_program(test_support::BuildProgram(kVertex, kFragment)),
        m_camera(test_support::OrthoCamera(128, 128, 4.0f)),
        m_helper(m_camera, nullptr, &m_fogColor, nullptr, nullptr, nullptr) {
    glUseProgram(m_program.GetId());
  }
  // Runs before the members are destroyed, so m_program is no longer current when it goes; GL puts
  // off deleting a program that is in use.
  ~MatBindTest() override { glUseProgram(0); }

  // The buffer has room for 16 floats, as GL writes the whole uniform whatever count says; it is
  // cut to count afterwards. A name the linker dropped has location -1 and fails the expectation,
  // which is why kFragment adds every uniform to its result.
  std::vector<float> Floats(const std::string& name, int count) {
    std::vector<float> values(16, 0.0f);
    const GLint location = glGetUniformLocation(m_program.GetId(), name.c_str());
    EXPECT_GE(location, 0) << name;
    glGetUniformfv(m_program.GetId(), location, values.data());
    values.resize(static_cast<std::size_t>(count));
    return values;
  }
  float Float(const std::string& name) { return Floats(name, 1)[0]; }
  // Room for four ints, enough for the int and ivec2 uniforms and the sampler that the tests read.
  // There is no location check here, so a wrong name leaves zeros.
  std::vector<int> Ints(const std::string& name, int count) {
    std::vector<GLint> values(4, 0);
    glGetUniformiv(m_program.GetId(), glGetUniformLocation(m_program.GetId(), name.c_str()), values.data());
    return std::vector<int>(values.begin(), values.begin() + count);
  }
  // A value that no binding uploads, to see what a binding leaves alone.
  void Mark(const std::string& name, int count) {
    const GLint location = glGetUniformLocation(m_program.GetId(), name.c_str());
    const float marks[4] = {-7, -7, -7, -7};
    // Only counts 1 and 2 are handled; any other count uploads nothing and leaves the old value in
    // place.
    if (count == 1) glUniform1fv(location, 1, marks);
    if (count == 2) glUniform2fv(location, 1, marks);
  }

  engine::Program m_program;
  engine::View m_camera;
  // Declared before m_helper, which is given its address: members are initialised in the order of
  // their declaration.
  CVec3f m_fogColor = CVec3f(0.5f, 0.5f, 0.5f);
  engine::RenderHelper m_helper;
};

typedef std::vector<float> Values;

TEST_F(MatBindTest, TwoSidednessTurnsCullingOffAndFlipsNormals) {
  struct Case {
    bool twoSided;
    bool flipNormal;
    bool cullingAfterBind;
    int flip;
  };
  // Culling follows twoSided alone, while the normals flip if either flag is set. Both flags
  // together still give 1; they do not cancel out.
  const Case cases[] = {{false, false, true, 0},
                        {false, true, true, 1},
                        {true, false, false, 1},
                        {true, true, false, 1}};
  for (const Case& c : cases) {
    const prop::TwoSidedNess record{c.twoSided, c.flipNormal};
    // Each row starts with culling on, so a one-sided record has to leave it on and a two-sided
    // one has to turn it off.
    glEnable(GL_CULL_FACE);
    BindTwoSidedness(m_program, record);
    EXPECT_EQ(glIsEnabled(GL_CULL_FACE) == GL_TRUE, c.cullingAfterBind) << c.twoSided << c.flipNormal;
    EXPECT_EQ(Ints("flipNormal", 1)[0], c.flip) << c.twoSided << c.flipNormal;
    UnbindTwoSidedness(record);
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE)) << c.twoSided << c.flipNormal;
  }
  // After a two-sided material culling is on, whatever it was before.
  glDisable(GL_CULL_FACE);
  BindTwoSidedness(m_program, prop::TwoSidedNess{true, false});
  UnbindTwoSidedness(prop::TwoSidedNess{true, false});
  EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
  // Leaves culling off, which is GL's initial state.
  glDisable(GL_CULL_FACE);
}

TEST_F(MatBindTest, PolygonOffsetCallsAndThePassRule) {
  // NaN compares unequal to 0, so an offset with a NaN in it counts as an offset and takes the
  // same path as a non-zero one.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Expected calls are built with the recorder's own formatter, so the comparison covers function,
  // arguments and order.
  const std::string enable = GLCallRecorder::Line("glEnable", {GL_POLYGON_OFFSET_FILL});
  const std::string disable = GLCallRecorder::Line("glDisable", {GL_POLYGON_OFFSET_FILL});
  const std::string maskOff = GLCallRecorder::Line("glDepthMask", {GL_FALSE});
  const std::string maskOn = GLCallRecorder::Line("glDepthMask", {GL_TRUE});
  struct Case {
    prop::PolygonOffset offset;
    std::vector<std::string> bind;
    std::vector<std::string> unbind;
    bool inDepthPasses;
  };
  // With both numbers 0 no call is made and the flag plays no part. One non-zero number is enough,
  // as in {0, 2} and {1, 0}. Without forced depth writes the depth mask goes off as well, and the
  // material is left out of the depth passes; unbinding restores the mask first and then disables
  // the offset.
  const Case cases[] = {
      {{0, 0, false}, {}, {}, true},
      {{0, 0, true}, {}, {}, true},
      {{0, 2, true}, {GLCallRecorder::Line("glPolygonOffset", {0, 2}), enable}, {disable}, true},
      {{1, 0, false}, {GLCallRecorder::Line("glPolygonOffset", {1, 0}), enable, maskOff}, {maskOn, disable}, false},
      {{nan, 0, false},
       {GLCallRecorder::Line("glPolygonOffset", {GLCallRecorder::kNotFinite, 0}), enable, maskOff},
       {maskOn, disable},
       false},
      {{0, nan, true},
       {GLCallRecorder::Line("glPolygonOffset", {0, GLCallRecorder::kNotFinite}), enable},
       {disable},
       true},
  };
  for (const Case& c : cases) {
    const std::string what = std::to_string(c.offset.factor) + ", " + std::to_string(c.offset.units) + ", " +
                             std::to_string(c.offset.forceDepthWrite);
    std::vector<std::string> bind;
    std::vector<std::string> unbind;
    {
      GLCallRecorder recorder;
      recorder.SetLog(&bind);
      BindPolygonOffset(c.offset);
      // The state is looked at while the offset is still bound, as unbinding turns depth writes on
      // again. These queries add no line to the log.
      if (!c.bind.empty()) {
        EXPECT_TRUE(glIsEnabled(GL_POLYGON_OFFSET_FILL)) << what;
        GLboolean mask = GL_TRUE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
        EXPECT_EQ(mask == GL_TRUE, c.offset.forceDepthWrite) << what;
      }
      // The same recorder goes on with a second list, which separates the calls of unbinding from
      // those of binding.
      recorder.SetLog(&unbind);
      UnbindPolygonOffset(c.offset);
    }
    EXPECT_EQ(bind, c.bind) << what;
    EXPECT_EQ(unbind, c.unbind) << what;
    EXPECT_EQ(IsDrawnInDepthPasses(c.offset), c.inDepthPasses) << what;
    EXPECT_FALSE(glIsEnabled(GL_POLYGON_OFFSET_FILL)) << what;
  }
}

TEST_F(MatBindTest, AlphaTestByPassAndFramebuffer) {
  // The test window has sample buffers; the pixel target has none.
  const engine::RenderHelper multisampled(m_camera, nullptr, &m_fogColor, nullptr, nullptr, nullptr);
  // This helper was made before the target below and keeps its answer after the target is in
  // place, so both kinds can be used side by side in the table.
  ASSERT_TRUE(multisampled.IsMultisampled());
  test_support::PixelTarget target(16, 16);
  const engine::RenderHelper single(m_camera, nullptr, &m_fogColor, nullptr, nullptr, nullptr);
  ASSERT_FALSE(single.IsMultisampled());
  struct Case {
    const char* what;
    // The pass is a template argument of the bindings, so each row holds pointers to the
    // instantiations of its pass.
    void (*bind)(engine::Program&, const prop::AlphaTest&, const engine::RenderHelper&);
    void (*unbind)(const prop::AlphaTest&, const engine::RenderHelper&);
    bool prefersCoverage;
    const engine::RenderHelper* helper;
    float threshold;
    GLenum enabled;  // 0: none
  };
  // Coverage needs three things: the MAIN pass, the material's preference and sample buffers. If
  // only the sample buffers are missing, the binding falls back to the threshold 0.3 and enables
  // nothing. MAIN without the preference blends. In both GL-state cases the threshold is 0, so the
  // shader's test does not cut what coverage or blending handles. DEPTH and COLOR use the
  // threshold alone.
  const Case cases[] = {
      {"DEPTH", &BindAlphaTest<RenderPass::DEPTH>, &UnbindAlphaTest<RenderPass::DEPTH>, true, &multisampled, 0.3f, 0},
      {"COLOR", &BindAlphaTest<RenderPass::COLOR>, &UnbindAlphaTest<RenderPass::COLOR>, false, &single, 0.3f, 0},
      {"MAIN coverage", &BindAlphaTest<RenderPass::MAIN>, &UnbindAlphaTest<RenderPass::MAIN>, true, &multisampled, 0.0f,
       GL_SAMPLE_ALPHA_TO_COVERAGE},
      {"MAIN no sample buffers", &BindAlphaTest<RenderPass::MAIN>, &UnbindAlphaTest<RenderPass::MAIN>, true, &single,
       0.3f, 0},
      {"MAIN blend", &BindAlphaTest<RenderPass::MAIN>, &UnbindAlphaTest<RenderPass::MAIN>, false, &multisampled, 0.0f,
       GL_BLEND},
  };
  for (const Case& c : cases) {
    const prop::AlphaTest test{c.prefersCoverage, 0.3f, false};
    std::vector<std::string> log;
    GLCallRecorder recorder;
    recorder.SetLog(&log);
    c.bind(m_program, test, *c.helper);
    // The upload and this read leave no line in the log, so the checks below see state changes
    // only.
    EXPECT_FLOAT_EQ(Float("alphaThreshold"), c.threshold) << c.what;
    if (c.enabled != 0) {
      EXPECT_EQ(log, std::vector<std::string>{GLCallRecorder::Line("glEnable", {c.enabled})}) << c.what;
    } else {
      EXPECT_TRUE(log.empty()) << c.what;
    }
    // Emptied so that the log holds nothing but the calls of unbinding.
    log.clear();
    c.unbind(test, *c.helper);
    if (c.enabled != 0) {
      EXPECT_EQ(log, std::vector<std::string>{GLCallRecorder::Line("glDisable", {c.enabled})}) << c.what;
    } else {
      EXPECT_TRUE(log.empty()) << c.what;
    }
  }
}

TEST_F(MatBindTest, FadeOutRangesScaleWithTheViewport) {
  // Taken for the 128 by 128 viewport of m_camera. At quality 2, s is 228 / 768 = 0.296875.
  const float s = CalcLodDistanceScale(128, 128);
  Mark("fadeOutDists[2].fadeOutDist", 2);
  BindFadeOutRange(m_program, prop::FadeOutRange{100, 300}, m_helper);
  // The far end scaled, then one over the scaled length. At quality 2 this is 89.0625 and 1 /
  // (89.0625 - 29.6875), about 0.0168. The comparison is exact, so a form that rounds differently,
  // such as 200 * s, could miss it.
  const Values v = {300 * s, 1 / (300 * s - 100 * s)};
  EXPECT_EQ(Floats("fadeOutDist", 2), v);
  // The single form also fills element 0 of the array, so a program that declares only the array
  // gets the range too.
  EXPECT_EQ(Floats("fadeOutDists[0].fadeOutDist", 2), v);
  EXPECT_EQ(Floats("fadeOutDists[2].fadeOutDist", 2), Values({-7, -7}));

  // Start and end are equal, so the factor is 1 / 0; the infinity is uploaded as it is, not
  // clamped.
  BindFadeOutRange(m_program, prop::FadeOutRange{50, 50}, m_helper);
  EXPECT_TRUE(std::isinf(Floats("fadeOutDist", 2)[1])) << "no fade length: an infinite factor";

  // Overwrites what the single form left here, so a stray write by the list form would show.
  Mark("fadeOutDist", 2);
  BindFadeOutRanges(m_program, {prop::FadeOutRange{0, 10}, prop::FadeOutRange{20, 40}}, m_helper);
  EXPECT_EQ(Floats("fadeOutDists[0].fadeOutDist", 2), Values({10 * s, 1 / (10 * s)}));
  EXPECT_EQ(Floats("fadeOutDists[1].fadeOutDist", 2), Values({40 * s, 1 / (40 * s - 20 * s)}));
  // Element 2 still has its mark from the start: a list of two does not touch the rest of the
  // array.
  EXPECT_EQ(Floats("fadeOutDists[2].fadeOutDist", 2), Values({-7, -7}));
  EXPECT_EQ(Floats("fadeOutDist", 2), Values({-7, -7})) << "the list form sets elements only";

  // Element 0 holds 10 * s from the list above and is marked again; without that an upload of the
  // same value would go unseen.
  Mark("fadeOutDists[0].fadeOutDist", 2);
  BindFadeOutRanges(m_program, {}, m_helper);
  EXPECT_EQ(Floats("fadeOutDists[0].fadeOutDist", 2), Values({-7, -7})) << "an empty list uploads nothing";
}

TEST_F(MatBindTest, AlphaScalesTakeTheHelpersFactor) {
  // With a factor of 1 the uploaded numbers equal the material's, which the exact comparisons
  // below depend on.
  ASSERT_EQ(m_helper.GetAlphaScale(), 1.0f);
  BindAlphaScale(m_program, prop::AlphaScale{0.4f}, m_helper);
  EXPECT_EQ(Float("alphaScale"), 0.4f);
  // As with the fade-out range, the single form writes both the plain uniform and element 0 of the
  // array.
  EXPECT_EQ(Float("alphaScales[0].alphaScale"), 0.4f);
  Mark("alphaScale", 1);
  // Element 2 lies past the two-entry list and has to keep its mark, and so does the plain
  // uniform.
  Mark("alphaScales[2].alphaScale", 1);
  BindAlphaScales(m_program, {prop::AlphaScale{0.25f}, prop::AlphaScale{0.75f}}, m_helper);
  EXPECT_EQ(Float("alphaScales[0].alphaScale"), 0.25f);
  EXPECT_EQ(Float("alphaScales[1].alphaScale"), 0.75f);
  EXPECT_EQ(Float("alphaScales[2].alphaScale"), -7.0f);
  EXPECT_EQ(Float("alphaScale"), -7.0f);
  Mark("alphaScales[0].alphaScale", 1);
  BindAlphaScales(m_program, {}, m_helper);
  EXPECT_EQ(Float("alphaScales[0].alphaScale"), -7.0f);
}

TEST_F(MatBindTest, RecordsBecomeTheirUniforms) {
  BindBasicProps(m_program, prop::BasicProps{CVec4f(1, 2, 3, 4)});
  EXPECT_EQ(Floats("matCoeff", 4), Values({1, 2, 3, 4}));
  BindLightScale(m_program, prop::LightScale{3.5f});
  EXPECT_EQ(Float("lightScale"), 3.5f);
  BindNormalScale(m_program, prop::NormalScale{0.8f});
  EXPECT_EQ(Float("normalScale"), 0.8f);

  typedef prop::Operation O;
  // All three operations are bound before any is read, each with different values, so a binding
  // that writes to another one's uniforms is noticed.
  BindOperation(m_program, O{O::Op::OVERLAY, O::Mode::WORLD_XY, CVec2f(2, 3), 0.5f});
  BindOperation1(m_program, O{O::Op::MULTIPLICATION, O::Mode::NORMAL, CVec2f(4, 5), 0.25f});
  BindOperation2(m_program, O{O::Op::LINEAR_BURN, O::Mode::TEXCOORD, CVec2f(6, 7), 0.75f});
  // The settings pair is the operation and then the mode, as the enumerators' numbers: OVERLAY is
  // 2 and WORLD_XY is 1. These numbers go to the shader as they are, so reordering either enum
  // changes what is uploaded.
  EXPECT_EQ(Ints("opSettings", 2), std::vector<int>({2, 1}));
  EXPECT_EQ(Floats("opScale", 2), Values({2, 3}));
  EXPECT_EQ(Float("opOpacity"), 0.5f);
  EXPECT_EQ(Ints("opSettings1", 2), std::vector<int>({1, 2}));
  EXPECT_EQ(Floats("opScale1", 2), Values({4, 5}));
  EXPECT_EQ(Float("opOpacity1"), 0.25f);
  EXPECT_EQ(Ints("opSettings2", 2), std::vector<int>({3, 0}));
  EXPECT_EQ(Floats("opScale2", 2), Values({6, 7}));
  EXPECT_EQ(Float("opOpacity2"), 0.75f);

  // The first list holds the scales and the second the colours. A colour without a scale still
  // gives scale 1; with several scales this binding takes the first.
  BindColorBlend(m_program, prop::ColorBlend{{}, {CVec3f(1, 0, 0)}});
  EXPECT_EQ(Float("cblendScale"), 1.0f) << "no albedo scale";
  BindColorBlend(m_program, prop::ColorBlend{{0.3f, 0.7f}, {}});
  EXPECT_EQ(Float("cblendScale"), 0.3f) << "the first one";

  // Colours, scales and opacities become uniforms. The age is not among them: SetDirtRustInstAttr
  // puts it into an instance attribute, so it can differ between instances.
  BindDirtRust(m_program, prop::DirtRust{CVec3f(0.1f, 0.2f, 0.3f), CVec3f(0.4f, 0.5f, 0.6f), 2, 3, 0.6f, 0.7f, 9});
  EXPECT_EQ(Floats("dirtColor", 3), Values({0.1f, 0.2f, 0.3f}));
  EXPECT_EQ(Floats("rustColor", 3), Values({0.4f, 0.5f, 0.6f}));
  EXPECT_EQ(Float("dirtScale"), 2.0f);
  EXPECT_EQ(Float("rustScale"), 3.0f);
  EXPECT_EQ(Float("dirtOpacity"), 0.6f);
  EXPECT_EQ(Float("rustOpacity"), 0.7f);
}

// One scale per layer, 1 where the material gives none, the rest ignored.
TEST_F(MatBindTest, ColourBlendScalesFillEveryLayer) {
  // Four entries, hence four scales. The numbers are instance-attribute slots, as
  // LayerColoursGoToTheirSlots shows, and not positions in "cblendScales", which is filled from 0
  // to 3 without gaps.
  const std::vector<int> layers = {0, 3, 4, 5};
  struct Case {
    std::vector<float> scales;
    Values expected;
  };
  const Case cases[] = {{{}, {1, 1, 1, 1}},
                        {{0.5f, 0.25f}, {0.5f, 0.25f, 1, 1}},
                        {{0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f}, {0.1f, 0.2f, 0.3f, 0.4f}}};
  // The rows share one program, so each has to overwrite all four elements left by the row before.
  // In the last row 0.5 and 0.6 have no layer and are dropped.
  for (const Case& c : cases) {
    BindColorBlendScales(m_program, prop::ColorBlend{c.scales, {}}, layers);
    Values uploaded;
    for (int i = 0; i < 4; ++i) uploaded.push_back(Float("cblendScales[" + std::to_string(i) + "]"));
    EXPECT_EQ(uploaded, c.expected) << c.scales.size() << " scales";
  }
}

// A program without "cblendScales" gets nothing: the uploads would land on the
// locations from 0, which are other uniforms.
TEST_F(MatBindTest, ColourBlendScalesWithoutTheArrayTouchNoOtherUniform) {
  engine::Program other(test_support::BuildProgram(kVertex,
                                                   "#version 150 core\n"
                                                   "uniform float a, b, c, d;\n"
                                                   "out vec4 fragColor;\n"
                                                   "void main() { fragColor = vec4(a, b, c, d); }\n"));
  // The marks go to the current program, so this one has to replace the fixture's first.
  glUseProgram(other.GetId());
  // A missing array has location -1. Adding a layer number of 1 to 3 to that would reach locations
  // 0 to 2, which are valid here, so GL would report no error; only the marks can reveal it.
  for (GLint location = 0; location < 4; ++location) glUniform1f(location, -7.0f);
  BindColorBlendScales(other, prop::ColorBlend{{0.5f}, {}}, {0, 3, 4, 5});
  for (GLint location = 0; location < 4; ++location) {
    float value = 0;
    glGetUniformfv(other.GetId(), location, &value);
    EXPECT_EQ(value, -7.0f) << "location " << location;
  }
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  // Puts the fixture's program back, so that the local one is not current when it is destroyed at
  // the end of the scope.
  glUseProgram(m_program.GetId());
}

TEST_F(MatBindTest, BillboardsFillTheirStructArray) {
  prop::Billboard first;
  first.dimension = CVec2f(3, 4);
  first.coordsOH = CVec4f(-1, -2, 1, 2);
  first.heightOH = 6;
  // The element number goes into x and 10 plus it into w, so a shifted or truncated array shows:
  // element 6 has to be {6, 0, 0, 16}.
  for (int k = 0; k < 7; ++k) first.texCoords[k] = CVec4f(k, 0, 0, 10.0f + k);
  first.fadeInStartAngle = 0.5f;
  first.fadeInEndAngle = 0.25f;
  // Equal to the first except for the height, which is what tells the two elements apart below.
  prop::Billboard second = first;
  second.heightOH = 8;
  // The single form fills element 0. Its dimFadeIn packs the two dimensions and then the start and
  // end angles, uploaded unchanged.
  BindBillboard(m_program, first);
  EXPECT_EQ(Floats("billboards[0].dimFadeIn", 4), Values({3, 4, 0.5f, 0.25f}));
  EXPECT_EQ(Floats("billboards[0].coordsOH", 4), Values({-1, -2, 1, 2}));
  EXPECT_EQ(Float("billboards[0].heightOH"), 6.0f);
  for (int k = 0; k < 7; ++k) {
    EXPECT_EQ(Floats("billboards[0].texCoords[" + std::to_string(k) + "]", 4), Values({float(k), 0, 0, 10.0f + k}));
  }
  // The order is reversed on purpose: element 0 held height 6 and now has to change to 8, so a
  // leftover value cannot pass.
  BindBillboards(m_program, {second, first});
  EXPECT_EQ(Float("billboards[0].heightOH"), 8.0f);
  EXPECT_EQ(Float("billboards[1].heightOH"), 6.0f);
  // The last texture coordinate of the last element, to see that the second struct is filled to
  // its end.
  EXPECT_EQ(Floats("billboards[1].texCoords[6]", 4), Values({6, 0, 0, 16}));
}

TEST_F(MatBindTest, BindMapPutsTheTextureOnItsUnitAndLeavesItActive) {
  TextureManager textures;
  engine::TextureDesc desc;
  desc.fileName = "?test-map";
  Texture texture;
  texture.target = GL_TEXTURE_2D;
  glGenTextures(1, &texture.id);
  // Registers the texture under its description, which is the key BindMap looks it up by; no image
  // file is involved.
  textures.AddCustom(desc, texture);
  BindMap(m_program, desc, "tex", 11, &textures);
  GLint active = 0;
  glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
  EXPECT_EQ(active, GL_TEXTURE0 + 11);
  // The binding query answers for the active unit, which the check above has shown to be unit 11.
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ(static_cast<GLuint>(bound), texture.id);
  // A sampler uniform holds the plain unit number, 11, not GL_TEXTURE0 + 11.
  EXPECT_EQ(Ints("tex", 1)[0], 11);
  // Unbinding acts on the active unit, so it has to come before the switch back to unit 0.
  glBindTexture(GL_TEXTURE_2D, 0);
  glActiveTexture(GL_TEXTURE0);
  textures.RemoveRef(desc);
}

TEST_F(MatBindTest, BindMapOfAnUnreferencedTextureIsAnAssertion) {
  const TextureManager textures;
  engine::TextureDesc desc;
  desc.fileName = "never.tga";
  // A death test matches only what the child process writes to stderr. The dup2 call sends the
  // child's stdout there too, so the assertion text is found on either stream; the parent's
  // streams stay as they are.
  EXPECT_DEATH((dup2(2, 1), BindMap(m_program, desc, "tex", 0, &textures)), "it != m_textures.end()");
}

TEST(MatBindInstanceTest, DefaultColourAndAgeGoToTheirSlots) {
  ModelInstance instance;
  // An instance attribute is found in two steps: attrPos[slot] is an offset into attr, and the
  // floats start there. Without a colour the slot is still filled, with -1 in all three channels.
  SetColorBlendInstAttr(prop::ColorBlend{{}, {}}, instance);
  EXPECT_EQ(std::vector<float>(instance.attr.begin() + instance.attrPos[0],
                               instance.attr.begin() + instance.attrPos[0] + 3),
            Values({-1, -1, -1}))
      << "no colour";
  // The same instance is set a second time; the slot then has to give the new colour, and the
  // second colour of the list is not used.
  SetColorBlendInstAttr(prop::ColorBlend{{}, {CVec3f(0.1f, 0.2f, 0.3f), CVec3f(1, 1, 1)}}, instance);
  EXPECT_EQ(std::vector<float>(instance.attr.begin() + instance.attrPos[0],
                               instance.attr.begin() + instance.attrPos[0] + 3),
            Values({0.1f, 0.2f, 0.3f}))
      << "the first colour";
  prop::DirtRust dirt;
  dirt.age = 0.6f;
  SetDirtRustInstAttr(dirt, instance);
  // Two slots now: the colour at 0 and the age, a single float, at 1.
  ASSERT_EQ(instance.attrPos.size(), 2u);
  EXPECT_EQ(instance.attr[instance.attrPos[1]], 0.6f);
}

// The layers' colours go to their slots, (-1, -1, -1) for a layer without one.
TEST(MatBindInstanceTest, LayerColoursGoToTheirSlots) {
  ModelInstance instance;
  SetColorBlendInstAttrs(prop::ColorBlend{{}, {CVec3f(0.1f, 0.2f, 0.3f)}}, {0, 3, 4, 5}, instance);
  // The highest slot named is 5, so the table has 6 entries; slots 1 and 2, which no layer uses,
  // stay at -1.
  ASSERT_EQ(instance.attrPos.size(), 6u);
  // Only for slots that are set: an offset of -1 would start before the vector's first element.
  const auto slot = [&](int s) {
    return Values(instance.attr.begin() + instance.attrPos[s], instance.attr.begin() + instance.attrPos[s] + 3);
  };
  EXPECT_EQ(slot(0), Values({0.1f, 0.2f, 0.3f}));
  for (int s : {3, 4, 5}) EXPECT_EQ(slot(s), Values({-1, -1, -1})) << s;
  EXPECT_EQ(instance.attrPos[1], -1);
  EXPECT_EQ(instance.attrPos[2], -1);
}

TEST(MatBindInstanceTest, AttributeFetchersPreferTheInstancesOwnSlot) {
  ModelInstance defaults;
  defaults.SetInstAttr(0, CVec3f(7, 8, 9));
  defaults.SetInstAttr(1, 5.0f);
  const std::vector<float> attr = {1, 2, 3, 4};
  // The instance's slot 0 starts at offset 1 of attr, and slot 1 is there but unset.
  const std::vector<int> own = {1, -1};
  // Slot 0 of the instance (at 1), slot 1 unset: the default's.
  EXPECT_EQ(GetAttrOrDefault(attr.data(), own.data(), 2, 0, defaults), attr.data() + 1);
  // Slot 1 is inside the instance's table but holds -1, so the value comes from the defaults,
  // where it is 5.
  EXPECT_EQ(*GetAttrOrDefault(attr.data(), own.data(), 2, 1, defaults), 5.0f);
  // With a count of 0 the lookup goes straight to the defaults and does not read through the null
  // pointers.
  EXPECT_EQ(*GetAttrOrDefault(nullptr, nullptr, 0, 0, defaults), 7.0f) << "an instance without slots";
  EXPECT_EQ(GetAttr(attr.data(), own.data(), 2, 0), attr.data() + 1);
}

TEST(MatBindInstanceTest, FetchingASlotNoOneSetIsAnAssertion) {
  const std::vector<float> attr = {1, 2, 3};
  const std::vector<int> pos = {0, -1};
  // The pattern is a regular expression, so the brackets in the next expectation are escaped.
  // Index 2 is past the two entries; index 1 is inside the table but unset, which is a different
  // assertion.
  EXPECT_DEATH((dup2(2, 1), GetAttr(attr.data(), pos.data(), 2, 2)), "posIdx < attrCount");
  EXPECT_DEATH((dup2(2, 1), GetAttr(attr.data(), pos.data(), 2, 1)), "attrPos\\[posIdx\\] >= 0");
  const ModelInstance empty;
  // Slot 1 passes the instance's own bound and is unset, so the lookup moves on to the defaults;
  // these have no slots at all, and the bound check fails there.
  EXPECT_DEATH((dup2(2, 1), GetAttrOrDefault(attr.data(), pos.data(), 2, 1, empty)), "posIdx < attrCount");
}

}  // namespace
