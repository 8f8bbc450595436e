/*
 * Checks the path from TGA files to SDL surfaces: rows turned top first, channels put in RGB or
 * RGBA order, and the image optionally halved. Files are written into a temporary directory from
 * generated headers and pixel bytes, and messages are captured for comparison. The same loader's
 * result for a missing file also shapes the logo list, which keeps logos of the same size as
 * empty_logo.tga.
 */
#include "lib/util/sdl_surface_util.h"

#include "lib/util/filesystem.h"
#include "lib/util/io/ltga.h"

#include "io/image_test_util.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using image_test::Bytes;
using image_test::Capture;
using image_test::Greyscale;
using image_test::Header;
using image_test::Output;
using image_test::Tga;
using image_test::TrueColour;

// The surface's rows as bytes, top row first.
std::vector<int> Rows(const SDL_Surface& surface) {
  std::vector<int> bytes;
  const unsigned char* pixels = static_cast<const unsigned char*>(surface.pixels);
  for (int y = 0; y < surface.h; ++y) {
    // Rows are found through the pitch, but just the pixel bytes are copied, so any padding at the
    // end of a row would not show up in the result.
    const unsigned char* row = pixels + y * surface.pitch;
    bytes.insert(bytes.end(), row, row + surface.w * surface.format->BytesPerPixel);
  }
  return bytes;
}

// Expects rows without padding. The masks put red in the lowest byte, which on a little-endian
// machine is the first in memory; the alpha mask is zero for three channels.
void ExpectLayout(const SDL_Surface& surface, int width, int height, int channels) {
  EXPECT_EQ(surface.w, width);
  EXPECT_EQ(surface.h, height);
  EXPECT_EQ(surface.pitch, width * channels);
  EXPECT_EQ(surface.format->BytesPerPixel, channels);
  EXPECT_EQ(surface.format->Rmask, 0x000000FFu);
  EXPECT_EQ(surface.format->Gmask, 0x0000FF00u);
  EXPECT_EQ(surface.format->Bmask, 0x00FF0000u);
  EXPECT_EQ(surface.format->Amask, channels == 4 ? 0xFF000000u : 0u);
}

TEST(SdlSurfaceTest, FileSurfaceHoldsTheTopRowFirstInRgbaOrder) {
  test_support::TempDir dir;
  // 2 by 2 BGRA, bottom row first: bottom (1, 2) then top (3, 4).
  test_support::WriteFile(dir / "c.tga", Tga(TrueColour(2, 2, 32), Bytes({10, 11, 12, 13, 20, 21, 22, 23,  //
                                                                          30, 31, 32, 33, 40, 41, 42, 43})));
  std::shared_ptr<SDL_Surface> surface = CreateSdlSurfaceFromFile(dir / "c.tga", false);
  ASSERT_NE(surface, nullptr);
  ExpectLayout(*surface, 2, 2, 4);
  // Pixel 3 is stored as 30, 31, 32, 33 in BGRA order and comes out first as 32, 31, 30, 33: the
  // top row leads, and red and blue are swapped.
  EXPECT_EQ(Rows(*surface), (std::vector<int>{32, 31, 30, 33, 42, 41, 40, 43, 12, 11, 10, 13, 22, 21, 20, 23}));

  // Halving averages each channel over a 2 by 2 block: red is (32 + 42 + 12 + 22) / 4 = 27 and
  // alpha (33 + 43 + 13 + 23) / 4 = 28.
  surface = CreateSdlSurfaceFromFile(dir / "c.tga", true);
  ExpectLayout(*surface, 1, 1, 4);
  EXPECT_EQ(Rows(*surface), (std::vector<int>{27, 26, 25, 28}));  // (124 + 2) / 4 and so on
}

TEST(SdlSurfaceTest, GreyscaleFilesBecomeGreyRgb) {
  test_support::TempDir dir;
  test_support::WriteFile(dir / "g.tga", Tga(Greyscale(2, 2), Bytes({1, 2, 3, 4})));
  std::shared_ptr<SDL_Surface> surface = CreateSdlSurfaceFromFile(dir / "g.tga", false);
  ExpectLayout(*surface, 2, 2, 3);
  EXPECT_EQ(Rows(*surface), (std::vector<int>{3, 3, 3, 4, 4, 4, 1, 1, 1, 2, 2, 2}));
  surface = CreateSdlSurfaceFromFile(dir / "g.tga", true);
  // The average of 1, 2, 3 and 4 is 2.5, which is rounded up to 3.
  EXPECT_EQ(Rows(*surface), (std::vector<int>{3, 3, 3}));
}

