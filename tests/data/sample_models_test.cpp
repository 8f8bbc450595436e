// The sample models that the editor's windows, the crew and passengers, the
// vehicle preview and the screenshot series read from the game folder: each opens
// through the document with what those rely on, and a save writes it back
// unchanged.

#include "data/editor.h"

#include "data/cleanup_util.h"
#include "document_fixture.h"
#include "lib/lua/loader.h"
#include "lib/model/io/serialization_util_material.h"
#include "lib/model/mat_lib.h"
#include "lib/model/material.h"
#include "lib/model/mesh.h"
#include "lib/model/metadatamap.h"
#include "lib/model/model.h"
#include "lib/model/model_metadata.h"
#include "lib/model/model_util.h"
#include "lib/model/modelinstance.h"
#include "lib/model/modelvisitor.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = boost::filesystem;
using document_test::Capture;
using document_test::GameCopy;
using model_metadata::Person;

const Editor::Mod kGame{"", 0};
const Editor::Mod kTramPack{"vandrelle_tram_pack_1", -1};
const Editor::Mod kStaging{"?work_in_progress", 1};
const char kTram[] = "!mods/vandrelle_tram_pack_1/!vehicle/tram/tram_1925.mdl";
const char kStageModels[] = "mods/zentravo_vandrelle_vehicle_stage_1/res/models";
const char kStagingModels[] = "userdata/staging_area/work_in_progress_1/res/models";

const std::vector<std::string> kPersons = {
    "cman0016.mdl",     "cman0017.mdl",          "cman0021.mdl",  "cman0022.mdl",     "cwom0018.mdl",  "cwom0019.mdl",
    "cwom0023.mdl",     "cwom0024.mdl",          "kvman0001.mdl", "kvman0001_02.mdl", "kvwom0001.mdl", "kvwom0002.mdl",
    "urban_driver.mdl", "urban_driver_1850.mdl", "wman0001.mdl",  "wman0001_02.mdl",  "wman0002.mdl"};

struct SampleModel {
  std::string name;  // relative to the model folder, as the open dialog gives it
  Editor::Mod mod;
  std::vector<std::string> metadata;           // kinds it must carry
  std::vector<std::string> absent;             // kinds it must not carry
  std::map<std::string, std::int64_t> events;  // event -> shortest allowed duration (µs)
  int configs;                                 // material configurations of every level
};

// The stage models come from the vehicle-stage mod, active whenever it is installed.
std::vector<SampleModel> SampleModels() {
  std::vector<SampleModel> models = {
      {"_ref_obj.mdl", kGame, {}, {}, {}, 1},
      {"vehicle/bus/city_bus.mdl", kGame, {"availability", "transportVehicle"}, {}, {{"drive", 1000000}}, 2},
      {kTram, kTramPack, {"availability", "transportVehicle"}, {}, {}, 1},
      {"vehicle/truck/delivery_truck.mdl", kGame, {"transportVehicle", "description"}, {"availability"}, {}, 1},
      {"tree/broadleaf_tree.mdl", kGame, {"tree"}, {}, {}, 1},
      {"vegetation/broadleaf_tree_group.mdl", kGame, {}, {"tree"}, {}, 1},
      {"StreetStage_no-sidewalk.mdl", kGame, {}, {}, {}, 4},
      {"StreetStage.mdl", kGame, {}, {}, {}, 4},
      {"GleisStage.mdl", kGame, {}, {}, {}, 1},
      {"park_bench.mdl", kStaging, {"description"}, {}, {}, 1},
  };
  for (const std::string& person : kPersons) {
    models.push_back(
        {person, kGame, {"availability", "person"}, {"transportVehicle"}, {{"idle", 1000}, {"sitting", 1000}}, 1});
  }
  return models;
}

// Every file below folder with its content.
std::map<std::string, std::string> FilesBelow(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (fs::recursive_directory_iterator it(folder), end; it != end; ++it) {
    if (fs::is_regular_file(it->path())) {
      files[fs::relative(it->path(), folder).generic_string()] = test_support::ReadFile(it->path().string());
    }
  }
  return files;
}

// Opens the model with its mod chosen; the model must pass validation. Null when
// it does not open.
const Model* OpenModel(Editor& editor, const SampleModel& sample) {
  editor.SetMod(sample.mod);
  const auto output = Capture([&] { editor.Open(sample.name); });
  EXPECT_EQ(output.err, "") << sample.name;
  EXPECT_EQ(editor.GetModelId(), 0) << sample.name;
  return editor.GetModelId() == 0 ? editor.GetModelData().models.Get(0) : nullptr;
}

