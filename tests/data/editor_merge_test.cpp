// Metadata merge and material reuse after an import, and replacing a material from
// the materials editor.

#include "data/editor.h"

#include "document_fixture.h"
#include "lib/core/exception.h"
#include "lib/model/material.h"
#include "lib/model/metadatamap.h"
#include "lib/model/model.h"
#include "lib/model/model_metadata.h"
#include "lib/model/modelinstance.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using document_test::Capture;
using document_test::GameCopy;
using document_test::kPhysical;
using document_test::WriteMaterial;
using document_test::WriteOneMeshModel;
using document_test::WriteSmallModel;
using document_test::WriteTriangleMesh;
using model_metadata::ParticleSystem;
using model_metadata::TransportVehicle;

// The groups count up from 10, so seats made here cannot be taken for those in the files written
// below, whose group is 5: two seats give 10 and 11. With 0 seats the record still has its carrier
// but an empty seat list.
TransportVehicle Vehicle(model_metadata::Carrier carrier, int seats) {
  TransportVehicle vehicle;
  vehicle.carrier = carrier;
  for (int i = 0; i < seats; ++i) {
    vehicle.seats.emplace_back();
    vehicle.seats.back().group = 10 + i;
  }
  return vehicle;
}

ParticleSystem Particles(int emitters) {
  ParticleSystem particles;
  particles.emitters.resize(emitters);
  return particles;
}

// The open model x.mdl whose metadata the test sets, and the file x.mdl on disk
// rewritten with the existing metadata.
class MergeTest : public testing::Test {
 protected:
  // The model file has to be on disk before Open reads it. The id is checked with EXPECT because
  // googletest's ASSERT macros cannot be used in a constructor.
  MergeTest() : m_game({"res/scripts"}), m_editor(document_test::Folders(), {}) {
    WriteSmallModel(m_game);
    m_editor.Open("x.mdl");
    EXPECT_EQ(m_editor.GetModelId(), 0);
  }

  // Looks the map up anew on each call instead of keeping a pointer, so it gives what model 0
  // holds now, even after a merge. Assigning to the result replaces the contents of the open
  // model's map, which lets a test start again from an empty one.
  MetadataMap& Metadata() { return *m_editor.GetModelData().models.Get(0)->metadata; }

  // The model file with the metadata section (Lua text, "" for none).
  void WriteExisting(const std::string& metadata) {
    // Only the file changes: the open model keeps the metadata it has in memory until
    // MergeMetadata reads the file.
    WriteOneMeshModel(m_game.Dir().Path(), "x.mdl", "t.msh", metadata);
  }

  std::string Merge() {
    return Capture([&] { m_editor.MergeMetadata(); }).out;
  }

  GameCopy m_game;
  Editor m_editor;
};

const char kExistingLine[] = "res/models/model/x.mdl already exists. Merge metadata...\n";
const char kSeatsLine[] = "-> Found some seats, overwriting existing seats...\n";
const char kParticlesLine[] = "-> Found particle system, overwriting existing particle system...\n";

TEST_F(MergeTest, WithoutAFileTheMetadataStaysAsImported) {
  boost::filesystem::remove(m_game / "res/models/model/x.mdl");
  Metadata().m_key2value["transportVehicle"] = Vehicle(model_metadata::Carrier::ROAD, 2);
  EXPECT_EQ(Merge(), "res/models/model/x.mdl NOT found!\n");
  EXPECT_EQ(Metadata().Get<TransportVehicle>("transportVehicle").seats.size(), 2u);
}

// The record comes from the file (RAIL, load speed 3), and just its seat list is exchanged: the
// one seat of group 5 gives way to the imported groups 10 and 11. The imported carrier ROAD is
// lost.
TEST_F(MergeTest, ImportedSeatsReplaceTheExistingOnes) {
  WriteExisting(
      "{ transportVehicle = { carrier = \"RAIL\", loadSpeed = 3, seats = { { group = 5 } } },"
      " editorNotes = { revision = 4 } }");
  Metadata().m_key2value["transportVehicle"] = Vehicle(model_metadata::Carrier::ROAD, 2);
  // Present in the import and absent from the file, so it shows that the file's metadata is the
  // base and that the imported map is not laid over it.
  Metadata().m_key2value["description"] = model_metadata::Description();
  EXPECT_EQ(Merge(), std::string(kExistingLine) + kSeatsLine);
  const TransportVehicle& merged = Metadata().Get<TransportVehicle>("transportVehicle");
  EXPECT_EQ(merged.carrier, model_metadata::Carrier::RAIL);
  EXPECT_EQ(merged.loadSpeed, 3.0f);
  ASSERT_EQ(merged.seats.size(), 2u);
  EXPECT_EQ(merged.seats[1].group, 11);
  EXPECT_FALSE(Metadata().Has("description"));  // only seats and particles survive
  // A key without a record type of its own is kept as a raw Lua value in a second map, so a merge
  // has to carry both maps over.
  EXPECT_EQ(Metadata().m_key2rawValue.count("editorNotes"), 1u);
}

