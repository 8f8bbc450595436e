// Feeds arbitrary bytes to the Radiance RGBE reader.

#include "lib/util/io/rgbe.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Rgbe::LoadFromMemory(data, size);
  return 0;
}
