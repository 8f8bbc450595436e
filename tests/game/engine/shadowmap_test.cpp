// The shadow map: its size, the light fit (orthographic and trapezoidal) as pure
// maths, and the GL state around the depth pass.

#include "game/engine/shadowmap.h"

#include "game/engine/passquad.h"
#include "game/engine/program.h"
#include "game/engine/programmanager.h"

#include "render_pass_test_util.h"

#include <array>
#include <cmath>

namespace {

using engine::ShadowMap;
using render_pass_test::GetBox;
using render_pass_test::GetInteger;
using render_pass_test::LedgerBytes;
using test_support::GLTest;

TEST(ShadowMapSizeTest, CoversOneAndAHalfTimesTheWindowInPowersOfTwo) {
  struct Case {
    int width, height, quality, maxTextureSize, size;
  };
  const Case cases[] = {
      {1024, 768, 1, 16384, 2048}, {1024, 768, 0, 16384, 1024}, {1024, 768, 2, 16384, 4096},
      {1024, 768, 2, 2048, 2048},  {20, 20, 1, 16384, 64},      {20, 20, 0, 16384, 32},
      {0, 0, 1, 16384, 64},        {1366, 100, 1, 16384, 4096}, {1024, 768, 5, 16384, 16384},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShadowMap::CalcSize(c.width, c.height, c.quality, c.maxTextureSize), c.size)
        << c.width << " x " << c.height << " quality " << c.quality;
  }
}

TEST(ShadowMapFitTest, ShadowDistanceIsShortestLookingAlongTheLight) {
  const CVec3f toLight = CVec3f(0.3f, 0.5f, 0.8f).Normalized();
  // Looking towards the light (or across it): as far as 800 times the near distance (at least 8).
  EXPECT_FLOAT_EQ(ShadowMap::CalcShadowDistance(toLight, toLight, 1.0f, 100000.0f), 6400.0f);
  EXPECT_FLOAT_EQ(ShadowMap::CalcShadowDistance(toLight, toLight, 10.0f, 5000.0f), 5000.0f);
  // Looking the way the light travels.
  EXPECT_NEAR(ShadowMap::CalcShadowDistance(toLight, -toLight, 1.0f, 5000.0f), 8.0f / 1.01f * 8.0f, 1e-3);
  EXPECT_NEAR(ShadowMap::CalcShadowDistance(toLight, -toLight, 1.0f, 50.0f), 50.0f, 1e-5);
}

// The example: apex (0, -1), near edge from (1, 0) to (-1, 0), far-negative corner
// (4, 3): clip x = -x, clip y = 1 - 5y/3, w = y + 1.
TEST(ShadowMapFitTest, TrapezoidToSquareMapsTheCornersToTheSquare) {
  const CMat4f n = ShadowMap::TrapezoidToSquare(CVec2f(0, -1), CVec2f(4, 3), CVec2f(-1, 0), CVec2f(1, 0));
  struct Case {
    CVec2f p;
    CVec2f square;
  };
  const Case corners[] = {{CVec2f(1, 0), CVec2f(-1, 1)},
                          {CVec2f(-1, 0), CVec2f(1, 1)},
                          {CVec2f(4, 3), CVec2f(-1, -1)},
                          {CVec2f(-4, 3), CVec2f(1, -1)}};
  for (const Case& c : corners) {
    const CVec4f clip = n * CVec4f(c.p.x, c.p.y, 0.75f, 1.0f);
    EXPECT_NEAR(clip.x / clip.w, c.square.x, 1e-5) << c.p.x << ", " << c.p.y;
    EXPECT_NEAR(clip.y / clip.w, c.square.y, 1e-5) << c.p.x << ", " << c.p.y;
    EXPECT_FLOAT_EQ(clip.z, 0.75f) << "z passes unchanged";
  }
  const CVec4f clip = n * CVec4f(0.5f, 2.0f, 0.0f, 1.0f);
  EXPECT_NEAR(clip.x, -0.5f, 1e-5);
  EXPECT_NEAR(clip.y, 1.0f - 5.0f * 2.0f / 3.0f, 1e-5);
  EXPECT_NEAR(clip.w, 3.0f, 1e-5);
  EXPECT_EQ(n * CVec4f(0, 0, 1, 0), CVec4f(0, 0, 1, 0)) << "the third column is (0, 0, 1, 0)";
  EXPECT_EQ((n * CVec4f(0, -1, 0, 1)).w, 0.0f) << "the apex goes to infinity";
}

