#include "lib/ui/imagemousecursor.h"

#include "lib/renderer/tex_load.h"

#include "ui_draw_test_support.h"

#include <SDL_mouse.h>

namespace {

using test_support::UiDrawTest;
using UI::CImageMouseCursor;

// The RGBA bytes of a surface's pixel (x, y), y from the top.
std::array<std::uint8_t, 4> SurfacePixel(const SDL_Surface& surface, int x, int y) {
  std::array<std::uint8_t, 4> rgba{};
  const auto* pixel =
      static_cast<const std::uint8_t*>(surface.pixels) + y * surface.pitch + x * surface.format->BytesPerPixel;
  Uint32 value = 0;
  std::memcpy(&value, pixel, surface.format->BytesPerPixel);
  SDL_GetRGBA(value, surface.format, &rgba[0], &rgba[1], &rgba[2], &rgba[3]);
  return rgba;
}

TEST(CursorHotSpotTest, RowsCountFromTheTopAtBothSizes) {
  EXPECT_EQ(UI::ToSdlHotSpot(2, 24, 32, false), CVec2i(2, 7));
  EXPECT_EQ(UI::ToSdlHotSpot(2, 24, 64, true), CVec2i(4, 14));
  EXPECT_EQ(UI::ToSdlHotSpot(5, 15, 32, false), CVec2i(5, 16));
}

class CursorSurfacesTest : public testing::Test {
 protected:
  test_support::ScopedWorkingDir m_workingDir{test_support::GeneratedGameDir()};
};

TEST_F(CursorSurfacesTest, DoubleSizeFileIsHalvedForTheNormalCursor) {
  // cursor.tga is 8 x 8 red, cursor@2x.tga 16 x 16 green.
  const UI::CursorSurfaces surfaces = UI::LoadCursorSurfaces(tex_load::GetTexturePath() + "ui/test/cursor.tga");
  ASSERT_NE(surfaces.normal, nullptr);
  ASSERT_NE(surfaces.doubleSize, nullptr);
  EXPECT_EQ(surfaces.normal->w, 8);
  EXPECT_EQ(surfaces.doubleSize->w, 16);
  const std::array<std::uint8_t, 4> green{0, 255, 0, 255};
  EXPECT_EQ(SurfacePixel(*surfaces.normal, 3, 3), green);
  EXPECT_EQ(SurfacePixel(*surfaces.doubleSize, 9, 9), green);
}

TEST_F(CursorSurfacesTest, WithoutADoubleSizeFileTheImageIsScaledUpAlphaAndAll) {
  const UI::CursorSurfaces surfaces = UI::LoadCursorSurfaces(tex_load::GetTexturePath() + "ui/cursors/default.tga");
  ASSERT_NE(surfaces.normal, nullptr);
  ASSERT_NE(surfaces.doubleSize, nullptr);
  ASSERT_EQ(surfaces.normal->w, 32);
  ASSERT_EQ(surfaces.doubleSize->w, 64);
  ASSERT_EQ(surfaces.doubleSize->h, 64);
  int transparent = 0;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      const auto pixel = SurfacePixel(*surfaces.normal, x, y);
      transparent += pixel[3] == 0 ? 1 : 0;
      EXPECT_EQ(SurfacePixel(*surfaces.doubleSize, 2 * x + 1, 2 * y + 1), pixel) << x << ", " << y;
    }
  }
  EXPECT_GT(transparent, 0);
  // The arrow's tip is the hot spot (2, 24), SDL's row 7.
  EXPECT_EQ(SurfacePixel(*surfaces.normal, 2, 7)[3], 255);
  EXPECT_EQ(SurfacePixel(*surfaces.normal, 2, 6)[3], 255) << "the outline above the tip";
  EXPECT_EQ(SurfacePixel(*surfaces.normal, 2, 5)[3], 0);
}

using ImageMouseCursorTest = UiDrawTest;

// The offscreen video driver makes no SDL cursors: the cursor is built all the
// same and answers null at every scale.
TEST_F(ImageMouseCursorTest, DriverWithoutCursorsGivesNullCursors) {
  CImageMouseCursor cursor("ui/cursors/default.tga", 2, 24);
  EXPECT_EQ(cursor.GetSdlCursor(1.0f), nullptr);
  EXPECT_EQ(cursor.GetSdlCursor(2.0f), nullptr);
}

TEST_F(ImageMouseCursorTest, DrawnCursorStandsUprightWithItsHotSpotOnThePosition) {
  // An opaque 32 x 32 checker, red at its bottom left, hot spot (2, 24).
  CImageMouseCursor cursor("ui/test/checker.tga", 2, 24);
  BeginFrame(192, 192);
  m_renderer->SetScale(2.0f);
  cursor.Draw(100, 100, m_renderer.get());
  m_renderer->Finish();
  // The quad runs from (96, 149) to (160, 85).
  EXPECT_EQ(Pixel(96, 85)[3], 255);
  EXPECT_EQ(Pixel(159, 148)[3], 255);
  EXPECT_EQ(Pixel(95, 100)[3], 0);
  EXPECT_EQ(Pixel(160, 100)[3], 0);
  EXPECT_EQ(Pixel(100, 84)[3], 0);
  EXPECT_EQ(Pixel(100, 149)[3], 0);
  EXPECT_GT(Pixel(97, 147)[0], 200) << "red at the bottom left";
  EXPECT_GT(Pixel(97, 87)[2], 200) << "blue at the top left";
  // The hot-spot texel (2, 24), blue, covers pixels 100..101 by 99..100 (the
  // linear filter mixes in the red row below it at row 100).
  EXPECT_GT(Pixel(100, 99)[2], 250);
  EXPECT_GT(Pixel(100, 102)[0], 250) << "texel row 23, below it";
}

}  // namespace
