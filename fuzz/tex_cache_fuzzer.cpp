// Feeds arbitrary bytes to the reader of texture cache entries, read once as the
// entry of a 2D texture and once as that of an array (with a layers field). The
// reader takes a file: each input is written to one in a temporary folder.

#include "lib/renderer/tex_cache.h"

#include <boost/filesystem/operations.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

namespace fs = boost::filesystem;

// The scratch file of this process, removed with its folder at exit.
struct Scratch {
  Scratch() : folder(fs::temp_directory_path() / fs::unique_path("vandrelle-fuzz-cache-%%%%%%%%")) {
    fs::create_directories(folder);
  }
  ~Scratch() {
    boost::system::error_code error;
    fs::remove_all(folder, error);
  }
  fs::path folder;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Scratch scratch;
  const std::string file = (scratch.folder / "entry.compressed").string();
  std::FILE* out = std::fopen(file.c_str(), "wb");
  if (out == nullptr) return 0;
  std::fwrite(data, 1, size, out);
  std::fclose(out);
  for (int layers : {1, 0}) {
    int internalFormat = 0, width = 0, height = 0, bytesPerPixel = 0;
    std::vector<std::vector<unsigned char>> levels;
    tex_load::LoadCompressedTextureData(internalFormat, width, height, layers, bytesPerPixel, levels, file);
  }
  return 0;
}