// A near section of 2 x 1 around the origin and a far section of 8 x 1 around
// (0, 10): with the light across the view the centre line is the y axis.
const CVec2f kSections[8] = {CVec2f(-1, -0.5f), CVec2f(1, -0.5f), CVec2f(1, 0.5f),  CVec2f(-1, 0.5f),
                             CVec2f(-4, 9.5f),  CVec2f(4, 9.5f),  CVec2f(4, 10.5f), CVec2f(-4, 10.5f)};

TEST(ShadowMapFitTest, TrapezoidPutsTheFocusAtEightyPercentAndHoldsEveryPoint) {
  const ShadowMap::Trapezoid t = ShadowMap::FitTrapezoid(kSections, 0.25f, 1.0f);
  // lambda = 11, delta = 0.25 * 10 + 0.5 = 3, eta = 0.4 * 11 * 3 / (1.6 * 11 - 6).
  EXPECT_NEAR(t.apex.x, 0.0f, 1e-5);
  EXPECT_NEAR(t.apex.y, -0.5f - 13.2f / 11.6f, 1e-5);
  EXPECT_NEAR(t.nearPositive.x, -1.0f, 1e-5);
  EXPECT_NEAR(t.nearPositive.y, -0.5f, 1e-5);
  EXPECT_NEAR(t.nearNegative.x, 1.0f, 1e-5);
  EXPECT_NEAR(t.farNegative.y, 10.5f, 1e-4);
  EXPECT_NEAR(t.farNegative.x, -t.farPositive.x, 1e-4);

  const CMat4f n = ShadowMap::TrapezoidToSquare(t.apex, t.farNegative, t.nearPositive, t.nearNegative);
  // The focus point, a quarter of the way from the near to the far centre, lands
  // at 80 % of the way from the near edge (1) to the far edge (-1).
  const CVec4f focus = n * CVec4f(0.0f, 2.5f, 0.0f, 1.0f);
  EXPECT_NEAR(focus.y / focus.w, -0.6f, 1e-5);
  for (const CVec2f& q : kSections) {
    const CVec4f clip = n * CVec4f(q.x, q.y, 0.0f, 1.0f);
    EXPECT_GT(clip.w, 0.0f);
    EXPECT_LE(std::abs(clip.x / clip.w), 1.0f + 1e-5f) << q.x << ", " << q.y;
    EXPECT_LE(std::abs(clip.y / clip.w), 1.0f + 1e-5f) << q.x << ", " << q.y;
  }
}

TEST(ShadowMapFitTest, LightAlongTheCentreLineGivesARectangle) {
  const ShadowMap::Trapezoid t = ShadowMap::FitTrapezoid(kSections, 0.25f, 0.0f);
  EXPECT_LT(t.apex.y, -1e5f) << "the apex moves far away";
  EXPECT_NEAR(t.nearPositive.x, t.farPositive.x, 1e-3);
  EXPECT_NEAR(t.nearNegative.x, t.farNegative.x, 1e-3);
  // So the map is orthographic: the focus, 3 of the 11 units from the near line
  // to the far one, lands 3/11 of the way from 1 to -1.
  const CMat4f n = ShadowMap::TrapezoidToSquare(t.apex, t.farNegative, t.nearPositive, t.nearNegative);
  const CVec4f focus = n * CVec4f(0.0f, 2.5f, 0.0f, 1.0f);
  EXPECT_NEAR(focus.y / focus.w, 1.0f - 2.0f * 3.0f / 11.0f, 1e-3);
}

TEST(ShadowMapFitTest, LightNearlyParallelToTheUpVectorStillGivesAView) {
  for (const CVec3f& toLight : {CVec3f(1, 0, 0), CVec3f(-1, 0, 0), CVec3f(1, 1e-6f, 0)}) {
    const CMat4f view = ShadowMap::CalcLightView(toLight);
    for (float e : view.m) EXPECT_TRUE(std::isfinite(e)) << toLight.x;
    // The light looks along -toLight: view space -z.
    const CVec3f ahead = TransformPoint(view, -1.0f * toLight);
    EXPECT_NEAR(ahead.z, -1.0f, 1e-5);
  }
}

