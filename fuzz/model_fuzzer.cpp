// Opens arbitrary bytes as a model file through the editor document, in a copy of
// the sample game whose meshes, materials and animations the file may name.

#include "data/editor.h"
#include "fuzz_game.h"
#include "game/register_metadata.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::EnterGameCopy();
  RegisterMetadata();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Editor editor({{ModelType::MODEL, "res/models/model/"},
                        {ModelType::GROUP, "res/models/group/"},
                        {ModelType::MESH, "res/models/mesh/"},
                        {ModelType::ANIMATION, "res/models/animation/"},
                        {ModelType::MATERIAL, "res/models/material/"}},
                       {});
  fuzz::WriteFile("res/models/model/fuzz.mdl", data, size);
  editor.Open("fuzz.mdl");
  editor.Close();
  return 0;
}
