#pragma once
// Game folders for the document tests: a copy of the sample game with the mesh
// blobs the build generates, and small hand-written models beside it.

#include "game/register_metadata.h"
#include "lib/core/exception.h"
#include "lib/lua/loader.h"
#include "lib/model/io/importer.h"
#include "lib/model/modeldata.h"

#include <gtest/gtest.h>

#include "test_support.h"


#include <cstdint>
#include <cstring>
#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <vector>

namespace document_test {

// The registry lives for the whole process and takes every kind once.
inline void EnsureMetadataRegistered() {
  static const bool registered = (RegisterMetadata(), true);
  (void)registered;
}

inline std::map<ModelType, std::string> Folders() {
  return {{ModelType::MODEL, "res/models/model/"},
          {ModelType::GROUP, "res/models/group/"},
          {ModelType::MESH, "res/models/mesh/"},
          {ModelType::ANIMATION, "res/models/animation/"},
          {ModelType::MATERIAL, "res/models/material/"}};
}

// A copy of the sample game folder (scripts, configuration, models, mods) with the
// generated blobs, as the working directory for the scope.
class GameCopy {
 public:
  explicit GameCopy(const std::vector<std::string>& parts = {"res", "mods", "dlcs", "userdata"}) : m_cwd(m_dir.Path()) {
    EnsureMetadataRegistered();
    test_support::CopyFromGame(m_dir, parts);
  }

  const test_support::TempDir& Dir() const { return m_dir; }
  std::string operator/(const std::string& relative) const { return m_dir / relative; }

 private:
  test_support::TempDir m_dir;
  test_support::ScopedWorkingDir m_cwd;
};

// The blob of a triangle: three positions (x, 0, 0), (0, 1, 0), (0, 0, 1) and the
// index list 0, 1, 2; the mesh table of TriangleMesh states this layout.
inline std::string TriangleBlob(float x = 1.0f) {
  const float positions[9] = {x, 0, 0, 0, 1, 0, 0, 0, 1};
  const std::int32_t indices[3] = {0, 1, 2};
  std::string bytes(sizeof positions + sizeof indices, '\0');
  std::memcpy(&bytes[0], positions, sizeof positions);
  std::memcpy(&bytes[sizeof positions], indices, sizeof indices);
  return bytes;
}

// A one-triangle mesh file whose sub-mesh uses the given material.
inline std::string TriangleMesh(const std::string& material) {
  return "function data() return { vertexAttr = { position = { numComp = 3, offset = 0, count = 36 } },"
         " subMeshes = { { indices = { position = { offset = 36, count = 12 } }, materials = { \"" +
         material + "\" } } }, matConfigs = { { 0 } } } end";
}

// Writes the mesh file <dir>res/models/mesh/<name> and its blob.
inline void WriteTriangleMesh(const std::string& dir, const std::string& name, const std::string& material,
                              float x = 1.0f) {
  test_support::WriteFile(dir + "res/models/mesh/" + name, TriangleMesh(material));
  test_support::WriteFile(dir + "res/models/mesh/" + name + ".blob", TriangleBlob(x));
}

inline void WriteMaterial(const std::string& dir, const std::string& name, const std::string& body) {
  test_support::WriteFile(dir + "res/models/material/" + name, "function data() return " + body + " end");
}

// A model of one level whose only child is the mesh, with the given metadata
// section (Lua text, "" for none).
inline void WriteOneMeshModel(const std::string& dir, const std::string& name, const std::string& mesh,
                              const std::string& metadata = "") {
  test_support::WriteFile(dir + "res/models/model/" + name,
                          "function data() return { lods = { { children = { { type = \"MESH\", id = \"" + mesh +
                              "\" } }, matConfigs = { { 0 } } } }" +
                              (metadata.empty() ? "" : ", metadata = " + metadata) + " } end");
}

// What the streams received while a step ran.
struct Output {
  std::string out;
  std::string err;
};

inline Output Capture(const std::function<void()>& run) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  Output output;
  try {
    run();
  } catch (...) {
    // The streams come back before the test reports the exception.
    output.out = testing::internal::GetCapturedStdout();
    output.err = testing::internal::GetCapturedStderr();
    std::cout << output.out;
    std::cerr << output.err << CurrentExceptionDiagnosticText();
    throw;
  }
  output.out = testing::internal::GetCapturedStdout();
  output.err = testing::internal::GetCapturedStderr();
  return output;
}

inline bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

template <class T>
inline int LiveCount(const IdRep<T>& repository) {
  int count = 0;
  for (int id = 0; id < repository.Size(); ++id) count += repository.GetName(id).empty() ? 0 : 1;
  return count;
}

inline bool IsEmpty(const ModelData& data) {
  return data.models.Size() == 0 && data.groups.Size() == 0 && data.meshes.Size() == 0 && data.animations.Size() == 0 &&
         data.materials.Size() == 0;
}

inline const char kPhysical[] = "{ type = \"PHYSICAL\", params = { map_albedo = { fileName = \"a.tga\" } } }";

// A model x.mdl of one triangle with material t.mtl in the copy.
inline void WriteSmallModel(const GameCopy& game, const std::string& metadata = "") {
  WriteMaterial(game.Dir().Path(), "t.mtl", kPhysical);
  WriteTriangleMesh(game.Dir().Path(), "t.msh", "t.mtl");
  WriteOneMeshModel(game.Dir().Path(), "x.mdl", "t.msh", metadata);
}

}  // namespace document_test