// An empty seat list counts as no seats found: the overwriting message is missing, and the file's
// seat of group 5 stays instead of being replaced by nothing.
TEST_F(MergeTest, WithoutImportedSeatsTheExistingRecordStaysWhole) {
  WriteExisting("{ transportVehicle = { carrier = \"RAIL\", seats = { { group = 5 } } } }");
  Metadata().m_key2value["transportVehicle"] = Vehicle(model_metadata::Carrier::ROAD, 0);
  EXPECT_EQ(Merge(), kExistingLine);
  const TransportVehicle& merged = Metadata().Get<TransportVehicle>("transportVehicle");
  EXPECT_EQ(merged.carrier, model_metadata::Carrier::RAIL);
  ASSERT_EQ(merged.seats.size(), 1u);
  EXPECT_EQ(merged.seats[0].group, 5);
}

TEST_F(MergeTest, ImportedRecordsFillWhatTheFileLacks) {
  // A file without a metadata section counts as empty metadata.
  for (const std::string existing : {"{ cost = { price = 9 } }", ""}) {
    WriteExisting(existing);
    // The round before has left its merged result in the model, cost included, so the map is
    // emptied before the imported records are set again.
    Metadata() = MetadataMap();
    Metadata().m_key2value["transportVehicle"] = Vehicle(model_metadata::Carrier::TRAM, 1);
    Metadata().m_key2value["particleSystem"] = Particles(2);
    EXPECT_EQ(Merge(), kExistingLine);
    EXPECT_EQ(Metadata().Get<TransportVehicle>("transportVehicle").carrier, model_metadata::Carrier::TRAM);
    EXPECT_EQ(Metadata().Get<ParticleSystem>("particleSystem").emitters.size(), 2u);
    EXPECT_EQ(Metadata().Has("cost"), !existing.empty());
  }
}

TEST_F(MergeTest, AnImportedParticleSystemReplacesTheExistingOne) {
  WriteExisting("{ particleSystem = { emitters = { { frequency = 3 } } } }");
  Metadata().m_key2value["particleSystem"] = Particles(2);
  EXPECT_EQ(Merge(), std::string(kExistingLine) + kParticlesLine);
  // Two emitters mean replacement; adding the imported ones to the file's single emitter would
  // give three.
  EXPECT_EQ(Metadata().Get<ParticleSystem>("particleSystem").emitters.size(), 2u);
}

TEST_F(MergeTest, ABrokenSectionRaisesAndChangesNothing) {
  // The expected key path runs from the innermost key outwards: a price that is no number is
  // reported as price, cost, metadata. In the first case the section itself is the number 5, so
  // the path consists of metadata alone.
  const struct {
    const char* metadata;
    std::vector<std::string> keyPath;
  } cases[] = {{"5", {"metadata"}}, {"{ cost = { price = \"high\" } }", {"price", "cost", "metadata"}}};
  for (const auto& c : cases) {
    WriteExisting(c.metadata);
    Metadata() = MetadataMap();
    Metadata().m_key2value["particleSystem"] = Particles(1);
    testing::internal::CaptureStdout();
    try {
      m_editor.MergeMetadata();
      ADD_FAILURE() << c.metadata << " was taken";
    } catch (const Exception& e) {
      const auto* keyPath = boost::get_error_info<error_infos::KeyPath>(e);
      ASSERT_NE(keyPath, nullptr);
      EXPECT_EQ(*keyPath, c.keyPath);
      const auto* file = boost::get_error_info<error_infos::io::FileName>(e);
      ASSERT_NE(file, nullptr);
      EXPECT_EQ(*file, "res/models/model/x.mdl");
    }
    // googletest allows one capture of standard output at a time, so this one has to end before
    // the next round starts its own.
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(Metadata().Has("particleSystem")) << c.metadata;
  }
}

