// Feeds arbitrary bytes to the PNG inspector and decoder.

#include "lib/util/io/png_util.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {
// The decoder allocates the whole image up front; larger headers are only inspected.
const long long MAX_DECODED_PIXELS = 1 << 22;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<unsigned char> png(data, data + size);
  try {
    int width = 0;
    int height = 0;
    png_util::Info info = png_util::Inspect(png, &width, &height);
    if (static_cast<long long>(width) * height > MAX_DECODED_PIXELS) return 0;
    png_util::Decode(png, png_util::ColorType::RGBA, 8, nullptr, nullptr);
    png_util::Decode(png, info.colorType, info.bitDepth, nullptr, nullptr);
  } catch (const png_util::PngException&) {
  }
  return 0;
}