// The region that receives shadows, as the light fit cuts it from the frustum.
struct Region {
  CVec3f points[8];
};

Region CutRegion(const CCamera& view, const CVec3f corners[8], float zNear, float zFar, const CVec3f& toLight) {
  const float reach =
      ShadowMap::CalcShadowDistance(toLight.Normalized(), (view.target - view.eye).Normalized(), zNear, zFar) / zNear;
  Region r;
  for (int i = 0; i < 4; ++i) {
    r.points[i] = corners[i];
    r.points[i + 4] = view.eye + reach * (corners[i] - view.eye);
  }
  return r;
}

// A view camera looking at the origin and its frustum around the editor's box
// from (-50, -50, 0) to (50, 50, 50).
struct Frustum {
  explicit Frustum(const CVec3f& eye)
      : view(256, 192, DegToRad(30.0f), 1.0f, 5000.0f, eye, CVec3f(0, 0, 0), CVec3f(0, 0, 1)),
        nearFar(CalcFrustumCorners(CVec3f(-50, -50, 0), CVec3f(50, 50, 50), 0.0f, view.near, view.view, view.fovy,
                                   view.width, view.height, corners)) {}

  CCamera view;
  CVec3f corners[8];
  CVec2f nearFar;
};

// The editor's sun.
engine::LightSettings MakeLight() {
  engine::LightSettings light;
  light.lightDir = CVec3f(0.3213938f, 0.5566704f, 0.7660444f);
  return light;
}

// For light from every side and a few views, both fits hold the whole region
// inside the map, depth included, and the warp puts the near section at its near
// edge, also when the light comes from beyond the far section.
TEST(ShadowMapFitTest, LightMatrixHoldsTheShadowedRegionFromEverySide) {
  for (const CVec3f& eye : {CVec3f(-50, -50, 50), CVec3f(80, 10, 5), CVec3f(0.5f, 0.5f, 120)}) {
    const Frustum f(eye);
    for (int azimuth = 0; azimuth < 360; azimuth += 30) {
      for (int elevation = -75; elevation <= 90; elevation += 15) {
        const float a = DegToRad(static_cast<float>(azimuth));
        const float e = DegToRad(static_cast<float>(elevation));
        const CVec3f toLight(std::cos(a) * std::cos(e), std::sin(a) * std::cos(e), std::sin(e));
        const Region region = CutRegion(f.view, f.corners, f.nearFar.x, f.nearFar.y, toLight);
        for (bool trapezoid : {false, true}) {
          const ShadowMap::LightFit fit =
              ShadowMap::FitLight(toLight, f.corners, f.nearFar.x, f.nearFar.y, trapezoid, f.view);
          const CMat4f lightMat = fit.proj * fit.view;
          float nearSectionY = 0.0f;
          float farSectionY = 0.0f;
          for (int i = 0; i < 8; ++i) {
            const CVec4f clip = lightMat * CVec4f(region.points[i], 1.0f);
            (i < 4 ? nearSectionY : farSectionY) += clip.y / clip.w;
            ASSERT_GT(clip.w, 0.0f) << azimuth << " " << elevation << " " << trapezoid;
            ASSERT_LE(std::abs(clip.x / clip.w), 1.0f + 1e-3f) << azimuth << " " << elevation << " " << trapezoid;
            ASSERT_LE(std::abs(clip.y / clip.w), 1.0f + 1e-3f) << azimuth << " " << elevation << " " << trapezoid;
            // Depth is orthographic in both: the clip z itself, not divided by w.
            const float depth = trapezoid ? clip.z : clip.z / clip.w;
            ASSERT_LE(std::abs(depth), 1.0f + 1e-3f) << azimuth << " " << elevation << " " << trapezoid;
          }
          // The warp gives its texels to the near section (the near edge maps to y = 1).
          if (trapezoid) {
            ASSERT_GT(nearSectionY, farSectionY) << azimuth << " " << elevation;
          }
        }
      }
    }
  }
}

class ShadowMapTest : public GLTest {};

