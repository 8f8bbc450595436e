/*
 * Feeds handmade Radiance HDR bytes to the loader and checks the pixels, or the error lines and
 * the empty image that a bad file gives. Most inputs are built in memory from HEADER, a resolution
 * line and pixel bytes from FlatPixels or RleScanline, and go through Load. The header and channel
 * writers are checked byte by byte through Written, and whole written files are loaded back. The
 * loader reports trouble on the error stream and not by exception, so failing loads run inside
 * Capture. Loaded rows are in the reverse of the file's order, which many expected indices depend
 * on.
 */
#include "lib/util/io/rgbe.h"

#include "image_test_util.h"
#include "test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

namespace {

using image_test::Bytes;
using image_test::Capture;
using image_test::Data;
using image_test::Output;
using testing::EndsWith;
using testing::StartsWith;

// The empty line at the end closes the header; each test appends its own resolution line after it.
const std::string HEADER = "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n";

// The size is passed along because pixel data contains zero bytes, which would end a C string
// early.
Rgbe::CImage Load(const std::string& bytes) { return Rgbe::LoadFromMemory(Data(bytes), bytes.size()); }

// Flat pixel i is (i * 8, 1, 0) with exponent 136 (factor 1).
std::string FlatPixels(int first, int count) {
  // i * 8 has to fit in a byte, so pixel numbers must stay below 32.
  std::string bytes;
  for (int i = first; i < first + count; ++i) bytes += Bytes({i * 8, 1, 0, 136});
  return bytes;
}

// EXPECT_FLOAT_EQ allows a few units in the last place, not a fixed distance, so it also suits
// very small values.
void ExpectPixel(const CVec3f& pixel, float r, float g, float b) {
  EXPECT_FLOAT_EQ(pixel.x, r);
  EXPECT_FLOAT_EQ(pixel.y, g);
  EXPECT_FLOAT_EQ(pixel.z, b);
}

// What a failed load must return: no size and no pixels, never a partly filled image.
void ExpectEmpty(const Rgbe::CImage& image) {
  EXPECT_EQ(image.width, 0);
  EXPECT_EQ(image.height, 0);
  EXPECT_TRUE(image.pixels.empty());
}

TEST(RgbeTest, FlatPixelsLoadWithTheFileFirstScanlineLast) {
  // The format line, the program type and even the whole first line may be missing, and unknown
  // lines are skipped; the empty line is what the reader needs.
  for (const std::string& header : {HEADER, std::string("#?RADIANCE\n\n"), std::string("\n"),
                                    std::string("#?RADIANCE\nGAMMA=2.2\nEXPOSURE=1\nANY=thing\n\n")}) {
    Rgbe::CImage image = Load(header + "-Y 2 +X 3\n" + FlatPixels(0, 6));
    ASSERT_EQ(image.width, 3) << header;
    ASSERT_EQ(image.height, 2);
    ASSERT_EQ(image.pixels.size(), 6u);
    // The file's reds are 0, 8, 16 and then 24, 32, 40, so pixels[0] has red 24 and pixels[3] has
    // red 0.
    for (int i = 0; i < 3; ++i) {
      ExpectPixel(image.pixels[i], (3 + i) * 8.0f, 1, 0);  // the file's second scanline
      ExpectPixel(image.pixels[3 + i], i * 8.0f, 1, 0);
    }
  }
}

TEST(RgbeTest, PixelBytesConvertWithTheSharedExponent) {
  // A channel is its byte times 2^(exponent - 136). With 129 the factor is 1/128, so 128 gives 1
  // and 64 gives 0.5; with 137 it is 2, so 1, 2, 3 give 2, 4, 6. Exponent 0 means black, whatever
  // the other bytes hold.
  Rgbe::CImage image = Load(HEADER + "-Y 1 +X 3\n" + Bytes({128, 64, 0, 129, 255, 255, 255, 0, 1, 2, 3, 137}));
  ASSERT_EQ(image.pixels.size(), 3u);
  ExpectPixel(image.pixels[0], 1.0f, 0.5f, 0.0f);
  ExpectPixel(image.pixels[1], 0, 0, 0);
  ExpectPixel(image.pixels[2], 2, 4, 6);
}

// A run-length scanline 8 pixels wide: red a run of 128, green literals 0, 8, ..., 56,
// blue a run of four 0 then literals 1 to 4, exponent a run of 136.
std::string RleScanline() {
  // The marker 2, 2 is followed by the width as high and low byte. A count above 128 repeats the
  // next byte count - 128 times: 136, 128 is eight times 128. A count up to 128 announces that
  // many literal bytes, as the 8 before the greens.
  return Bytes({2, 2, 0, 8, 136, 128, 8, 0, 8, 16, 24, 32, 40, 48, 56, 132, 0, 4, 1, 2, 3, 4, 136, 136});
}

TEST(RgbeTest, RunLengthScanlinesDecodePlaneByPlane) {
  Rgbe::CImage image = Load(HEADER + "-Y 1 +X 8\n" + RleScanline());
  ASSERT_EQ(image.pixels.size(), 8u);
  const float blue[8] = {0, 0, 0, 0, 1, 2, 3, 4};
  // Each pixel takes one byte from each of the four planes: pixel 5 is 128, 40, 2 with exponent
  // 136.
  for (int i = 0; i < 8; ++i) ExpectPixel(image.pixels[i], 128, i * 8.0f, blue[i]);
}

TEST(RgbeTest, AScanlineWithoutTheMarkerMakesTheRestFlat) {
  // The third scanline starts with 2, 2, 0, 8 but is read as a pixel, not as a marker.
  std::string third = Bytes({2, 2, 0, 8}) + FlatPixels(1, 7);
  // The second scanline begins with 0, 1, 0, 136, which is no marker; from there on the reader no
  // longer looks for one.
  Rgbe::CImage image = Load(HEADER + "-Y 3 +X 8\n" + RleScanline() + FlatPixels(0, 8) + third);
  ASSERT_EQ(image.pixels.size(), 24u);
  // Row 0 in memory is the file's third scanline. Its first pixel has exponent 8, hence the factor
  // 2^(8 - 136) = 2^-128.
  ExpectPixel(image.pixels[0], 2 * std::ldexp(1.0f, -128), 2 * std::ldexp(1.0f, -128), 0);
  ExpectPixel(image.pixels[7], 56, 1, 0);
  ExpectPixel(image.pixels[8 + 5], 40, 1, 0);
  // Row 2 in memory is the file's first scanline, still decoded from its runs.
  ExpectPixel(image.pixels[16], 128, 0, 0);
}

TEST(RgbeTest, NarrowScanlinesAreAlwaysFlat) {
  // At width 7 the leading 2, 2, 0 is not taken for a marker: with exponent 136 it is the pixel
  // (2, 2, 0).
  Rgbe::CImage image = Load(HEADER + "-Y 1 +X 7\n" + Bytes({2, 2, 0, 136}) + FlatPixels(1, 6));
  ASSERT_EQ(image.pixels.size(), 7u);
  ExpectPixel(image.pixels[0], 2, 2, 0);
  ExpectPixel(image.pixels[6], 48, 1, 0);
}

// One broken input and the error text it must give. Text between start and end is not checked, and
// an empty end matches anything, for cases where start already spells out the lines.
struct BadFile {
  const char* what;
  std::string bytes;
  std::string start;  // the error stream begins with this
  std::string end;    // and ends with this
};

TEST(RgbeTest, BadFilesGiveTheEmptyImageAndTheirLines) {
  const std::string scanline = RleScanline();
  // The sizes sit just past a limit where there is one. 16385 is refused, while 16384 by 16384
  // gets as far as the pixels and fails there. Count 137 is a run of 9 in a plane of 8, and
  // literals of 4 and then 5 also make 9. The last case has a marker for width 9 in an image of
  // width 8.
  const std::vector<BadFile> cases = {
      {"other orientation", HEADER + "+Y 2 +X 3\n" + FlatPixels(0, 6),
       "RGBE bad file format: missing image size specifier\nRGBE_ReadHeader error\n", ""},
      {"no empty line", "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n-Y 1 +X 1\n" + FlatPixels(0, 1),
       "RGBE read error: the file ends early\n", "\nRGBE_ReadHeader error\n"},
      {"no resolution line", HEADER, "RGBE read error: the file ends early\n", "\nRGBE_ReadHeader error\n"},
      {"empty file", "", "RGBE read error: the file ends early\n", "\nRGBE_ReadHeader error\n"},
      {"zero height", HEADER + "-Y 0 +X 3\n", "Rgbe::Load: width / height negative\n", ""},
      {"negative width", HEADER + "-Y 2 +X -3\n", "Rgbe::Load: width / height negative\n", ""},
      {"size beyond an int", HEADER + "-Y 99999999999 +X 3\n",
       "RGBE bad file format: image size out of range\nRGBE_ReadHeader error\n", ""},
      {"wider than the largest image", HEADER + "-Y 1 +X 16385\n" + scanline,
       "Rgbe::Load: (memory): 16385 x 1 pixels, more than 16384 a side\n", ""},
      {"higher than the largest image", HEADER + "-Y 100000 +X 8\n" + scanline,
       "Rgbe::Load: (memory): 8 x 100000 pixels, more than 16384 a side\n", ""},
      {"flat pixels cut short", HEADER + "-Y 2 +X 3\n" + FlatPixels(0, 5), "RGBE read error: the file ends early\n",
       "\nRGBE_ReadPixels_RLE error\n"},
      {"largest image cut short", HEADER + "-Y 16384 +X 16384\n" + Bytes({2, 2, 0x40, 0x00, 255, 0}),
       "RGBE read error: the file ends early\n", "\nRGBE_ReadPixels_RLE error\n"},
      {"packet count 0", HEADER + "-Y 1 +X 8\n" + Bytes({2, 2, 0, 8, 0, 1}),
       "RGBE bad file format: bad scanline data\nRGBE_ReadPixels_RLE error\n", ""},
      {"run beyond the plane", HEADER + "-Y 1 +X 8\n" + Bytes({2, 2, 0, 8, 137, 1}),
       "RGBE bad file format: bad scanline data\nRGBE_ReadPixels_RLE error\n", ""},
      {"literals beyond the plane", HEADER + "-Y 1 +X 8\n" + Bytes({2, 2, 0, 8, 4, 1, 2, 3, 4, 5, 1, 2, 3, 4, 5, 6}),
       "RGBE bad file format: bad scanline data\nRGBE_ReadPixels_RLE error\n", ""},
      {"literals cut short", HEADER + "-Y 1 +X 8\n" + Bytes({2, 2, 0, 8, 8, 1, 2}),
       "RGBE read error: the file ends early\n", "\nRGBE_ReadPixels_RLE error\n"},
      {"wrong scanline width", HEADER + "-Y 1 +X 8\n" + Bytes({2, 2, 0, 9}) + scanline.substr(4),
       "RGBE bad file format: wrong scanline width\nRGBE_ReadPixels_RLE error\n", ""},
  };
  for (const BadFile& c : cases) {
    Rgbe::CImage image;
    // A leftover size, so that ExpectEmpty also shows that the result of Load replaced the old
    // image.
    image.width = 1;
    Output output = Capture([&] { image = Load(c.bytes); });
    EXPECT_THAT(output.err, StartsWith(c.start)) << c.what;
    EXPECT_THAT(output.err, EndsWith(c.end)) << c.what;
    EXPECT_EQ(output.out, "") << c.what;
    ExpectEmpty(image);
  }
}

// The header, up to and including the resolution line, may fill kMaxHeaderBytes
// and no more; bytes without a line end (NULs of a sparse file too) count alike.
TEST(RgbeTest, AHeaderIsReadUpToItsBound) {
  const std::string resolution = "-Y 2 +X 3\n";
  // Lines of 100 bytes, and one shorter, so that the header is exactly `bytes` long.
  const auto header = [&](std::size_t bytes) {
    std::string lines = "#?RADIANCE\n";
    const std::size_t filler = bytes - lines.size() - 1 - resolution.size();
    for (std::size_t left = filler; left > 0; left -= std::min<std::size_t>(left, 100)) {
      // n - 1 letters and a line end make n bytes. A remainder of 1 would give an empty line,
      // which ends the header early, so the bound must not leave one.
      lines += std::string(std::min<std::size_t>(left, 100) - 1, 'x') + "\n";
    }
    return lines + "\n" + resolution;
  };
  const std::string refused = "RGBE bad file format: the header is longer than " +
                              std::to_string(Rgbe::kMaxHeaderBytes) +
                              " bytes\n"
                              "RGBE_ReadHeader error\n";
  // The NULs run to four times the bound, yet the error is the one for a long header and not for
  // an early end: reading stops at the bound.
  const struct {
    const char* what;
    std::string bytes;
    std::string err;
  } cases[] = {
      {"a header at the bound", header(Rgbe::kMaxHeaderBytes) + FlatPixels(0, 6), ""},
      {"one byte more", header(Rgbe::kMaxHeaderBytes + 1) + FlatPixels(0, 6), refused},
      {"NULs without a line end", std::string(4 * Rgbe::kMaxHeaderBytes, '\0'), refused},
  };
  for (const auto& c : cases) {
    Rgbe::CImage image;
    const Output output = Capture([&] { image = Load(c.bytes); });
    EXPECT_EQ(output.err, c.err) << c.what;
    // No expected error means that the 3 by 2 image loaded in full; otherwise no pixels may come
    // back.
    EXPECT_EQ(image.pixels.size(), c.err.empty() ? 6u : 0u) << c.what;
  }
}

// What write printed into a temporary file.
std::string Written(const std::function<int(std::FILE*)>& write) {
  // The file from tmpfile is deleted when it is closed, so nothing needs cleaning up.
  std::FILE* file = std::tmpfile();
  EXPECT_EQ(write(file), 0);
  // Moves back to the start; C also requires a reposition or flush between writing and reading the
  // same stream.
  std::rewind(file);
  std::string bytes;
  // c is an int so that EOF stays distinct from the byte 255, which occurs in packets.
  for (int c; (c = std::fgetc(file)) != EOF;) bytes += static_cast<char>(c);
  std::fclose(file);
  return bytes;
}

TEST(RgbeTest, HeaderWriterAndReaderAgreeOnTheProgramType) {
  // Without header info the writer falls back to the program type RGBE and leaves out gamma and
  // exposure.
  EXPECT_EQ(Written([](std::FILE* f) { return RGBE_PutHeader(f, 3, 2, nullptr); }),
            "#?RGBE\nFORMAT=32-bit_rle_rgbe\n\n-Y 2 +X 3\n");

  RGBE_HeaderInfo info;
  // The flags mark which fields are set; each of the three then gets its own text in the header.
  info.valid = RGBE_VALID_PROGRAMTYPE | RGBE_VALID_GAMMA | RGBE_VALID_EXPOSURE;
  std::snprintf(info.programType, sizeof info.programType, "RADIANCE");
  info.gamma = 2.2f;
  info.exposure = 0.5f;
  std::string header = Written([&](std::FILE* f) { return RGBE_PutHeader(f, 3, 2, &info); });
  EXPECT_EQ(header, "#?RADIANCE\nGAMMA=2.2\nEXPOSURE=0.5\nFORMAT=32-bit_rle_rgbe\n\n-Y 2 +X 3\n");

  // The type is cut to 15 characters, as the 17 letters of the second case show. A first line
  // without "#?" is still accepted, but gives no type and leaves valid at 0.
  for (const auto& [firstLine, valid, type] :
       std::vector<std::tuple<std::string, int, std::string>>{{"#?RADIANCE\n", 1, "RADIANCE"},
                                                              {"#?ABCDEFGHIJKLMNOPQ more\n", 1, "ABCDEFGHIJKLMNO"},
                                                              {"#RADIANCE\n", 0, ""}}) {
    std::FILE* file = std::tmpfile();
    std::string text = firstLine + "GAMMA=2.2\n\n-Y 2 +X 3\n";
    std::fputs(text.c_str(), file);
    std::rewind(file);
    RGBE_HeaderInfo read;
    // Neither the default 1 nor the file's 2.2, so the check below proves that the reader resets
    // the field.
    read.gamma = 7;
    int width = 0;
    int height = 0;
    EXPECT_EQ(RGBE_ReadHeader(file, &width, &height, &read), 0);
    std::fclose(file);
    EXPECT_EQ(width, 3);
    EXPECT_EQ(height, 2);
    EXPECT_EQ(read.valid, valid) << firstLine;
    EXPECT_EQ(std::string(read.programType), type);
    EXPECT_EQ(read.gamma, 1.0f);  // header lines other than the first are not interpreted
  }
}

TEST(RgbeTest, ChannelEncoderPacketForms) {
  // A run needs four equal bytes, but a shorter one directly before a real run is packed too: 5, 5
  // ahead of four 1s becomes 130, 5. Runs stop at 127, so 130 equal bytes become 255 (128 + 127)
  // and 131 (128 + 3).
  const std::vector<std::pair<std::string, std::string>> cases = {
      {Bytes({1, 2, 3}), Bytes({3, 1, 2, 3})},
      {Bytes({7, 7, 7, 7, 7}), Bytes({133, 7})},
      {Bytes({5, 5, 1, 1, 1, 1}), Bytes({130, 5, 132, 1})},
      {Bytes({5, 5, 5, 1, 2}), Bytes({5, 5, 5, 5, 1, 2})},  // no run of four: all literal
      {Bytes({1, 2, 2, 2, 2}), Bytes({1, 1, 132, 2})},
      {std::string(130, 'x'), Bytes({255, 'x', 131, 'x'})},
  };
  for (const auto& [bytes, packets] : cases) {
    EXPECT_EQ(Written([&](std::FILE* f) { return RGBE_PutChannelRle(f, Data(bytes), int(bytes.size())); }), packets);
  }
  // 200 bytes without a repeat: literal packets hold at most 128, so they split into 128 and 72.
  std::string distinct;
  for (int i = 0; i < 200; ++i) distinct += static_cast<char>(i);
  EXPECT_EQ(Written([&](std::FILE* f) { return RGBE_PutChannelRle(f, Data(distinct), 200); }),
            Bytes({128}) + distinct.substr(0, 128) + Bytes({72}) + distinct.substr(128));
}

TEST(RgbeTest, WrittenFilesLoadBackUpsideDown) {
  test_support::TempDir dir;
  for (int width : {5, 20}) {  // flat and run-length encoded
    const int height = 3;
    std::vector<float> pixels;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        // Powers of two, and their halves and quarters, fit the 8-bit channels exactly, so the
        // values come back without rounding loss. The left half is constant and gives runs; the
        // right half cycles through 1, 2, 4, 8.
        float value = x < width / 2 ? 1.0f : std::ldexp(1.0f, x % 4);  // runs and changes
        pixels.insert(pixels.end(), {value, value * 0.5f, y * 0.25f * value});
      }
    }
    const std::string file = dir / ("w" + std::to_string(width) + ".hdr");
    std::FILE* out = std::fopen(file.c_str(), "wb");
    ASSERT_EQ(RGBE_PutHeader(out, width, height, nullptr), 0);
    ASSERT_EQ(RGBE_PutPixelsRle(out, pixels.data(), width, height), 0);
    std::fclose(out);
    if (width == 20) {
      std::string bytes = test_support::ReadFile(file);
      // The 6 skips "+X 20\n" itself; the next four bytes are the run-length marker with width 20.
      EXPECT_EQ(bytes.substr(bytes.find("+X 20\n") + 6, 4), Bytes({2, 2, 0, 20}));
    }

