// Feeds arbitrary bytes to the DDS and KTX container reader and, as a half-size
// load does, drops the top level of what it accepts.

#include "lib/renderer/tex_container.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string error;
  const tex_container::Container container = tex_container::LoadFromMemory(data, size, &error);
  if (container.GetLevels() > 1) container.DropLevels(1);
  return 0;
}
