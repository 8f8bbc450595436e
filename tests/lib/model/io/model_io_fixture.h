#pragma once
// Game folders and model data for the tests of the model file readers, the
// importer and the exporter.

#include "lib/core/exception.h"
#include "lib/lua/error_handling.h"
#include "lib/lua/loader.h"
#include "lib/model/io/exporter.h"
#include "lib/model/io/importer.h"
#include "lib/model/model_util.h"
#include "lib/model/modeldata.h"
#include "lib/util/filesystem.h"

#include "../model_fixture.h"
#include "test_support.h"


#include <memory>
#include <string>

namespace model_io_test {

// The table that `function data() return <literal> end` yields.
inline lua::Table LuaTable(const std::string& literal) {
  return boost::get<lua::Table>(lua::DeserializeString("function data() return " + literal + " end"));
}

inline const ModelFolders& Folders() {
  static const ModelFolders folders = {{ModelType::MODEL, "res/models/model/"},
                                       {ModelType::GROUP, "res/models/group/"},
                                       {ModelType::MESH, "res/models/mesh/"},
                                       {ModelType::ANIMATION, "res/models/animation/"},
                                       {ModelType::MATERIAL, "res/models/material/"}};
  return folders;
}

// A copy of the game's scripts and sample models, with the mesh blobs that the
// build generates, as the working directory for the test's scope.
class SampleGame {
 public:
  SampleGame() : m_cwd(m_dir.Path()) {
    test_support::CopyFromGame(m_dir, {"res/scripts", "res/models", "mods/vandrelle_tram_pack_1"});
  }

  const test_support::TempDir& Dir() const { return m_dir; }

 private:
  test_support::TempDir m_dir;
  test_support::ScopedWorkingDir m_cwd;
};

// What the editor holds around an import or export: the file system without mods,
// a loader, the model data and the vertex attribute names.
struct ModelIo {
  ModelIo() : fileSystem(nullptr, {}, {}, {}), vertexAttrNames(model_util::MakeDefaultVertexAttrRep()) {}

  Importer MakeImporter() { return Importer(&fileSystem, &loader, &data, &vertexAttrNames, &Folders()); }
  Exporter MakeExporter() { return Exporter(&data, &vertexAttrNames, &Folders()); }
  int Import(const std::string& fileName) { return MakeImporter().Import(fileName, "", -1); }

  FileSystem fileSystem;
  lua::Loader loader;
  test_model::OwnedModelData data;
  IdRep<std::string> vertexAttrNames;
};

// The message, key path and file name of an Exception raised by run, and its kind
// among the ones the model files raise.
struct Raised {
  std::string kind = "none";
  std::string message;
  std::vector<std::string> keyPath;
  std::string fileName;
};

template <class F>
Raised Capture(F&& run) {
  Raised raised;
  const auto describe = [&](const char* kind, const Exception& e) {
    raised.kind = kind;
    if (auto* m = boost::get_error_info<error_infos::ErrorMessage>(e)) raised.message = *m;
    if (auto* p = boost::get_error_info<error_infos::KeyPath>(e)) raised.keyPath = *p;
    if (auto* f = boost::get_error_info<error_infos::io::FileName>(e)) raised.fileName = *f;
  };
  try {
    run();
  } catch (const ResourceMismatchException& e) {
    describe("ResourceMismatchException", e);
  } catch (const ConversionException& e) {
    describe("ConversionException", e);
  } catch (const ConfigException& e) {
    describe("ConfigException", e);
  } catch (const io::IOException& e) {
    describe("IOException", e);
  } catch (const lua::LuaException& e) {
    describe("LuaException", e);
  } catch (const Exception& e) {
    describe("Exception", e);
  }
  return raised;
}

}  // namespace model_io_test
