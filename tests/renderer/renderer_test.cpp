/*
 * Draws frames with the editor's renderer into an offscreen target and checks single pixels, the
 * GL state left behind, the SSAO input and the debug text. The fixture supplies renderer, scene
 * and camera; a test adds materials, meshes and a model, opens the model, sets the switches and
 * calls Draw. The target must exist before Draw, which renders into whatever is bound, and must
 * still live when its pixels are read. Colours are compared with tolerances or with each other,
 * except where the background must come through exactly.
 */
#include "renderer/renderer.h"

#include "editor_renderer_fixture.h"

#include "renderer/scene.h"
#include "game/engine/glcontext.h"
#include "game/engine/programmanager.h"
#include "game/engine/ssaohelper.h"
#include "game/globalsettings.h"
#include "lib/model/metadatamap.h"
#include "lib/model/model.h"
#include "lib/model/model_util.h"
#include "lib/renderer/model/techniqueprovider.h"
#include "lib/renderer/model/techniquetable.h"
#include "lib/renderer/model/texturerefvisitor.h"
#include "lib/renderer/texturemanager.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using test_support::EditorRendererTest;
using test_support::Pixel;
using test_support::PixelTarget;

// The channels may differ by 6 to allow for shading and rounding. Red must exceed 30, so that
// black, where nothing was drawn, does not count as grey.
bool IsGrey(const Pixel& p) { return std::abs(p[0] - p[1]) <= 6 && std::abs(p[1] - p[2]) <= 6 && p[0] > 30; }

TEST_F(EditorRendererTest, WithoutAModelTheRoomAndTheAxesAreDrawnAndThereIsNoDebugText) {
  // From above the floor: grey, with the red x axis and the green y axis.
  {
    // The block ends this target's life before the second one is made and bound.
    PixelTarget target(kSize, kSize, true);
    Draw(target);
    test_support::SavePicture(target, "editor_room_from_above");
    EXPECT_TRUE(IsGrey(At(target, CVec3f(-8, -8, 0))));
    // A thin line may land a pixel beside the projected point, so the reddest of the 3 x 3 pixels
    // around it is taken.
    const Pixel x = Most(target, CVec3f(5, 0, 0), 0);
    EXPECT_GT(x[0], x[1] + 80) << "red x axis";
    EXPECT_EQ(x[3], 255);
    const Pixel y = Most(target, CVec3f(0, 5, 0), 1);
    EXPECT_GT(y[1], y[0] + 80) << "green y axis";
  }
  // Looking along +y at the far wall (colour A) above the floor.
  m_camera =
      engine::View(kSize, kSize, 0.5235988f, 1.0f, 5000.0f, CVec3f(0, 0, 20), CVec3f(0, 100, 20), CVec3f(0, 0, 1));
  PixelTarget target(kSize, kSize, true);
  Draw(target);
  test_support::SavePicture(target, "editor_room_wall");
  // Rows count from the bottom. The camera looks level, so the horizon is at row 64: row 96 lies
  // on the wall and row 4 on the floor.
  const Pixel wall = target.ReadPixel(kSize / 2, kSize * 3 / 4);
  EXPECT_GT(wall[2], wall[0] + 40) << "blue wall";
  EXPECT_TRUE(IsGrey(target.ReadPixel(kSize / 2, 4))) << "floor";
  EXPECT_TRUE(m_renderer->GetDebugText(m_camera).empty());
}

// The RGBA of the SSAO input at a pixel of the last frame.
std::array<float, 4> SsaoInputAt(const engine::SsaoHelper& ssao, int x, int y) {
  // glGetTexImage copies the whole level, so the buffer must hold four floats for each texel of
  // the helper's size, not just the one asked for. Row y starts at texel y * width.
  std::vector<float> texels(static_cast<std::size_t>(ssao.GetWidth()) * ssao.GetHeight() * 4);
  glBindTexture(GL_TEXTURE_2D, ssao.GetNormalDepthTexture());
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, texels.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  const std::size_t i = (static_cast<std::size_t>(y) * ssao.GetWidth() + static_cast<std::size_t>(x)) * 4;
  return {texels[i], texels[i + 1], texels[i + 2], texels[i + 3]};
}

