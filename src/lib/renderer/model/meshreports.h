#pragma once
// MeshReports: the lines about meshes that the renderer leaves out instead of
// drawing them, such as a mesh that lacks a vertex attribute a technique reads.
//
// Each (mesh, problem, technique) is printed once, as "mesh <name>: <text>" on
// standard output, until Clear. The vertex array manager owns the reports and
// clears them with its caches: mesh ids are reused once meshes are unloaded, and
// a new mesh under an old id is reported again.

#include "lib/model/mesh.h"
#include "lib/util/idrep.h"

#include <iostream>
#include <set>
#include <string>
#include <tuple>

class MeshReports {
 public:
  enum class Problem { VERTEX_ARRAY = 0, SKINNED_INSTANCE = 1, PALETTE = 2 };

  // The mesh repository names the meshes; it is not owned.
  explicit MeshReports(const IdRep<Mesh*>* meshes) : m_meshes(meshes) {}

  // Prints the line, with the text that makeText() returns, unless this
  // (mesh, problem, technique) was reported since the last Clear. technique may
  // be null for a problem of the mesh alone.
  template <class MakeText>
  void Report(int mesh, Problem problem, const void* technique, MakeText makeText) {
    if (!m_reported.emplace(mesh, problem, technique).second) return;
    std::cout << "mesh " << m_meshes->GetName(mesh) << ": " << makeText() << std::endl;
  }
  void Clear() { m_reported.clear(); }

 private:
  const IdRep<Mesh*>* m_meshes;
  std::set<std::tuple<int, Problem, const void*>> m_reported;
};
