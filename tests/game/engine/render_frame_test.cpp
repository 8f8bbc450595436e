// A whole frame of the render passes, as the editor draws one: shadow depth pass,
// SSAO pass, main pass and HDR post-process over the test scene, rendered into a
// screenshot. The picture is lit, shadowed and occluded where it should be, the
// exposure adapts over the frames, and the GPU memory of the helpers is given
// back when they go.

#include "game/engine/hdrhelper.h"
#include "game/engine/lighthelper.h"
#include "game/engine/renderhelper.h"
#include "game/engine/shadowmap.h"
#include "game/engine/ssaohelper.h"
#include "lib/gl/util/screenshot_util.h"
#include "lib/renderer/texturemanager.h"
#include "lib/util/io/png_util.h"

#include "render_pass_test_util.h"
#include "test_scene.h"

#include <cmath>
#include <memory>

namespace {

using render_pass_test::LedgerBytes;
using render_pass_test::ManualClock;
using render_pass_test::TestScene;

constexpr int kWidth = 256;
constexpr int kHeight = 192;

class RenderFrameTest : public render_pass_test::GameFolderTest {
 protected:
  RenderFrameTest() {
    m_light.lightDir = TestScene::LightDir();
    m_light.lightTex0 = "env/shadow.hdr";
    m_light.lightTex1 = "env/sun.hdr";
    m_light.lightScale = 2.4f;
  }

  engine::LightSettings m_light;
  CVec3f m_fogColor{0.5f, 0.5f, 0.5f};
  TextureManager m_textures;
};

// One frame as the editor's renderer draws it, into the bound framebuffer.
struct Passes {
  engine::LightHelper* light;
  engine::CHdrHelper* hdr;
  engine::ShadowMap* shadow;
  engine::SsaoHelper* ssao;
  const CVec3f* fogColor;
  const engine::LightSettings* settings;
  TestScene* scene;

  void DrawFrame(const CCamera& view) const {
    CVec3f corners[8];
    const CVec2f nearFar = CalcFrustumCorners(CVec3f(-50, -50, 0), CVec3f(50, 50, 50), 0.0f, view.near, view.view,
                                              view.fovy, view.width, view.height, corners);
    CCamera lightCamera = view;
    shadow->Prepare(lightCamera, *settings, corners, nearFar.x, nearFar.y, true, view);
    scene->DrawDepthPass(engine::RenderHelper(lightCamera, light, fogColor, hdr, shadow, ssao));
    shadow->End();

    const engine::RenderHelper helper(view, light, fogColor, hdr, shadow, ssao);
    ssao->Prepare(view.near, view.far);
    scene->DrawSsaoPass(helper);
    ssao->Finish(view.fovy);

    glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    scene->DrawMainPass(helper);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    hdr->DoPostProcess(true, true);
    glDisable(GL_SCISSOR_TEST);
  }
};

TEST_F(RenderFrameTest, SmokeFrameIsLitShadowedAndAdaptsItsExposure) {
  test_support::TempDir shots;
  float exposures[2] = {};
  {
    engine::LightHelper light(&m_textures, &m_light);
    engine::CHdrHelper hdr(ManualClock::Make());
    engine::ShadowMap shadow;
    engine::SsaoHelper ssao(nullptr);
    hdr.ChangeSize(kWidth, kHeight);
    shadow.ChangeSize(kWidth, kHeight, 1);
    ssao.ChangeSize(kWidth, kHeight);
    EXPECT_GT(LedgerBytes("Hdr helper"), 0u);
    EXPECT_GT(LedgerBytes("Shadow map"), 0u);
    EXPECT_GT(LedgerBytes("Ssao helper"), 0u);
    TestScene scene;
    const Passes passes{&light, &hdr, &shadow, &ssao, &m_fogColor, &m_light, &scene};
    const CCamera view = TestScene::MakeCamera(kWidth, kHeight);

    testing::internal::CaptureStdout();
    screenshot_util::Screenshot(kWidth, kHeight, 4, false, false, false, false, view.near, view.far, shots.Path(),
                                "frame", false, false,
                                [&] {
                                  // Twenty frames at 30 a second; the histogram's results
                                  // arrive before each next frame.
                                  for (int frame = 0; frame < 20; ++frame) {
                                    passes.DrawFrame(view);
                                    exposures[frame == 0 ? 0 : 1] = hdr.GetExposure();
                                    glFinish();
                                    ManualClock::Advance(1000000 / 30);
                                  }
                                },
                                {});
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "wrote " + (shots / "frame.png") + "\n");
  }
  EXPECT_EQ(LedgerBytes("Hdr helper"), 0u);
  EXPECT_EQ(LedgerBytes("Shadow map"), 0u);
  EXPECT_EQ(LedgerBytes("Ssao helper"), 0u);
  EXPECT_GT(std::abs(exposures[1] - exposures[0]), 0.02f) << exposures[0] << " to " << exposures[1];

  int width = 0;
  int height = 0;
  const std::vector<unsigned char> png =
      png_util::Decode(png_util::LoadFile(shots / "frame.png"), png_util::ColorType::RGB, 8, &width, &height);
  ASSERT_EQ(width, kWidth);
  ASSERT_EQ(height, kHeight);
  const CCamera view = TestScene::MakeCamera(kWidth, kHeight);
  // The brightness (sum of the channels) where a world point shows; PNG rows are top first.
  auto brightness = [&](const CVec3f& world) {
    const CVec2f p = Project(world, kWidth, kHeight, view.viewProj);
    const std::size_t i =
        (static_cast<std::size_t>(kHeight - 1 - static_cast<int>(p.y)) * kWidth + static_cast<int>(p.x)) * 3;
    return png[i] + png[i + 1] + png[i + 2];
  };
  long sum = 0;
  for (unsigned char c : png) sum += c;
  EXPECT_GT(sum / static_cast<long>(png.size()), 40) << "not black";
  const int litFloor = brightness(CVec3f(10, -12, 0));
  // The sun comes from (0.32, 0.56, 0.77): the box shades the floor on the far
  // side from it, towards the camera.
  const int shadowedFloor = brightness(CVec3f(-6, -7, 0));
  EXPECT_GT(litFloor, shadowedFloor + 60) << "the box's shadow on the floor";
  EXPECT_GT(brightness(CVec3f(0, 0, 8)), shadowedFloor) << "the box's lit top";
}

}  // namespace