TEST_F(EditorRendererTest, OnlyTheFloorWritesSsaoInputFacingUp) {
  // Looking along +y at the far wall above the floor.
  m_camera =
      engine::View(kSize, kSize, 0.5235988f, 1.0f, 5000.0f, CVec3f(0, 0, 20), CVec3f(0, 100, 20), CVec3f(0, 0, 1));
  PixelTarget target(kSize, kSize, true);
  Draw(target);
  const engine::SsaoHelper& ssao = *m_renderer->GetSsaoHelper();
  const std::array<float, 4> wall = SsaoInputAt(ssao, kSize / 2, kSize * 3 / 4);
  // "No surface": the clear value, in 16 bits.
  const float clear[4] = {0.5f, 0.5f, 0.5f, 1.0f};
  for (int c = 0; c < 4; ++c) EXPECT_NEAR(wall[c], clear[c], 1e-3f) << c;
  // The floor's normal (0, 0, 1) is the view's up: green 1.
  const std::array<float, 4> floor = SsaoInputAt(ssao, kSize / 2, 4);
  // Each component n of the normal appears as n * 0.5 + 0.5: the 0 to the right and in depth gives
  // 0.5, the 1 upwards gives 1.
  EXPECT_NEAR(floor[0], 0.5f, 0.01f);
  EXPECT_NEAR(floor[1], 1.0f, 0.01f);
  EXPECT_NEAR(floor[2], 0.5f, 0.01f);
  // The floor at this row is some 80 units away, near against the far plane at 5000, while the
  // clear value has 1 here.
  EXPECT_LT(floor[3], 0.05f);
}

TEST_F(EditorRendererTest, WithRoomAndAxesOffTheModelShowsOverTheBackground) {
  const int quad = test_support::AddQuadMesh(m_data, "quad.msh", {{-4, -4, 4, 4, 5, {AddMaterial("white.mtl")}}});
  Open(AddModel("quad.mdl", {{quad, CMat4f::Identity()}}));
  m_renderer->SetRenderEnvironment(false);
  m_renderer->SetRenderAxes(false);
  PixelTarget target(kSize, kSize, true);
  Draw(target, CVec4f(0.2f, 0.4f, 0.6f, 1.0f));
  test_support::SavePicture(target, "editor_no_room");
  // The clear colour times 255: 0.2 gives 51, 0.4 gives 102 and 0.6 gives 153. Equality shows that
  // the renderer leaves uncovered pixels as they were.
  EXPECT_EQ(At(target, CVec3f(-10, -10, 0)), (Pixel{51, 102, 153, 255}));
  // The quad, 5 units nearer to the eye, hides the floor out to 4 * 60 / 55 = 4.4 units, so at x =
  // 5 an axis would be visible.
  EXPECT_EQ(At(target, CVec3f(5, 0, 0)), (Pixel{51, 102, 153, 255})) << "no axis";
  EXPECT_NE(At(target, CVec3f(0, 0, 5)), (Pixel{51, 102, 153, 255}));
}

TEST_F(EditorRendererTest, TheModelShadowsTheFloorOnlyWhileShadowsAreOn) {
  const int quad = test_support::AddQuadMesh(m_data, "quad.msh", {{-4, -4, 4, 4, 5, {AddMaterial("white.mtl")}}});
  Open(AddModel("quad.mdl", {{quad, CMat4f::Identity()}}));
  // The sun shines along -lightDir: the quad's shadow lies towards -x and -y.
  const CVec3f shadowed(-2, -7, 0);
  const CVec3f lit(2, 7, 0);
  // Indexed by the switch: element 1 holds the frame with shadows, element 0 the one without.
  int shadowedRed[2] = {0, 0};
  int litRed[2] = {0, 0};
  for (bool shadows : {true, false}) {
    m_renderer->SetShadowsEnabled(shadows);
    PixelTarget target(kSize, kSize, true);
    Draw(target);
    test_support::SavePicture(target, shadows ? "editor_shadow_on" : "editor_shadow_off");
    shadowedRed[shadows] = At(target, shadowed)[0];
    litRed[shadows] = At(target, lit)[0];
  }
  EXPECT_LT(shadowedRed[true], shadowedRed[false] - 30);
  EXPECT_NEAR(litRed[true], litRed[false], 2);
}

