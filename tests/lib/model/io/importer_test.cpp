/*
 * Exercises the model importer end to end against a small game folder on disk. A test first
 * creates a SampleGame, then writes extra Lua data files and blobs below res/, then imports
 * through a ModelIo, which holds the loader and the ModelData that receives the results. Checks
 * look at the ids and tables in that data, at exceptions captured as plain values, and at a
 * counter that written data files raise in the loader. A later ModelIo starts with nothing
 * imported, so tests create a new one where earlier loads must not hide a read.
 */
#include "lib/model/io/importer.h"

#include "lib/model/group.h"
#include "lib/model/material.h"
#include "lib/model/mesh.h"
#include "lib/model/metadatamap.h"
#include "lib/model/model.h"

#include "model_io_fixture.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <cstring>

namespace {

using model_io_test::Capture;
using model_io_test::ModelIo;
using model_io_test::SampleGame;

const char kBus[] = "vehicle/bus/city_bus.mdl";
const char kTram[] = "!mods/vandrelle_tram_pack_1/!vehicle/tram/tram_1925.mdl";
// kTram is this prefix followed by an ordinary name, "vehicle/tram/tram_1925.mdl". The same prefix
// is expected on the names of what that model refers to.
const char kTramPrefix[] = "!mods/vandrelle_tram_pack_1/!";

// Counts the runs of a data file in the global counts.loads.
const char kCountLoad[] = "counts = counts or {}\ncounts.loads = (counts.loads or 0) + 1\n";

// Writes a data file whose data() returns table and which counts its runs.
void WriteDataFile(const std::string& path, const std::string& table) {
  // The counter stands outside data(), so it rises when the file is run, however its table is used
  // afterwards.
  test_support::WriteFile(path, kCountLoad + ("function data() return " + table + " end\n"));
}

// Adds a one-triangle mesh res/models/mesh/<name> of the material (and the
// material "m.mtl") with its blob, unless without blob.
void WriteTriangleMesh(const std::string& name, bool withBlob = true, const std::string& material = "m.mtl") {
  // The blob holds three vertices of three 4-byte floats, 3 * 3 * 4 = 36 bytes, then three 4-byte
  // indices, 12 bytes from offset 36, so 48 bytes in all. Changing a range here means changing the
  // blob below too.
  WriteDataFile("res/models/mesh/" + name,
                "{ vertexAttr = { position = { numComp = 3, offset = 0, count = 36 } },"
                "  subMeshes = { { indices = { position = { offset = 36, count = 12 } }, materials = { '" +
                    material + "' } } }, matConfigs = {} }");
  // Without the blob the mesh file itself is still valid, so an import fails on the missing blob
  // and not on the table.
  if (withBlob) {
    std::string blob(36, '\0');
    for (std::int32_t index : {0, 1, 2}) blob.append(reinterpret_cast<const char*>(&index), 4);
    test_support::WriteFile("res/models/mesh/" + name + ".blob", blob);
  }
  // This writes m.mtl whatever material was asked for. A caller naming another material has to
  // write that file itself.
  WriteDataFile("res/models/material/m.mtl", "{ type = 'PHYSICAL', params = {} }");
}

// The result has no outer braces, so a caller can wrap it as a group or add more fields, such as
// animations, to the same table.
std::string Children(const std::string& children) { return "children = { " + children + " }, matConfigs = {}"; }

// The model has a single level of detail, which is why key paths expected for such models end in
// "1", "lods".
void WriteModel(const std::string& name, const std::string& lodChildren) {
  WriteDataFile("res/models/model/" + name, "{ lods = { { " + Children(lodChildren) + " } } }");
}

// The count belongs to the loader of this ModelIo and covers only files that carry the counting
// lines. The sample's own files do not add to it unless a test puts those lines in front of them.
double Loads(ModelIo& io) { return io.loader.GetNumber({"counts", "loads"}); }

TEST(ImporterTest, ReadsTheSampleBusWithEveryPartOnce) {
  SampleGame game;
  // The wheel group is shared by two levels of detail: it must run once.
  const std::string wheels = "res/models/group/vehicle/bus/city_bus_wheels.grp";
  test_support::WriteFile(wheels, kCountLoad + test_support::ReadFile(wheels));
  ModelIo io;
  const int id = io.Import(kBus);

  EXPECT_EQ(Loads(io), 1);
  const ModelData& data = io.data;
  EXPECT_EQ(data.groups.Size(), 3);
  EXPECT_EQ(data.meshes.Size(), 7);
  EXPECT_EQ(data.materials.Size(), 7);
  EXPECT_EQ(data.animations.Size(), 1);
  const Model& bus = *data.models.Get(id);
  // This must stop the test on failure, since the lines below index up to lods[2].
  ASSERT_EQ(bus.lods.size(), 3u);
  EXPECT_EQ(bus.lods[0].visibleTo, 4000.0f);
  const ModelLod& near = bus.lods[2];
  ASSERT_EQ(near.children.size(), 4u);
  EXPECT_EQ(near.children[3].skinId, data.meshes.GetId("vehicle/bus/driver_skin.msh"));
  EXPECT_EQ(near.children[1].id, bus.lods[1].children[1].id);
  EXPECT_FALSE(near.isStatic);
  EXPECT_TRUE(bus.lods[1].isStatic);
  EXPECT_EQ(bus.event2duration.at("greet"), 1000000);
  EXPECT_EQ(bus.metadata->m_key2rawValue.count("editorNotes"), 1u);
  const Group& arm = *data.groups.Get("vehicle/bus/driver_arm.grp");
  EXPECT_EQ(arm.animations.at("wave").fileRefParams.id, data.animations.GetId("vehicle/bus/driver_wave.ani"));
  EXPECT_EQ(data.materials.Get("vehicle/bus/city_bus_wheel.mtl")->GetType(), MaterialType::PHYSICAL_OP_GLOSS_ONLY);

  // A second import reads nothing.
  EXPECT_EQ(io.Import(kBus), id);
  EXPECT_EQ(Loads(io), 1);
}

TEST(ImporterTest, APrefixedModelKeepsItsReferencesInsideTheMod) {
  SampleGame game;
  ModelIo io;
  const int id = io.Import(kTram);
  const ModelData& data = io.data;
  const std::string prefix = kTramPrefix;
  EXPECT_EQ(data.models.GetName(id), kTram);
  // Searching backwards from position 0 can match only at the start, so 0 means the name begins
  // with the prefix.
  for (int i = 0; i < data.meshes.Size(); ++i) EXPECT_EQ(data.meshes.GetName(i).rfind(prefix, 0), 0u);
  const int animation = data.animations.GetId(prefix + "vehicle/tram/tram_1925_pantograph.ani");
  const Mesh& pantograph = *data.meshes.Get(prefix + "vehicle/tram/tram_1925_pantograph.msh");
  EXPECT_EQ(pantograph.animations.at("raise").fileRefParams.id, animation);

  const Material& body = *data.materials.Get(prefix + "vehicle/tram/tram_1925_body.mtl");
  EXPECT_EQ(body.GetProperty<prop::Map>("map_albedo").td.fileName, prefix + "vehicle/tram/tram_1925_body_albedo.tga");
  // A name starting with "?" is expected unchanged, while the ordinary texture name above gains
  // the prefix of the mod.
  EXPECT_EQ(body.GetProperty<prop::Map>("map_logo").td.fileName, "?player-logo-array");
  EXPECT_EQ(body.GetProperty<prop::Map>("map_dirt").td.fileName, "");

  // Its metadata is read as any other.
  EXPECT_EQ(data.models.Get(id)->metadata->m_key2rawValue.count("livery"), 1u);
  EXPECT_EQ(data.models.Get(id)->collider.pointCloud.points.size(), 8u);
}

TEST(ImporterTest, AMeshUsedAsChildAndAsSkinIsReadOnce) {
  SampleGame game;
  WriteTriangleMesh("s.msh");
  WriteDataFile("res/models/group/bones.grp", "{ " + Children("{ type = 'MESH', id = 's.msh' }") + " }");
  // s.msh is reached in three ways: as a child of bones.grp, as the skin of that group and as a
  // direct child of the model.
  WriteModel("skinned.mdl", "{ type = 'GROUP', id = 'bones.grp', skinId = 's.msh' }, { type = 'MESH', id = 's.msh' }");
  ModelIo io;
  io.Import("skinned.mdl");
  // The model, the group, the mesh and its material.
  EXPECT_EQ(Loads(io), 4);
  EXPECT_EQ(io.data.meshes.Size(), 1);
}

TEST(ImporterTest, MissingBlobsAreListedAndStopTheImportBeforeGroups) {
  SampleGame game;
  std::string children = "{ type = 'GROUP', id = 'g.grp' }";
  // Twelve missing blobs exceed the ten that the exception message lists, so the shortened message
  // and the full list can be told apart.
  for (int i = 0; i < 12; ++i) {
    WriteTriangleMesh("m" + std::to_string(i) + ".msh", false);
    children += ", { type = 'MESH', id = 'm" + std::to_string(i) + ".msh' }";
  }
  WriteTriangleMesh("present.msh");
  // present.msh is named only inside the group. That it is loaded in the end shows that the
  // group's references were followed before the import stopped.
  WriteDataFile("res/models/group/g.grp", "{ " + Children("{ type = 'MESH', id = 'present.msh' }") + " }");
  WriteModel("missing.mdl", children);
  ModelIo io;
  testing::internal::CaptureStderr();
  const auto raised = Capture([&] { io.Import("missing.mdl"); });
  const std::string errors = testing::internal::GetCapturedStderr();

  EXPECT_EQ(raised.kind, "ResourceMismatchException");
  EXPECT_EQ(raised.fileName, "missing.mdl");
  // The message names m0 to m9 and then "...", whereas the error output is expected to name m0 to
  // m11, one per line.
  std::string expected = "12 resource file(s) are missing:";
  std::string paths;
  for (int i = 0; i < 12; ++i) {
    const std::string path = "res/models/mesh/m" + std::to_string(i) + ".msh.blob";
    if (i < 10) expected += "\n" + path;
    paths += path + "\n";
  }
  EXPECT_EQ(raised.message, expected + "\n...");
  EXPECT_NE(errors.find("12 resource file(s) are missing:\n" + paths), std::string::npos) << errors;
  // What was read stays; the group and the model are not read.
  EXPECT_EQ(io.data.meshes.Size(), 1);
  EXPECT_EQ(io.data.groups.Size(), 0);
  EXPECT_EQ(io.data.models.Size(), 0);
}

TEST(ImporterTest, NamesLeadingOutOfTheGameFolderAndGroupCyclesAreRejected) {
  SampleGame game;
  WriteTriangleMesh("t.msh");
  WriteDataFile("res/models/group/a.grp", "{ " + Children("{ type = 'GROUP', id = 'b.grp' }") + " }");
  WriteDataFile("res/models/group/b.grp", "{ " + Children("{ type = 'GROUP', id = 'a.grp' }") + " }");
  WriteDataFile("res/models/group/g.grp", "{ " + Children("{ type = 'MESH', id = 't.msh' }") + " }");
  // No blob is written for this mesh, yet the expected error is about the material name, so names
  // are checked before missing blobs are reported.
  WriteDataFile("res/models/mesh/badmat.msh",
                "{ vertexAttr = {}, subMeshes = { { indices = {}, materials = { '../m.mtl' } } }, matConfigs = {} }");
  // clang-format off
  const struct {
    // Lua text inside a C++ literal is escaped twice: four backslashes here become two in the data
    // file and one in the name that is read.
    std::string children;
    std::string message;
    // Keys run from the innermost outwards: {"id", "1", "children", "1", "lods"} is
    // lods[1].children[1].id. For the cycle the path continues through the group files: the
    // model's child a.grp, its child b.grp, and the id in b.grp that leads back to a.grp.
    std::vector<std::string> keyPath;
    // The file that holds the offending name: the model appears as it was passed to Import, a mesh
    // or group with its path from res/.
    std::string fileName;
  } cases[] = {
      {"{ type = 'MESH', id = '../../t.msh' }", "invalid file name: \"../../t.msh\"", {"id", "1", "children", "1", "lods"},
       "bad.mdl"},
      {"{ type = 'MESH', id = 'x/../t.msh' }", "invalid file name: \"x/../t.msh\"", {"id", "1", "children", "1", "lods"},
       "bad.mdl"},
      {"{ type = 'MESH', id = '/etc/t.msh' }", "invalid file name: \"/etc/t.msh\"", {"id", "1", "children", "1", "lods"},
       "bad.mdl"},
      {"{ type = 'MESH', id = 'x\\\\t.msh' }", "invalid file name: \"x\\t.msh\"", {"id", "1", "children", "1", "lods"},
       "bad.mdl"},
      {"{ type = 'GROUP', id = 'g.grp', skinId = '..' }", "invalid file name: \"..\"",
       {"skinId", "1", "children", "1", "lods"}, "bad.mdl"},
      {"{ type = 'MESH', id = 'badmat.msh' }", "invalid file name: \"../m.mtl\"", {"1", "materials", "1", "subMeshes"},
       "res/models/mesh/badmat.msh"},
      {"{ type = 'GROUP', id = 'a.grp' }", "cycle detected: a.grp", {"id", "1", "children", "1", "children", "1",
       "children", "1", "lods"}, "res/models/group/b.grp"},
  };
  // clang-format on
  for (const auto& c : cases) {
    // Each case overwrites the same model file, so it needs a new ModelIo to have that file read
    // again.
    WriteModel("bad.mdl", c.children);
    ModelIo io;
    const auto raised = Capture([&] { io.Import("bad.mdl"); });
    EXPECT_EQ(raised.kind, "ConversionException") << c.children;
    // Only the start of the message is compared, so text after the expected part is allowed.
    EXPECT_EQ(raised.message.substr(0, c.message.size()), c.message) << c.children;
    EXPECT_EQ(raised.keyPath, c.keyPath) << c.children;
    EXPECT_EQ(raised.fileName, c.fileName) << c.children;
  }

  // A file-referenced animation is checked the same way.
  WriteDataFile("res/models/model/bad.mdl",
                "{ lods = { { " + Children("{ type = 'MESH', id = 't.msh' }") +
                    ", animations = { a = { type = 'FILE_REF', params = { id = '/a.ani' } } } } } }");
  ModelIo io;
  const auto raised = Capture([&] { io.Import("bad.mdl"); });
  EXPECT_EQ(raised.keyPath, (std::vector<std::string>{"id", "params", "a", "animations", "1", "lods"}));
}

TEST(ImporterTest, UnreadableBlobsNameTheirFile) {
  SampleGame game;
  WriteTriangleMesh("t.msh");
  WriteModel("blob.mdl", "{ type = 'MESH', id = 't.msh' }");
  const std::string blob = "res/models/mesh/t.msh.blob";

  // With 40 bytes the positions (0 to 36) still fit, but the indices (36 to 48) run past the end.
  test_support::WriteFile(blob, std::string(40, '\0'));
  ModelIo truncated;
  auto raised = Capture([&] { truncated.Import("blob.mdl"); });
  EXPECT_EQ(raised.kind, "IOException");
  EXPECT_EQ(raised.fileName, blob);
  EXPECT_EQ(raised.message, "the blob is too short: bytes 36 to 48 are asked for, it has 40");

  boost::filesystem::remove(blob);
  // A folder in place of the blob makes the path exist, so the import gets past the check for
  // missing files and fails on reading.
  boost::filesystem::create_directory(blob);
  ModelIo folder;
  raised = Capture([&] { folder.Import("blob.mdl"); });
  EXPECT_EQ(raised.kind, "IOException");
  EXPECT_EQ(raised.fileName, blob);
}

TEST(ImporterTest, LoadedMaterialsAreReusedWithoutTouchingTheirFiles) {
  SampleGame game;
  WriteTriangleMesh("t.msh");
  WriteDataFile("res/models/material/env.mtl",
                "{ type = 'REFLECTIVE', params = { map_env = { fileName = 'c.tga' } } }");
  ModelIo io;
  Importer importer = io.MakeImporter();
  const int env = importer.ImportMaterial("env.mtl");
  EXPECT_EQ(io.data.materials.Get(env)->GetProperty<prop::Map>("map_env").td.fileName, "c.tga");

  // With the file gone, the import by the same importer below can succeed only by reusing the
  // loaded material.
  boost::filesystem::remove("res/models/material/env.mtl");
  EXPECT_EQ(importer.ImportMaterial("env.mtl"), env);
  WriteTriangleMesh("env.msh", true, "env.mtl");
  WriteModel("env.mdl", "{ type = 'MESH', id = 'env.msh' }, { type = 'MESH', id = 't.msh' }");
  // "sky.dds" is passed here, but the already loaded material must keep its own "c.tga".
  importer.Import("env.mdl", "sky.dds", -1);
  EXPECT_EQ(io.data.materials.Get(env)->GetProperty<prop::Map>("map_env").td.fileName, "c.tga");

  const auto raised = Capture([&] { importer.ImportMaterial("gone.mtl"); });
  EXPECT_EQ(raised.kind, "LuaException");
  EXPECT_EQ(raised.fileName, "gone.mtl");
}

TEST(ImporterTest, ImportsAtAForcedIdAndReadsMetadataAlone) {
  SampleGame game;
  ModelIo io;
  // The model takes id 5 although no other model has been loaded, so ids need not be filled from
  // 0.
  EXPECT_EQ(io.MakeImporter().Import(kBus, "", 5), 5);
  EXPECT_EQ(io.data.models.GetName(5), kBus);

  // The caller owns the returned metadata, hence the unique_ptr.
  std::unique_ptr<MetadataMap> metadata(ImportMetadata(&io.fileSystem, &io.loader, "res/models/model/", kTram, false));
  EXPECT_EQ(metadata->m_key2rawValue.count("livery"), 1u);

  // The game's file filter decides for the open dialog.
  test_support::WriteFile("res/scripts/mod.lua",
                          test_support::ReadFile("res/scripts/mod.lua") +
                              "\nfunction applyFileFilters(filter, fileName, data) return nil end\n");
  ModelIo rejecting;
  // The filter returns nil for any file, which gives a null result when the last argument is true.
  // With false, as below, the same file is read regardless of the filter.
  EXPECT_EQ(ImportMetadata(&rejecting.fileSystem, &rejecting.loader, "res/models/model/", kBus, true), nullptr);
  metadata.reset(ImportMetadata(&rejecting.fileSystem, &rejecting.loader, "res/models/model/", kBus, false));
  EXPECT_EQ(metadata->m_key2rawValue.count("editorNotes"), 1u);
}

}  // namespace
