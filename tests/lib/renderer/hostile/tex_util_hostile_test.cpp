#include "lib/renderer/tex_util.h"

#include "allocation_ceiling.h"
#include "lib/lua/state.h"
#include "lib/renderer/tex_upload.h"
#include "texture_fixture.h"

#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

using test_support::DdsBytes;
using test_support::DdsFourCC;
using test_support::KtxBytes;
using test_support::TgaBytes;

// What the loads of the table may take beyond what the process holds before them.
constexpr std::size_t kCeiling = std::size_t(1) << 30;
// What a file refused by its header may take.
constexpr std::size_t kRefusedAtMost = std::size_t(8) << 20;

// A Radiance file of one colour, run-length encoded: runs of 127 texels, so
// 16384 by 16384 texels (3 GiB as floats) take about 17 MB.
std::string RunLengthHdr(int width, int height) {
  std::string scanline = {2, 2, static_cast<char>(width >> 8), static_cast<char>(width & 0xff)};
  for (int plane = 0; plane < 4; ++plane) {
    for (int left = width; left > 0; left -= 127) {
      scanline += static_cast<char>(128 + std::min(left, 127));
      scanline += static_cast<char>(plane == 3 ? 129 : 128);
    }
  }
  std::string out =
      "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y " + std::to_string(height) + " +X " + std::to_string(width) + "\n";
  out.reserve(out.size() + scanline.size() * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) out += scanline;
  return out;
}

// A TGA header declaring width by height RGBA texels, with a few bytes of them.
std::string ShortTga(int width, int height) { return TgaBytes(width, height, 4, {1, 2, 3, 4}).substr(0, 22); }

struct Hostile {
  const char* what;
  const char* file;  // in the texture folder
  std::string bytes;
  const char* line;  // what the load prints on standard output, at least
  bool standBy;      // the black stand-by image of a TGA that does not read, not the fallback
  bool refused;      // by its header, before memory is taken
};

class HostileTextureTest : public texture_test::TextureTest {
 protected:
  void SetUp() override {
    TextureTest::SetUp();
    WriteFallback();
    GetAppConfig().useTextureCompression = false;
  }

  // Runs every case under the ceiling and returns how many failed; each failure
  // is described on the error stream.
  int LoadEach(const std::vector<Hostile>& cases) {
    for (const Hostile& c : cases) WriteTexture(c.file, c.bytes);
    WriteTexture("plain.tga", test_support::SolidTga(2, 2, {10, 20, 30, 255}));
    int failures = 0;
    const auto check = [&](bool ok, const std::string& what) {
      if (!ok) std::fprintf(stderr, "FAILED: %s\n", what.c_str());
      failures += ok ? 0 : 1;
    };

    test_support::AllocationCeiling ceiling(kCeiling);
    for (const Hostile& c : cases) {
      ceiling.ResetPeak();
      Texture texture;
      testing::internal::CaptureStderr();
      const std::string out = texture_test::CaptureOutput(
          [&] { texture = tex_util::Load(nullptr, engine::MakeTextureDesc(c.file, true)); });
      const std::string err = testing::internal::GetCapturedStderr();
      const std::vector<unsigned char> texel = FirstTexel(texture);
      const std::vector<unsigned char> expected =
          c.standBy ? std::vector<unsigned char>{0, 0, 0, 255} : std::vector<unsigned char>{128, 128, 255, 255};
      check(texel == expected, std::string(c.what) + ": not the " + (c.standBy ? "stand-by" : "fallback") + " image");
      check(out.find(c.line) != std::string::npos, std::string(c.what) + ": printed\n" + out + err);
      check(glGetError() == GL_NO_ERROR, std::string(c.what) + ": a GL error is pending");
      check(!c.refused || ceiling.Peak() <= kRefusedAtMost,
            std::string(c.what) + ": took " + std::to_string(ceiling.Peak()) + " bytes");
      std::fprintf(stderr, "%s: %zu bytes at most\n", c.what, ceiling.Peak());
      texture.Release();
    }
    const Texture plain = tex_util::Load(nullptr, engine::MakeTextureDesc("plain.tga", false));
    check(FirstTexel(plain) == (std::vector<unsigned char>{10, 20, 30, 255}), "the plain texture after them");
    plain.Release();
    return failures;
  }

  static std::vector<unsigned char> FirstTexel(const Texture& texture) {
    const std::vector<unsigned char> level = ReadLevel(texture, 0);
    return std::vector<unsigned char>(level.begin(), level.begin() + 4);
  }