TEST_F(EditorRendererTest, WireframeShowsEdgesOfBackFacesAfterATwoSidedMaterialAndKeepsTheRoomFilled) {
  // The two-sided material sorts first; its unbinding turns culling on.
  const int twoSided = AddMaterial("two_sided.mtl", MaterialType::PHYSICAL, true, 0);
  const int oneSided = AddMaterial("one_sided.mtl", MaterialType::PHYSICAL, false, 1);
  const int front = test_support::AddQuadMesh(m_data, "front.msh", {{-12, -4, -4, 4, 5, {twoSided}}});
  // Half a turn about x: the quad from (4, -4) to (12, 4) at z = 5, seen from behind.
  const int back = test_support::AddQuadMesh(m_data, "back.msh", {{4, -4, 12, 4, -5, {oneSided}}});
  // Negating both y and z is a rotation, not a mirroring: z = -5 becomes 5 and the quad turns its
  // back to the camera. With culling on, its one-sided material would show no edges.
  Open(AddModel("pair.mdl", {{front, CMat4f::Identity()}, {back, test_support::ScaleMove(1, -1, -1, 0, 0, 0)}},
                Box3(CVec3f(-12, -4, 0), CVec3f(12, 4, 5))));
  m_renderer->SetWireframe(true);
  m_renderer->SetRenderAxes(false);

  PixelTarget target(kSize, kSize, true);
  Draw(target);
  test_support::SavePicture(target, "editor_wireframe");
  // The back quad's edges and diagonal show over the floor; its inside is floor.
  const Pixel floor = At(target, CVec3f(0, -10, 0));
  EXPECT_TRUE(IsGrey(floor));
  // Lines are thin, so any of the 3 x 3 pixels may carry the edge. A red channel more than 12 away
  // from the floor's counts as a line.
  const auto differs = [&](const CVec3f& world) {
    const CVec2f p = Project(world, kSize, kSize, m_camera.viewProj);
    for (int dx = -1; dx <= 1; ++dx) {
      for (int dy = -1; dy <= 1; ++dy) {
        const Pixel q = target.ReadPixel(static_cast<int>(p.x) + dx, static_cast<int>(p.y) + dy);
        if (std::abs(q[0] - floor[0]) > 12) return true;
      }
    }
    return false;
  };
  EXPECT_TRUE(differs(CVec3f(12, 0, 5))) << "right edge of the back face";
  EXPECT_TRUE(differs(CVec3f(8, 4, 5))) << "top edge of the back face";
  EXPECT_TRUE(differs(CVec3f(-12, 0, 5))) << "left edge of the front face";
  EXPECT_FALSE(differs(CVec3f(6, -2.5f, 5))) << "inside, off the diagonal";

  // The line width stays at 2 after the frame, but is checked just where wide lines are supported.
  // Filling is restored and the depth test and culling are off, so later drawing does not inherit
  // the wireframe.
  GLfloat width = 0.0f;
  glGetFloatv(GL_LINE_WIDTH, &width);
  if (g_wideLinesSupported) {
    EXPECT_EQ(width, 2.0f);
  }
  EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
  EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
  // The query can write two values, one for front and one for back faces, so a single GLint would
  // be too small.
  GLint mode[2] = {0, 0};
  glGetIntegerv(GL_POLYGON_MODE, mode);
  EXPECT_EQ(mode[0], GL_FILL);
}