TEST(SampleModels, OpenWithTheMetadataEventsConfigurationsAndExtentsTheEditorNeeds) {
  const GameCopy game;
  Editor editor(document_test::Folders(), {});
  for (const SampleModel& sample : SampleModels()) {
    SCOPED_TRACE(sample.name);
    const Model* opened = OpenModel(editor, sample);
    if (opened == nullptr) continue;
    const Model& model = *opened;
    for (const std::string& kind : sample.metadata) EXPECT_TRUE(model.metadata->Has(kind)) << kind;
    for (const std::string& kind : sample.absent) EXPECT_FALSE(model.metadata->Has(kind)) << kind;
    for (const auto& event : sample.events) {
      ASSERT_EQ(model.event2duration.count(event.first), 1u) << event.first;
      EXPECT_GE(model.event2duration.at(event.first), event.second) << event.first;
    }
    for (const ModelLod& lod : model.lods) EXPECT_EQ(lod.matConfigs.size(), std::size_t(sample.configs));
    const BoundingInfo& box = *model.boundingInfo;
    EXPECT_GT(box.bbMax.x - box.bbMin.x, 0.0f);
    EXPECT_GT(box.bbMax.z - box.bbMin.z, 0.0f);
    editor.Close();
  }
}

// The box of every mesh of an instance's level as a walk places it, and the
// meshes' transforms.
class MeshBox : public IModelInstanceVisitor {
 public:
  explicit MeshBox(const ModelData& data) : m_data(data) {}
  bool VisitGroup(const Group*, int, const CMat4f&) override { return true; }
  bool VisitMesh(int meshId, int, const CMat4f& transf) override {
    transfs.emplace_back(meshId, transf);
    const Box3 box = model_util::CalcBoundingBox(m_data.meshes.Get(meshId), transf);
    for (int a = 0; a < 3; ++a) {
      min[a] = std::min(min[a], box.min[a]);
      max[a] = std::max(max[a], box.max[a]);
    }
    return true;
  }
  void VisitSkinnedMesh(int, int, const std::vector<CMat4f>&) override {}

  CVec3f min{1e9f, 1e9f, 1e9f};
  CVec3f max{-1e9f, -1e9f, -1e9f};
  std::vector<std::pair<int, CMat4f>> transfs;

 private:
  const ModelData& m_data;
};

// The open model's level lod walked at time (µs) of event.
MeshBox Walk(const ModelData& data, const std::string& event, std::int64_t time, int lod = 0) {
  ModelInstance instance;
  instance.modelId = 0;
  instance.event = event;
  instance.time = time;
  MeshBox box(data);
  ModelVisitor(&data, &box).Visit(-1, instance, lod, nullptr);
  return box;
}

// Persons stand 1.79 m tall on their origin, facing +x; seated, the thighs reach
// forward at the height of the origin, the shins hang below it.
TEST(SampleModels, PersonsStandUprightAndSitWithTheirHipsOnTheOrigin) {
  const GameCopy game;
  Editor editor(document_test::Folders(), {});
  ASSERT_NE(OpenModel(editor, {"cwom0019.mdl", kGame, {}, {}, {}, 1}), nullptr);
  const ModelData& data = editor.GetModelData();
  // Every person uses the one group, and through it the same two meshes.
  EXPECT_EQ(data.meshes.Size(), 2);

  const MeshBox standing = Walk(data, "", 0);
  EXPECT_NEAR(standing.min.z, 0.0f, 1e-5);
  EXPECT_NEAR(standing.max.z, 1.79f, 1e-5);
  EXPECT_LT(standing.max.x, 0.15f);
  const MeshBox idle = Walk(data, "idle", 1500000);
  EXPECT_NEAR(idle.max.z, 1.79f, 0.01f);

  const MeshBox sitting = Walk(data, "sitting", 1500000);
  EXPECT_NEAR(sitting.min.z, -0.42f, 1e-5);  // the feet
  EXPECT_NEAR(sitting.max.z, 1.79f - 0.84f, 1e-5);
  EXPECT_NEAR(sitting.max.x, 0.42f + 0.075f, 1e-5);  // the knees
  EXPECT_NEAR(sitting.min.x, -0.11f, 1e-5);          // the back
}

