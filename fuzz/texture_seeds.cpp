// Writes the seed corpora of the texture fuzz targets into the folder given, one
// subfolder per target (tga, hdr, container, tex_cache): a few small files of
// each kind the reader takes, so that the fuzzer starts past the headers.

#include "texture_files.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

bool Write(const std::string& path, const std::string& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written;
}

// A cache entry: the header fields, then per level its byte count and bytes.
std::string CacheEntry(const std::vector<int>& header, const std::vector<std::string>& levels) {
  std::string out;
  for (int v : header) test_support::PutU32(out, static_cast<std::uint32_t>(v));
  test_support::PutU32(out, static_cast<std::uint32_t>(levels.size()));
  for (const std::string& level : levels) {
    test_support::PutU32(out, static_cast<std::uint32_t>(level.size()));
    out += level;
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: texture_seeds <folder>\n");
    return 2;
  }
  using namespace test_support;
  const std::string block8(8, '\x5a'), block16(16, '\xa5');
  std::vector<float> rgb;
  for (int i = 0; i < 16 * 3; ++i) rgb.push_back(0.1f * static_cast<float>(i % 7));
  const std::vector<std::pair<std::string, std::string>> seeds = {
      {"tga/grey.tga", SolidTga(3, 2, {7})},
      {"tga/rgb.tga", TgaBytes(3, 2, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18})},
      {"tga/rgba.tga", SolidTga(2, 2, {1, 2, 3, 4})},
      {"hdr/flat.hdr", HdrBytes(3, 2, std::vector<float>(rgb.begin(), rgb.begin() + 18))},
      {"hdr/rle.hdr", HdrBytes(8, 2, rgb)},
      {"container/dxt1.dds", DdsBytes(DdsFourCC("DXT1"), 4, 4, 1, {block8})},
      {"container/dxt5_levels.dds", DdsBytes(DdsFourCC("DXT5"), 8, 4, 3, {block16 + block16, block16, block16})},
      {"container/bc5_dx10.dds", DdsBytes(DdsDx10(83), 4, 4, 1, {block16})},
      {"container/rgba.dds", DdsBytes(DdsRgba(false), 2, 2, 1, {std::string(16, '\x33')})},
      {"container/dxt5.ktx", KtxBytes(0, 0, 0x83F3, 8, 4, {block16 + block16, block16, block16})},
      {"container/rgba.ktx", KtxBytes(0x1401, 0x1908, 0x8058, 2, 2, {std::string(16, '\x44')})},
      {"tex_cache/2d.compressed", CacheEntry({0x83F3, 8, 4, 4}, {block16 + block16, block16, block16})},
      {"tex_cache/array.compressed", CacheEntry({0x83F0, 4, 4, 2, 3}, {block8 + block8, block8 + block8})},
  };
  for (const auto& seed : seeds) {
    if (!Write(std::string(argv[1]) + "/" + seed.first, seed.second)) {
      std::fprintf(stderr, "texture_seeds: cannot write %s\n", seed.first.c_str());
      return 1;
    }
  }
  return 0;
}
