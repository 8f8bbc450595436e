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

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <map>
#include <random>
#include <set>
#include <thread>
#include <vector>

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
    if (fs::is_regular_file(it->path()))
      files[it->path().generic_string()] = test_support::ReadFile(it->path().string());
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
      // A folder where a material file must go: every blob and table is written
      // when the commit finds it.
      {"res/models/material/unused.mtl/in_the_way/", "IOException", "res/models/material/unused.mtl"},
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

// A model in two versions whose model, group, mesh and blob files all differ, and
// the files a save of each leaves, to tell which one a folder holds: the sample
// bus, or without it the small model of AddTwoMeshModel.
class TwoVersions {
 public:
  explicit TwoVersions(bool bus) : m_id(bus ? m_io.Import(kBus) : AddTwoMeshModel(m_io.data)) {
    for (int mesh = 0; mesh < m_io.data.meshes.Size(); ++mesh) m_meshConfigs.push_back(Mesh(mesh).matConfigs);
    for (int version : {1, 2}) {
      Write(version);
      m_files[version - 1] = ModelFiles();
    }
  }

  // What the next import of the model raised after an interrupted save.
  model_io_test::Raised Reopen() const {
    ModelIo io;
    const std::string name = m_io.data.models.GetName(m_id);
    return Capture([&] { io.Import(name); });
  }

  // Makes the model in memory that version.
  void Set(int version) {
    const float shift = version == 2 ? 1.0f : 0.0f;
    ModelData& data = m_io.data;
    for (int mesh = 0; mesh < data.meshes.Size(); ++mesh) {
      Mesh(mesh).va2vertexAttr[0].data[0] = shift;
      Mesh(mesh).matConfigs = m_meshConfigs[mesh];
      if (version == 2) Mesh(mesh).matConfigs.push_back(m_meshConfigs[mesh][0]);
    }
    for (int group = 0; group < data.groups.Size(); ++group) data.groups.Get(group)->children[0].transf.m[12] = shift;
    data.models.Get(m_id)->metadata->m_key2rawValue["saveVersion"] = lua::Value(static_cast<double>(version));
  }
  void Write(int version) {
    Set(version);
    Save();
  }
  void Save() { m_io.MakeExporter().Export(m_id, false); }
  // Puts the files a save of version leaves back in place, without a save.
  void Restore(int version) const {
    fs::remove_all("res/models");
    for (const auto& file : m_files[version - 1]) test_support::WriteFile(file.first, file.second);
  }

  // 1 or 2 for the version that the model folders hold, and nothing else; else 0.
  int OnDisk() const {
    const std::map<std::string, std::string> files = ModelFiles();
    return files == m_files[0] ? 1 : files == m_files[1] ? 2 : 0;
  }

  // The renames a save makes.
  int CountRenames() {
    const test_support::RenameFault count([](int) { return false; });
    Save();
    return count.Calls();
  }

 private:
  ::Mesh& Mesh(int id) { return *m_io.data.meshes.Get(id); }

  SampleGame m_game;
  ModelIo m_io;
  int m_id;
  std::vector<std::vector<std::vector<int>>> m_meshConfigs;
  std::map<std::string, std::string> m_files[2];
};

TEST(ExporterTest, AFailedRenameLeavesTheOldVersionAndNothingElse) {
  TwoVersions versions(false);
  versions.Set(2);
  const int renames = versions.CountRenames();
  ASSERT_EQ(renames, 7);  // two blobs, two meshes, two materials, the model
  for (int k = 0; k < renames; ++k) {
    SCOPED_TRACE(k);
    versions.Restore(1);
    {
      const test_support::RenameFault fault([k](int call) { return call == k; });
      EXPECT_EQ(Capture([&] { versions.Save(); }).kind, "IOException");
    }
    EXPECT_EQ(versions.OnDisk(), 1);

    // When putting the first file back fails too, the next open finishes the undo.
    {
      const test_support::RenameFault fault([k](int call) { return call == k || call == k + 1; });
      testing::internal::CaptureStderr();
      EXPECT_EQ(Capture([&] { versions.Save(); }).kind, "IOException");
      EXPECT_NE(testing::internal::GetCapturedStderr().find("the next open of the model tries again to put the old "
                                                            "files back"),
                std::string::npos);
    }
    testing::internal::CaptureStdout();
    EXPECT_EQ(versions.Reopen().kind, "none");
    EXPECT_NE(testing::internal::GetCapturedStdout().find("an interrupted save was undone"), std::string::npos);
    EXPECT_EQ(versions.OnDisk(), 1);
  }
}