TEST_F(ShadowMapTest, LedgerFollowsTheMapFromMadeToGone) {
  test_support::PixelTarget frame(8, 8);
  const GLint frameBuffer = GetInteger(GL_DRAW_FRAMEBUFFER_BINDING);
  {
    ShadowMap map;
    EXPECT_EQ(GetInteger(GL_DRAW_FRAMEBUFFER_BINDING), frameBuffer);
    EXPECT_EQ(GetInteger(GL_READ_FRAMEBUFFER_BINDING), frameBuffer);
    EXPECT_EQ(map.GetSize(), 64);
    EXPECT_EQ(LedgerBytes("Shadow map"), 64u * 64 * 4);
    map.ChangeSize(100, 40, 1);
    EXPECT_EQ(map.GetSize(), 256);
    EXPECT_EQ(LedgerBytes("Shadow map"), 256u * 256 * 4);
  }
  EXPECT_EQ(LedgerBytes("Shadow map"), 0u);
}

TEST_F(ShadowMapTest, PrepareBindsAClearedMapAndEndRestoresTheFrame) {
  test_support::PixelTarget frame(64, 48);
  const GLint frameBuffer = GetInteger(GL_DRAW_FRAMEBUFFER_BINDING);
  glViewport(4, 6, 50, 30);
  glEnable(GL_SCISSOR_TEST);
  ShadowMap map;
  map.SetSize(128);

  const Frustum f(CVec3f(-50, -50, 50));
  const engine::LightSettings light = MakeLight();
  CCamera lightCamera = f.view;
  CCamera& filled = map.Prepare(lightCamera, light, f.corners, f.nearFar.x, f.nearFar.y, true, f.view);
  EXPECT_EQ(&filled, &lightCamera);
  EXPECT_NE(GetInteger(GL_DRAW_FRAMEBUFFER_BINDING), frameBuffer);
  EXPECT_EQ(GetBox(GL_VIEWPORT), (std::array<GLint, 4>{0, 0, 128, 128}));
  EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
  // The light camera: the light's matrices, the view's eye.
  EXPECT_EQ(lightCamera.viewProj, map.GetLightMat());
  EXPECT_EQ(lightCamera.view, ShadowMap::CalcLightView(light.lightDir.Normalized()));
  EXPECT_EQ(lightCamera.eye, f.view.eye);
  // The map was cleared to the far depth.
  float depth = 0.0f;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(GetInteger(GL_DRAW_FRAMEBUFFER_BINDING)));
  glReadPixels(64, 64, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
  EXPECT_EQ(depth, 1.0f);

  map.End();
  EXPECT_EQ(GetInteger(GL_DRAW_FRAMEBUFFER_BINDING), frameBuffer);
  EXPECT_EQ(GetBox(GL_VIEWPORT), (std::array<GLint, 4>{4, 6, 50, 30}));
  EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
  EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
  glDisable(GL_SCISSOR_TEST);
}

