#pragma once
// What the technique families share beside the material bindings of mat_bind:
// the form of their constant vertex-attribute tables and the program lookup by
// name.

#include "lib/model/material.h"
#include "lib/model/materialtypes.h"

#include <cstddef>

namespace engine {
class Program;
}  // namespace engine

// One vertex attribute a program reads: its attribute name (a literal, whose
// address keys the program's location cache), the mesh attribute id that feeds
// it (vertex_attr) and the floats per vertex.
struct MeshAttr {
  const char* name;
  int id;
  int size;
};

// How many leading entries of list feed mesh attributes that the type reads
// (materialtypes.h): a family's main-pass list holds every attribute its
// programs may read, and a type's member reads the part the type table gives it.
template <std::size_t N>
constexpr int NumReadBy(MaterialType type, const MeshAttr (&list)[N]) {
  int n = 0;
  while (n < static_cast<int>(N) && ReadsVertexAttr(type, static_cast<vertex_attr::Id>(list[n].id))) ++n;
  return n;
}

// The program of the program list under name; the first request compiles and
// links it (a compile or link error propagates), an unlisted name is an assertion.
engine::Program& GetProgramNamed(const char* name);
