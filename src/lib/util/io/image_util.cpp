/*
 * Writes pixel buffers to files and builds the paths of image variants. Each writer gives Write a
 * callback that does the fwrite calls and returns true only when every call took all its bytes.
 * Write runs it through io::ReplaceFile and turns a failure into one line on the error stream. The
 * path functions only compute names.
 */
#include "lib/util/io/image_util.h"

#include "lib/core/assert.h"
#include "lib/util/io/confined_write.h"

#include <cstdio>
#include <functional>
#include <iostream>
#include <string>

namespace io {
namespace {

// Writes the file through io::ReplaceFile; a failure is reported with its reason.
bool Write(const char* function, const char* fileName, const std::function<bool(std::FILE*)>& write) {
  std::string reason;
  if (ReplaceFile(fileName, write, &reason)) return true;
  std::cerr << function << ": could not write '" << fileName << "': " << reason << "\n";
  return false;
}

}  // namespace

bool WriteTgaFile(const char* fileName, int width, int height, int channels, const unsigned char* data) {
  VANDRELLE_ASSERT(channels == 1 || channels == 3 || channels == 4);
  // The header keeps each size in two bytes, so 65536 would be stored as 0.
  if (width < 0 || height < 0 || width > 0xFFFF || height > 0xFFFF) {
    std::cerr << "WriteTgaFile: '" << fileName << "': size " << width << " x " << height
              << " does not fit a TGA header\n";
    return false;
  }
  unsigned char header[18] = {};
  header[2] = channels == 1 ? 3 : 2;
  // Low byte first: a width of 300 (0x012C) is stored as 0x2C, then 0x01.
  header[12] = static_cast<unsigned char>(width & 0xFF);
  header[13] = static_cast<unsigned char>(width >> 8);
  header[14] = static_cast<unsigned char>(height & 0xFF);
  header[15] = static_cast<unsigned char>(height >> 8);
  header[16] = static_cast<unsigned char>(channels * 8);
  // The cast comes first so that the product is formed in std::size_t; large images would overflow
  // int.
  const std::size_t byteCount = static_cast<std::size_t>(width) * height * channels;
  return Write("WriteTgaFile", fileName, [&](std::FILE* file) {
    return std::fwrite(header, 1, sizeof header, file) == sizeof header &&
           std::fwrite(data, 1, byteCount, file) == byteCount;
  });
}

void WriteRawImage(const char* fileName, int width, int height, int channels, const unsigned char* data) {
  // With no width or channels a row is 0 bytes; fwrite then returns 0, which matches, and the file
  // comes out empty.
  const std::size_t rowBytes = width > 0 && channels > 0 ? static_cast<std::size_t>(width) * channels : 0;
  Write("WriteRawImage", fileName, [&](std::FILE* file) {
    for (int y = height - 1; y >= 0; --y) {
      if (std::fwrite(data + y * rowBytes, 1, rowBytes, file) != rowBytes) return false;
    }
    return true;
  });
}

boost::filesystem::path ReplaceFileName(const boost::filesystem::path& p, const std::string& name) {
  return p.parent_path() / name;
}

boost::filesystem::path PrependToStem(const boost::filesystem::path& p, const std::string& prefix) {
  // For example "a/b.png" with "n_" gives "a/n_b".
  return p.parent_path() / (prefix + p.stem().generic_string());
}

}  // namespace io