  // For a child: loads the texture file (below the texture folder), which must not
  // read, under the ceiling, and then a plain texture. True when the load gave the
  // fallback with "res/textures/<file>: <reason>" on standard output and errLine
  // (if any) on the error stream, took next to no memory, and the plain texture
  // loaded after it; what went wrong is on the error stream otherwise.
  static bool FallsBackAndLoadsTheNext(const std::string& file, const std::string& reason,
                                       const std::string& errLine = "") {
    test_support::AllocationCeiling ceiling(kCeiling);
    Texture texture;
    testing::internal::CaptureStderr();
    const auto begin = std::chrono::steady_clock::now();
    const std::string out =
        texture_test::CaptureOutput([&] { texture = tex_util::Load(nullptr, engine::MakeTextureDesc(file, true)); });
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    const std::string err = testing::internal::GetCapturedStderr();
    const bool fallback = FirstTexel(texture) == std::vector<unsigned char>{128, 128, 255, 255};
    texture.Release();
    const bool reported =
        out.find("res/textures/" + file + ": " + reason) != std::string::npos && err.find(errLine) != std::string::npos;
    const Texture plain = tex_util::Load(nullptr, engine::MakeTextureDesc("plain.tga", false));
    const bool next = FirstTexel(plain) == std::vector<unsigned char>{10, 20, 30, 255};
    plain.Release();
    std::fprintf(stderr, "%s: %zu bytes at most, %.3f s\n", file.c_str(), ceiling.Peak(), seconds);
    if (!fallback || !reported || !next) std::fprintf(stderr, "%s%s", out.c_str(), err.c_str());
    return fallback && reported && next && ceiling.Peak() <= kRefusedAtMost;
  }
};

// Files that declare more than they hold, or more than GL takes.
std::vector<Hostile> HostileCases() {
  const std::string shortDxt5(16, 'x');
  return {
      {"HDR of 16384 by 16384 texels, run-length encoded", "large.hdr", RunLengthHdr(16384, 16384),
       "texture load error: res/textures/large.hdr: ", false, false},
      {"HDR of 20000 by 20000 texels", "huge.hdr", RunLengthHdr(20000, 20000),
       "texture load error: res/textures/huge.hdr: 20000 by 20000 texels, more than GL takes", false, true},
      {"TGA beyond the GL limit", "wide.tga", ShortTga(20000, 20000),
       "texture load error: res/textures/wide.tga: 20000 by 20000 texels, more than GL takes", false, true},
      {"TGA beyond its data", "short.tga", ShortTga(16000, 16000), "", true, true},
      {"DDS beyond its data", "short.dds", DdsBytes(DdsFourCC("DXT5"), 16384, 16384, 1, {shortDxt5}),
       "res/textures/short.dds: the file is shorter than its header says", false, true},
      {"DDS beyond the GL limit", "wide.dds", DdsBytes(DdsFourCC("DXT5"), 20000, 20000, 1, {shortDxt5}),
       "res/textures/wide.dds: size out of range: 20000 by 20000", false, true},
      {"KTX beyond its data", "short.ktx.dds",
       KtxBytes(0, 0, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 16384, 16384, {shortDxt5}),
       "res/textures/short.ktx.dds: the file is shorter than its header says", false, true},
  };
}

// Each gives the image that stands in for it and its line, takes no memory when
// its header shows the lie (and no more than the ceiling when the pixels must be
// read to see it), and leaves the loader working. The loads run in a child
// process of their own.
TEST_F(HostileTextureTest, FilesThatLieAboutTheirSizeGiveTheFallbackWithinTheLimit) {
  ASSERT_LT(tex_load::MaxTextureExtent(GL_TEXTURE_2D), 20000);
  EXPECT_EXIT(std::exit(LoadEach(HostileCases())), testing::ExitedWithCode(0), "");
}

// A container file linked to a file of the system that reports no size and
// yields some hundreds of gigabytes is read no further than its size: the load
// gives the fallback, and takes next to no memory (in a child of its own).
TEST_F(HostileTextureTest, ADdsLinkedToAFileThatNeverEndsGivesTheFallback) {
  boost::filesystem::create_symlink("/proc/self/pagemap", "res/textures/endless.dds");
  WriteTexture("plain.tga", test_support::SolidTga(2, 2, {10, 20, 30, 255}));
  EXPECT_EXIT(test_support::ExitAfterCheck(
                  60, [] { return FallsBackAndLoadsTheNext("endless.dds", "the file grows while it is read"); }),
              testing::ExitedWithCode(0), "");
}

