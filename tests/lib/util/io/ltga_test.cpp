/*
 * Checks the TGA reader on files built in memory and on disk. Loading from memory and constructing
 * from a file fail differently: a refused memory load returns false and leaves an empty image,
 * while an unreadable file gives a black stand-by image that counts as loaded. Run-length encoded
 * data throws on both ways. Further tests cover reading the size from the header alone, moving,
 * the GL format and halving an image. The helpers on top describe the states an image can be in,
 * and the tests compare against them after each failure.
 */
#include "lib/util/io/ltga.h"

#include "image_test_util.h"
#include "test_support.h"

#include <boost/exception/get_error_info.hpp>
#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <unistd.h>

#include <vector>

namespace {

using image_test::Bytes;
using image_test::Capture;
using image_test::Data;
using image_test::Greyscale;
using image_test::Header;
using image_test::Output;
using image_test::Tga;
using image_test::TrueColour;

// The name is not opened; it is what messages and exceptions quote as the file.
bool Load(LTGA& tga, const std::string& bytes) { return tga.LoadFromMemory(Data(bytes), bytes.size(), "mem.tga"); }

// The count is in bytes, not pixels, and must not exceed what the image holds: a 2 by 2 RGB image
// has 12. As ints the values print as numbers when a comparison fails.
std::vector<int> Pixels(const LTGA& tga, std::size_t count) {
  return std::vector<int>(tga.GetPixels(), tga.GetPixels() + count);
}

// The state after a refused load, after a move and before a first load. Not being stand-by sets it
// apart from the image that a failed file constructor leaves.
void ExpectEmpty(const LTGA& tga) {
  EXPECT_FALSE(tga.IsLoaded());
  EXPECT_EQ(tga.GetPixels(), nullptr);
  EXPECT_EQ(tga.GetWidth(), 0);
  EXPECT_EQ(tga.GetHeight(), 0);
  EXPECT_EQ(tga.GetImageType(), LImageType::itUndefined);
  EXPECT_FALSE(tga.IsStandBy());
}

TEST(LtgaTest, TrueColourPixelsComeOutRedFirstInFileRowOrder) {
  LTGA tga;
  // 2 by 2, bottom row first as the file holds it: blue, green, red per pixel.
  ASSERT_TRUE(Load(tga, Tga(TrueColour(2, 2, 24), Bytes({10, 20, 30, 11, 21, 31, 12, 22, 32, 13, 23, 33}))));
  EXPECT_TRUE(tga.IsLoaded());
  EXPECT_EQ(tga.GetImageType(), LImageType::itRGB);
  EXPECT_EQ(tga.GetWidth(), 2);
  EXPECT_EQ(tga.GetHeight(), 2);
  EXPECT_EQ(tga.GetBpp(), 24);
  // The first and third byte of each pixel trade places, 10 20 30 becoming 30 20 10, while the
  // rows stay in file order, bottom row first.
  EXPECT_EQ(Pixels(tga, 12), (std::vector<int>{30, 20, 10, 31, 21, 11, 32, 22, 12, 33, 23, 13}));
}

TEST(LtgaTest, ThirtyTwoBitsLoadAsRgbaWhateverTheAlphaBitsSay) {
  // The low four bits of the descriptor count the alpha bits. Many files leave them 0 although
  // they carry alpha, so the depth of 32 decides the type and GetAlphaBits only repeats the
  // header.
  for (int descriptor : {0, 8}) {
    Header header = TrueColour(1, 1, 32);
    header.descriptor = descriptor;
    LTGA tga;
    ASSERT_TRUE(Load(tga, Tga(header, Bytes({10, 20, 30, 40}))));
    EXPECT_EQ(tga.GetImageType(), LImageType::itRGBA);
    EXPECT_EQ(tga.GetAlphaBits(), descriptor);
    EXPECT_EQ(Pixels(tga, 4), (std::vector<int>{30, 20, 10, 40}));
  }
}

TEST(LtgaTest, GreyscaleKeepsItsBytes) {
  LTGA tga;
  ASSERT_TRUE(Load(tga, Tga(Greyscale(3, 1), Bytes({1, 2, 3}))));
  EXPECT_EQ(tga.GetImageType(), LImageType::itGreyscale);
  // One byte per pixel leaves nothing to swap.
  EXPECT_EQ(Pixels(tga, 3), (std::vector<int>{1, 2, 3}));
}

TEST(LtgaTest, HeaderVariantsThatStillLoad) {
  {  // alpha bits 8 on a 24-bit image
    Header header = TrueColour(1, 1, 24);
    // The type follows the depth of 24, so three bytes are read per pixel and no alpha is looked
    // for.
    header.descriptor = 8;
    LTGA tga;
    ASSERT_TRUE(Load(tga, Tga(header, Bytes({1, 2, 3}))));
    EXPECT_EQ(tga.GetImageType(), LImageType::itRGB);
  }
  {  // the top-left origin bit does not flip the rows
    Header header = TrueColour(1, 2, 24);
    // Only the origin bit is set; the low four bits, the alpha count, stay 0. A reader that
    // honoured the origin would give 6 5 4 first.
    header.descriptor = 0x20;
    LTGA tga;
    ASSERT_TRUE(Load(tga, Tga(header, Bytes({1, 2, 3, 4, 5, 6}))));
    EXPECT_EQ(Pixels(tga, 6), (std::vector<int>{3, 2, 1, 6, 5, 4}));
  }
  {  // a 5-byte image ID: the pixels start at offset 23
    Header header = TrueColour(1, 1, 24);
    header.id = "abcde";
    std::string bytes = Tga(header, Bytes({7, 8, 9}));
    // 18 header bytes + 5 of ID + 3 of pixel. Were the ID not skipped, its letters would be read
    // as the colour.
    ASSERT_EQ(bytes.size(), 26u);
    LTGA tga;
    ASSERT_TRUE(Load(tga, bytes));
    EXPECT_EQ(Pixels(tga, 3), (std::vector<int>{9, 8, 7}));
  }
}

// A file that must not load, and exactly what is printed about it.
struct Refused {
  const char* what;
  std::string bytes;
  std::string err;  // the line on the error stream, empty for a silent refusal
};

TEST(LtgaTest, RefusedFilesLeaveAnEmptyImage) {
  // Each of these headers departs from a loadable one in the field that it is named for, so the
  // refusal can be traced to that field.
  Header colourMapped = TrueColour(1, 1, 24);
  colourMapped.colourMapType = 1;
  // Type 1 with the colour map flag left at 0, so it is the type that is refused here and not the
  // flag tested above.
  Header unknownType = TrueColour(1, 1, 8);
  unknownType.imageType = 1;
  Header alphaBits4 = TrueColour(1, 1, 24);
  alphaBits4.descriptor = 4;
  Header greyWithAlpha = Greyscale(1, 1);
  greyWithAlpha.depth = 16;
  Header greyAs24 = Greyscale(1, 1);
  greyAs24.depth = 24;
  // Cut to 21 bytes below, which leaves 21 - 18 = 3 of the 5 ID bytes.
  Header withId = TrueColour(1, 1, 24);
  withId.id = "abcde";

  // The large sizes test different limits. 65535 * 65535 * 4 = 17179344900 bytes is refused as too
  // large, whereas 30000 * 30000 * 4 = 3600000000 passes that check and fails because one byte of
  // data is there. The header is read in pieces: of 10 bytes, 8 are used up before the read of 4
  // that gets 2.
  const std::vector<Refused> cases = {
      {"colour-mapped", Tga(colourMapped, Bytes({1, 2, 3})), ""},
      {"unknown image type", Tga(unknownType, Bytes({1})), ""},
      {"depth 15", Tga(TrueColour(1, 1, 15), Bytes({1, 2})), ""},
      {"alpha bits 4", Tga(alphaBits4, Bytes({1, 2, 3})), ""},
      {"16-bit true colour", Tga(TrueColour(1, 1, 16), Bytes({1, 2})),
       "LTGA: 'mem.tga': pixel depth 16 does not fit image type 2\n"},
      {"8-bit true colour", Tga(TrueColour(1, 1, 8), Bytes({1})),
       "LTGA: 'mem.tga': pixel depth 8 does not fit image type 2\n"},
      {"grey with alpha", Tga(greyWithAlpha, Bytes({1, 2})),
       "LTGA: 'mem.tga': pixel depth 16 does not fit image type 3\n"},
      {"24-bit grey", Tga(greyAs24, Bytes({1, 2, 3})), "LTGA: 'mem.tga': pixel depth 24 does not fit image type 3\n"},
      {"width times height beyond 32 bits", Tga(TrueColour(65535, 65535, 32), ""),
       "LTGA: 'mem.tga': image of 65535 x 65535 pixels is too large\n"},
      {"header cut short", Tga(TrueColour(1, 1, 24), "").substr(0, 10), "ReadData: tried to read 4 bytes, got 2\n"},
      {"empty file", "", "ReadData: tried to read 1 bytes, got 0\n"},
      {"pixels cut short", Tga(TrueColour(2, 2, 24), Bytes({1, 2, 3, 4, 5})),
       "ReadData: tried to read 12 bytes, got 5\n"},
      // Found short before anything is allocated.
      {"large image cut short", Tga(TrueColour(30000, 30000, 32), Bytes({1})),
       "ReadData: tried to read 3600000000 bytes, got 1\n"},
      {"image ID cut short", Tga(withId, "").substr(0, 21), "ReadData: tried to read 5 bytes, got 3\n"},
  };
  for (const Refused& c : cases) {
    LTGA tga;
    // A good image is loaded first, so the emptiness checked at the end proves that a refusal
    // clears earlier contents and does not merely leave a new object alone.
    ASSERT_TRUE(Load(tga, Tga(TrueColour(1, 1, 24), Bytes({1, 2, 3})))) << c.what;
    bool loaded = true;
    Output output = Capture([&] { loaded = Load(tga, c.bytes); });
    EXPECT_FALSE(loaded) << c.what;
    EXPECT_EQ(output.err, c.err) << c.what;
    // Loading from memory reports on the error stream alone; lines on standard output belong to
    // the file constructor.
    EXPECT_EQ(output.out, "") << c.what;
    ExpectEmpty(tga);
  }
}

TEST(LtgaTest, RunLengthEncodedFilesThrowWithTheFileName) {
  for (int type : {10, 11}) {
    Header header = TrueColour(1, 1, 24);
    header.imageType = type;
    // Declared outside the try block so that its state can be checked after the exception: it must
    // be empty then too.
    LTGA tga;
    try {
      Load(tga, Tga(header, Bytes({1, 2, 3})));
      ADD_FAILURE() << "no exception for type " << type;
    } catch (const TgaRleException& e) {
      const std::string* name = boost::get_error_info<error_infos::io::FileName>(e);
      ASSERT_NE(name, nullptr);
      EXPECT_EQ(*name, "mem.tga");
    }
    ExpectEmpty(tga);
  }
}

TEST(LtgaTest, FileConstructorLoadsAFileOnDisk) {
  test_support::TempDir dir;
  test_support::WriteFile(dir / "a.tga", Tga(TrueColour(1, 2, 24), Bytes({1, 2, 3, 4, 5, 6})));
  // Loads the same pixel layout as from memory: red first, rows as in the file.
  LTGA tga(dir / "a.tga");
  ASSERT_TRUE(tga.IsLoaded());
  EXPECT_EQ(tga.GetHeight(), 2);
  EXPECT_EQ(Pixels(tga, 6), (std::vector<int>{3, 2, 1, 6, 5, 4}));
}

// The header alone gives the size, for the kinds of file that the reader takes.
TEST(LtgaTest, ReadSizeReadsTheHeaderOfReadableKindsOnly) {
  test_support::TempDir dir;
  struct Case {
    const char* what;
    std::string bytes;
    bool read;
  };
  std::string rle = Tga(TrueColour(3, 2, 24), Bytes({}));
  // Byte 2 is the image type and byte 1 the colour map flag, patched here in otherwise readable
  // headers.
  rle[2] = 10;
  std::string colourMapped = Tga(TrueColour(3, 2, 24), Bytes({}));
  colourMapped[1] = 1;
  // The width of 40000 lies above 32767, so it would come out negative if the two bytes were taken
  // as a signed 16-bit number. The accepted files end right after the header, which shows that no
  // pixels are needed, and 17 bytes are one short of a header.
  const Case cases[] = {
      {"true colour without its pixels", Tga(TrueColour(40000, 2, 24), Bytes({})), true},
      {"greyscale", Tga(Greyscale(40000, 2), Bytes({})), true},
      {"run-length encoded", rle, false},
      {"colour-mapped", colourMapped, false},
      {"shorter than a header", Tga(TrueColour(3, 2, 24), Bytes({})).substr(0, 17), false},
  };
  for (const Case& c : cases) {
    test_support::WriteFile(dir / "a.tga", c.bytes);
    // Set to 0 for each file, so that a size found afterwards comes from this call.
    int width = 0, height = 0;
    EXPECT_EQ(LTGA::ReadSize(dir / "a.tga", &width, &height), c.read) << c.what;
    if (c.read) {
      EXPECT_EQ(std::vector<int>({width, height}), std::vector<int>({40000, 2})) << c.what;
    }
  }
  int width = 0, height = 0;
  EXPECT_FALSE(LTGA::ReadSize(dir / "missing.tga", &width, &height));
}

// The replacement image is 4 by 4 RGB, hence 4 * 4 * 3 = 48 zero bytes. It reports itself as
// loaded, so code that needs to know about the failure has to ask IsStandBy.
void ExpectStandBy(const LTGA& tga) {
  EXPECT_TRUE(tga.IsLoaded());
  EXPECT_EQ(tga.GetImageType(), LImageType::itRGB);
  EXPECT_EQ(tga.GetWidth(), 4);
  EXPECT_EQ(tga.GetHeight(), 4);
  EXPECT_EQ(tga.GetBpp(), 24);
  EXPECT_EQ(tga.GetAlphaBits(), 0);
  EXPECT_EQ(Pixels(tga, 48), std::vector<int>(48, 0));
  EXPECT_TRUE(tga.IsStandBy());
}

TEST(LtgaTest, UnreadableFilesGiveTheBlackStandByImage) {
  test_support::TempDir dir;
  const std::string missing = dir / "missing.tga";
  // Two lines are expected: the cause on standard output and the general failure on the error
  // stream.
  Output output = Capture([&] { ExpectStandBy(LTGA(missing)); });
  EXPECT_EQ(output.out, "LTGA: error loading '" + missing + "': file not open\n");
  EXPECT_EQ(output.err, "LTGA: there was an error reading " + missing + "\n");

  const std::string notUtf8 = dir / "\xff.tga";  // names no file
  // The constructor lets no conversion error out; a name that is not UTF-8 ends like a missing
  // file.
  output = Capture([&] { ExpectStandBy(LTGA(notUtf8)); });
  EXPECT_EQ(output.out, "LTGA: error loading '" + notUtf8 + "': file not open\n");

  // A device opens, but is no file to read: said so.
  const std::string device = dir / "device.tga";
  // /dev/zero yields bytes without end, so it has to be refused before reading starts.
  boost::filesystem::create_symlink("/dev/zero", device);
  output = Capture([&] { ExpectStandBy(LTGA(device)); });
  EXPECT_EQ(output.out, "LTGA: error loading '" + device + "': not a regular file\n");

  const std::string truncated = dir / "truncated.tga";
  // The header promises 30000 * 30000 * 3 = 2700000000 bytes. The file does open, so standard
  // output stays empty and the short read is reported on the error stream instead.
  test_support::WriteFile(truncated, Tga(TrueColour(30000, 30000, 24), Bytes({1, 2, 3})));
  output = Capture([&] { ExpectStandBy(LTGA(truncated)); });
  EXPECT_EQ(output.out, "");
  EXPECT_EQ(output.err,
            "ReadData: tried to read 2700000000 bytes, got 3\nLTGA: there was an error reading " + truncated + "\n");
}

TEST(LtgaTest, RunLengthEncodedFileLeavesTheConstructor) {
  test_support::TempDir dir;
  Header header = TrueColour(1, 1, 24);
  header.imageType = 10;
  test_support::WriteFile(dir / "rle.tga", Tga(header, Bytes({1, 2, 3})));
  // This kind is not replaced by the stand-by image, so code that constructs from a file must be
  // ready for the exception.
  EXPECT_THROW(LTGA(dir / "rle.tga"), TgaRleException);
}

TEST(LtgaTest, MovingHandsOverThePixelsAndEmptiesTheSource) {
  LTGA source;
  ASSERT_TRUE(Load(source, Tga(TrueColour(1, 1, 32), Bytes({1, 2, 3, 4}))));
  const unsigned char* pixels = source.GetPixels();
  LTGA moved(std::move(source));
  // The same address shows that the buffer changed owner and was not copied.
  EXPECT_EQ(moved.GetPixels(), pixels);
  EXPECT_EQ(moved.GetImageType(), LImageType::itRGBA);
  EXPECT_EQ(moved.GetBpp(), 32);
  // Looking at a moved-from image is intended here: the class keeps it in the defined empty state,
  // without a pointer to pixels it no longer owns.
  ExpectEmpty(source);

  LTGA assigned;
  assigned = std::move(moved);
  EXPECT_EQ(assigned.GetPixels(), pixels);
  ExpectEmpty(moved);
}

TEST(LtgaTest, GlFormatFollowsTheType) {
  // One object is loaded again and again, so the format must follow the current image and not the
  // first one.
  LTGA tga;
  EXPECT_EQ(tga.GetGLFormat(), 0x1907u);  // GL_RGB for an empty image
  ASSERT_TRUE(Load(tga, Tga(TrueColour(1, 1, 32), Bytes({1, 2, 3, 4}))));
  EXPECT_EQ(tga.GetGLFormat(), 0x1908u);  // GL_RGBA
  ASSERT_TRUE(Load(tga, Tga(Greyscale(1, 1), Bytes({1}))));
  EXPECT_EQ(tga.GetGLFormat(), 0x1903u);  // GL_RED
  ASSERT_TRUE(Load(tga, Tga(TrueColour(1, 1, 24), Bytes({1, 2, 3}))));
  EXPECT_EQ(tga.GetGLFormat(), 0x1907u);
}

TEST(LtgaTest, ScaleDownAveragesTwoByTwoBlocksAndDropsTheOddEdge) {
  // 5 by 3 RGB in memory order; channel k of pixel (x, y) holds values chosen per block.
  std::string file;
  const int block0[4] = {0, 1, 1, 1};  // (3 + 2) / 4 = 1
  const int block1[4] = {1, 2, 2, 2};  // (7 + 2) / 4 = 2
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 5; ++x) {
      int value = 200;  // the dropped last column and row
      // x picks the block and the two remainders the place in it: pixel (2, 1) takes block1[1 * 2
      // + 0] = 2. The 200 of the last column and row would raise the averages visibly if the odd
      // edge were mixed in.
      if (x < 4 && y < 2) value = (x < 2 ? block0 : block1)[(y % 2) * 2 + x % 2];
      file += Bytes({value, value, value});
    }
  }
  LTGA tga;
  ASSERT_TRUE(Load(tga, Tga(TrueColour(5, 3, 24), file)));
  // The halves are rounded down, 5 by 3 becoming 2 by 1. Adding 2 before dividing by 4 rounds the
  // averages: the sum 3 gives 1, where plain division would give 0.
  tga.ScaleDown();
  EXPECT_EQ(tga.GetWidth(), 2);
  EXPECT_EQ(tga.GetHeight(), 1);
  EXPECT_EQ(tga.GetImageType(), LImageType::itRGB);
  EXPECT_EQ(tga.GetBpp(), 24);
  EXPECT_EQ(Pixels(tga, 6), (std::vector<int>{1, 1, 1, 2, 2, 2}));

  // Channels are averaged separately and alpha is treated like a colour: just the fourth bytes, 10
  // + 20 + 30 + 41 = 101, contribute to it.
  ASSERT_TRUE(Load(tga, Tga(TrueColour(2, 2, 32), Bytes({0, 0, 0, 10, 0, 0, 0, 20, 0, 0, 0, 30, 0, 0, 0, 41}))));
  tga.ScaleDown();
  EXPECT_EQ(Pixels(tga, 4), (std::vector<int>{0, 0, 0, 25}));  // (101 + 2) / 4

  ASSERT_TRUE(Load(tga, Tga(Greyscale(2, 2), Bytes({1, 2, 3, 5}))));
  tga.ScaleDown();
  EXPECT_EQ(Pixels(tga, 1), (std::vector<int>{3}));  // (11 + 2) / 4
}

TEST(LtgaTest, ScaleDownOfAnUnusableImageIsFatal) {
  // A default-constructed image has no pixels to scale, and this ends the process instead of
  // returning an error. Output is sent to the error stream, where the death test looks.
  EXPECT_DEATH((dup2(2, 1), LTGA().ScaleDown()), "Assertion `m_loaded' failed.");
  LTGA narrow;
  // One pixel wide and 4 high, 4 * 3 = 12 bytes. Halving the width of 1 would give 0, so callers
  // must check that both sides are at least 2 before scaling.
  ASSERT_TRUE(Load(narrow, Tga(TrueColour(1, 4, 24), std::string(12, '\0'))));
  EXPECT_DEATH((dup2(2, 1), narrow.ScaleDown()), "Assertion `m_width >= 2 && m_height >= 2' failed.");
}

}  // namespace
