#include "lib/model/io/exporter.h"

#include "lib/model/group.h"
#include "lib/model/io/serialization_util.h"
#include "lib/model/mat_lib.h"
#include "lib/model/material.h"
#include "lib/model/mesh.h"
#include "lib/model/model.h"
#include "lib/model/modelvisitor.h"

#include "model_io_fixture.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <map>

namespace {

using model_io_test::Capture;
using model_io_test::ModelIo;
using model_io_test::SampleGame;

namespace fs = boost::filesystem;

const char kBus[] = "vehicle/bus/city_bus.mdl";

// Every file below res/models/ with its content.
std::map<std::string, std::string> ModelFiles() {
  std::map<std::string, std::string> files;
  for (fs::recursive_directory_iterator it("res/models"), end; it != end; ++it) {
    if (fs::is_regular_file(it->path())) files[it->path().generic_string()] = test_support::ReadFile(it->path().string());
  }
  return files;
}

// The tables the writers make of every part of io's data: equal tables mean equal
// parts, field by field.
std::map<std::string, lua::Table> WrittenParts(ModelIo& io) {
  const ModelData& data = io.data;
  std::map<std::string, lua::Table> parts;
  for (int id = 0; id < data.models.Size(); ++id) {
    serialization_util::WriteModel(data.models.Get(id), data.groups, data.meshes, data.animations,
                                   parts["model " + data.models.GetName(id)]);
  }
  for (int id = 0; id < data.groups.Size(); ++id) {
    serialization_util::WriteGroup(data.groups.Get(id), data.groups, data.meshes, data.animations,
                                   parts["group " + data.groups.GetName(id)]);
  }
  for (int id = 0; id < data.materials.Size(); ++id) {
    serialization_util::WriteMaterial(*data.materials.Get(id), parts["material " + data.materials.GetName(id)]);
  }
  for (int id = 0; id < data.animations.Size(); ++id) {
    serialization_util::WriteAnimation(data.animations.Get(id), parts["animation " + data.animations.GetName(id)]);
  }
  return parts;
}

TEST(ExporterTest, ImportExportImportGivesTheSameModelAndStableFiles) {
  SampleGame game;
  const std::map<std::string, std::string> original = ModelFiles();
  ModelIo first;
  const int id = first.Import(kBus);
  first.MakeExporter().Export(id, false);
  const std::map<std::string, std::string> exported = ModelFiles();

  // The same files, no more; blobs byte for byte.
  ASSERT_EQ(exported.size(), original.size());
  for (const auto& file : original) {
    ASSERT_EQ(exported.count(file.first), 1u) << file.first;
    if (fs::path(file.first).extension() == ".blob") {
      EXPECT_EQ(exported.at(file.first), file.second) << file.first;
    }
  }

  ModelIo second;
  second.Import(kBus);
  EXPECT_EQ(WrittenParts(second), WrittenParts(first));
  for (int mesh = 0; mesh < first.data.meshes.Size(); ++mesh) {
    const std::string& name = first.data.meshes.GetName(mesh);
    EXPECT_EQ(second.data.meshes.Get(name)->matConfigs, first.data.meshes.Get(mesh)->matConfigs) << name;
    EXPECT_EQ(second.data.meshes.Get(name)->groups.size(), first.data.meshes.Get(mesh)->groups.size()) << name;
  }
  EXPECT_EQ(second.data.models.Get(0)->event2duration, first.data.models.Get(id)->event2duration);

  second.MakeExporter().Export(0, false);
  EXPECT_EQ(ModelFiles(), exported);
}

TEST(ExporterTest, SkippingAnimationsKeepsTheirReferences) {
  SampleGame game;
  ModelIo io;
  const int id = io.Import(kBus);
  fs::remove_all("res/models");
  io.MakeExporter().Export(id, true);
  const std::map<std::string, std::string> files = ModelFiles();
  EXPECT_EQ(files.count("res/models/animation/vehicle/bus/driver_wave.ani"), 0u);
  EXPECT_NE(files.at("res/models/group/vehicle/bus/driver_arm.grp").find("vehicle/bus/driver_wave.ani"),
            std::string::npos);
  EXPECT_EQ(files.size(), 1u + 3u + 2u * 7u + 7u);
}

TEST(ExporterTest, WritesEveryLoadedAnimationFileAlone) {
  SampleGame game;
  ModelIo io;
  io.Import(kBus);
  const std::string wave = "res/models/animation/vehicle/bus/driver_wave.ani";
  fs::remove(wave);
  io.MakeExporter().ExportAllAnimations();
  ModelIo again;
  const int id = again.MakeImporter().ImportAnimation("vehicle/bus/driver_wave.ani");
  EXPECT_EQ(again.data.animations.Get(id)->times, io.data.animations.Get(0)->times);
}

TEST(ExporterTest, APrefixedModelIsWrittenUnderItsPrefixedNames) {
  SampleGame game;
  ModelIo io;
  const std::string prefix = "!mods/vandrelle_tram_pack_1/!";
  const int id = io.Import(prefix + "vehicle/tram/tram_1925.mdl");
  io.MakeExporter().Export(id, false);
  for (const char* file : {"res/models/model/", "res/models/mesh/", "res/models/animation/", "res/models/material/"}) {
    const std::string path = std::string(file) + prefix + "vehicle/tram/";
    EXPECT_TRUE(fs::is_directory(path)) << path;
  }
  const std::string pantograph =
      test_support::ReadFile("res/models/mesh/" + prefix + "vehicle/tram/tram_1925_pantograph.msh");
  EXPECT_NE(pantograph.find(prefix + "vehicle/tram/tram_1925_pantograph.ani"), std::string::npos);
}

// A model "m.mdl" of two meshes, "a/x.msh" and "b/y.msh", whose sub-mesh lists two
// materials of which its configuration uses the first only.
int AddTwoMeshModel(ModelData& data) {
  data.materials.Add("used.mtl", mat_lib::CreateMaterial(MaterialType::PHYSICAL, 0));
  data.materials.Add("unused.mtl", mat_lib::CreateMaterial(MaterialType::EMISSIVE, 0));
  const int x = test_model::AddMesh(data, "a/x.msh", {CVec3f(0, 0, 0)});
  const int y = test_model::AddMesh(data, "b/y.msh", {CVec3f(1, 1, 1)});
  for (int mesh : {x, y}) data.meshes.Get(mesh)->groups[0].materials = {0, 1};
  ModelLod lod;
  lod.children = {test_model::MeshChild(x), test_model::MeshChild(y)};
  test_model::SetRows(lod);
  return test_model::AddModel(data, "m.mdl", {lod});
}

TEST(ExporterTest, WritesEveryListedMaterial) {
  SampleGame game;
  ModelIo io;
  io.MakeExporter().Export(AddTwoMeshModel(io.data), false);
  EXPECT_TRUE(fs::exists("res/models/material/used.mtl"));
  EXPECT_TRUE(fs::exists("res/models/material/unused.mtl"));
}

TEST(ExporterTest, AFailedSaveLeavesTheOldFilesAndNoTemporaryOnes) {
  struct Case {
    const char* obstacle;  // a file, or with a trailing "/" a folder
    const char* kind;
    const char* fileName;
  };
  const Case cases[] = {
      // A file where the folder of the second mesh must go: its blob fails.
      {"res/models/mesh/b", "IOException", "res/models/mesh/b/y.msh.blob"},
      // A folder where the model's temporary file must go: the model file comes
      // last, so every blob and every other table is written when it fails.
      {"res/models/model/m.mdl.saving/in_the_way/", "LuaException", "res/models/model/m.mdl"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.obstacle);
    SampleGame game;
    ModelIo io;
    const int id = AddTwoMeshModel(io.data);
    test_support::WriteFile("res/models/model/m.mdl", "the old model");
    test_support::WriteFile("res/models/mesh/a/x.msh", "the old mesh");
    test_support::WriteFile("res/models/mesh/a/x.msh.blob", "the old blob");
    const std::string obstacle = c.obstacle;
    if (obstacle.back() == '/') {
      fs::create_directories(obstacle);
    } else {
      test_support::WriteFile(obstacle, "in the way");
    }
    const std::map<std::string, std::string> before = ModelFiles();

    const auto raised = Capture([&] { io.MakeExporter().Export(id, false); });
    EXPECT_EQ(raised.kind, c.kind);
    EXPECT_EQ(raised.fileName, c.fileName);
    EXPECT_EQ(ModelFiles(), before);
  }
}

TEST(MaterialVisitorTest, ReportsTheMaterialEachSubMeshShows) {
  test_model::OwnedModelData data;
  const int mesh = test_model::AddMesh(data, "x.msh", {CVec3f(0, 0, 0)}, 2);
  data.meshes.Get(mesh)->groups[0].materials = {7, 9};
  std::vector<int> shown;
  MaterialVisitor visitor(&data, [&](int material) { shown.push_back(material); });
  EXPECT_TRUE(visitor.VisitMesh(mesh, 1, CMat4f::Identity()));
  visitor.VisitSkinnedMesh(mesh, 0, {});
  EXPECT_EQ(shown, (std::vector<int>{9, 7}));
}

}  // namespace