// The vehicle preview plays "drive" at one second per metre: the wheels (radius
// 0.5 m) turn by 2 rad a second, forward, so their tops move to +x.
TEST(SampleModels, TheBusRollsItsWheelsForwardAsItDrives) {
  const GameCopy game;
  Editor editor(document_test::Folders(), {});
  const Model* bus = OpenModel(editor, {"vehicle/bus/city_bus.mdl", kGame, {}, {}, {}, 2});
  ASSERT_NE(bus, nullptr);
  const ModelData& data = editor.GetModelData();
  const int wheel = data.meshes.GetId("vehicle/bus/city_bus_wheel.msh");
  const MeshBox near = Walk(data, "drive", 250000, int(bus->lods.size()) - 1);
  int wheels = 0;
  for (const auto& mesh : near.transfs) {
    if (mesh.first != wheel) continue;
    ++wheels;
    EXPECT_NEAR(mesh.second.m[8], std::sin(0.5f), 1e-4);  // the wheel's z axis after 0.25 m
    EXPECT_NEAR(mesh.second.m[10], std::cos(0.5f), 1e-4);
  }
  EXPECT_EQ(wheels, 4);
}

// The vertex attributes the leaf-card and billboard techniques read, with the
// component counts they ask for.
TEST(SampleModels, TreeMeshesCarryTheAttributesOfTheirTechniques) {
  const struct {
    std::string mesh;
    std::map<std::string, int> attributes;  // name -> components; no other attribute
  } cases[] = {
      {"tree/broadleaf_leaves.msh", {{"positionAmbient", 4}, {"offset", 3}, {"uv0", 2}, {"normal", 3}, {"tangent", 3}}},
      {"tree/broadleaf_billboard.msh", {{"positionIdx", 4}, {"normal", 3}}},
      {"tree/broadleaf_group_billboards.msh", {{"positionIdx", 4}, {"normal", 3}}},
  };
  const GameCopy game;
  Editor editor(document_test::Folders(), {});
  ASSERT_NE(OpenModel(editor, {"tree/broadleaf_tree.mdl", kGame, {}, {}, {}, 1}), nullptr);
  ASSERT_EQ(editor.Load("vegetation/broadleaf_tree_group.mdl"), 1);
  const IdRep<std::string> names = model_util::MakeDefaultVertexAttrRep();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mesh);
    const Mesh& mesh = *editor.GetModelData().meshes.Get(c.mesh);
    std::map<std::string, int> attributes;
    for (std::size_t id = 0; id < mesh.va2vertexAttr.size(); ++id) {
      if (mesh.va2vertexAttr[id].numComp > 0) attributes[names.GetName(int(id))] = mesh.va2vertexAttr[id].numComp;
    }
    EXPECT_EQ(attributes, c.attributes);
  }
  // A leaf card's four corners share its centre and ambient light and lie around
  // it as a square of 1.6 m in the view plane.
  const Mesh& leaves = *editor.GetModelData().meshes.Get("tree/broadleaf_leaves.msh");
  const std::vector<float>& centres = leaves.va2vertexAttr[names.GetId("positionAmbient")].data;
  const std::vector<float>& offsets = leaves.va2vertexAttr[names.GetId("offset")].data;
  ASSERT_EQ(centres.size(), 48u * 4 * 4);
  for (std::size_t card = 0; card < 48; ++card) {
    for (std::size_t corner = 0; corner < 4; ++corner) {
      const std::size_t v = card * 4 + corner;
      for (int c = 0; c < 4; ++c) EXPECT_EQ(centres[v * 4 + c], centres[card * 16 + c]) << card;
      EXPECT_EQ(std::fabs(offsets[v * 3]), 0.8f);
      EXPECT_EQ(std::fabs(offsets[v * 3 + 1]), 0.8f);
      EXPECT_EQ(offsets[v * 3 + 2], 0.0f);
    }
    EXPECT_GT(centres[card * 16 + 3], 0.0f);
    EXPECT_LE(centres[card * 16 + 3], 1.0f);
  }

  // The group's three points pick billboards 0, 1 and 2 of the material's lists.
  const Mesh& group = *editor.GetModelData().meshes.Get("tree/broadleaf_group_billboards.msh");
  const std::vector<float>& points = group.va2vertexAttr[names.GetId("positionIdx")].data;
  ASSERT_EQ(points.size(), 12u);
  EXPECT_EQ((std::vector<float>{points[3], points[7], points[11]}), (std::vector<float>{0, 1, 2}));
  const Material& multi = *editor.GetModelData().materials.Get("tree/broadleaf_billboard_multi.mtl");
  EXPECT_EQ(multi.GetProperty<std::vector<prop::Billboard>>("billboards").size(), 3u);
  EXPECT_EQ(multi.GetProperty<std::vector<prop::AlphaScale>>("alpha_scales").size(), 3u);
  EXPECT_EQ(multi.GetProperty<std::vector<prop::FadeOutRange>>("fade_out_ranges").size(), 3u);
}

