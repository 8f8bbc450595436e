#include "lib/ui/imageview.h"

#include "lib/renderer/tex_util.h"
#include "lib/renderer/texturemanager.h"
#include "lib/ui/contentview.h"
#include "placed_test_support.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

namespace {

using test_support::ExpectPixel;
using test_support::Rgba;
using UI::CRect;
using UI::ImageView;
using UI::LayeredImageView;

const Rgba kRed{255, 0, 0, 255};
const Rgba kBlue{0, 0, 255, 255};
const Rgba kGreen{0, 255, 0, 255};
const Rgba kWhite{255, 255, 255, 255};
const Rgba kNothing{0, 0, 0, 0};
const char* const kChecker = "ui/test/checker.tga";    // 32 x 32, 8-pixel cells of red and blue
const char* const kMask = "ui/test/checker_mask.tga";  // the same of 255 and 0, one byte per pixel
const char* const kWide = "ui/test/wide_checker.tga";  // 64 x 32, 16-pixel cells of red and blue
const char* const kGreenImage = "ui/test/cursor.tga";  // 8 x 8, shown from its green @2x file

// The colour of a checker at image pixel (x, y), y from the top: red in the
// bottom-left cell.
Rgba CheckerAt(int x, int y, int cell, int height, const Rgba& first = kRed, const Rgba& second = kBlue) {
  return (x / cell + (height - 1 - y) / cell) % 2 == 0 ? first : second;
}

class ImageViewTest : public test_support::PlacedTest {
 protected:
  // The view drawn as it is: in white, so the image shows its own colours.
  template <class View>
  View* White(View* view) {
    view->GetInstanceStyle().color = CVec4f(1.0f, 1.0f, 1.0f, 1.0f);
    return view;
  }
};

TEST(ImageTexCoords, FitCropsTheLongerSideAndTileRepeatsAtTheNaturalSize) {
  struct Case {
    CVec2i texture, rect;
    bool fit, tile;
    CVec2f low, high;
  };
  const Case cases[] = {
      {{64, 32}, {100, 100}, false, false, {0.0f, 0.0f}, {1.0f, 1.0f}},
      {{64, 32}, {100, 100}, true, false, {0.25f, 0.0f}, {0.75f, 1.0f}},
      {{32, 64}, {100, 100}, true, false, {0.0f, 0.25f}, {1.0f, 0.75f}},
      {{32, 32}, {100, 50}, false, true, {0.0f, -0.5625f}, {3.125f, 1.0f}},
  };
  for (const Case& c : cases) {
    const UI::ImageTexCoords tc = UI::ComputeImageTexCoords(c.texture, c.rect, c.fit, c.tile);
    EXPECT_EQ(tc.low, c.low) << c.texture.x << "x" << c.texture.y << " fit " << c.fit << " tile " << c.tile;
    EXPECT_EQ(tc.high, c.high) << c.texture.x << "x" << c.texture.y << " fit " << c.fit << " tile " << c.tile;
  }
}

TEST_F(ImageViewTest, AViewPrefersItsImagesSizeUnlessItFitsOrTilesAndMarksColourImages) {
  auto* plain = Place(new ImageView(kWide, false, false, false), CRect(0, 0, 10, 10));
  auto* mask = Place(new ImageView(kMask, false, false, false), CRect(0, 0, 10, 10));
  auto* fit = Place(new ImageView(kWide, true, false, false), CRect(0, 0, 10, 10));
  Frame(0);
  EXPECT_EQ(plain->GetName(), "ImageView");
  EXPECT_EQ(plain->GetPreferredSize(), CVec2i(64, 32));
  EXPECT_EQ(plain->GetStyleClasses(), (std::vector<std::string>{"color-image"}));
  EXPECT_TRUE(mask->GetStyleClasses().empty());
  EXPECT_EQ(mask->GetTexture().bytesPerPixel, 1);
  EXPECT_EQ(fit->GetOwnAlignment(), CVec2f(-1.0f, -1.0f));
  EXPECT_EQ(plain->GetOwnAlignment(), CVec2f(-2.0f, -2.0f));
  Core().SetUiScale(2.0f);
  EXPECT_EQ(plain->GetPreferredSize(), CVec2i(128, 64));
  // A new image keeps the old size hint.
  plain->SetImage(kChecker);
  EXPECT_EQ(plain->GetTexture().width, 32);
  EXPECT_EQ(plain->GetPreferredSize(), CVec2i(128, 64));
}

TEST_F(ImageViewTest, EachShownImageHoldsOneTextureReference) {
  Textures().PurgeUnused();
  const std::int64_t before = tex_util::GetTextureMemory();
  {
    ImageView view(kWide, false, false, true);
    view.SetImage(kChecker);
    Textures().PurgeUnused();
    EXPECT_GT(tex_util::GetTextureMemory(), before);  // the checker, not the wide one
    LayeredImageView layered({kWide}, {kChecker, kMask}, {});
    Textures().PurgeUnused();
  }
  Textures().PurgeUnused();
  EXPECT_EQ(tex_util::GetTextureMemory(), before);
}

TEST_F(ImageViewTest, ImagesAreDrawnStretchedFittedTiledOrAsMasksInTheirColour) {
  White(Place(new ImageView(kChecker, false, false, false), CRect(0, 0, 64, 64)));
  White(Place(new ImageView(kWide, true, false, false), CRect(100, 0, 64, 64)));
  White(Place(new ImageView(kChecker, false, true, true), CRect(200, 0, 80, 40)));
  auto* mask = Place(new ImageView(kMask, false, false, false), CRect(300, 0, 64, 64));
  mask->GetInstanceStyle().color = CVec4f(0.0f, 1.0f, 0.0f, 1.0f);
  // Fitted into no width: nothing, and no division by it.
  Place(new ImageView(kWide, true, false, false), CRect(400, 0, 0, 40));
  DrawFrame();
  SaveFrame("vandrelle_image_views.png");
  for (int y = 4; y < 64; y += 16) {
    for (int x = 4; x < 64; x += 16) {
      const std::string at = std::to_string(x) + "," + std::to_string(y);
      // Stretched twice: 16-pixel cells.
      ExpectPixel(Pixel(x, y), CheckerAt(x / 2, y / 2, 8, 32), "stretched " + at);
      // The middle half of the wide image: its cells 1 and 2 across the square.
      ExpectPixel(Pixel(100 + x, y), CheckerAt(16 + x / 2, y / 2, 16, 32), "fitted " + at);
      ExpectPixel(Pixel(300 + x, y), CheckerAt(x / 2, y / 2, 8, 32, kGreen, kNothing), "mask " + at);
    }
  }
  ExpectPixel(Pixel(401, 10), kNothing, "no width");
  // Tiled from the top-left corner at one texel per pixel, wrapping.
  for (const CVec2i& p : {CVec2i(2, 2), CVec2i(10, 2), CVec2i(34, 2), CVec2i(70, 30), CVec2i(2, 37)}) {
    ExpectPixel(Pixel(200 + p.x, p.y), CheckerAt(p.x % 32, p.y % 32, 8, 32), "tiled");
  }
}

TEST_F(ImageViewTest, SetCornersShowThatPartOfTheImageOverTheWholeView) {
  // One cell of the checker, its second from the left in the bottom row.
  auto* cell = White(Place(new ImageView(kChecker, false, false, false), CRect(0, 0, 40, 40)));
  cell->SetTexCoords(CVec2f(0.25f, 0.0f), CVec2f(0.5f, 0.25f));
  // The wide checker mirrored left to right.
  auto* mirrored = White(Place(new ImageView(kWide, false, false, false), CRect(100, 0, 64, 32)));
  mirrored->SetTexCoords(CVec2f(1.0f, 0.0f), CVec2f(0.0f, 1.0f));
  // Set to the whole image, as a view starts.
  auto* whole = White(Place(new ImageView(kWide, false, false, false), CRect(200, 0, 64, 32)));
  whole->SetTexCoords(CVec2f(0.0f, 0.0f), CVec2f(1.0f, 1.0f));
  DrawFrame();
  SaveFrame("vandrelle_image_view_corners.png");
  // Inside the cell's own texels (linear filtering blends its edges with its neighbours').
  for (const CVec2i& p : {CVec2i(8, 8), CVec2i(20, 20), CVec2i(31, 12)}) ExpectPixel(Pixel(p.x, p.y), kBlue, "cell");
  for (int y = 4; y < 32; y += 8) {
    for (int x = 4; x < 64; x += 8) {
      const std::string at = std::to_string(x) + "," + std::to_string(y);
      ExpectPixel(Pixel(100 + x, y), CheckerAt(63 - x, y, 16, 32), "mirrored " + at);
      ExpectPixel(Pixel(200 + x, y), CheckerAt(x, y, 16, 32), "whole " + at);
    }
  }
}

TEST_F(ImageViewTest, ALayeredViewPicksEachLayersImageByStateAndDrawsLayerZeroOnTop) {
  // Layer 0: a mask in the normal state (its holes show layer 1), green when
  // hovered, the checker when active; layer 1 one green image in every state.
  auto* view = White(new LayeredImageView({kMask, kGreenImage, kChecker}, {kGreenImage}, {}));
  view->GetInstanceStyle().secondaryColor = CVec4f(1.0f, 1.0f, 1.0f, 1.0f);
  auto* parent = Place(new UI::ContentView(view), CRect(0, 0, 64, 64));
  EXPECT_EQ(view->GetName(), "ImageView");
  EXPECT_TRUE(view->GetStyleClasses().empty());  // layer 0 starts with a mask
  EXPECT_EQ(view->GetSizeHint(), CVec2f(32.0f, 32.0f));
  struct Case {
    const char* state;
    Rgba hole;   // where the mask is 0
    Rgba solid;  // where it is 255
  };
  const Case cases[] = {{"normal", kGreen, kWhite}, {"hovered", kGreen, kGreen}, {"active", kBlue, kRed}};
  for (const Case& c : cases) {
    view->SetComponentFlag(UI::HOVERED, std::string(c.state) == "hovered");
    parent->SetComponentFlag(UI::ACTIVE, std::string(c.state) == "active");
    DrawFrame();
    ExpectPixel(Pixel(4, 60), c.solid, std::string(c.state) + " bottom-left cell");
    ExpectPixel(Pixel(20, 60), c.hole, std::string(c.state) + " next cell");
  }
}

TEST_F(ImageViewTest, ACutLayerKeepsItsCornersAtTheirSizeAndSetImagesSwapsALayer) {
  auto* view =
      White(Place(new LayeredImageView({kChecker}, {}, {}, {0, 8, 24, 32}, {0, 8, 24, 32}), CRect(0, 0, 100, 100)));
  EXPECT_EQ(view->GetStyleClasses(), (std::vector<std::string>{"color-image"}));
  DrawFrame();
  ExpectPixel(Pixel(4, 4), CheckerAt(4, 4, 8, 32), "corner cell");
  ExpectPixel(Pixel(4, 96), CheckerAt(4, 28, 8, 32), "bottom corner cell");
  ExpectPixel(Pixel(96, 96), CheckerAt(28, 28, 8, 32), "far corner cell");
  view->SetImages({kWide}, 0);
  EXPECT_EQ(view->GetTexture(0, 0).width, 64);
  DrawFrame();
  ExpectPixel(Pixel(4, 4), CheckerAt(4, 4, 16, 32), "corner of the new image");
  EXPECT_EQ(view->GetSizeHint(), CVec2f(32.0f, 32.0f));
}

using ImageViewDeathTest = ImageViewTest;

TEST_F(ImageViewDeathTest, WrongLayerListsCountsAndIndicesAreBrokenPreconditions) {
  LayeredImageView view({kChecker}, {kMask, kMask}, {});
  EXPECT_DEATH((dup2(2, 1), view.SetImages({kChecker}, 1)),
               "Assertion `images.size\\(\\) == m_textures\\[static_cast<std::size_t>\\(layer\\)\\].size\\(\\)'");
  EXPECT_DEATH((dup2(2, 1), view.SetImages({}, 3)), "Assertion `layer >= 0 && layer < 3' failed");
  EXPECT_DEATH((dup2(2, 1), view.GetTexture(2, 0)), "Assertion `index < \\(int\\)textures.size\\(\\)' failed");
  EXPECT_DEATH((dup2(2, 1), LayeredImageView({kChecker}, {}, {}, std::vector<LayeredImageView::Slices>(2),
                                             std::vector<LayeredImageView::Slices>(3))),
               "Assertion `horizontal.size\\(\\) == 3' failed");
}

}  // namespace
