/*
 * Checks the pixel arithmetic in tex_load on images small enough to work out by hand: quarter
 * turns, halving, the shared exponent form of HDR colours and premultiplied alpha. The functions
 * work on plain memory, so no texture fixture is needed.
 */
#include "lib/renderer/tex_image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// A 3 by 2 image whose pixel (x, y) holds (x, y, 0).
Rgbe::CImage Numbered(int w, int h) {
  // The size comes from the arguments. Pixels are appended row by row, so pixel (x, y) is at index
  // y * w + x.
  Rgbe::CImage image;
  image.width = w;
  image.height = h;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) image.pixels.emplace_back(static_cast<float>(x), static_cast<float>(y), 0.0f);
  }
  return image;
}

TEST(HdrRotateTest, QuarterTurnsMoveThePixelsAsTheTableSays) {
  struct Case {
    int turns;
    int width, height;
    // old (x, y) of new pixel (0, 0) and (1, 0)
    float x0, y0, x1, y1;
  };
  // One turn of the 3 by 2 image gives 2 by 3, and its first row starts with old (0, 1), then (0,
  // 0). Turns count modulo 4, negative ones too: -1 equals 3 and 5 equals 1.
  const Case cases[] = {
      {0, 3, 2, 0, 0, 1, 0}, {1, 2, 3, 0, 1, 0, 0},  {2, 3, 2, 2, 1, 1, 1},
      {3, 2, 3, 2, 0, 2, 1}, {-1, 2, 3, 2, 0, 2, 1}, {5, 2, 3, 0, 1, 0, 0},
  };
  for (const Case& c : cases) {
    Rgbe::CImage image = Numbered(3, 2);
    tex_load::Rotate(image, c.turns);
    ASSERT_EQ(image.width, c.width) << c.turns;
    ASSERT_EQ(image.height, c.height) << c.turns;
    EXPECT_EQ(image.pixels[0].x, c.x0) << c.turns;
    EXPECT_EQ(image.pixels[0].y, c.y0) << c.turns;
    EXPECT_EQ(image.pixels[1].x, c.x1) << c.turns;
    EXPECT_EQ(image.pixels[1].y, c.y1) << c.turns;
  }
}

TEST(HdrScaleDownTest, EachPixelIsTheMeanOfItsBlock) {
  const Rgbe::CImage half = tex_load::ScaleDown(Numbered(4, 2));
  ASSERT_EQ(half.width, 2);
  ASSERT_EQ(half.height, 1);
  // The first block covers x of 0 and 1 and y of 0 and 1, so both means are 0.5; the second covers
  // x of 2 and 3.
  EXPECT_FLOAT_EQ(half.pixels[0].x, 0.5f);
  EXPECT_FLOAT_EQ(half.pixels[1].x, 2.5f);
  EXPECT_FLOAT_EQ(half.pixels[1].y, 0.5f);
}

// The exponent byte is 128 + 4e, where the file's RGBE form has 128 + e.
TEST(HdrUploadBytesTest, ExponentIsFourTimesTheBinaryExponent) {
  unsigned char bytes[4];
  tex_load::FloatToRgbe(CVec3f(1.0f, 0.5f, 0.25f), bytes);  // 1 = 0.5 * 2^1
  EXPECT_EQ(bytes[0], 128);
  EXPECT_EQ(bytes[1], 64);
  EXPECT_EQ(bytes[2], 32);
  EXPECT_EQ(bytes[3], 132);
  tex_load::FloatToRgbe(CVec3f(0.1f, 0.0f, 0.0f), bytes);  // 0.1 = 0.8 * 2^-3
  // 0.8 * 256 = 204.8 is cut off to 204, not rounded, and the exponent byte is 128 - 4 * 3 = 116.
  EXPECT_EQ(bytes[0], 204);
  EXPECT_EQ(bytes[3], 116);
  // A value this small has no exponent that fits the byte and becomes all zeros.
  tex_load::FloatToRgbe(CVec3f(1e-33f, 0.0f, 0.0f), bytes);
  EXPECT_EQ(std::vector<unsigned char>(bytes, bytes + 4), (std::vector<unsigned char>{0, 0, 0, 0}));
  tex_load::FloatToRgbe(CVec3f(std::ldexp(1.0f, 40), 0.0f, 0.0f), bytes);  // e = 41: 292 wraps to 36
  EXPECT_EQ(bytes[3], 36);
}

TEST(PremultiplyAlphaTest, ColourTimesAlphaOver255) {
  unsigned char rgba[8] = {255, 128, 10, 128, 200, 200, 200, 0};
  // The count is in pixels, not bytes, and the work is done in place. 128 * 128 / 255 = 64.25
  // becomes 64; alpha itself is kept.
  tex_load::PremultiplyAlpha(rgba, 2);
  EXPECT_EQ(std::vector<unsigned char>(rgba, rgba + 8), (std::vector<unsigned char>{128, 64, 5, 128, 0, 0, 0, 0}));
}

}  // namespace