TEST(EditorMaterials, ReuseTakesTheDefinitionOfExistingMaterialFiles) {
  const GameCopy game({"res/scripts"});
  const std::string dir = game.Dir().Path();
  WriteSmallModel(game);
  WriteMaterial(dir, "u.mtl", kPhysical);
  WriteTriangleMesh(dir, "u.msh", "u.mtl");
  WriteOneMeshModel(dir, "y.mdl", "u.msh");
  Editor editor(document_test::Folders(), {});
  editor.Open("x.mdl");
  ASSERT_EQ(editor.Load("y.mdl"), 1);
  // Kept to prove that the reuse changes the material object in place: the address has to stay the
  // same while the type and order behind it are those of the file.
  const Material* before = editor.GetModelData().materials.Get("t.mtl");

  // Written after the load, so the new type and order can reach the open material only through the
  // reuse. For u.mtl the file is taken away instead, and the definition read earlier has to stay.
  WriteMaterial(dir, "t.mtl", "{ type = \"EMISSIVE\", order = 4, params = { } }");
  boost::filesystem::remove(dir + "res/models/material/u.mtl");
  EXPECT_EQ(Capture([&] { editor.ReuseMaterials(); }).out,
            "res/models/material/t.mtl found. Reuse...\n"
            "res/models/material/u.mtl NOT found!\n");
  const Material* after = editor.GetModelData().materials.Get("t.mtl");
  EXPECT_EQ(after, before);
  EXPECT_EQ(after->GetType(), MaterialType::EMISSIVE);
  EXPECT_EQ(after->GetOrder(), 4);
  EXPECT_EQ(editor.GetModelData().materials.Get("u.mtl")->GetType(), MaterialType::PHYSICAL);
}

// How often each file name occurs among the descriptions.
std::map<std::string, int> CountNames(const std::vector<engine::TextureDesc>& descriptions) {
  std::map<std::string, int> counts;
  for (const engine::TextureDesc& td : descriptions) ++counts[td.fileName];
  return counts;
}

TEST(EditorMaterials, ReplaceReportsTheTexturesOfEveryUse) {
  const GameCopy game({"res/scripts"});
  const std::string dir = game.Dir().Path();
  WriteMaterial(dir, "t.mtl", kPhysical);
  WriteTriangleMesh(dir, "t.msh", "t.mtl");
  // t.mtl: twice in the near level, once in the far one.
  test_support::WriteFile(
      dir + "res/models/model/x.mdl",
      "function data() return { lods = {"
      " { children = { { type = \"MESH\", id = \"t.msh\" }, { type = \"MESH\", id = \"t.msh\" } },"
      "   matConfigs = { { 0, 0 } }, visibleTo = 100 },"
      " { children = { { type = \"MESH\", id = \"t.msh\" } }, matConfigs = { { 0 } }, visibleFrom = 100,"
      "   visibleTo = 200 } } } end");
  WriteMaterial(dir, "u.mtl", kPhysical);
  WriteTriangleMesh(dir, "u.msh", "u.mtl");
  WriteOneMeshModel(dir, "y.mdl", "u.msh");

  Editor editor(document_test::Folders(), {});
  editor.Open("x.mdl");
  ASSERT_EQ(editor.GetModelId(), 0);
  ASSERT_EQ(editor.Load("y.mdl"), 1);
  ModelData& data = editor.GetModelData();
  ModelInstance instance;
  instance.modelId = 0;

  const Material emissive(MaterialType::EMISSIVE, {{"map_emissive", prop::Map{engine::MakeTextureDesc("e.tga", true)}}},
                          0);
  const Material* stored = data.materials.Get("t.mtl");
  // The first list holds the textures of the old material for each use, the second those of the
  // new one. With 2 + 1 = 3 uses in model 0, the two old maps give 6 entries and the single
  // emissive map gives 3.
  const auto replaced = editor.ReplaceMaterial(instance, data.materials.GetId("t.mtl"), emissive);
  // PHYSICAL has two maps (albedo and the unnamed metal-gloss map), each dropped once per use.
  EXPECT_EQ(CountNames(replaced.first), (std::map<std::string, int>{{"", 3}, {"a.tga", 3}}));
  EXPECT_EQ(CountNames(replaced.second), (std::map<std::string, int>{{"e.tga", 3}}));
  EXPECT_EQ(data.materials.Get("t.mtl"), stored);
  EXPECT_EQ(stored->GetType(), MaterialType::EMISSIVE);

  // A material the instance's model does not use: nothing to move, still replaced.
  const auto unused = editor.ReplaceMaterial(instance, data.materials.GetId("u.mtl"), emissive);
  // u.mtl is used by y.mdl, which is loaded beside the instance's model as model 1, so its uses
  // are not counted here.
  EXPECT_TRUE(unused.first.empty());
  EXPECT_TRUE(unused.second.empty());
  EXPECT_EQ(data.materials.Get("u.mtl")->GetType(), MaterialType::EMISSIVE);
}

}  // namespace
