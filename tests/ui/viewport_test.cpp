#include "ui/viewport.h"

#include "ui_test_support.h"

#include "ui/cameracontroller.h"
#include "renderer/renderer.h"
#include "renderer/scene.h"
#include "game/engine/glcontext.h"
#include "lib/model/metadatamap.h"
#include "lib/model/model.h"
#include "lib/model/modeldata.h"
#include "lib/renderer/model/meshbuffermanager.h"
#include "lib/renderer/model/meshvbomanager.h"
#include "lib/renderer/model/techniqueprovider.h"
#include "lib/renderer/model/vaomanager.h"
#include "lib/ui/absolutelayout.h"
#include "lib/ui/component.h"
#include "lib/ui/core.h"
#include "lib/gl/gl.h"

#include <SDL.h>
#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>
#include <memory>
#include <string>

namespace {

const UI::CRect kViewRect(100, 50, 400, 300);

void ExpectNear(const CVec3f& actual, const CVec3f& expected, float tolerance = 1e-3f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Width and height from a TGA file's header.
std::pair<int, int> TgaSize(const std::string& path) {
  const std::string bytes = test_support::ReadFile(path);
  if (bytes.size() < 18) return {-1, -1};
  const auto at = [&](int i) { return static_cast<unsigned char>(bytes[static_cast<std::size_t>(i)]); };
  return {at(12) | at(13) << 8, at(14) | at(15) << 8};
}

// The bytes of pixel (x, y) from the bottom left of an uncompressed TGA file:
// blue, green, red, alpha of a 32-bit picture, the one grey byte of a mask.
std::vector<int> TgaPixel(const std::string& path, int x, int y) {
  const std::string bytes = test_support::ReadFile(path);
  const auto at = [&](std::size_t i) { return static_cast<int>(static_cast<unsigned char>(bytes.at(i))); };
  const std::size_t width = static_cast<std::size_t>(at(12) | at(13) << 8);
  const std::size_t channels = static_cast<std::size_t>(at(16)) / 8;
  const std::size_t i = 18 + static_cast<std::size_t>(at(0)) + (static_cast<std::size_t>(y) * width + x) * channels;
  std::vector<int> pixel;
  for (std::size_t c = 0; c < channels; ++c) pixel.push_back(at(i + c));
  return pixel;
}

// A viewport at kViewRect in the window over the editor's renderer with an empty
// scene and technique table, screenshots going to a folder of the test's own.
class ViewportTest : public test_support::UiTest {
 protected:
  ViewportTest()
      : m_meshBuffers(&m_data.meshes),
        m_vbos(&m_meshBuffers),
        m_vaos(&m_data.meshes, &m_vbos),
        m_techniques(kNumMaterialTypes, kNumRenderPasses),
        m_editorRenderer(&m_scene, &m_data, &Textures(), &m_techniques, &m_meshBuffers, &m_vaos),
        m_savedFolder(engine::screenshotFolder) {
    m_editorRenderer.SetManualExposure(1.0f);
    auto* root = new UI::CComponent("Root", "");
    auto* layout = new UI::AbsoluteLayout();
    root->SetLayout(layout);
    m_view = new UI::Viewport(&m_editorRenderer);
    layout->AddItem(m_view, kViewRect);
    SetRoot(root);
    engine::screenshotFolder = m_shots.Path();
    Frame(0);
  }
  ~ViewportTest() override {
    engine::screenshotFolder = m_savedFolder;
    SDL_SetModState(KMOD_NONE);
  }

  // A drag with the button from one window point to another, then a frame.
  void Drag(int x0, int y0, int x1, int y1, int button) {
    MoveMouse(x0, y0);
    PressButton(x0, y0, button);
    MoveMouse(x1, y1);
    ReleaseButton(x1, y1, button);
    Frame(m_time += 16667);
  }

  const engine::View& Camera() const { return m_view->GetCamera(); }

  Scene m_scene;
  ModelData m_data;
  MeshBufferManager m_meshBuffers;
  MeshVBOManager m_vbos;
  VaoManager m_vaos;
  TechniqueProvider m_techniques;
  ::Renderer m_editorRenderer;
  UI::Viewport* m_view = nullptr;
  test_support::TempDir m_shots;
  std::string m_savedFolder;
  std::int64_t m_time = 0;
};

TEST_F(ViewportTest, TheLayoutSizesTheCameraAndTheRendererWithASixteenPixelMinimum) {
  EXPECT_EQ(Camera().width, 400);
  EXPECT_EQ(Camera().height, 300);
  EXPECT_EQ(m_editorRenderer.GetWidth(), 400);
  EXPECT_EQ(m_view->GetController().pixelScale, CVec2f(1.0f / 400, 1.0f / 300));
  EXPECT_EQ(Camera().eye, CVec3f(-50, -50, 50));
  EXPECT_EQ(Camera().target, CVec3f(0, 0, 0));
  EXPECT_EQ(Camera().up, CVec3f(0, 0, 1));
  EXPECT_FLOAT_EQ(Camera().fovy, 0.5235988f);
  EXPECT_EQ(Camera().near, 1.0f);
  EXPECT_EQ(Camera().far, 5000.0f);
  EXPECT_EQ(m_view->GetMinimumSize(), CVec2f(80, 60));

  m_view->DoResize(CVec2i(400, 300), CVec2i(10, 300));
  EXPECT_EQ(Camera().width, 16);
  EXPECT_EQ(Camera().height, 300);
  EXPECT_EQ(m_editorRenderer.GetWidth(), 16);
  m_view->DoResize(CVec2i(10, 300), CVec2i(200, 3));
  EXPECT_EQ(Camera().height, 16);
  EXPECT_EQ(m_view->GetController().pixelScale, CVec2f(1.0f / 200, 1.0f / 16));
}

TEST_F(ViewportTest, LeftOrbitsRightPansCtrlLeftTurnsTheModelAndTheWheelZooms) {
  const float distance = (Camera().eye - Camera().target).Length();
  // 40 pixels of 400 to the right: 0.3 rad about z.
  Drag(300, 200, 340, 200, SDL_BUTTON_LEFT);
  EXPECT_EQ(Camera().target, CVec3f(0, 0, 0));
  const float turned = std::atan2(Camera().eye.y, Camera().eye.x);
  EXPECT_NEAR(turned, std::atan2(-50.0f, -50.0f) - 0.3f, 1e-4f);
  EXPECT_NEAR((Camera().eye - Camera().target).Length(), distance, 1e-3f);

  // 30 pixels down (y grows upwards in the view): the scene follows the cursor.
  const CVec3f offset = Camera().eye - Camera().target;
  Drag(300, 200, 300, 230, SDL_BUTTON_RIGHT);
  EXPECT_GT(Camera().target.z, 0.0f);
  ExpectNear(Camera().eye - Camera().target, offset);

  // Ctrl + left turns the model by 40 * 3 / 400 and leaves the camera.
  const CVec3f eye = Camera().eye;
  SDL_SetModState(KMOD_LCTRL);
  Drag(300, 200, 340, 200, SDL_BUTTON_LEFT);
  SDL_SetModState(KMOD_NONE);
  EXPECT_EQ(Camera().eye, eye);
  const CMat4f expected = RotationZ(0.3f);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(m_view->GetModelRotation().m[i], expected.m[i], 1e-5f) << i;

  // One notch in: the eye glides to 1 / 1.15 of the distance.
  MoveMouse(300, 200);
  TurnWheel(0, 1);
  for (int frame = 0; frame < 60; ++frame) Frame(m_time += 16667);
  EXPECT_NEAR((Camera().eye - Camera().target).Length(), distance / 1.15f, 1e-3f);
}

TEST_F(ViewportTest, ADragKeepsItsModeWhileTheOtherButtonsArePressed) {
  // Orbiting: the right button does not start a pan.
  MoveMouse(300, 200);
  PressButton(300, 200, SDL_BUTTON_LEFT);
  PressButton(300, 200, SDL_BUTTON_RIGHT);
  MoveMouse(340, 200);
  ReleaseButton(340, 200, SDL_BUTTON_RIGHT);
  ReleaseButton(340, 200, SDL_BUTTON_LEFT);
  Frame(m_time += 16667);
  EXPECT_EQ(Camera().target, CVec3f(0, 0, 0));
  EXPECT_NE(Camera().eye, CVec3f(-50, -50, 50));

  // Panning: Ctrl + left does not turn the model.
  PressButton(300, 200, SDL_BUTTON_RIGHT);
  SDL_SetModState(KMOD_RCTRL);
  PressButton(300, 200, SDL_BUTTON_LEFT);
  MoveMouse(340, 200);
  ReleaseButton(340, 200, SDL_BUTTON_LEFT);
  SDL_SetModState(KMOD_NONE);
  ReleaseButton(340, 200, SDL_BUTTON_RIGHT);
  Frame(m_time += 16667);
  EXPECT_EQ(m_view->GetModelRotation(), CMat4f::Identity());
  EXPECT_NE(Camera().target, CVec3f(0, 0, 0));
}

TEST_F(ViewportTest, TheSceneFillsTheViewsRectangleWithTheFrameRateOnTop) {
  DrawFrame();
  SaveFrame("vandrelle_viewport_frame.png");
  // The z axis runs up from the target at the view's centre (window y grows downwards).
  const int cx = kViewRect.x + kViewRect.width / 2;
  const int cy = kViewRect.y + kViewRect.height / 2;
  int blue = 0;
  for (int y = cy - 20; y < cy - 5; ++y) {
    for (int x = cx - 2; x <= cx + 2; ++x) {
      const auto p = Pixel(x, y);
      if (p[2] > p[0] + 80) ++blue;
    }
  }
  EXPECT_GT(blue, 5) << "the blue z axis above the centre";
  test_support::ExpectPixel(Pixel(50, 20), {0, 0, 0, 0}, "outside the view");
  // "0.0 fps" in white with a black shadow, 10 pixels in from the view's corner.
  int white = 0;
  int black = 0;
  for (int y = kViewRect.y + 8; y < kViewRect.y + 30; ++y) {
    for (int x = kViewRect.x + 8; x < kViewRect.x + 70; ++x) {
      const auto p = Pixel(x, y);
      if (p[0] > 240 && p[1] > 240 && p[2] > 240) ++white;
      if (p[0] < 15 && p[1] < 15 && p[2] < 15) ++black;
    }
  }
  EXPECT_GT(white, 8);
  EXPECT_GT(black, 8);
}

// The white pixels of the rows [y0, y1) of the view's left part.
int WhitePixels(const std::function<std::array<std::uint8_t, 4>(int, int)>& pixel, int y0, int y1) {
  int white = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = kViewRect.x + 8; x < kViewRect.x + 200; ++x) {
      const auto p = pixel(x, y);
      if (p[0] > 240 && p[1] > 240 && p[2] > 240) ++white;
    }
  }
  return white;
}