TEST(SdlSurfaceTest, UnusableFilesStillGiveASurface) {
  test_support::TempDir dir;
  const std::string missing = dir / "missing.tga";
  std::shared_ptr<SDL_Surface> surface;
  Output output = Capture([&] { surface = CreateSdlSurfaceFromFile(missing, false); });
  EXPECT_EQ(output.err, "LTGA: there was an error reading " + missing + "\n");
  // A file that cannot be read gives a black 4 by 4 RGB image, 48 zero bytes, rather than a null
  // pointer.
  ExpectLayout(*surface, 4, 4, 3);
  EXPECT_EQ(Rows(*surface), std::vector<int>(48, 0));

  // Too small to halve: kept at its size.
  const std::string tiny = dir / "tiny.tga";
  // A width of 1 cannot be halved although the height of 3 could, so the request is reported and
  // dropped.
  test_support::WriteFile(tiny, Tga(TrueColour(1, 3, 24), Bytes({1, 2, 3, 4, 5, 6, 7, 8, 9})));
  output = Capture([&] { surface = CreateSdlSurfaceFromFile(tiny, true); });
  EXPECT_EQ(output.err, "CreateSdlSurfaceFromFile: '" + tiny + "' of 1 x 3 pixels is too small to halve\n");
  ExpectLayout(*surface, 1, 3, 3);
  EXPECT_EQ(Rows(*surface), (std::vector<int>{9, 8, 7, 6, 5, 4, 3, 2, 1}));

  // A header of no pixels gives an empty surface of that size.
  for (const std::pair<int, int>& size : {std::make_pair(0, 5), std::make_pair(3, 0)}) {
    const std::string empty = dir / "empty.tga";
    test_support::WriteFile(empty, Tga(TrueColour(size.first, size.second, 24), ""));
    surface = CreateSdlSurfaceFromFile(empty, false);
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->w, size.first);
    EXPECT_EQ(surface->h, size.second);
  }

  Header rle = TrueColour(1, 1, 24);
  // Image type 10 is run-length encoded true colour, which raises instead of giving a substitute
  // image.
  rle.imageType = 10;
  test_support::WriteFile(dir / "rle.tga", Tga(rle, Bytes({1, 2, 3})));
  EXPECT_THROW(CreateSdlSurfaceFromFile(dir / "rle.tga", false), TgaRleException);
}

TEST(SdlSurfaceTest, SurfaceOverCallerPixelsAndFlipY) {
  unsigned char pixels[] = {1, 2, 3, 4, 5, 6};  // 1 by 2 RGB
  SDL_Surface* surface = CreateSdlSurface(pixels, 1, 2, 3);
  ASSERT_NE(surface, nullptr);
  // The surface borrows the array, here on the stack, so the pixels must outlive it. It comes as a
  // raw pointer that the caller frees.
  EXPECT_EQ(surface->pixels, pixels);
  ExpectLayout(*surface, 1, 2, 3);
  SDL_FreeSurface(surface);

  // The old content must be replaced, not appended to. Whole rows trade places while the bytes
  // within a pixel keep their order.
  std::vector<unsigned char> flipped = {99};
  FlipY(pixels, 1, 2, 3, flipped);
  EXPECT_EQ(flipped, (std::vector<unsigned char>{4, 5, 6, 1, 2, 3}));
}

TEST(SdlSurfaceTest, OtherChannelCountsAreFatal) {
  unsigned char pixels[2] = {};
  std::vector<unsigned char> out;
  EXPECT_DEATH((dup2(2, 1), CreateSdlSurface(pixels, 1, 1, 2)),
               "Assertion `channels == 3 \\|\\| channels == 4' failed.");
  EXPECT_DEATH((dup2(2, 1), FlipY(pixels, 1, 1, 1, out)), "Assertion `channels == 3 \\|\\| channels == 4' failed.");
}

// Writes logos below a temporary directory and lists them from there.
class LogoListTest : public testing::Test {
 protected:
  void Logo(const std::string& name, int width, int height) {
    // 24 bits per pixel take 3 bytes, all zero here, since the list depends on the size and not on
    // the picture.
    test_support::WriteFile(m_dir / ("res/textures/logo/" + name),
                            Tga(TrueColour(width, height, 24), std::string(width * height * 3, '\0')));
  }
  std::vector<std::string> List() {
    // The texture path is relative, so the working directory has to be switched before the listing
    // and stay so until it returns.
    test_support::ScopedWorkingDir cwd(m_dir.Path());
    FileSystem fileSystem(nullptr, {}, {}, {});
    return GetLogoFileNames(fileSystem, "res/textures/", "logo/");
  }

  test_support::TempDir m_dir;
};

TEST_F(LogoListTest, KeepsTheLogosOfTheEmptyLogoSizeInNameOrder) {
  Logo("empty_logo.tga", 16, 16);
  // Created out of order, so the expected list shows the sorting; empty_logo.tga leads regardless
  // of its name.
  Logo("c.tga", 16, 16);
  Logo("b.tga", 8, 16);
  Logo("a.tga", 16, 16);
  std::vector<std::string> logos;
  Output output = Capture([&] { logos = List(); });
  EXPECT_EQ(logos, (std::vector<std::string>{"logo/empty_logo.tga", "logo/a.tga", "logo/c.tga"}));
  EXPECT_EQ(output.out, "WARNING skipping logo texture b.tga: invalid size 8 x 16 (should be 16 x 16)\n");
}

TEST_F(LogoListTest, EmptyLogoAloneGivesJustItself) {
  Logo("empty_logo.tga", 16, 16);
  EXPECT_EQ(List(), (std::vector<std::string>{"logo/empty_logo.tga"}));
}

TEST_F(LogoListTest, MissingEmptyLogoCountsAsTheStandByImage) {
  // With empty_logo.tga missing, the loader's 4 by 4 image sets the required size. This logo
  // matches it and is kept, and the missing name still leads the list.
  Logo("x.tga", 4, 4);
  std::vector<std::string> logos;
  Output output = Capture([&] { logos = List(); });
  EXPECT_EQ(logos, (std::vector<std::string>{"logo/empty_logo.tga", "logo/x.tga"}));
  EXPECT_EQ(output.err, "LTGA: there was an error reading res/textures/logo/empty_logo.tga\n");
}

}  // namespace
