#pragma once
// What the technique families share beside the material bindings of mat_bind:
// the form of their constant vertex-attribute tables, the program lookup by name
// and the texture of a material's map.

#include "lib/model/material.h"

namespace engine {
class Program;
}  // namespace engine

// One vertex attribute a program reads: its attribute name (a literal, whose
// address keys the program's location cache), the mesh attribute id that feeds
// it and the floats per vertex.
struct MeshAttr {
  const char* name;
  int id;
  int size;
};

// The program of the program list under name; the first request compiles and
// links it (a compile or link error propagates), an unlisted name is an assertion.
engine::Program& GetProgramNamed(const char* name);

// The texture description of the material's map under key.
const engine::TextureDesc& MapOf(const Material* material, const char* key);
