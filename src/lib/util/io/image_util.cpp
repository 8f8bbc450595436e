#include "lib/util/io/image_util.h"

#include "lib/core/assert.h"
#include "lib/util/io/fileio.h"

#include <cstdio>
#include <iostream>
#include <memory>
#include <utility>

namespace io {
namespace {

File OpenForWriting(const char* function, const char* fileName) {
  File file = OpenFile(fileName, "wb");
  if (!file) std::cerr << function << ": could not open '" << fileName << "' for writing\n";
  return file;
}

// Closes the file and reports a failed write or close; true when neither failed.
bool Finish(const char* function, const char* fileName, File file, bool written) {
  bool closed = std::fclose(file.release()) == 0;
  if (!written || !closed) std::cerr << function << ": error writing '" << fileName << "'\n";
  return written && closed;
}

}  // namespace

bool WriteTgaFile(const char* fileName, int width, int height, int channels, const unsigned char* data) {
  VANDRELLE_ASSERT(channels == 1 || channels == 3 || channels == 4);
  if (width < 0 || height < 0 || width > 0xFFFF || height > 0xFFFF) {
    std::cerr << "WriteTgaFile: '" << fileName << "': size " << width << " x " << height
              << " does not fit a TGA header\n";
    return false;
  }
  File file = OpenForWriting("WriteTgaFile", fileName);
  if (!file) return false;

  unsigned char header[18] = {};
  header[2] = channels == 1 ? 3 : 2;
  header[12] = static_cast<unsigned char>(width & 0xFF);
  header[13] = static_cast<unsigned char>(width >> 8);
  header[14] = static_cast<unsigned char>(height & 0xFF);
  header[15] = static_cast<unsigned char>(height >> 8);
  header[16] = static_cast<unsigned char>(channels * 8);
  std::size_t byteCount = static_cast<std::size_t>(width) * height * channels;
  bool written = std::fwrite(header, 1, sizeof header, file.get()) == sizeof header &&
                 std::fwrite(data, 1, byteCount, file.get()) == byteCount;
  return Finish("WriteTgaFile", fileName, std::move(file), written);
}

void WriteRawImage(const char* fileName, int width, int height, int channels, const unsigned char* data) {
  File file = OpenForWriting("WriteRawImage", fileName);
  if (!file) return;
  std::size_t rowBytes = width > 0 && channels > 0 ? static_cast<std::size_t>(width) * channels : 0;
  bool written = true;
  for (int y = height - 1; y >= 0 && written; --y) {
    written = std::fwrite(data + y * rowBytes, 1, rowBytes, file.get()) == rowBytes;
  }
  Finish("WriteRawImage", fileName, std::move(file), written);
}

boost::filesystem::path ReplaceFileName(const boost::filesystem::path& p, const std::string& name) {
  return p.parent_path() / name;
}

boost::filesystem::path PrependToStem(const boost::filesystem::path& p, const std::string& prefix) {
  return p.parent_path() / (prefix + p.stem().generic_string());
}

}  // namespace io