// The files below folder whose names end in ".saving".
std::vector<std::string> Temporaries(const std::string& folder) {
  std::vector<std::string> found;
  for (fs::recursive_directory_iterator it(folder), end; it != end; ++it) {
    if (it->path().extension() == ".saving") found.push_back(it->path().generic_string());
  }
  return found;
}

// Runs the save in a child process that ends at once, as if killed, before the
// rename numbered stopAt; true when it got there.
bool SaveStoppingBefore(TwoVersions& versions, int stopAt) {
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    try {
      const test_support::RenameFault stop([stopAt](int call) {
        if (call == stopAt) _exit(0);
        return false;
      });
      versions.Save();
    } catch (...) {
    }
    _exit(1);
  }
  int status = 0;
  return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Stopped anywhere in its renames, a save is finished by the next open or save,
// or undone when a temporary file it still needs has gone missing.
TEST(ExporterTest, ASaveStoppedBeforeAnyRenameIsFinishedOrUndoneByTheNextOpenOrSave) {
  enum Next { OPEN, OPEN_WITH_A_TEMPORARY_LOST, SAVE_THE_OLD_VERSION };
  TwoVersions versions(false);
  versions.Set(2);
  const int renames = versions.CountRenames();
  for (int k = 0; k < renames; ++k) {
    for (const Next next : {OPEN, OPEN_WITH_A_TEMPORARY_LOST, SAVE_THE_OLD_VERSION}) {
      SCOPED_TRACE("stopped before rename " + std::to_string(k) + ", then " + std::to_string(next));
      versions.Restore(1);
      versions.Set(2);
      ASSERT_TRUE(SaveStoppingBefore(versions, k));
      ASSERT_EQ(versions.OnDisk(), 0);
      const std::vector<std::string> left = Temporaries("res/models");
      ASSERT_FALSE(left.empty());
      if (next == OPEN_WITH_A_TEMPORARY_LOST) fs::remove(left.back());
      testing::internal::CaptureStdout();
      if (next == SAVE_THE_OLD_VERSION) {
        versions.Write(1);
      } else {
        EXPECT_EQ(versions.Reopen().kind, "none");
      }
      const std::string report = testing::internal::GetCapturedStdout();
      EXPECT_NE(report.find(next == OPEN_WITH_A_TEMPORARY_LOST ? "an interrupted save was undone"
                                                               : "an interrupted save was completed"),
                std::string::npos)
          << report;
      EXPECT_EQ(versions.OnDisk(), next == OPEN ? 2 : 1);
    }
  }
}

// A child saving the two versions in turn is killed at random moments: after each
// kill the model opens as one of them, with nothing left over.
TEST(ExporterTest, ASaveKilledAtAnyMomentLeavesTheOldOrTheNewVersion) {
  TwoVersions versions(true);
  const auto start = std::chrono::steady_clock::now();
  versions.Write(1);
  const auto oneSave = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
  const unsigned seed = std::random_device()();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  std::uniform_int_distribution<long> delay(0, 3 * oneSave.count());
  for (int round = 0; round < 25; ++round) {
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
      try {
        for (int n = 0;; ++n) versions.Write(n % 2 == 0 ? 2 : 1);
      } catch (...) {
      }
      _exit(1);
    }
    ASSERT_GT(child, 0);
    std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child ended by itself";

    testing::internal::CaptureStdout();
    EXPECT_EQ(versions.Reopen().kind, "none") << round;
    testing::internal::GetCapturedStdout();
    EXPECT_NE(versions.OnDisk(), 0) << round;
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
