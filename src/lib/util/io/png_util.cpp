/*
 * Wraps LodePNG's decoding, header inspection and encoding and turns its error codes into
 * PngException. LodePNG works only on bytes in memory here; the disk is reached through
 * io::ReadBytes and io::ReplaceFile. Decode and Inspect know no file name and fail through Fail,
 * while LoadFile and SaveFile use FailWithFile, which attaches the name.
 */
#include "lib/util/io/png_util.h"

#include "lib/util/io/confined_write.h"
#include "lib/util/io/fileio.h"

#include <lodepng.h>

#include <string>

namespace png_util {
namespace {

// LodePNG's codes for a file that cannot be opened for reading or writing.
const unsigned ERROR_FILE_READ = 78;
const unsigned ERROR_FILE_WRITE = 79;

[[noreturn]] void Fail(const char* prefix, unsigned error) {
  BOOST_THROW_EXCEPTION(PngException() << error_infos::ErrorMessage(prefix + std::string(lodepng_error_text(error))));
}

// With the system's reason, when given, after LodePNG's text.
[[noreturn]] void FailWithFile(const char* prefix, unsigned error, const std::string& fileName,
                               const std::string& reason = std::string()) {
  // One side must be a std::string, as two character pointers cannot be added.
  std::string message = prefix + std::string(lodepng_error_text(error));
  if (!reason.empty()) message += " (" + reason + ")";
  BOOST_THROW_EXCEPTION(PngException() << error_infos::ErrorMessage(message) << error_infos::io::FileName(fileName));
}

void Store(int* target, unsigned value) {
  if (target != nullptr) *target = static_cast<int>(value);
}

}  // namespace

std::vector<unsigned char> Decode(const std::vector<unsigned char>& png, ColorType colorType, int bitDepth, int* width,
                                  int* height) {
  std::vector<unsigned char> pixels;
  unsigned w = 0;
  unsigned h = 0;
  unsigned error =
      lodepng::decode(pixels, w, h, png, static_cast<LodePNGColorType>(colorType), static_cast<unsigned>(bitDepth));
  // The size is stored only after this check, so a failed decode leaves the caller's values alone.
  if (error != 0) Fail("PNG decode failed: ", error);
  Store(width, w);
  Store(height, h);
  return pixels;
}

Info Inspect(const std::vector<unsigned char>& png, int* width, int* height) {
  lodepng::State state;
  unsigned w = 0;
  unsigned h = 0;
  // Only the header is examined, so success says nothing about the pixel data that follows.
  unsigned error = lodepng_inspect(&w, &h, &state, png.data(), png.size());
  if (error != 0) Fail("PNG inspect failed: ", error);
  Store(width, w);
  Store(height, h);
  Info info;
  // The cast relies on ColorType having the same numbers as LodePNGColorType; Decode and SaveFile
  // depend on this in the other direction.
  info.colorType = static_cast<ColorType>(state.info_png.color.colortype);
  info.bitDepth = static_cast<int>(state.info_png.color.bitdepth);
  return info;
}

std::vector<unsigned char> LoadFile(const std::string& fileName) {
  std::vector<unsigned char> bytes;
  // The reason of ReadBytes is not asked for, so the message holds only LodePNG's text.
  if (!io::ReadBytes(fileName, &bytes)) FailWithFile("PNG load failed: ", ERROR_FILE_READ, fileName);
  return bytes;
}

void SaveFile(const std::string& fileName, const std::vector<unsigned char>& pixels, ColorType colorType, int bitDepth,
              int width, int height) {
  std::vector<unsigned char> png;
  // The whole PNG is built in memory first, so a failed encode throws before the file is touched.
  unsigned error = lodepng::encode(png, pixels, static_cast<unsigned>(width), static_cast<unsigned>(height),
                                   static_cast<LodePNGColorType>(colorType), static_cast<unsigned>(bitDepth));
  if (error != 0) FailWithFile("PNG save failed: ", error, fileName);
  std::string reason;
  if (!io::ReplaceFile(fileName, png.data(), png.size(), &reason)) {
    FailWithFile("PNG save failed: ", ERROR_FILE_WRITE, fileName, reason);
  }
}

}  // namespace png_util