    Rgbe::CImage image = Rgbe::Load(file.c_str());
    ASSERT_EQ(image.width, width);
    ASSERT_EQ(image.height, height);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        // Row y in memory is row height - 1 - y as written: with height 3, row 0 is compared with
        // row 2. Each pixel is three floats.
        const float* expected = &pixels[3 * ((height - 1 - y) * width + x)];
        ExpectPixel(image.pixels[y * width + x], expected[0], expected[1], expected[2]);
      }
    }
  }
}

// The size is known from the header alone; a file declaring more than the
// largest image is refused by name before a pixel is read.
TEST(RgbeTest, TheDeclaredSizeIsReadWithoutThePixels) {
  test_support::TempDir dir;
  // Just a header, with no pixel bytes after it.
  test_support::WriteFile(dir / "huge.hdr", HEADER + "-Y 20000 +X 30\n");
  int width = 0, height = 0;
  EXPECT_TRUE(Rgbe::ReadSize((dir / "huge.hdr").c_str(), &width, &height));
  // The resolution line names the height first, but the outputs are width and then height.
  // ReadSize applies no size limit here; Load does.
  EXPECT_EQ(std::vector<int>({width, height}), std::vector<int>({30, 20000}));
  Rgbe::CImage image;
  Output output = Capture([&] { image = Rgbe::Load((dir / "huge.hdr").c_str()); });
  EXPECT_EQ(output.err, "Rgbe::Load: " + (dir / "huge.hdr") + ": 30 x 20000 pixels, more than 16384 a side\n");
  ExpectEmpty(image);

  test_support::WriteFile(dir / "bad.hdr", HEADER + "+Y 2 +X 3\n");
  output = Capture([&] { EXPECT_FALSE(Rgbe::ReadSize((dir / "bad.hdr").c_str(), &width, &height)); });
  EXPECT_EQ(output.err, "RGBE bad file format: missing image size specifier\nRGBE_ReadHeader error\n");
}

