// The render helper's setters: what each pass's program receives, the fog by
// geometry quality, and the texture units they leave.

#include "game/engine/renderhelper.h"

#include "game/engine/hdrhelper.h"
#include "game/engine/lighthelper.h"
#include "game/engine/shadowmap.h"
#include "game/engine/ssaohelper.h"
#include "game/globalsettings.h"
#include "lib/renderer/texturemanager.h"

#include "render_pass_test_util.h"

#include <memory>

namespace {

using engine::RenderHelper;
using render_pass_test::GetInteger;

// FogDistances maps a far distance and a quality to where the fog begins and ends. Qualities 0 to
// 2 widen a band around half the far distance (100, 340, then 500 of 1000), while 3 moves it
// nearer, to 125 to 375.
TEST(RenderHelperFogTest, FogBeginsAndGrowsByGeometryQuality) {
  struct Case {
    int quality;
    CVec2f fogDist;
  };
  // The qualities -1 and 7 lie outside the handled range: a negative one gets the values of 0, and
  // one above 3 gets those of 2, not of 3.
  const Case cases[] = {{-1, CVec2f(450, 550)}, {0, CVec2f(450, 550)}, {1, CVec2f(330, 670)},
                        {2, CVec2f(250, 750)},  {3, CVec2f(125, 375)}, {7, CVec2f(250, 750)}};
  for (const Case& c : cases) {
    const CVec2f fogDist = RenderHelper::FogDistances(1000.0f, c.quality);
    EXPECT_NEAR(fogDist.x, c.fogDist.x, 1e-3) << c.quality;
    EXPECT_NEAR(fogDist.y, c.fogDist.y, 1e-3) << c.quality;
  }
}

// Every uniform a pass may set, read back through GL.
const char* const kAllUniformsFragment =
    "#version 150 core\n"
    "uniform mat4 projView;\n"
    "uniform mat4 viewInverse;\n"
    "uniform mat4 proj;\n"
    "uniform mat4 view;\n"
    "uniform vec3 camPos;\n"
    "uniform vec3 lightDir;\n"
    "uniform samplerCube lightTex0;\n"
    "uniform samplerCube lightTex1;\n"
    "uniform float lightScale;\n"
    "uniform sampler2DShadow depthTex;\n"
    "uniform mat4 lightMat;\n"
    "uniform sampler2D ssaoTex;\n"
    "uniform vec4 viewport;\n"
    "uniform vec2 nearFar;\n"
    "uniform float exposure;\n"
    "uniform vec3 fogColor;\n"
    "uniform float fogDensity;\n"
    "uniform vec2 fogDist;\n"
    "out vec4 color;\n"
    "void main() {\n"
    "  vec4 m = projView[0] + viewInverse[1] + proj[2] + view[3] + lightMat[0];\n"
    "  vec4 t = texture(lightTex0, lightDir) + texture(lightTex1, camPos) + texture(ssaoTex, nearFar);\n"
    "  float s = texture(depthTex, fogColor) * lightScale * exposure * fogDensity;\n"
    "  color = m + t + viewport + vec4(s) + fogDist.xyxy;\n"
    "}\n";

// Keeps one camera, one light setup and a probe program in use. Each test runs a setter and reads
// the uniforms back by name, so nothing has to be drawn.
class RenderHelperTest : public render_pass_test::GameFolderTest {
 protected:
  RenderHelperTest()
      : m_camera(64, 48, DegToRad(30.0f), 1.0f, 1000.0f, CVec3f(-50, -50, 50), CVec3f(0, 0, 0), CVec3f(0, 0, 1)),
        m_program(test_support::BuildProgram(test_support::kPositionVertexSource, kAllUniformsFragment)) {
    m_light.lightDir = CVec3f(0.3213938f, 0.5566704f, 0.7660444f);
    m_light.lightTex0 = "env/shadow.hdr";
    m_light.lightTex1 = "env/sun.hdr";
    m_light.lightScale = 2.4f;
    m_lightHelper = std::make_unique<engine::LightHelper>(&m_textures, &m_light);
    m_hdr = std::make_unique<engine::CHdrHelper>();
    m_shadow = std::make_unique<engine::ShadowMap>();
    // glUniform calls write to the program in use, so a test that runs another pass in between
    // must make this one current again before it calls a setter.
    glUseProgram(m_program.GetId());
  }
  // Runs before the members are destroyed, so the program is out of use and the texture units are
  // empty when their owners go. Both targets are cleared because units 6 and 7 feed 2D samplers,
  // and 8 and 9 cube samplers.
  ~RenderHelperTest() override {
    glUseProgram(0);
    for (int unit = 6; unit <= 9; ++unit) {
      glActiveTexture(GL_TEXTURE0 + unit);
      glBindTexture(GL_TEXTURE_2D, 0);
      glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    }
    glActiveTexture(GL_TEXTURE0);
  }