TEST_F(EditorRendererTest, SsaoSwitchedOffAndOnTakesTheLastSizeAtOnce) {
  ASSERT_NE(m_renderer->GetSsaoHelper(), nullptr);
  EXPECT_EQ(m_renderer->GetSsaoHelper()->GetWidth(), kSize);
  // Switching off drops the helper, so the pointer is fetched anew after every switch.
  m_renderer->SetSsaoState(false);
  EXPECT_EQ(m_renderer->GetSsaoHelper(), nullptr);
  // The size changes while there is no helper to tell. The renderer has to keep it and give it to
  // the next helper; unequal sides would reveal a swap of width and height.
  m_renderer->Resize(96, 64);
  m_renderer->SetSsaoState(true);
  ASSERT_NE(m_renderer->GetSsaoHelper(), nullptr);
  EXPECT_EQ(m_renderer->GetSsaoHelper()->GetWidth(), 96);
  EXPECT_EQ(m_renderer->GetSsaoHelper()->GetHeight(), 64);
  EXPECT_EQ(m_renderer->GetWidth(), 96);
}

TEST_F(EditorRendererTest, SwitchingSsaoToTheStateItIsInIsAProgrammingError) {
  // SSAO is on after the fixture's set-up. The death test runs the call in a child process, so the
  // helper is still there for the legal switch that follows.
  EXPECT_DEATH((dup2(2, 1), m_renderer->SetSsaoState(true)), "m_ssaoHelper == nullptr");
  m_renderer->SetSsaoState(false);
  EXPECT_DEATH((dup2(2, 1), m_renderer->SetSsaoState(false)), "m_ssaoHelper != nullptr");
}

TEST_F(EditorRendererTest, TheColorBlendMaskDrawsWhatTheLastFrameCollected) {
  const int quad = test_support::AddQuadMesh(
      m_data, "quad.msh", {{-4, -4, 4, 4, 5, {AddMaterial("cblend.mtl", MaterialType::PHYSICAL_NRML_MAP_CBLEND)}}});
  Open(AddModel("quad.mdl", {{quad, CMat4f::Identity()}}));
  {
    // This frame must come first: it collects the draws that RenderColorBlend repeats. Its picture
    // is not needed, so its target goes before the mask's is bound.
    PixelTarget frame(kSize, kSize, true);
    Draw(frame);
  }
  PixelTarget target(kSize, kSize, true);
  // Cleared to alpha 0 as well, so that a pixel the mask pass leaves alone reads as four zeros.
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  m_renderer->RenderColorBlend(m_camera);
  test_support::SavePicture(target, "editor_cblend_mask");
  EXPECT_EQ(At(target, CVec3f(-8, -8, 0)), (Pixel{0, 0, 0, 0})) << "no room in the mask";
  const Pixel inside = At(target, CVec3f(0, 0, 5));
  EXPECT_EQ(inside[0], inside[3]);
  EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
}

