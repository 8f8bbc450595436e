// Screenshots: the files a shot writes, their pixel orders, crop, shadow to
// alpha, the depth file, and the GL state after every way a shot can end.

#include "lib/gl/util/screenshot_util.h"

#include "lib/gl/shader.h"
#include "lib/util/io/png_util.h"

#include "gl_test_support.h"
#include "test_support.h"

#include <boost/filesystem/operations.hpp>

#include <array>
#include <map>
#include <cstdint>
#include <stdexcept>

namespace {

using screenshot_util::Screenshot;
using test_support::GLTest;
using test_support::ReadFile;

struct Shot {
  int width = 64;
  int height = 32;
  int samples = 4;
  bool alpha = false;
  bool shadowToAlpha = false;
  bool crop = false;
  bool depth = false;
  bool tga = true;
  bool alphaOnly = false;
};

// Clears the rectangle to the colour, in the framebuffer that is bound.
void Fill(int x, int y, int width, int height, float r, float g, float b, float a) {
  glEnable(GL_SCISSOR_TEST);
  glScissor(x, y, width, height);
  glClearColor(r, g, b, a);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
}

void FillDepth(int x, int y, int width, int height, float depth) {
  glEnable(GL_SCISSOR_TEST);
  glScissor(x, y, width, height);
  glClearDepth(depth);
  glClear(GL_DEPTH_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
  glClearDepth(1.0);
}

GLint GetInteger(GLenum name) {
  GLint value = 0;
  glGetIntegerv(name, &value);
  return value;
}

std::array<GLint, 4> GetBox(GLenum name) {
  std::array<GLint, 4> box{};
  glGetIntegerv(name, box.data());
  return box;
}

class ScreenshotTest : public GLTest {
 protected:
  // Takes the shot into the temporary folder as "shot"; what it prints in *out.
  void Take(const Shot& s, const std::function<void()>& render, std::string* out = nullptr,
            const screenshot_util::PixelFilter& filter = {}) {
    testing::internal::CaptureStdout();
    try {
      Screenshot(s.width, s.height, s.samples, s.alpha, s.shadowToAlpha, s.crop, s.depth, 1.0f, 3.0f, m_dir.Path(),
                 "shot", s.tga, s.alphaOnly, render, filter);
    } catch (...) {
      const std::string printed = testing::internal::GetCapturedStdout();
      if (out != nullptr) *out = printed;
      throw;
    }
    const std::string printed = testing::internal::GetCapturedStdout();
    if (out != nullptr) *out = printed;
  }

  // The decoded PNG "shot.png", top row first, in the colour type asked for.
  std::vector<unsigned char> DecodePng(png_util::ColorType type, int* width, int* height) {
    return png_util::Decode(png_util::LoadFile(m_dir / "shot.png"), type, 8, width, height);
  }

  test_support::TempDir m_dir;
};

// Bottom half red, top half blue; alpha 1 at the bottom, 0.5 at the top.
void DrawHalves() {
  Fill(0, 0, 64, 16, 1.0f, 0.0f, 0.0f, 1.0f);
  Fill(0, 16, 64, 16, 0.0f, 0.0f, 1.0f, 0.5f);
}

TEST_F(ScreenshotTest, TgaKeepsGLRowOrderInBgrAndPngIsFlippedToTopFirst) {
  struct Case {
    bool alpha;
    int channels;
  };
  for (const Case c : {Case{false, 3}, Case{true, 4}}) {
    Shot shot;
    shot.alpha = c.alpha;
    std::string out;
    Take(shot, DrawHalves, &out);
    EXPECT_EQ(out, "wrote " + (m_dir / "shot.tga") + "\n");
    const std::string tga = ReadFile(m_dir / "shot.tga");
    ASSERT_EQ(tga.size(), 18u + 64 * 32 * c.channels);
    EXPECT_EQ(tga[2], 2) << "true colour";
    EXPECT_EQ(static_cast<unsigned char>(tga[12]) + 256 * static_cast<unsigned char>(tga[13]), 64);
    EXPECT_EQ(static_cast<unsigned char>(tga[14]) + 256 * static_cast<unsigned char>(tga[15]), 32);
    EXPECT_EQ(tga[16], 8 * c.channels);
    // The first pixel of the file is GL's first: the bottom left, red, as BGR(A).
    EXPECT_EQ(static_cast<unsigned char>(tga[18]), 0);
    EXPECT_EQ(static_cast<unsigned char>(tga[20]), 255);
    if (c.alpha) {
      EXPECT_EQ(static_cast<unsigned char>(tga[21]), 255);
    }
    // The last pixel is the top right: blue, alpha 0.5.
    const std::size_t last = tga.size() - c.channels;
    EXPECT_EQ(static_cast<unsigned char>(tga[last]), 255);
    EXPECT_EQ(static_cast<unsigned char>(tga[last + 2]), 0);
    if (c.alpha) {
      EXPECT_NEAR(static_cast<unsigned char>(tga[last + 3]), 128, 1);
    }

    shot.tga = false;
    Take(shot, DrawHalves, &out);
    EXPECT_EQ(out, "wrote " + (m_dir / "shot.png") + "\n");
    int width = 0;
    int height = 0;
    const std::vector<unsigned char> png = DecodePng(png_util::ColorType::RGBA, &width, &height);
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 32);
    // The first row of the PNG is the top one: blue, then red at the bottom.
    EXPECT_EQ(png[0], 0);
    EXPECT_EQ(png[2], 255);
    EXPECT_NEAR(png[3], c.alpha ? 128 : 255, 1);
    EXPECT_EQ(png[png.size() - 4], 255);
    EXPECT_EQ(png[png.size() - 2], 0);
  }
}

TEST_F(ScreenshotTest, MaskIsAnEightBitGreyTgaOfTheAlpha) {
  Shot shot;
  shot.alpha = true;
  shot.alphaOnly = true;
  Take(shot, DrawHalves);
  const std::string tga = ReadFile(m_dir / "shot.tga");
  ASSERT_EQ(tga.size(), 18u + 64 * 32);
  EXPECT_EQ(tga[2], 3) << "greyscale";
  EXPECT_EQ(tga[16], 8);
  EXPECT_EQ(static_cast<unsigned char>(tga[18]), 255);
  EXPECT_NEAR(static_cast<unsigned char>(tga[tga.size() - 1]), 128, 1);
}

TEST_F(ScreenshotTest, FilterSeesThePixelsBeforeTheyAreWritten) {
  Shot shot;
  int seenWidth = 0;
  Take(shot, DrawHalves, nullptr, [&](std::vector<unsigned char>& pixels, int width, int height) {
    seenWidth = width;
    ASSERT_EQ(pixels.size(), static_cast<std::size_t>(width * height * 3));
    pixels[0] = 77;
  });
  EXPECT_EQ(seenWidth, 64);
  EXPECT_EQ(static_cast<unsigned char>(ReadFile(m_dir / "shot.tga")[18]), 77);
}

TEST_F(ScreenshotTest, CropPutsTheContentWithItsMarginOnA16By9Canvas) {
  struct Case {
    const char* what;
    int x, y, width, height;  // the drawn content; none when width is 0
    int canvasWidth, canvasHeight;
    int contentX, contentY;  // where the content starts on the canvas
  };
  const Case cases[] = {
      {"a box of 100 x 50 with its margins", 86, 103, 84, 34, 112, 63, 8, 8},
      {"a box of 40 x 90 with its margins", 116, 83, 24, 74, 160, 90, 8, 8},
      {"nothing drawn: the 16 x 16 square at the centre", 0, 0, 0, 0, 32, 18, -1, -1},
      {"content at the left edge: the margin is cut there", 0, 100, 140, 40, 160, 90, 0, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Shot shot;
    shot.width = 256;
    shot.height = 256;
    shot.alpha = true;
    shot.crop = true;
    shot.tga = false;
    Take(shot, [&] {
      Fill(0, 0, 256, 256, 0.0f, 0.0f, 0.0f, 0.0f);
      if (c.width > 0) Fill(c.x, c.y, c.width, c.height, 0.0f, 1.0f, 0.0f, 1.0f);
    });
    int width = 0;
    int height = 0;
    const std::vector<unsigned char> png = DecodePng(png_util::ColorType::RGBA, &width, &height);
    EXPECT_EQ(width, c.canvasWidth);
    EXPECT_EQ(height, c.canvasHeight);
    if (c.contentX < 0) continue;
    // The PNG's rows are top first: canvas row y from the bottom is PNG row height - 1 - y.
    auto alpha = [&](int x, int y) { return png[(static_cast<std::size_t>(height - 1 - y) * width + x) * 4 + 3]; };
    EXPECT_EQ(alpha(c.contentX, c.contentY), 255);
    EXPECT_EQ(alpha(c.contentX + c.width - 1, c.contentY + c.height - 1), 255);
    EXPECT_EQ(alpha(c.contentX + c.width, c.contentY), 0);
    if (c.contentX > 0) {
      EXPECT_EQ(alpha(c.contentX - 1, c.contentY), 0);
    }
    EXPECT_EQ(alpha(c.contentX, c.contentY - 1), 0);
  }
}

TEST_F(ScreenshotTest, DepthFileHoldsLinearisedDepthTopRowFirst) {
  Shot shot;
  shot.width = 16;
  shot.height = 16;
  shot.depth = true;
  std::string out;
  Take(
      shot,
      [] {
        Fill(0, 0, 16, 16, 0.5f, 0.5f, 0.5f, 1.0f);
        FillDepth(0, 0, 16, 16, 1.0f);
        FillDepth(0, 8, 16, 8, 0.5f);
      },
      &out);
  const std::string depthFile = m_dir / "shot_16x16_depth.raw";
  EXPECT_EQ(out, "wrote " + (m_dir / "shot.tga") + " and " + depthFile + "\n");
  const std::string raw = ReadFile(depthFile);
  ASSERT_EQ(raw.size(), 16u * 16 * 2);
  auto value = [&](std::size_t i) {
    return static_cast<unsigned char>(raw[2 * i]) + 256 * static_cast<unsigned char>(raw[2 * i + 1]);
  };
  // Near 1, far 3: depth 0.5 lies at eye distance 2, half way.
  EXPECT_EQ(value(0), 32767) << "the top row comes first";
  EXPECT_EQ(value(16 * 16 - 1), 65535);
}

TEST(DepthToRawTest, FarPlaneIsTheTopValueAndTheNearPlaneAFraction) {
  struct Case {
    float d, zNear, zFar;
    int value;
  };
  // clang-format off
  const Case cases[] = {
      {1.0f, 1.0f, 5000.0f, 65535}, {1.0f, 0.1f, 7.3f, 65535}, {1.0f, 3.0f, 3000.0f, 65535},
      {0.0f, 1.0f, 1000.0f, 65},  // 65535 * 1 / 1001, truncated
      {0.0f, 1.0f, 3.0f, 16383},  // 65535 / 4
  };
  // clang-format on
  for (const Case& c : cases) {
    EXPECT_EQ(screenshot_util::DepthToRaw(c.d, c.zNear, c.zFar), c.value) << c.d << " " << c.zNear << " " << c.zFar;
  }
}

TEST(ShadowToAlphaTest, BackgroundDarkenedByAShadowBecomesTranslucentBlack) {
  // Three background pixels of mean brightness 100/255, one drawn pixel.
  std::vector<unsigned char> pixels = {100, 100, 100, 0, 50, 50, 50, 0, 150, 150, 150, 0, 10, 20, 30, 255};
  screenshot_util::ShadowToAlpha(pixels);
  const std::vector<unsigned char> expected = {0,  0,  0,  0,     // as bright as the background: transparent
                                               0,  0,  0,  128,   // half as bright: black, alpha 128
                                               0,  0,  0,  0,     // brighter: transparent
                                               10, 20, 30, 255};  // drawn: kept
  EXPECT_EQ(pixels, expected);
}

TEST(ShadowToAlphaTest, WithoutABackgroundBrightnessNothingCountsAsShadow) {
  // No transparent pixel: the colours are premultiplied, the alphas stay.
  std::vector<unsigned char> opaque = {200, 100, 50, 255, 200, 100, 50, 128};
  screenshot_util::ShadowToAlpha(opaque);
  EXPECT_EQ(opaque, (std::vector<unsigned char>{200, 100, 50, 255, 100, 50, 25, 128}));
  // A black background: brightness 0.
  std::vector<unsigned char> black = {0, 0, 0, 0, 40, 40, 40, 255};
  screenshot_util::ShadowToAlpha(black);
  EXPECT_EQ(black, (std::vector<unsigned char>{0, 0, 0, 0, 40, 40, 40, 255}));
}

TEST_F(ScreenshotTest, SamplesAboveTheMaximumAreLoweredWithOneLine) {
  const GLint maxSamples = GetInteger(GL_MAX_SAMPLES);
  Shot shot;
  shot.samples = 16;
  std::string out;
  Take(shot, DrawHalves, &out);
  EXPECT_EQ(out, "Screenshot: 16 samples asked, " + std::to_string(maxSamples) + " used (GL_MAX_SAMPLES)\nwrote " +
                     (m_dir / "shot.tga") + "\n");
  EXPECT_TRUE(boost::filesystem::exists(m_dir / "shot.tga"));
}

// Every entry below folder: a file with its size, a link with its target.
std::map<std::string, std::string> EntriesBelow(const std::string& folder) {
  namespace fs = boost::filesystem;
  std::map<std::string, std::string> entries;
  for (fs::recursive_directory_iterator it(folder), end; it != end; ++it) {
    const fs::file_status status = it->symlink_status();
    entries[it->path().string()] = fs::is_symlink(status)        ? "-> " + fs::read_symlink(it->path()).string()
                                   : fs::is_regular_file(status) ? std::to_string(fs::file_size(it->path()))
                                                                 : "(folder)";
  }
  return entries;
}

// Links planted in the screenshot folder (mod archives can carry them) lead no
// picture outside it: a link at a file's name is replaced by the picture, a
// folder linked out of it is refused before anything is made there.
TEST_F(ScreenshotTest, PlantedLinksLeadNoPictureOutOfTheFolder) {
  namespace fs = boost::filesystem;
  struct Case {
    const char* what;
    const char* link;  // below the screenshot folder, leading to the victim or its folder
    bool tga;
    bool refused;
  };
  const char name[] = "website/side/vehicle/bus/city_bus";
  const Case cases[] = {
      {"a link at the TGA picture", "website/side/vehicle/bus/city_bus.tga", true, false},
      {"a link at the PNG picture", "website/side/vehicle/bus/city_bus.png", false, false},
      {"a link at the depth file", "website/side/vehicle/bus/city_bus_64x32_depth.raw", true, false},
      {"a folder linked out", "website/side", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test_support::TempDir dir;
    const std::string shots = dir / "shots/";
    test_support::WriteFile(dir / "outside/victim", "not a screenshot");
    const std::string link = shots + c.link;
    fs::create_directories(fs::path(link).parent_path());
    fs::create_symlink(c.refused ? dir / "outside" : dir / "outside/victim", link);
    const std::map<std::string, std::string> outside = EntriesBelow(dir / "outside");

    testing::internal::CaptureStdout();
    try {
      Screenshot(64, 32, 4, false, false, false, true, 1.0f, 3.0f, shots, name, c.tga, false, DrawHalves, {});
      EXPECT_FALSE(c.refused);
    } catch (const io::IOException& e) {
      EXPECT_TRUE(c.refused);
      EXPECT_EQ(*boost::get_error_info<error_infos::ErrorMessage>(e),
                "Could not make the folder of the screenshot: the folder " + shots +
                    "website/side lies outside the screenshot folder");
      EXPECT_EQ(*boost::get_error_info<error_infos::io::FileName>(e), shots + name + ".tga");
    }
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(EntriesBelow(dir / "outside"), outside);
    if (!c.refused) {
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(link)));
      EXPECT_GT(fs::file_size(link), 0u);
      EXPECT_EQ(EntriesBelow(shots + "website/side/vehicle/bus").size(), 2u) << "the picture and the depth file";
    }
  }
}

// Every way a shot ends leaves framebuffer 0, pack alignment 4, the viewport and
// scissor box of before, and no framebuffer of its own.
TEST_F(ScreenshotTest, EveryEndRestoresTheGLStateAndDeletesTheTargets) {
  enum Expect { WRITTEN, PNG_FAILS, TGA_FAILS, DEPTH_FAILS, RENDER_THROWS, EMPTY, TOO_LARGE };
  const GLint maxSize = GetInteger(GL_MAX_RENDERBUFFER_SIZE);
  for (const Expect expect : {WRITTEN, PNG_FAILS, TGA_FAILS, DEPTH_FAILS, RENDER_THROWS, EMPTY, TOO_LARGE}) {
    SCOPED_TRACE(expect);
    test_support::TempDir dir;
    Shot shot;
    shot.depth = true;
    shot.tga = expect != PNG_FAILS;
    if (expect == EMPTY) shot.height = 0;
    if (expect == TOO_LARGE) shot.width = (maxSize + 4) / 4 * 4;
    // A folder where a file is to go cannot be replaced by that file.
    if (expect == PNG_FAILS) boost::filesystem::create_directories(dir / "shot.png/in_the_way");
    if (expect == TGA_FAILS) boost::filesystem::create_directories(dir / "shot.tga/in_the_way");
    if (expect == DEPTH_FAILS) boost::filesystem::create_directories(dir / "shot_64x32_depth.raw/in_the_way");

    glViewport(3, 5, 100, 60);
    glScissor(7, 9, 30, 20);
    GLuint framebuffer = 0;
    bool rendered = false;
    testing::internal::CaptureStdout();
    try {
      Screenshot(shot.width, shot.height, shot.samples, false, false, false, shot.depth, 1.0f, 3.0f, dir.Path(), "shot",
                 shot.tga, false,
                 [&] {
                   rendered = true;
                   framebuffer = static_cast<GLuint>(GetInteger(GL_DRAW_FRAMEBUFFER_BINDING));
                   DrawHalves();
                   if (expect == RENDER_THROWS) throw std::runtime_error("render failed");
                 },
                 {});
      EXPECT_EQ(expect, WRITTEN);
    } catch (const png_util::PngException&) {
      EXPECT_EQ(expect, PNG_FAILS);
    } catch (const io::IOException& e) {
      EXPECT_TRUE(expect == TGA_FAILS || expect == DEPTH_FAILS);
      const std::string* file = boost::get_error_info<error_infos::io::FileName>(e);
      ASSERT_NE(file, nullptr);
      EXPECT_EQ(*file, dir / (expect == TGA_FAILS ? "shot.tga" : "shot_64x32_depth.raw"));
    } catch (const std::runtime_error&) {
      EXPECT_EQ(expect, RENDER_THROWS);
    } catch (const GL::GLException& e) {
      EXPECT_TRUE(expect == EMPTY || expect == TOO_LARGE);
      EXPECT_NE(boost::get_error_info<error_infos::ErrorMessage>(e), nullptr);
    }
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("wrote") != std::string::npos, expect == WRITTEN) << out;
    EXPECT_EQ(rendered, expect != EMPTY && expect != TOO_LARGE);
    if (expect == EMPTY || expect == TOO_LARGE) {
      EXPECT_TRUE(boost::filesystem::is_empty(dir.Path()));
    }

    EXPECT_EQ(GetInteger(GL_DRAW_FRAMEBUFFER_BINDING), 0);
    EXPECT_EQ(GetInteger(GL_READ_FRAMEBUFFER_BINDING), 0);
    EXPECT_EQ(GetInteger(GL_PACK_ALIGNMENT), 4);
    EXPECT_EQ(GetBox(GL_VIEWPORT), (std::array<GLint, 4>{3, 5, 100, 60}));
    EXPECT_EQ(GetBox(GL_SCISSOR_BOX), (std::array<GLint, 4>{7, 9, 30, 20}));
    if (framebuffer != 0) {
      EXPECT_FALSE(glIsFramebuffer(framebuffer));
    }
  }
}

}  // namespace