TEST_F(ViewportTest, WithAModelOpenItsThreeLinesFollowTheFrameRateTwentyPixelsApart) {
  std::vector<ModelLod> lods(3);
  lods[0].visibleTo = 1000;
  m_scene.mainInstance.modelId = m_data.models.Add(
      "lods.mdl", new Model(lods, new MetadataMap, new BoundingInfo{CVec3f(0, 0, 0), CVec3f(1, 1, 1)}, Collider()));
  GLint before[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_VIEWPORT, before);
  DrawFrame();
  SaveFrame("vandrelle_viewport_lines.png");
  GLint after[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_VIEWPORT, after);
  EXPECT_EQ(std::vector<GLint>(after, after + 4), std::vector<GLint>(before, before + 4));
  const auto pixel = [this](int x, int y) { return Pixel(x, y); };
  const int top = kViewRect.y;
  for (int line = 0; line < 4; ++line) {
    EXPECT_GT(WhitePixels(pixel, top + 10 + 20 * line, top + 24 + 20 * line), 8) << "line " << line;
  }
  EXPECT_EQ(WhitePixels(pixel, top + 90, top + 104), 0) << "no fifth line";
  m_data.Clear();
}

TEST_F(ViewportTest, ANumberedShotIsTheViewTimesTheFactorInMultiplesOfFourWithItsDepth) {
  m_view->DoResize(CVec2i(400, 300), CVec2i(1001, 601));
  m_view->TakeNumberedScreenshot(2, 1);
  EXPECT_EQ(TgaSize(m_shots / "img_0.tga"), std::make_pair(2000, 1200));
  EXPECT_EQ(test_support::ReadFile(m_shots / "img_0_2000x1200_depth.raw").size(), 2000u * 1200u * 2u);
  EXPECT_EQ(m_editorRenderer.GetWidth(), 1001);
  EXPECT_EQ(m_editorRenderer.GetHeight(), 601);

  m_view->DoResize(CVec2i(1001, 601), CVec2i(103, 62));
  m_view->TakeNumberedScreenshot(1, 1);
  EXPECT_EQ(TgaSize(m_shots / "img_1.tga"), std::make_pair(100, 60));
  EXPECT_EQ(Camera().width, 103);
}

