// Feeds arbitrary bytes to the TGA reader and halves what it accepts.

#include "lib/util/io/ltga.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  LTGA tga;
  try {
    if (tga.LoadFromMemory(data, size, "fuzz.tga") && tga.GetWidth() >= 2 && tga.GetHeight() >= 2) tga.ScaleDown();
  } catch (const TgaRleException&) {
  }
  return 0;
}
