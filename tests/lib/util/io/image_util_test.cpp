/*
 * Checks the image writers and the path helpers next to them. Written TGA files are compared byte
 * by byte and then loaded with LTGA, so the writer is held both to the file layout and to what the
 * reader expects. The writer takes pixels as the file stores them, blue first, whereas the reader
 * hands them out red first. Failures to write are reported by a false result and a line on the
 * error stream, but an unsupported channel count ends the process.
 */
#include "lib/util/io/image_util.h"

#include "lib/util/io/ltga.h"

#include "image_test_util.h"
#include "test_support.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <unistd.h>

#include <vector>

namespace {

using image_test::Bytes;
using image_test::Capture;
using image_test::Output;

TEST(WriteTgaFileTest, OneChannelWritesAGreyscaleHeaderAndTheBytes) {
  test_support::TempDir dir;
  const unsigned char pixels[] = {7, 9};
  io::WriteTgaFile((dir / "g.tga").c_str(), 2, 1, 1, pixels);
  // Bytes left at zero are part of the expectation. The ones set are image type 3, width 2, height
  // 1 and depth 8; the high bytes of width and height stay 0.
  std::string expected(18, '\0');
  expected[2] = 3;
  expected[12] = 2;
  expected[14] = 1;
  expected[16] = 8;
  EXPECT_EQ(test_support::ReadFile(dir / "g.tga"), expected + Bytes({7, 9}));

  LTGA tga(dir / "g.tga");
  EXPECT_EQ(tga.GetImageType(), LImageType::itGreyscale);
  EXPECT_EQ(std::vector<int>(tga.GetPixels(), tga.GetPixels() + 2), (std::vector<int>{7, 9}));
}

TEST(WriteTgaFileTest, ColourFilesReadBackWithTheSameRowsAndRedFirst) {
  test_support::TempDir dir;
  for (int channels : {3, 4}) {
    // 258 by 2 so the width needs both header bytes; BGR(A), bottom row first.
    const int width = 258;
    std::vector<unsigned char> pixels(width * 2 * channels);
    // Steps of 7 wrapped to a byte give the channels of a pixel different values, so swapped or
    // shifted channels show up.
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<unsigned char>(i * 7);
    const std::string file = dir / ("c" + std::to_string(channels) + ".tga");
    io::WriteTgaFile(file.c_str(), width, 2, channels, pixels.data());

    std::string bytes = test_support::ReadFile(file);
    ASSERT_EQ(bytes.size(), 18 + pixels.size());
    EXPECT_EQ(bytes[2], 2);
    // 258 = 1 * 256 + 2, stored low byte first: 2 here and 1 in the next byte.
    EXPECT_EQ(bytes[12], 2);
    EXPECT_EQ(bytes[13], 1);
    EXPECT_EQ(bytes[16], 8 * channels);
    EXPECT_EQ(bytes[17], 0);

    LTGA tga(file);
    ASSERT_EQ(tga.GetImageType(), channels == 4 ? LImageType::itRGBA : LImageType::itRGB);
    ASSERT_EQ(tga.GetWidth(), width);
    for (std::size_t p = 0; p < pixels.size(); p += channels) {
      // Red is third in the written data and first in the loaded one, blue the reverse. Green and
      // alpha keep their places.
      EXPECT_EQ(tga.GetPixels()[p], pixels[p + 2]);
      EXPECT_EQ(tga.GetPixels()[p + 1], pixels[p + 1]);
      EXPECT_EQ(tga.GetPixels()[p + 2], pixels[p]);
      if (channels == 4) {
        EXPECT_EQ(tga.GetPixels()[p + 3], pixels[p + 3]);
      }
    }
  }
}

TEST(WriteTgaFileTest, WhatCannotBeWrittenIsReported) {
  test_support::TempDir dir;
  const unsigned char pixel[3] = {};
  const std::string large = dir / "large.tga";
  // Starts as true, so that the false checked below must come from the call.
  bool written = true;
  // 65535 is the largest width that two bytes hold. The buffer has just 3 bytes, so the size has
  // to be refused before pixels are read.
  Output output = Capture([&] { written = io::WriteTgaFile(large.c_str(), 65536, 1, 3, pixel); });
  EXPECT_EQ(output.err, "WriteTgaFile: '" + large + "': size 65536 x 1 does not fit a TGA header\n");
  EXPECT_FALSE(written);
  EXPECT_FALSE(boost::filesystem::exists(large));

  // The writer does not make missing folders; the caller must have done so.
  const std::string unwritable = dir / "no/such/folder/x.tga";
  written = true;
  output = Capture([&] { written = io::WriteTgaFile(unwritable.c_str(), 1, 1, 3, pixel); });
  EXPECT_EQ(output.err,
            "WriteTgaFile: could not write '" + unwritable + "': the file cannot be made: No such file or directory\n");
  EXPECT_FALSE(written);
  EXPECT_TRUE(io::WriteTgaFile((dir / "small.tga").c_str(), 1, 1, 3, pixel));
}

TEST(WriteTgaFileTest, OtherChannelCountsAreFatal) {
  const unsigned char pixel[2] = {};
  // A death test matches the error stream only, so the child first sends its standard output
  // there. The bars are escaped because a bare one means "or" in the pattern.
  EXPECT_DEATH((dup2(2, 1), io::WriteTgaFile("x.tga", 1, 1, 2, pixel)),
               "Assertion `channels == 1 \\|\\| channels == 3 \\|\\| channels == 4' failed.");
}

TEST(WriteRawImageTest, WritesTheRowsLastFirstWithoutHeader) {
  test_support::TempDir dir;
  // A row is 2 * 3 = 6 bytes, so the second row, 7 to 12, comes first in the file. The order
  // inside a row stays.
  const unsigned char pixels[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};  // 2 by 2, 3 channels
  io::WriteRawImage((dir / "r.raw").c_str(), 2, 2, 3, pixels);
  EXPECT_EQ(test_support::ReadFile(dir / "r.raw"), Bytes({7, 8, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6}));
}

TEST(ImagePathTest, ReplaceFileNameAndPrependToStem) {
  EXPECT_EQ(io::ReplaceFileName("res/textures/a.tga", "b.png").generic_string(), "res/textures/b.png");
  EXPECT_EQ(io::ReplaceFileName("a.tga", "b.png").generic_string(), "b.png");
  // The last extension is dropped here: "a.b.tga" has the stem "a.b", which gives "x_a.b".
  EXPECT_EQ(io::PrependToStem("res/textures/a.b.tga", "x_").generic_string(), "res/textures/x_a.b");
  EXPECT_EQ(io::PrependToStem("a.tga", "x_").generic_string(), "x_a");
}

}  // namespace