TEST_F(ViewportTest, OrthographicShotsAreScalePixelsPerUnitInMultiplesOfFourWithTheirMask) {
  const Box3 box(CVec3f(-5, -2, 0), CVec3f(5, 2, 3));
  const CMat4f view = Camera().view;
  // Along x the picture spans y and z; along z it spans x and y.
  m_view->TakeOrthoScreenshots(1, box, 10.0f, 1, "side", nullptr);
  EXPECT_EQ(TgaSize(m_shots / "side.tga"), std::make_pair(40, 32));
  EXPECT_EQ(TgaSize(m_shots / "side_cblend.tga"), std::make_pair(40, 32));
  int filtered = 0;
  m_view->TakeOrthoScreenshots(-3, box, 10.0f, 1, "bottom", [&](std::vector<unsigned char>&, int w, int h) {
    EXPECT_EQ(w, 100);
    EXPECT_EQ(h, 40);
    ++filtered;
  });
  EXPECT_EQ(TgaSize(m_shots / "bottom.tga"), std::make_pair(100, 40));
  EXPECT_EQ(TgaSize(m_shots / "bottom_cblend.tga"), std::make_pair(100, 40));
  EXPECT_EQ(filtered, 2);
  // Seen along +x the z axis runs up the middle (on the line between columns 19
  // and 20); beside it nothing, the floor being seen edge on.
  const std::string side = m_shots / "side.tga";
  const std::vector<int> axis = std::max(TgaPixel(side, 19, 10), TgaPixel(side, 20, 10));
  EXPECT_GT(axis[0], axis[2] + 80) << "blue";
  EXPECT_GT(axis[3], 0);
  EXPECT_EQ(TgaPixel(side, 2, 10)[3], 0);
  // From below the floor turns its back; from above it fills the picture.
  EXPECT_EQ(TgaPixel(m_shots / "bottom.tga", 5, 5)[3], 0);
  m_view->TakeOrthoScreenshots(3, box, 10.0f, 1, "top", nullptr);
  EXPECT_EQ(TgaPixel(m_shots / "top.tga", 5, 5)[3], 255);
  // The camera's own matrices and size are back.
  EXPECT_EQ(Camera().view, view);
  EXPECT_EQ(m_editorRenderer.GetWidth(), 400);
}