TEST_F(ShadowMapTest, SetUniformsBindsTheMapOnUnitSevenAndLeavesUnitZeroActive) {
  const GL::ProgramPtr linked = test_support::BuildProgram(
      "#version 150 core\n"
      "in vec2 attrPosition;\n"
      "uniform mat4 lightMat;\n"
      "out vec4 l;\n"
      "void main() { l = lightMat * vec4(attrPosition, 0.0, 1.0); gl_Position = vec4(attrPosition, 0.0, 1.0); }\n",
      "#version 150 core\n"
      "uniform sampler2DShadow depthTex;\n"
      "in vec4 l;\n"
      "out vec4 color;\n"
      "void main() { color = vec4(texture(depthTex, l.xyz)); }\n");
  engine::Program program(linked);
  engine::Program plain(test_support::BuildColorProgram());
  ShadowMap map;
  glActiveTexture(GL_TEXTURE3);
  glUseProgram(program.GetId());
  map.SetUniforms(program);
  EXPECT_EQ(GetInteger(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
  glActiveTexture(GL_TEXTURE7);
  EXPECT_EQ(static_cast<GLuint>(GetInteger(GL_TEXTURE_BINDING_2D)), map.GetDepthTexture());
  glBindTexture(GL_TEXTURE_2D, 0);
  glActiveTexture(GL_TEXTURE0);
  GLint unit = -1;
  glGetUniformiv(program.GetId(), program.GetUniformLocation("depthTex"), &unit);
  EXPECT_EQ(unit, 7);
  CMat4f lightMat;
  glGetUniformfv(program.GetId(), program.GetUniformLocation("lightMat"), lightMat.m);
  EXPECT_EQ(lightMat, map.GetLightMat());
  // A program without the uniforms takes the setter without effect.
  glUseProgram(plain.GetId());
  map.SetUniforms(plain);
  glActiveTexture(GL_TEXTURE7);
  glBindTexture(GL_TEXTURE_2D, 0);
  glActiveTexture(GL_TEXTURE0);
  glUseProgram(0);
}

}  // namespace

// A shadow lookup compares with the depth the map holds: the map of a depth
// pass that wrote 0.5 everywhere shadows a reference of 0.99 and lights one of 0.2.
TEST_F(ShadowMapTest, ShadowLookupComparesWithTheDepthOfTheMap) {
  engine::Program program(test_support::BuildProgram(
      test_support::kPositionVertexSource,
      "#version 150 core\n"
      "uniform sampler2DShadow depthTex;\n"
      "out vec4 color;\n"
      "void main() { color = vec4(texture(depthTex, vec3(0.5, 0.5, 0.99)), texture(depthTex, vec3(0.5, 0.5, 0.2)), "
      "0.0, 1.0); }\n"));
  ShadowMap map;
  test_support::PixelTarget frame(8, 8);
  const Frustum f(CVec3f(-50, -50, 50));
  CCamera lightCamera = f.view;
  map.Prepare(lightCamera, MakeLight(), f.corners, f.nearFar.x, f.nearFar.y, true, f.view);
  glClearDepth(0.5);
  glClear(GL_DEPTH_BUFFER_BIT);
  glClearDepth(1.0);
  map.End();
  glDisable(GL_SCISSOR_TEST);
  glUseProgram(program.GetId());
  map.SetUniforms(program);
  const engine::PassQuad quad(-1.0f, 1.0f);
  quad.Draw({program.GetAttribLocation("attrPosition")});
  const std::array<std::uint8_t, 4> lookups = frame.ReadPixel(4, 4);
  EXPECT_EQ(lookups[0], 0) << "behind the depth of the map: shadowed";
  EXPECT_EQ(lookups[1], 255) << "in front of it: lit";
  glUseProgram(0);
  glActiveTexture(GL_TEXTURE7);
  glBindTexture(GL_TEXTURE_2D, 0);
  glActiveTexture(GL_TEXTURE0);
}

class ShadowMapDebugTest : public render_pass_test::GameFolderTest {};

TEST_F(ShadowMapDebugTest, DebugViewShowsTheMapTheFrustumAndTheTrapezoid) {
  const Frustum f(CVec3f(-50, -50, 50));
  const engine::LightSettings light = MakeLight();
  ShadowMap map;
  test_support::PixelTarget frame(128, 128);
  CCamera lightCamera = f.view;
  map.Prepare(lightCamera, light, f.corners, f.nearFar.x, f.nearFar.y, true, f.view);
  map.End();
  glDisable(GL_SCISSOR_TEST);
  map.DrawDebug(CMat4f::Ortho(0, 128, 0, 128, -1, 1), 0, 0, 128, 128, light, f.corners, f.nearFar.x, true);
  int grey = 0;
  int red = 0;
  int green = 0;
  for (int y = 0; y < 128; ++y) {
    for (int x = 0; x < 128; ++x) {
      const std::array<std::uint8_t, 4> p = frame.ReadPixel(x, y);
      grey += p[0] == 255 && p[1] == 255 && p[2] == 255 ? 1 : 0;  // the cleared map: depth 1
      red += p[0] == 255 && p[1] == 0 && p[2] == 0 ? 1 : 0;
      green += p[0] == 0 && p[1] == 255 && p[2] == 0 ? 1 : 0;
    }
  }
  EXPECT_GT(grey, 128 * 64);
  EXPECT_GT(red, 64);
  EXPECT_GT(green, 64);
  EXPECT_EQ(GetInteger(GL_CURRENT_PROGRAM), 0);
}