// The tree's material files state every property of their types, not only those
// that differ from the defaults.
TEST(SampleModels, TreeMaterialFilesGiveEveryPropertyOfTheirType) {
  const GameCopy game({"res/scripts", "res/models/material/tree"});
  for (const char* file :
       {"broadleaf_bark.mtl", "broadleaf_leaves.mtl", "broadleaf_billboard.mtl", "broadleaf_billboard_multi.mtl"}) {
    SCOPED_TRACE(file);
    const lua::Table table = lua::Loader().Deserialize(std::string("res/models/material/tree/") + file, "", false);
    const std::unique_ptr<Material> material(
        mat_lib::CreateMaterial(Read<MaterialType>(table.Get(lua::Value("type"))), 0));
    std::set<std::string> expected, given;
    for (const auto& property : material->GetProperties()) expected.insert(property.first);
    for (const auto& entry : table.GetTable("params").entries) given.insert(boost::get<std::string>(entry.first));
    EXPECT_EQ(given, expected);
  }
}

// The command that gives tree materials their coefficients finds the tree's
// materials of its types and already tuned.
TEST(SampleModels, TheTreeCommandTunesTheTreeMaterialsAlone) {
  const GameCopy game({"res/scripts", "res/models"});
  const std::string multi = game / "res/models/material/tree/broadleaf_billboard_multi.mtl";
  const std::string multiBefore = test_support::ReadFile(multi);
  EXPECT_EQ(Capture([] { cleanup_util::ModifyTreeMaterials(); }).out,
            "loading models:\n  tree/broadleaf_tree.mdl\nsaving materials:\n"
            "  res/models/material/tree/broadleaf_bark.mtl\n"
            "  res/models/material/tree/broadleaf_leaves.mtl\n"
            "  res/models/material/tree/broadleaf_billboard.mtl\n");
  // The billboard group lives outside tree/, so its material is not the command's.
  EXPECT_EQ(test_support::ReadFile(multi), multiBefore);
}

// Part of the crew rule: the person is available in the vehicle's year and, as a
// driver, holds the licence the carrier needs.
bool IsCandidate(const MetadataMap& person, int year, const Person::DrivingLicense* licence) {
  const auto& availability = person.Get<model_metadata::Availability>("availability");
  const bool from = availability.yearFrom == 1850 || availability.yearFrom <= 0 || availability.yearFrom <= year;
  const bool to = availability.yearTo <= 0 || availability.yearTo >= year;
  if (!from || !to) return false;
  if (licence == nullptr) return true;
  const auto& licences = person.Get<Person>("person").drivingLicenses;
  return std::find(licences.begin(), licences.end(), *licence) != licences.end();
}

TEST(SampleModels, EverySampleVehicleFindsAPassengerAndALicensedDriver) {
  const struct {
    SampleModel vehicle;
    int year;  // the vehicle's year for the crew: yearFrom, or 1950 without availability
    Person::DrivingLicense licence;
  } cases[] = {
      {{"vehicle/bus/city_bus.mdl", kGame, {}, {}, {}, 2}, 1952, Person::DrivingLicense::BUS},
      {{kTram, kTramPack, {}, {}, {}, 1}, 1925, Person::DrivingLicense::TRAM},
      {{"vehicle/truck/delivery_truck.mdl", kGame, {}, {}, {}, 1}, 1950, Person::DrivingLicense::BUS},
  };
  const GameCopy game;
  Editor editor(document_test::Folders(), {});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.vehicle.name);
    const Model* vehicle = OpenModel(editor, c.vehicle);
    if (vehicle == nullptr) continue;
    const auto& transport = vehicle->metadata->Get<model_metadata::TransportVehicle>("transportVehicle");
    const bool hasCrewSeat = std::any_of(transport.seats.begin(), transport.seats.end(),
                                         [](const model_metadata::TransportVehicle::Seat& s) { return s.crew; });
    EXPECT_TRUE(hasCrewSeat);
    int passengers = 0, drivers = 0;
    for (const std::string& person : kPersons) {
      const int id = editor.Load(person);
      ASSERT_GE(id, 0) << person;
      const MetadataMap& metadata = *editor.GetModelData().models.Get(id)->metadata;
      passengers += IsCandidate(metadata, c.year, nullptr) ? 1 : 0;
      drivers += IsCandidate(metadata, c.year, &c.licence) ? 1 : 0;
    }
    EXPECT_GE(passengers, 1);
    EXPECT_GE(drivers, 1);
    editor.Close();
  }
}