TEST_F(ViewportTest, OrthographicShotsAreTransparentWhateverTheWindowClearsWith) {
  // An opaque background, as any edit of "background color" gives the window.
  const std::array<float, 4> background = {0.2f, 0.4f, 0.6f, 1.0f};
  glClearColor(background[0], background[1], background[2], background[3]);
  m_view->TakeOrthoScreenshots(1, Box3(CVec3f(-5, -2, 0), CVec3f(5, 2, 3)), 10.0f, 1, "side", nullptr);
  std::array<float, 4> clearColor{};
  glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColor.data());
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  // Beside the z axis nothing is drawn, in the picture and in its mask.
  EXPECT_EQ(TgaPixel(m_shots / "side.tga", 2, 10), (std::vector<int>{0, 0, 0, 0}));
  EXPECT_EQ(TgaPixel(m_shots / "side_cblend.tga", 2, 10), std::vector<int>{0});
  EXPECT_EQ(clearColor, background) << "the window's clear colour is given back";
}

TEST_F(ViewportTest, APerspectiveShotKeepsItsPoseAndFieldOfViewButNotItsSize) {
  m_view->TakeScreenshot(256, 128, 1, CVec3f(20, 0, 10), CVec3f(0, 0, 2), 0.7853982f, "front");
  EXPECT_TRUE(boost::filesystem::exists(m_shots / "front.tga"));
  EXPECT_EQ(Camera().fovy, 0.7853982f);
  EXPECT_EQ(Camera().eye, CVec3f(20, 0, 10));
  EXPECT_EQ(Camera().width, 400);
  EXPECT_EQ(m_editorRenderer.GetWidth(), 400);
  // The next move brings the controller's pose back.
  Drag(300, 200, 300, 200, SDL_BUTTON_LEFT);
  EXPECT_EQ(Camera().eye, CVec3f(-50, -50, 50));
  EXPECT_EQ(Camera().fovy, 0.7853982f);
}

TEST_F(ViewportTest, AShotThatCannotBeWrittenRaisesWithTheViewsSizeBack) {
  engine::screenshotFolder = "/proc/no_such_folder/";
  const CMat4f projection = Camera().proj;
  EXPECT_ANY_THROW(m_view->TakeScreenshot(256, 128, 1, CVec3f(20, 0, 10), CVec3f(0, 0, 2), 0.5f, "front"));
  EXPECT_ANY_THROW(m_view->TakeOrthoScreenshots(3, Box3(CVec3f(-5, -2, 0), CVec3f(5, 2, 3)), 10.0f, 1, "top", nullptr));
  EXPECT_ANY_THROW(m_view->TakeNumberedScreenshot(2, 1));
  EXPECT_EQ(Camera().width, 400);
  EXPECT_EQ(Camera().height, 300);
  EXPECT_EQ(m_editorRenderer.GetWidth(), 400);
  EXPECT_EQ(m_editorRenderer.GetHeight(), 300);
  // The shot's field of view stays, as after a shot that was written.
  EXPECT_EQ(Camera().proj, CMat4f::Perspective(0.5f, 400.0f / 300.0f, 1.0f, 5000.0f));
  EXPECT_NE(Camera().proj, projection);
}

}  // namespace