// One sparse TGA of 16384 by 16384 RGB texels (768 MiB of pixels on next to
// no disk) under four names, as four materials of a model may name it: within one
// operation each is refused by its header, more texels than an open may decode,
// and gets the fallback with that reason; nothing is cached for them, and a
// texture of the open that fits loads as it is (in a child under the ceiling and
// an alarm).
TEST_F(HostileTextureTest, AnOpenDecodesNoMoreThanItsTexelsHoweverOftenItNamesOneLargeImage) {
  WriteTexture("huge.tga", test_support::TgaBytes(16384, 16384, 3, {}));
  boost::filesystem::resize_file("res/textures/huge.tga", 18 + std::uintmax_t(16384) * 16384 * 3);
  const std::vector<std::string> names = {"a.tga", "b.tga", "c.tga", "d.tga"};
  for (const std::string& name : names) boost::filesystem::create_symlink("huge.tga", "res/textures/" + name);
  WriteTexture("plain.tga", test_support::SolidTga(2, 2, {10, 20, 30, 255}));
  GetAppConfig().useTextureCompression = true;
  EXPECT_EXIT(test_support::ExitAfterCheck(
                  120,
                  [&] {
                    test_support::AllocationCeiling ceiling(kCeiling);
                    const lua::OperationBudget operation;
                    bool held = true;
                    for (const std::string& name : names) {
                      Texture texture;
                      const std::string out = texture_test::CaptureOutput(
                          [&] { texture = tex_util::Load(nullptr, engine::MakeTextureDesc(name, true)); });
                      const bool fallback = FirstTexel(texture) == std::vector<unsigned char>{128, 128, 255, 255};
                      texture.Release();
                      const bool reported =
                          out.find("texture load error: res/textures/" + name +
                                   ": the textures of the open decode "
                                   "more than 134217728 texels (this image 16384 by 16384)") != std::string::npos;
                      if (!fallback || !reported)
                        std::fprintf(stderr, "%s: fallback %d\n%s", name.c_str(), fallback, out.c_str());
                      held = held && fallback && reported;
                    }
                    const Texture plain = tex_util::Load(nullptr, engine::MakeTextureDesc("plain.tga", false));
                    const bool next = FirstTexel(plain) == std::vector<unsigned char>{10, 20, 30, 255};
                    plain.Release();
                    const bool cached = boost::filesystem::exists("cache/res/textures");
                    std::fprintf(stderr, "four names of one large image: %zu bytes at most, cache written %d\n",
                                 ceiling.Peak(), cached);
                    return held && next && !cached && ceiling.Peak() <= kRefusedAtMost;
                  }),
              testing::ExitedWithCode(0), "");
}

// A Radiance file whose header has no end in sight (a file of the system that
// never ends, a sparse terabyte without a line end, a header of a hundred
// thousand lines before its resolution line) is refused within its first 64 KiB:
// the fallback at once, in a child that an alarm ends.
TEST_F(HostileTextureTest, AnHdrWhoseHeaderNeverEndsGivesTheFallbackAtOnce) {
  const std::string tooLong = "RGBE bad file format: the header is longer than 65536 bytes";
  std::string lines = "#?RADIANCE\n";
  for (int i = 0; i < 100000; ++i) lines += "GAMMA=1\n";
  WriteTexture("lines.hdr", lines + "\n-Y 1 +X 1\n" + std::string{2, 2, 2, static_cast<char>(129)});
  WriteTexture("sparse.hdr", "");
  boost::filesystem::resize_file("res/textures/sparse.hdr", std::uintmax_t(1) << 40);
  boost::filesystem::create_symlink("/proc/self/pagemap", "res/textures/endless.hdr");
  WriteTexture("plain.tga", test_support::SolidTga(2, 2, {10, 20, 30, 255}));
  const std::pair<const char*, std::string> cases[] = {
      {"endless.hdr", "RGBE read error: the file grows while it is read"},
      {"sparse.hdr", tooLong},
      {"lines.hdr", tooLong},
  };
  for (const auto& c : cases) {
    EXPECT_EXIT(test_support::ExitAfterCheck(
                    60, [&] { return FallsBackAndLoadsTheNext(c.first, "the header does not read", c.second); }),
                testing::ExitedWithCode(0), "")
        << c.first;
  }
}

}  // namespace