lua::Value MetadataOf(const std::string& modelFile) {
  const lua::Table model = lua::Loader().Deserialize(modelFile, "", false);
  const lua::Value* metadata = model.Find(lua::Value("metadata"));
  return metadata != nullptr ? *metadata : lua::Value(lua::Table());
}

// "" when written holds every key of original with its value (numbers as the
// single-precision model keeps them, a tagged value as its payload; written may add
// keys), else the path of the first difference.
std::string FirstLoss(const lua::Value& original, const lua::Value& written, const std::string& path = "") {
  const lua::Value* value = &written;
  const lua::Table* table = boost::get<lua::Table>(value);
  if (table != nullptr && table->Find(lua::Value("__metatag__")) != nullptr) value = table->Find(lua::Value("val"));
  if (value == nullptr) return path;
  const lua::Table* originalTable = boost::get<lua::Table>(&original);
  const lua::Table* writtenTable = boost::get<lua::Table>(value);
  const double* number = boost::get<double>(&original);
  const double* writtenNumber = boost::get<double>(value);
  if (number != nullptr && writtenNumber != nullptr) return float(*number) == float(*writtenNumber) ? "" : path;
  if (originalTable == nullptr || writtenTable == nullptr) return original == *value ? "" : path;
  for (const auto& entry : originalTable->entries) {
    const lua::Value* kept = writtenTable->Find(entry.first);
    std::ostringstream key;
    key << entry.first;
    const std::string at = path + "/" + key.str();
    if (kept == nullptr) return at;
    const std::string loss = FirstLoss(entry.second, *kept, at);
    if (!loss.empty()) return loss;
  }
  return "";
}

// Where a model file of the table lies in the sample folder.
std::string SourceOf(const SampleModel& sample) {
  if (sample.name == kTram) return "mods/vandrelle_tram_pack_1/_prefix/res/models/model/vehicle/tram/tram_1925.mdl";
  if (sample.mod == kStaging) return std::string(kStagingModels) + "/model/" + sample.name;
  if (fs::exists(std::string(kStageModels) + "/model/" + sample.name)) {
    return std::string(kStageModels) + "/model/" + sample.name;
  }
  return "res/models/model/" + sample.name;
}

TEST(SampleModels, ASaveWritesThemBackUnchangedAndASecondRoundTheSameBytes) {
  const GameCopy game;
  const auto saveAll = [](const std::vector<SampleModel>& models) {
    Editor editor(document_test::Folders(), {});
    for (const SampleModel& sample : models) {
      OpenModel(editor, sample);
      editor.Save();
      editor.Close();
    }
  };
  const std::vector<SampleModel> models = SampleModels();
  std::map<std::string, lua::Value> metadata;
  for (const SampleModel& sample : models) metadata[sample.name] = MetadataOf(SourceOf(sample));
  saveAll(models);
  const auto first = FilesBelow(game / "res/models");

  // The metadata comes back with every value the files give, but for the vehicle
  // records' per-level entries: a save writes the levels, and those with them, in
  // the model's order (the farthest first).
  for (const SampleModel& sample : models) {
    lua::Table& original = boost::get<lua::Table>(metadata[sample.name]);
    for (const char* kind : {"roadVehicle", "railVehicle", "airVehicle", "waterVehicle"}) {
      original.entries.erase(lua::Value(kind));
    }
    EXPECT_EQ(FirstLoss(original, MetadataOf("res/models/model/" + sample.name)), "") << sample.name;
  }
  // The generated blobs come back byte for byte: their mesh files state the
  // writer's layout.
  for (const auto& file : first) {
    if (fs::path(file.first).extension() != ".blob") continue;
    std::string source = "res/models/" + file.first;
    const std::string mesh = file.first.substr(std::string("mesh/").size());
    for (const std::string& mod : {std::string(kStageModels), std::string(kStagingModels)}) {
      if (fs::exists(mod + "/mesh/" + mesh)) source = mod + "/mesh/" + mesh;
    }
    const std::string tramPrefix = "!mods/vandrelle_tram_pack_1/!";
    if (mesh.rfind(tramPrefix, 0) == 0) {
      source = "mods/vandrelle_tram_pack_1/_prefix/res/models/mesh/" + mesh.substr(tramPrefix.size());
    }
    EXPECT_EQ(file.second, test_support::ReadFile(test_support::GeneratedGameDir() + source)) << file.first;
  }

  // The second round reads what the first wrote: the models of the stage and
  // staging mods fall back to the game folder once the mods' own are gone.
  fs::remove_all(game / kStageModels);
  fs::remove_all(game / kStagingModels);
  saveAll(models);
  EXPECT_EQ(FilesBelow(game / "res/models"), first);
}

}  // namespace