  // The helper gets raw pointers into the fixture, which keeps ownership. A null ssao selects the
  // path of a frame without SSAO.
  RenderHelper MakeHelper(engine::SsaoHelper* ssao = nullptr) {
    return RenderHelper(m_camera, m_lightHelper.get(), &m_fogColor, m_hdr.get(), m_shadow.get(), ssao);
  }

  // GL writes as many floats as the uniform has, so a vec4 has room for everything from a float
  // up. The components left over keep the default of CVec4f, which the fogDist comparison below
  // expects to be zero.
  CVec4f Get(const char* name) {
    CVec4f v;
    glGetUniformfv(m_program.GetId(), m_program.GetUniformLocation(name), &v.x);
    return v;
  }
  CMat4f GetMatrix(const char* name) {
    CMat4f m;
    glGetUniformfv(m_program.GetId(), m_program.GetUniformLocation(name), m.m);
    return m;
  }
  // Starts at -1 because a failed query leaves the value untouched, and 0 would pass for a real
  // texture unit.
  GLint GetUnit(const char* name) {
    GLint unit = -1;
    glGetUniformiv(m_program.GetId(), m_program.GetUniformLocation(name), &unit);
    return unit;
  }

  CCamera m_camera;
  CVec3f m_fogColor{0.5f, 0.5f, 0.5f};
  engine::LightSettings m_light;
  TextureManager m_textures;
  // Declared after m_light and m_textures, whose addresses it is given, so it is destroyed before
  // them.
  std::unique_ptr<engine::LightHelper> m_lightHelper;
  std::unique_ptr<engine::CHdrHelper> m_hdr;
  std::unique_ptr<engine::ShadowMap> m_shadow;
  engine::Program m_program;
};

TEST_F(RenderHelperTest, MainPassWithoutSsaoSetsEveryInputAndLeavesUnitZeroActive) {
  GetAppConfig().geometryQuality = 1;
  // What earlier passes left on units 0 and 6.
  GLuint left[2] = {0, 0};
  glGenTextures(2, left);
  glActiveTexture(GL_TEXTURE6);
  glBindTexture(GL_TEXTURE_2D, left[1]);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, left[0]);
  // Starts on a unit that is neither 0 nor 6, so the check for unit 0 below shows that SetUniforms
  // switched to it.
  glActiveTexture(GL_TEXTURE3);
  const RenderHelper helper = MakeHelper();
  helper.SetUniforms(m_program);
  EXPECT_EQ(GetInteger(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
  EXPECT_EQ(GetInteger(GL_TEXTURE_BINDING_2D), static_cast<GLint>(left[0]));
  EXPECT_EQ(GetUnit("ssaoTex"), 6) << "not unit 0, whatever it holds";
  glActiveTexture(GL_TEXTURE6);
  EXPECT_EQ(GetInteger(GL_TEXTURE_BINDING_2D), 0) << "nothing on unit 6 without SSAO";
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glDeleteTextures(2, left);
  EXPECT_EQ(GetMatrix("projView"), m_camera.viewProj);
  EXPECT_EQ(GetMatrix("viewInverse"), m_camera.invView);
  EXPECT_EQ(Get("lightDir").Xyz(), m_light.lightDir);
  EXPECT_EQ(GetUnit("lightTex0"), 8);
  EXPECT_EQ(GetUnit("lightTex1"), 9);
  EXPECT_EQ(GetUnit("depthTex"), 7);
  EXPECT_EQ(GetMatrix("lightMat"), m_shadow->GetLightMat());
  // Without SSAO the viewport is all -1, a value that the reciprocal sizes set with SSAO cannot
  // take.
  EXPECT_EQ(Get("viewport"), CVec4f(-1, -1, -1, -1));
  EXPECT_EQ(Get("exposure").x, 1.0f);
  EXPECT_EQ(Get("fogColor").Xyz(), m_fogColor);
  EXPECT_EQ(Get("fogDensity").x, 1.0f);
  EXPECT_NEAR(Get("fogDist").x, 330.0f, 1e-3);
  EXPECT_NEAR(Get("fogDist").y, 670.0f, 1e-3);
  // The configuration is global and outlives the test, so the default is put back for the tests
  // that follow.
  GetAppConfig().geometryQuality = AppConfig().geometryQuality;
  EXPECT_TRUE(helper.IsMultisampled()) << "the window has 4 samples";
  EXPECT_EQ(helper.GetAlphaScale(), 1.0f);
}

TEST_F(RenderHelperTest, MainPassWithSsaoTakesItsResultAndViewport) {
  engine::SsaoHelper ssao(nullptr);
  test_support::PixelTarget frame(64, 48);
  glViewport(0, 0, 64, 48);
  // Prepare and Finish run with no drawing between them, which is enough to give the helper a
  // result texture and a viewport to hand on.
  ssao.Prepare(1.0f, 1000.0f);
  ssao.Finish(m_camera.fovy);
  glDisable(GL_SCISSOR_TEST);
  glUseProgram(m_program.GetId());
  const RenderHelper helper = MakeHelper(&ssao);
  EXPECT_FALSE(helper.IsMultisampled()) << "the pixel target has one sample";
  helper.SetUniforms(m_program);
  EXPECT_EQ(GetUnit("ssaoTex"), 6);
  // The first two components are the reciprocals of the frame size: pixel x = 32 times 1/64 gives
  // 0.5, the middle of the texture.
  EXPECT_EQ(Get("viewport"), CVec4f(1.0f / 64, 1.0f / 48, 0, 0));
}

TEST_F(RenderHelperTest, OtherPassesSetTheirUniformsAndLeaveTheActiveUnit) {
  engine::SsaoHelper ssao(nullptr);
  test_support::PixelTarget frame(64, 48);
  ssao.Prepare(1.0f, 1001.0f);
  ssao.Finish(m_camera.fovy);
  glDisable(GL_SCISSOR_TEST);
  glUseProgram(m_program.GetId());
  const RenderHelper helper = MakeHelper(&ssao);
  // Unit 3 stays active through all the setters below, so the single check at the end covers every
  // one of them.
  glActiveTexture(GL_TEXTURE3);

  helper.SetDepthPassUniforms(m_program);
  EXPECT_EQ(GetMatrix("projView"), m_camera.viewProj);
  EXPECT_EQ(Get("camPos").Xyz(), m_camera.eye);
  EXPECT_EQ(Get("lightDir").Xyz(), m_light.lightDir);

  helper.SetSsaoPassUniforms(m_program);
  EXPECT_EQ(GetMatrix("proj"), m_camera.proj);
  EXPECT_EQ(GetMatrix("view"), m_camera.view);
  // The range given to Prepare yields 1 / (1001 - 1) = 0.001. The camera's own range of 1 to 1000
  // would give 1/999.
  EXPECT_FLOAT_EQ(Get("nearFar").y, 0.001f);

  // Set after the helper was made, so the helper has to read the exposure when the setter is
  // called, not when it is constructed.
  m_hdr->SetExposure(2.0f);
  helper.SetExposureUniform(m_program);
  EXPECT_EQ(Get("exposure").x, 2.0f);

  helper.SetColorPassUniforms(m_program);
  // The colour pass turns the fog off with a density of 0. The calls after it must bring the
  // density back to 1, or the fog would stay off in later passes.
  EXPECT_EQ(Get("fogDensity").x, 0.0f);
  EXPECT_EQ(Get("fogDist"), CVec4f(0, 1, 0, 0));

  helper.SetCblendPassUniforms(m_program);
  helper.SetCameraUniforms(m_program);
  helper.SetFogUniforms(m_program);
  EXPECT_EQ(Get("fogDensity").x, 1.0f);
  EXPECT_EQ(GetInteger(GL_ACTIVE_TEXTURE), GL_TEXTURE3);
  glActiveTexture(GL_TEXTURE0);
}

// GL ignores a glUniform call for location -1, so a setter need not know which uniforms a program
// has. The SSAO helper has not been through Prepare here either.
TEST_F(RenderHelperTest, ProgramWithoutTheUniformsTakesEverySetter) {
  engine::Program plain(test_support::BuildColorProgram());
  engine::SsaoHelper ssao(nullptr);
  glUseProgram(plain.GetId());
  const RenderHelper helper = MakeHelper(&ssao);
  helper.SetUniforms(plain);
  helper.SetDepthPassUniforms(plain);
  helper.SetSsaoPassUniforms(plain);
  helper.SetColorPassUniforms(plain);
  helper.SetCblendPassUniforms(plain);
  helper.SetExposureUniform(plain);
  // GL keeps an error flag until it is read, so one query at the end catches an error from any of
  // the setters.
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