// A file cut short says so, not the system's text for no error ("Success").
TEST(RgbeTest, AFileCutShortSaysThatItEndsEarly) {
  test_support::TempDir dir;
  // The same faults as in memory, now through a real file: the first ends inside the header, the
  // second after 5 of 6 pixels. The second error line tells the two stages apart.
  const std::pair<std::string, std::string> cases[] = {
      {HEADER, "RGBE_ReadHeader error\n"},
      {HEADER + "-Y 2 +X 3\n" + FlatPixels(0, 5), "RGBE_ReadPixels_RLE error\n"},
  };
  for (const auto& c : cases) {
    test_support::WriteFile(dir / "short.hdr", c.first);
    Rgbe::CImage image;
    const Output output = Capture([&] { image = Rgbe::Load((dir / "short.hdr").c_str()); });
    EXPECT_EQ(output.err, "RGBE read error: the file ends early\n" + c.second);
    ExpectEmpty(image);
  }
}

TEST(RgbeTest, FilesThatDoNotOpenTakeTheHeaderReadErrorPath) {
  test_support::TempDir dir;
  Rgbe::CImage image;
  // A file that cannot be opened is reported in the form of a failed header read, with the
  // system's reason in the first line.
  Output output = Capture([&] { image = Rgbe::Load((dir / "missing.hdr").c_str()); });
  EXPECT_EQ(output.err, "RGBE read error: No such file or directory\nRGBE_ReadHeader error\n");
  ExpectEmpty(image);

  // The byte 0xff cannot occur in UTF-8, so the name itself is the reason given, in place of a
  // system error.
  output = Capture([&] { image = Rgbe::Load((dir / "\xff.hdr").c_str()); });
  EXPECT_EQ(output.err, "RGBE read error: the name is not valid UTF-8\nRGBE_ReadHeader error\n");
  ExpectEmpty(image);
}

}  // namespace
