// Opens arbitrary bytes as a mesh file and its blob through the editor document:
// the input is the mesh file's text, then a line "--blob--", then the blob's bytes
// (an input without that line is all text and the blob is empty). A fixed model of
// one mesh names the file.

#include "data/editor.h"
#include "fuzz_game.h"
#include "game/register_metadata.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

const char kModel[] =
    "function data() return { lods = { { children = { { type = \"MESH\", id = \"fuzz/fuzz.msh\", "
    "transf = { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 } } }, matConfigs = { { 0 } }, "
    "visibleFrom = 0, visibleTo = 1000 } } } end\n";
const char kSeparator[] = "\n--blob--\n";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::EnterGameCopy();
  RegisterMetadata();
  fuzz::WriteFile("res/models/model/fuzz_mesh.mdl", reinterpret_cast<const std::uint8_t*>(kModel), sizeof(kModel) - 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Editor editor({{ModelType::MODEL, "res/models/model/"},
                        {ModelType::GROUP, "res/models/group/"},
                        {ModelType::MESH, "res/models/mesh/"},
                        {ModelType::ANIMATION, "res/models/animation/"},
                        {ModelType::MATERIAL, "res/models/material/"}},
                       {});
  const std::uint8_t* end = data + size;
  const std::size_t separatorSize = sizeof(kSeparator) - 1;
  const std::uint8_t* separator = std::search(data, end, kSeparator, kSeparator + separatorSize);
  const std::uint8_t* blob = separator == end ? end : separator + separatorSize;
  fuzz::WriteFile("res/models/mesh/fuzz/fuzz.msh", data, static_cast<std::size_t>(separator - data));
  fuzz::WriteFile("res/models/mesh/fuzz/fuzz.msh.blob", blob, static_cast<std::size_t>(end - blob));
  editor.Open("fuzz_mesh.mdl");
  editor.Close();
  return 0;
}
