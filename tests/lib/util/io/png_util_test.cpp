/*
 * Writes tiny images to a temporary folder, reads them back and checks the pixels, the size and
 * the colour type. Data goes out through SaveFile, comes back as raw file bytes from LoadFile, and
 * these bytes then go to Decode or Inspect. Calls that have to fail run inside Failure, which
 * turns the exception into a pair of message and file name that can be compared.
 */
#include "lib/util/io/png_util.h"

#include "test_support.h"

#include <boost/exception/get_error_info.hpp>
#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <functional>

namespace {

using Bytes = std::vector<unsigned char>;

// Runs call, which must raise PngException, and returns its message and file name.
std::pair<std::string, std::string> Failure(const std::function<void()>& call) {
  try {
    call();
  } catch (const png_util::PngException& e) {
    // get_error_info gives null when the exception carries no such value; the placeholder then
    // shows up as a mismatch instead of a null dereference.
    const std::string* message = boost::get_error_info<error_infos::ErrorMessage>(e);
    const std::string* file = boost::get_error_info<error_infos::io::FileName>(e);
    return {message ? *message : "(no message)", file ? *file : "(no file)"};
  }
  // Reached only when call returned normally or threw nothing to catch here; the empty pair lets
  // the test run on.
  ADD_FAILURE() << "no PngException";
  return {};
}

TEST(PngUtilTest, SavedRgbReadsBackTheSameBytes) {
  test_support::TempDir dir;
  const Bytes pixels = {255, 0, 10, 20, 128, 7};  // 2 by 1 RGB
  // The numbers are bit depth, width and height: 2 * 1 pixels of 3 bytes need exactly the 6 bytes
  // above.
  png_util::SaveFile(dir / "a.png", pixels, png_util::ColorType::RGB, 8, 2, 1);

  Bytes png = png_util::LoadFile(dir / "a.png");
  int width = 0;
  int height = 0;
  EXPECT_EQ(png_util::Decode(png, png_util::ColorType::RGB, 8, &width, &height), pixels);
  EXPECT_EQ(width, 2);
  EXPECT_EQ(height, 1);

  // An output that is not wanted may be null.
  png_util::Info info = png_util::Inspect(png, nullptr, &height);
  EXPECT_EQ(info.colorType, png_util::ColorType::RGB);
  EXPECT_EQ(info.bitDepth, 8);

  // Decoding converts to what is asked for.
  EXPECT_EQ(png_util::Decode(png, png_util::ColorType::RGBA, 8, nullptr, nullptr),
            (Bytes{255, 0, 10, 255, 20, 128, 7, 255}));
}

TEST(PngUtilTest, RgbaRowsGoTopToBottom) {
  test_support::TempDir dir;
  // The rows differ, so a vertical flip on either side alone would give 5, 6, 7, 8, 1, 2, 3, 4.
  const Bytes pixels = {1, 2, 3, 4, 5, 6, 7, 8};  // 1 by 2 RGBA: top row first
  png_util::SaveFile(dir / "b.png", pixels, png_util::ColorType::RGBA, 8, 1, 2);
  Bytes png = png_util::LoadFile(dir / "b.png");
  EXPECT_EQ(png_util::Inspect(png, nullptr, nullptr).colorType, png_util::ColorType::RGBA);
  EXPECT_EQ(png_util::Decode(png, png_util::ColorType::RGBA, 8, nullptr, nullptr), pixels);
}

TEST(PngUtilTest, BytesThatAreNotAPngRaiseAndLeaveTheOutputs) {
  // 33 bytes, as long as a PNG signature (8) and header chunk (25) together, so the length alone
  // does not rule it out.
  const Bytes junk = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g', 0, 0, 0, 0, 0, 0, 0, 0,
                      0,   0,   0,   0,   0,   0,   0,   0,   0,   0, 0, 0, 0, 0, 0, 0};
  // No image has a size of -7, so finding it afterwards shows that the failed calls wrote nothing.
  int width = -7;
  int height = -7;
  auto decode = Failure([&] { png_util::Decode(junk, png_util::ColorType::RGB, 8, &width, &height); });
  // rfind from position 0 can match only at the start, so 0 means "begins with".
  EXPECT_EQ(decode.first.rfind("PNG decode failed: ", 0), 0u) << decode.first;
  EXPECT_GT(decode.first.size(), std::string("PNG decode failed: ").size());
  auto inspect = Failure([&] { png_util::Inspect(junk, &width, &height); });
  EXPECT_EQ(inspect.first.rfind("PNG inspect failed: ", 0), 0u) << inspect.first;
  EXPECT_EQ(width, -7);
  EXPECT_EQ(height, -7);
  EXPECT_EQ(Failure([&] { png_util::Inspect(Bytes(), nullptr, nullptr); }).first.rfind("PNG inspect failed: ", 0), 0u);
}

TEST(PngUtilTest, FileErrorsCarryTheFileName) {
  test_support::TempDir dir;
  const std::string missing = dir / "missing.png";
  EXPECT_EQ(Failure([&] { png_util::LoadFile(missing); }),
            std::make_pair(std::string("PNG load failed: failed to open file for reading"), missing));

  // The parent folders do not exist, and SaveFile does not make them. Three bytes are a full RGB
  // pixel, so only the path is at fault.
  const std::string unwritable = dir / "no/folder/x.png";
  EXPECT_EQ(Failure([&] { png_util::SaveFile(unwritable, Bytes(3), png_util::ColorType::RGB, 8, 1, 1); }),
            std::make_pair(std::string("PNG save failed: failed to open file for writing (the file cannot be made: "
                                       "No such file or directory)"),
                           unwritable));

  // A name that is not UTF-8 names no file: the same errors, with the name.
  const std::string notUtf8 = dir / "\xff.png";
  EXPECT_EQ(Failure([&] { png_util::LoadFile(notUtf8); }),
            std::make_pair(std::string("PNG load failed: failed to open file for reading"), notUtf8));
  EXPECT_EQ(
      Failure([&] { png_util::SaveFile(notUtf8, Bytes(3), png_util::ColorType::RGB, 8, 1, 1); }),
      std::make_pair(std::string("PNG save failed: failed to open file for writing (the name is not valid UTF-8)"),
                     notUtf8));

  // Fewer pixels than the size says: refused by the encoder, nothing written.
  const std::string small = dir / "small.png";
  // 2 by 1 RGB needs 6 bytes and gets 5.
  auto tooFew = Failure([&] { png_util::SaveFile(small, Bytes(5), png_util::ColorType::RGB, 8, 2, 1); });
  EXPECT_EQ(tooFew.first.rfind("PNG save failed: ", 0), 0u);
  EXPECT_EQ(tooFew.second, small);
  EXPECT_FALSE(boost::filesystem::exists(small));
}

}  // namespace