TEST_F(EditorRendererTest, TheSampleBusDrawsAtItsNearLevel) {
  test_support::SampleModels samples(&m_data);
  const int bus = samples.Import(test_support::SampleModels::kBus);
  // Called with true here and with false at the end, so that the texture references of the bus are
  // taken before drawing and given back afterwards.
  render_util::CreateTextureRefVisitor(&m_data, &m_textures, true, nullptr).VisitModel(bus);
  Open(bus);
  model_util::ApplyColorConfig(m_data.models, m_scene.mainInstance, 0);
  m_camera =
      engine::View(kSize, kSize, 0.5235988f, 1.0f, 5000.0f, CVec3f(-12, -12, 8), CVec3f(0, 0, 1.5f), CVec3f(0, 0, 1));
  {
    PixelTarget target(kSize, kSize, true);
    Draw(target);
    test_support::SavePicture(target, "editor_bus");
    EXPECT_FALSE(IsGrey(At(target, CVec3f(0, 0, 1.5f)))) << "the bus's body over the floor";
  }
  // From the viewport's first pose the near level (the last, 0 to 300) is the visible one.
  const engine::View first(1024, 700, 0.5235988f, 1.0f, 5000.0f, CVec3f(-50, -50, 50), CVec3f(0, 0, 0),
                           CVec3f(0, 0, 1));
  // The text depends on the view passed in, not on the last frame. The eye is sqrt(3 * 50 * 50) =
  // 86.6025 from the origin. The middle line is not compared, as it varies with the geometry
  // quality setting.
  const std::vector<std::string> text = m_renderer->GetDebugText(first);
  ASSERT_EQ(text.size(), 3u);
  EXPECT_EQ(text[0], "model distance: 86.6025391");
  EXPECT_EQ(text[2], "model lods: 0");
  render_util::CreateTextureRefVisitor(&m_data, &m_textures, false, nullptr).VisitModel(bus);
}

// The quality setting is global to the program. It is saved when the fixture is built, before the
// test body changes it, and restored in the destructor, so a failed assertion cannot leak the
// change into other tests.
class EditorRendererDebugTextTest : public EditorRendererTest {
 protected:
  ~EditorRendererDebugTextTest() override { GetAppConfig().geometryQuality = m_savedQuality; }
  int m_savedQuality = GetAppConfig().geometryQuality;
};

TEST_F(EditorRendererDebugTextTest, LinesGiveTheDistancesAndTheVisibleLevelsCountedFromTheLast) {
  GetAppConfig().geometryQuality = 1;  // 668 pixels high: a distance scale of 0.75
  // Sorted by their end, the farthest first: 0..1000, 200..500, 0..100.
  std::vector<ModelLod> lods(3);
  lods[0].visibleTo = 1000;
  lods[1].visibleFrom = 200;
  lods[1].visibleTo = 500;
  lods[2].visibleTo = 100;
  m_scene.mainInstance.modelId = m_data.models.Add(
      "lods.mdl", new Model(lods, new MetadataMap, new BoundingInfo{CVec3f(0, 0, 0), CVec3f(0, 0, 0)}, Collider()));
  // Elements 12 and 13 are the x and y of the translation. The eye stands above (3, 4) too, so the
  // distance is simply its height.
  m_scene.mainInstance.transf.m[12] = 3.0f;
  m_scene.mainInstance.transf.m[13] = 4.0f;
  // The second line is the distance divided by 0.75, and levels are chosen by it. 50 gives 66.7,
  // inside 0..1000 and 0..100: counted from the last, levels 2 and 0. 120.5 gives 160.7, past 100
  // but short of 200, which leaves level 2. 200 gives 266.7 and adds 200..500, level 1. 900 gives
  // 1200, beyond them all, so the list is empty.
  const struct {
    float height;  // of the eye above the model
    const char* distance;
    const char* lodDistance;
    const char* lods;
  } cases[] = {
      {50.0f, "model distance: 50", "lod model distance: 66.6666641", "model lods: 2 /0"},
      {120.5f, "model distance: 120.5", "lod model distance: 160.666672", "model lods: 2"},
      {200.0f, "model distance: 200", "lod model distance: 266.666656", "model lods: 2 /1"},
      {900.0f, "model distance: 900", "lod model distance: 1200", "model lods:"},
  };
  for (const auto& c : cases) {
    // The target is one unit off in y because looking straight down would be parallel to the up
    // vector (0, 0, 1) and leave the view without a sideways direction.
    const engine::View camera(1000, 668, 0.5235988f, 1.0f, 5000.0f, CVec3f(3, 4, c.height), CVec3f(3, 5, 0),
                              CVec3f(0, 0, 1));
    EXPECT_EQ(m_renderer->GetDebugText(camera), (std::vector<std::string>{c.distance, c.lodDistance, c.lods}))
        << c.height;
  }
}

}  // namespace
