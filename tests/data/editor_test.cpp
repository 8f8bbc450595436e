/*
 * Runs the whole editor against game folders built on disk and checks the ids and parts it holds,
 * the text it prints and the files it leaves. A test makes its GameCopy first, writes the models,
 * meshes and materials it needs, then builds the Editor and calls it inside Capture where the
 * messages matter. Imports go through a lambda that stands in for the plug-in: it fills the
 * ModelData itself and returns an error text, empty for success. An open or import that is turned
 * down has to leave the repositories empty.
 */
#include "data/editor.h"

#include "../lib/lua/fast_script_clock.h"
#include "document_fixture.h"
#include "import_fixture.h"
#include "lib/lua/state.h"
#include "lib/model/material.h"
#include "lib/model/mesh.h"
#include "lib/model/metadatamap.h"
#include "lib/model/model.h"
#include "lib/model/model_metadata.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = boost::filesystem;
using document_test::AddTriangleModel;
using document_test::Capture;
using document_test::Contains;
using document_test::Fbx;
using document_test::GameCopy;
using document_test::IsEmpty;
using document_test::kPhysical;
using document_test::LiveCount;
using document_test::Output;
using document_test::WriteMaterial;
using document_test::WriteOneMeshModel;
using document_test::WriteSmallModel;
using document_test::WriteTriangleMesh;
using test_support::ReadFile;
using test_support::WriteFile;

// A mod is given by a name and a number that together lead to its folder, as {"chosen", 1} does to
// mods/chosen_1.
typedef std::vector<std::pair<std::string, int>> Mods;

const char kBus[] = "vehicle/bus/city_bus.mdl";
const char kStage[] = "zentravo_vandrelle_vehicle_stage";

// --- active mods ----------------------------------------------------------------------

TEST(EditorMods, ActiveModsPutTheDlcFirstAndTheChosenModLast) {
  // An empty name stands for no chosen mod. The name that starts with an underscore goes before
  // the stage mod, the other one after it: _base comes first, foo last. Without the stage mod the
  // chosen one stands alone.
  const struct {
    bool stageInstalled;
    std::pair<std::string, int> chosen;
    Mods expected;
  } cases[] = {
      {true, {"", 0}, {{kStage, 1}}},
      {true, {"foo", 2}, {{kStage, 1}, {"foo", 2}}},
      {true, {"_base", 1}, {{"_base", 1}, {kStage, 1}}},
      {false, {"", 0}, {}},
      {false, {"foo", 2}, {{"foo", 2}}},
      {false, {"_base", 1}, {{"_base", 1}}},
  };
  for (const auto& c : cases) {
    const GameCopy game(c.stageInstalled ? std::vector<std::string>{"res/scripts", "mods"}
                                         : std::vector<std::string>{"res/scripts"});
    Editor editor(document_test::Folders(), {});
    EXPECT_EQ(editor.HasStageMod(), c.stageInstalled);
    EXPECT_EQ(editor.GetActiveMods(), c.stageInstalled ? Mods({{kStage, 1}}) : Mods());
    editor.SetMod(c.chosen);
    EXPECT_EQ(editor.GetActiveMods(), c.expected) << c.chosen.first;
  }
}

TEST(EditorMods, ReadsAModelFromTheModThatWinsTheLookup) {
  const GameCopy game({"res/scripts", "mods", "dlcs"});
  const std::string dir = game.Dir().Path();
  // x.mdl: the game folder's names game.msh, the chosen mod's mod.msh; y.mdl: the
  // DLC's names dlc.msh, the stage mod's stage.msh.
  WriteMaterial(dir, "t.mtl", kPhysical);
  // All four meshes lie in the game folder, so each model opens whichever file is picked, and the
  // mesh it names tells which model file won.
  for (const char* mesh : {"game.msh", "mod.msh", "dlc.msh", "stage.msh"}) WriteTriangleMesh(dir, mesh, "t.mtl");
  WriteOneMeshModel(dir, "x.mdl", "game.msh");
  WriteFile(dir + "mods/chosen_1/mod.lua", "function data() return {} end");
  WriteOneMeshModel(dir + "mods/chosen_1/", "x.mdl", "mod.msh");
  WriteOneMeshModel(dir + "dlcs/vandrelle_harbour_1/", "y.mdl", "dlc.msh");
  WriteOneMeshModel(dir + "mods/" + kStage + "_1/", "y.mdl", "stage.msh");

  Editor editor(document_test::Folders(), {});
  // The name is copied out before Close drops the mesh. The close also lets the next model start
  // again at id 0, which both the check and GetName(0) rely on.
  const auto meshOf = [&](const std::string& model) {
    editor.Open(model);
    EXPECT_EQ(editor.GetModelId(), 0) << model;
    const std::string name = editor.GetModelData().meshes.GetName(0);
    editor.Close();
    return name;
  };
  EXPECT_EQ(meshOf("x.mdl"), "game.msh");
  editor.SetMod({"chosen", 1});
  EXPECT_EQ(meshOf("x.mdl"), "mod.msh");
  // The leading underscore names a DLC, here the folder dlcs/vandrelle_harbour_1. As with _base
  // above, such an entry stands before the stage mod, whose y.mdl therefore wins.
  editor.SetMod({"_vandrelle_harbour", 1});
  EXPECT_EQ(meshOf("y.mdl"), "stage.msh");
}

// --- opening, loading and closing ------------------------------------------------------

TEST(EditorOpen, OpensTheSampleBusAndClosesEverything) {
  const GameCopy game;
  Editor editor(document_test::Folders(), {});
  const Output output = Capture([&] { editor.Open(kBus); });
  EXPECT_EQ(output.err, "");
  ASSERT_EQ(editor.GetModelId(), 0);
  // One reference serves for the whole test: closing and opening empty and refill the same
  // ModelData object, they do not replace it.
  const ModelData& data = editor.GetModelData();
  EXPECT_EQ(data.models.GetName(0), kBus);
  EXPECT_EQ(data.models.Get(0)->lods.size(), 3u);
  EXPECT_TRUE(data.models.Get(0)->metadata->Has("roadVehicle"));

  // An extra model beside the open one gets its own id and goes with the next close.
  WriteSmallModel(game);
  EXPECT_EQ(editor.Load("x.mdl"), 1);
  EXPECT_EQ(editor.GetModelId(), 0);
  editor.Close();
  EXPECT_EQ(editor.GetModelId(), -1);
  EXPECT_TRUE(IsEmpty(data));
  editor.Close();
  EXPECT_EQ(editor.GetModelId(), -1);

  editor.Open("x.mdl");
  EXPECT_EQ(editor.GetModelId(), 0);
  // Ids start from 0 again once everything is closed; new parts are not numbered on from those of
  // the bus.
  EXPECT_EQ(data.meshes.FindId("t.msh"), 0);
  EXPECT_EQ(data.materials.FindId("t.mtl"), 0);
}

TEST(EditorOpen, OpensAModelKeptInAModsPrefixFolder) {
  const GameCopy game;
  // The text between the exclamation marks is the folder to read from, the rest is the path of the
  // model in it. The whole name, prefix included, stays the key in the repositories, so the mesh
  // below is looked up with its prefix as well.
  const std::string tram = "!mods/vandrelle_tram_pack_1/!vehicle/tram/tram_1925.mdl";
  Editor editor(document_test::Folders(), {});
  editor.SetMod({"vandrelle_tram_pack_1", -1});
  EXPECT_EQ(Capture([&] { editor.Open(tram); }).err, "");
  ASSERT_EQ(editor.GetModelId(), 0);
  EXPECT_EQ(editor.GetModelData().models.GetName(0), tram);
  EXPECT_TRUE(editor.GetModelData().meshes.Has("!mods/vandrelle_tram_pack_1/!vehicle/tram/tram_1925_body.msh"));
}

TEST(EditorOpen, ANameOutsideTheModelFolderOrAnUnknownModIsRefused) {
  const GameCopy game({"res/scripts", "mods"});
  WriteSmallModel(game);
  Editor editor(document_test::Folders(), {});
  // Each name is wrong in its own way: a step upwards, a leading slash, a backslash, an empty
  // name, a mod folder that is not there, a prefix that leads out of the game folder, and a step
  // upwards behind the prefix of a mod.
  for (const std::string name : {"../model/x.mdl", "/x.mdl", "a\\x.mdl", "", "!mods/not_installed/!x.mdl",
                                 "!../../!x.mdl", "!mods/vandrelle_tram_pack_1/!../x.mdl"}) {
    const Output output = Capture([&] { editor.Open(name); });
    EXPECT_EQ(editor.GetModelId(), -1) << name;
    EXPECT_TRUE(Contains(output.err, "error: could not load " + name)) << output.err;
    EXPECT_TRUE(Contains(output.err, "invalid file name")) << output.err;
    EXPECT_TRUE(IsEmpty(editor.GetModelData()));
  }
  editor.Open("x.mdl");
  EXPECT_EQ(editor.GetModelId(), 0);
}

// A name that is not UTF-8 is found through its Windows-1252 reading, so the part
// is kept and saved under the name of the file it was read from.
TEST(EditorOpen, ANameInTheOldCodePageOpensAndSavesUnderItsUtf8Name) {
  const GameCopy game({"res/scripts"});
  const std::string dir = game.Dir().Path();
  WriteMaterial(dir, "caf\xC3\xA9.mtl", kPhysical);
  // The single byte E9 is an e with an acute accent in Windows-1252, but followed by a dot it is
  // not valid UTF-8. In the file names on disk the same letter is the two bytes C3 A9, so the name
  // fits no file until it is converted.
  WriteTriangleMesh(dir, "caf\xC3\xA9.msh", "caf\xE9.mtl");
  WriteOneMeshModel(dir, "x.mdl", "caf\xE9.msh");
  const test_support::DialogRecorder dialogs;  // the files are not UTF-8 either
  Editor editor(document_test::Folders(), {});
  editor.Open("x.mdl");
  ASSERT_EQ(editor.GetModelId(), 0);
  EXPECT_TRUE(editor.GetModelData().meshes.Has("caf\xC3\xA9.msh"));
  EXPECT_TRUE(editor.GetModelData().materials.Has("caf\xC3\xA9.mtl"));

  editor.Save();
  editor.Close();
  EXPECT_FALSE(fs::exists(game / "res/models/mesh/caf\xE9.msh"));
  EXPECT_TRUE(Contains(ReadFile(game / "res/models/model/x.mdl"), "caf\xC3\xA9.msh"));
  editor.Open("x.mdl");
  EXPECT_EQ(editor.GetModelId(), 0);
}

TEST(EditorOpen, ALuaErrorLeavesNoModelAndPrintsNothingOnTheErrorStream) {
  const GameCopy game({"res/scripts"});
  // Adding to nil is a runtime error, raised only when data() is called. This script error is
  // printed on standard output, unlike the missing blob and the unknown material type in the tests
  // below, which are reported on the error stream.
  WriteFile(game / "res/models/model/x.mdl", "function data() return { lods = nil + 1 } end");
  Editor editor(document_test::Folders(), {});
  const Output output = Capture([&] { editor.Open("x.mdl"); });
  EXPECT_EQ(editor.GetModelId(), -1);
  EXPECT_EQ(output.err, "");
  EXPECT_TRUE(Contains(output.out, "error"));
  EXPECT_TRUE(IsEmpty(editor.GetModelData()));
}

TEST(EditorOpen, AFailedOpenRollsTheRepositoriesBackAndIsReported) {
  const GameCopy game({"res/scripts"});
  const std::string dir = game.Dir().Path();
  WriteMaterial(dir, "t.mtl", kPhysical);
  WriteTriangleMesh(dir, "t.msh", "t.mtl");
  WriteOneMeshModel(dir, "x.mdl", "t.msh");
  // A second model reading t.mtl and t.msh, whose own mesh has no blob: the parts
  // read before the missing blob is found must not stay behind.
  WriteFile(dir + "res/models/mesh/u.msh", document_test::TriangleMesh("t.mtl"));
  WriteFile(dir + "res/models/model/y.mdl",
            "function data() return { lods = { { children = { { type = \"MESH\", id = \"t.msh\" },"
            " { type = \"MESH\", id = \"u.msh\" } }, matConfigs = { { 0, 0 } } } } } end");

  Editor editor(document_test::Folders(), {});
  const Output output = Capture([&] { editor.Open("y.mdl"); });
  EXPECT_EQ(editor.GetModelId(), -1);
  EXPECT_TRUE(Contains(output.err, "error: could not load y.mdl")) << output.err;
  EXPECT_TRUE(IsEmpty(editor.GetModelData()));

  // The next open reads the material anew, not a part left over from the failure.
  WriteMaterial(dir, "t.mtl", "{ type = \"EMISSIVE\", params = { } }");
  editor.Open("x.mdl");
  ASSERT_EQ(editor.GetModelId(), 0);
  EXPECT_EQ(editor.GetModelData().materials.Get("t.mtl")->GetType(), MaterialType::EMISSIVE);

  // Extra models keep what is loaded when their read fails.
  EXPECT_TRUE(Contains(Capture([&] { EXPECT_EQ(editor.Load("y.mdl"), -1); }).err, "could not load y.mdl"));
  // y.mdl shares t.msh with the open model, so taking back the failed load must remove just what
  // it added: the one mesh and the one model of x.mdl remain.
  EXPECT_EQ(LiveCount(editor.GetModelData().meshes), 1);
  EXPECT_EQ(LiveCount(editor.GetModelData().models), 1);
}

TEST(EditorOpen, AConversionErrorOfAModFileIsCaught) {
  const GameCopy game({"res/scripts"});
  // This is valid Lua with an unknown type, so the script runs through and the error comes only
  // when its table is turned into a material, two steps below the model: x.mdl names t.msh, which
  // names t.mtl.
  WriteMaterial(game.Dir().Path(), "t.mtl", "{ type = \"SHINY\", params = { } }");
  WriteTriangleMesh(game.Dir().Path(), "t.msh", "t.mtl");
  WriteOneMeshModel(game.Dir().Path(), "x.mdl", "t.msh");
  Editor editor(document_test::Folders(), {});
  const Output output = Capture([&] { editor.Open("x.mdl"); });
  EXPECT_EQ(editor.GetModelId(), -1);
  EXPECT_TRUE(Contains(output.err, "invalid material type: SHINY")) << output.err;
  EXPECT_TRUE(IsEmpty(editor.GetModelData()));
}

TEST(EditorOpen, AModelThatFailsValidationIsClosedAgain) {
  const GameCopy game({"res/scripts"});
  // Nothing in this file fails to read: its one level has no children, and only the validation
  // after the read turns it down. The error stream is compared whole, so a "could not load"
  // message beside the validation's own would fail the test.
  WriteFile(game / "res/models/model/x.mdl",
            "function data() return { lods = { { children = { }, matConfigs = { { } } } } } end");
  Editor editor(document_test::Folders(), {});
  const Output output = Capture([&] { editor.Open("x.mdl"); });
  EXPECT_EQ(output.err, "validation failed: empty node detected: model x.mdl (lod 0)\n");
  EXPECT_EQ(editor.GetModelId(), -1);
  EXPECT_TRUE(IsEmpty(editor.GetModelData()));
}

// --- saving ---------------------------------------------------------------------------

// Every file below folder with its content.
std::map<std::string, std::string> FilesBelow(const std::string& folder) {
  // Keyed by path and holding the bytes, two such maps are equal only if no file was added,
  // removed or changed. Folders are not listed, so a new empty one goes unnoticed.
  std::map<std::string, std::string> files;
  for (fs::recursive_directory_iterator it(folder), end; it != end; ++it) {
    if (fs::is_regular_file(it->path())) files[it->path().generic_string()] = ReadFile(it->path().string());
  }
  return files;
}

TEST(EditorSave, ASecondRoundOfOpenAndSaveWritesTheSameBytes) {
  const GameCopy game;
  Editor editor(document_test::Folders(), {});
  const auto original = FilesBelow(game / "res/models");
  editor.Save();  // nothing open: nothing written
  EXPECT_EQ(FilesBelow(game / "res/models"), original);

  editor.Open(kBus);
  ASSERT_EQ(editor.GetModelId(), 0);
  // The first save may change the layout of the sample files. From then on saving has to be
  // stable, so the second round is compared with this result and not with the original.
  editor.Save();
  editor.Close();
  const auto first = FilesBelow(game / "res/models");
  EXPECT_NE(first, original);  // written in the writer's own layout

  editor.Open(kBus);
  ASSERT_EQ(editor.GetModelId(), 0);
  editor.Save();
  EXPECT_EQ(FilesBelow(game / "res/models"), first);
}

TEST(EditorSave, AModelFromAModIsWrittenIntoTheGameFolder) {
  const GameCopy game({"res/scripts", "mods"});
  const std::string dir = game.Dir().Path();
  // The four files are written only into the mod, and the game folder has none of them. Finding
  // them there afterwards shows that Save writes the parts along with the model.
  WriteMaterial(dir + "mods/chosen_1/", "t.mtl", kPhysical);
  WriteTriangleMesh(dir + "mods/chosen_1/", "t.msh", "t.mtl");
  WriteOneMeshModel(dir + "mods/chosen_1/", "x.mdl", "t.msh");
  WriteFile(dir + "mods/chosen_1/mod.lua", "function data() return {} end");
  Editor editor(document_test::Folders(), {});
  editor.SetMod({"chosen", 1});
  editor.Open("x.mdl");
  ASSERT_EQ(editor.GetModelId(), 0);
  editor.Save();
  for (const char* file :
       {"res/models/model/x.mdl", "res/models/mesh/t.msh", "res/models/mesh/t.msh.blob", "res/models/material/t.mtl"}) {
    EXPECT_TRUE(fs::exists(game / file)) << file;
  }
}

// Whatever opens is saved in a form that opens again: data nested deeper than the
// saved text could hold is refused as the model is read, so it never reaches a save.
TEST(EditorSave, MetadataNestedToTheLimitSavesAndOpensAgainAndDeeperNeverOpens) {
  const GameCopy game({"res/scripts"});
  const std::string dir = game.Dir().Path();
  WriteMaterial(dir, "t.mtl", kPhysical);
  WriteTriangleMesh(dir, "t.msh", "t.mtl");
  // The model table is level 1, its metadata level 2 and metadata.chain level 3:
  // the innermost table of the chain is at level `levels`.
  const auto writeChain = [&](const std::string& name, int levels) {
    // The chain starts as one table at level 3, and each loop round wraps it once more, from 4 up
    // to levels. For levels = 5 the loop runs twice, which puts the table with the leaf at level
    // 5.
    WriteOneMeshModel(dir, name, "t.msh",
                      "(function() local t = { leaf = true } for i = 4, " + std::to_string(levels) +
                          " do t = { t } end return { chain = t } end)()");
  };
  // Returned by value, because Close drops the metadata it sits in and the result is compared
  // again after the model is reopened. The key chain has no record type, so it is found among the
  // raw values; at() throws if the read has lost it.
  const auto chainOf = [](const Editor& editor) {
    return editor.GetModelData().models.Get(editor.GetModelId())->metadata->m_key2rawValue.at("chain");
  };

  writeChain("deepest.mdl", lua::kMaxTableDepth);
  Editor editor(document_test::Folders(), {});
  editor.Open("deepest.mdl");
  ASSERT_EQ(editor.GetModelId(), 0);
  const lua::Value read = chainOf(editor);
  editor.Save();
  editor.Close();
  editor.Open("deepest.mdl");
  ASSERT_EQ(editor.GetModelId(), 0);
  EXPECT_EQ(chainOf(editor), read);
  editor.Close();

  writeChain("deeper.mdl", lua::kMaxTableDepth + 1);
  const auto before = FilesBelow(game / "res");
  const Output output = Capture([&] {
    editor.Open("deeper.mdl");
    editor.Save();
  });
  EXPECT_LT(editor.GetModelId(), 0);
  std::string keyPath = "metadata.chain";
  // Each wrapping table holds the next one at index 1. With the limit of 150 the refused chain has
  // 151 levels, so levels 4 to 151 append ".1" 148 times to metadata.chain.
  for (int level = 4; level <= lua::kMaxTableDepth + 1; ++level) keyPath += ".1";  // down to the refused table
  EXPECT_TRUE(Contains(output.out, "error in file res/models/model/deeper.mdl: ")) << output.out;
  EXPECT_TRUE(Contains(output.out, "tables nested too deeply (more than 150 levels): " + keyPath + "\n")) << output.out;
  EXPECT_EQ(FilesBelow(game / "res"), before);
}

// --- importing ------------------------------------------------------------------------

TEST(EditorImport, WithoutThePlugInNothingHappens) {
  const GameCopy game({"res/scripts"});
  Editor editor(document_test::Folders(), {});
  const Output output = Capture([&] { editor.Import("userdata/import/x.fbx"); });
  EXPECT_EQ(output.out, "error: fbx plugin not found!\n");
  EXPECT_EQ(editor.GetModelId(), -1);
}

TEST(EditorImport, APlugInFailureIsReportedAndWhatItAddedRemoved) {
  const GameCopy game({"res/scripts"});
  // The model is added before the error is returned, so there is something to take back. A text
  // returned by the plug-in means failure and is printed behind the editor's own "could not import
  // file".
  Editor editor(document_test::Folders(), Fbx([](const std::string& path, ModelData& data) {
                  AddTriangleModel(data);
                  return "cannot read " + path;
                }));
  const Output output = Capture([&] { editor.Import("userdata/import/x.fbx"); });
  EXPECT_EQ(output.out, "could not import file: cannot read userdata/import/x.fbx\n");
  EXPECT_EQ(editor.GetModelId(), -1);
  EXPECT_TRUE(IsEmpty(editor.GetModelData()));

  // An empty text means success, yet without a model in the repositories the import still counts
  // as failed.
  Editor nothing(document_test::Folders(), Fbx([](const std::string&, ModelData&) { return std::string(); }));
  EXPECT_EQ(Capture([&] { nothing.Import("x.fbx"); }).out, "could not import file: the plug-in added no model\n");
  EXPECT_EQ(nothing.GetModelId(), -1);
}

TEST(EditorImport, APartNamedOutsideItsFolderIsRefused) {
  const GameCopy game({"res/scripts"});
  Editor editor(document_test::Folders(), Fbx([](const std::string&, ModelData& data) {
                  AddTriangleModel(data);
                  // Remove hands the mesh back, so this line renames it. From res/models/mesh the
                  // three steps upwards end in the game folder itself, outside the mesh folder,
                  // and the name is refused although the plug-in reported success.
                  data.meshes.Add("../../../outside.msh", data.meshes.Remove("m.msh"));
                  return std::string();
                }));
  const Output output = Capture([&] { editor.Import("x.fbx"); });
  EXPECT_TRUE(Contains(output.out, "could not import file: ")) << output.out;
  EXPECT_TRUE(Contains(output.out, "invalid file name: \"../../../outside.msh\"")) << output.out;
  EXPECT_EQ(editor.GetModelId(), -1);
  EXPECT_TRUE(IsEmpty(editor.GetModelData()));
}

TEST(EditorImport, AnInvalidImportIsClosed) {
  const GameCopy game({"res/scripts"});
  Editor editor(document_test::Folders(), Fbx([](const std::string&, ModelData& data) {
                  // The plug-in reports success and does add a model, so both earlier checks pass.
                  // The single empty level is stopped by validation, with the same message as for
                  // a model opened from a file.
                  data.models.Add("x.mdl", new Model({ModelLod()}, new MetadataMap, new BoundingInfo(), Collider()));
                  return std::string();
                }));
  const Output output = Capture([&] { editor.Import("x.fbx"); });
  EXPECT_EQ(output.err, "validation failed: empty node detected: model x.mdl (lod 0)\n");
  EXPECT_EQ(editor.GetModelId(), -1);
  EXPECT_TRUE(IsEmpty(editor.GetModelData()));
}

TEST(EditorImport, AValidImportTakesExistingMetadataAndMaterials) {
  const GameCopy game({"res/scripts"});
  WriteFile(game / "res/models/model/x.mdl",
            "function data() return { lods = { }, metadata = { cost = { price = 7 } } } end");
  WriteMaterial(game.Dir().Path(), "t.mtl", kPhysical);
  Editor editor(document_test::Folders(), Fbx([](const std::string&, ModelData& data) {
                  AddTriangleModel(data);
                  return std::string();
                }));
  const Output output = Capture([&] { editor.Import("x.fbx"); });
  ASSERT_EQ(editor.GetModelId(), 0);
  EXPECT_EQ(output.out,
            "res/models/model/x.mdl already exists. Merge metadata...\n"
            "res/models/material/t.mtl found. Reuse...\n");
  const ModelData& data = editor.GetModelData();
  EXPECT_EQ(data.models.Get(0)->metadata->Get<model_metadata::Cost>("cost").price, 7);
  EXPECT_EQ(data.materials.Get(0)->GetType(), MaterialType::PHYSICAL);
}

// A file that the merge or the reuse cannot read is reported, and the model stays
// open as that step found it. The files that both steps read have one time limit
// together: six seconds of script time in each are too many.
TEST(EditorImport, AnUnreadableExistingFileIsReportedAndChangesNothing) {
  const lua_test::FastScriptClock clock;  // a look every 10,000 instructions, 100 ms each
  // The last case fails only on the sum. An empty loop of 600,000 rounds costs about one
  // instruction a round, so 600,000 / 10,000 = 60 looks of 100 ms make 6 seconds. The merge gets
  // through, and the reuse, which starts with those 6 seconds used, runs out of time.
  const struct {
    const char* model;     // the existing model file's metadata section
    const char* material;  // the existing file of the second material
    const char* reported;
  } cases[] = {
      {"{ cost = { price = 'high' } }", "{ type = 'PHYSICAL', params = { } }", "res/models/model/x.mdl"},
      {"{ cost = { price = 7 } }", "{ type = 'SHINY', params = { } }", "res/models/material/u.mtl"},
      {"{ cost = { price = 7 } }", "{ type = 'PHYSICAL', params = nil + 1 }", "res/models/material/u.mtl"},
      {"(function() for i = 1, 600000 do end return { cost = { price = 7 } } end)()",
       "(function() for i = 1, 600000 do end return { type = 'PHYSICAL', params = { } } end)()",
       "res/models/material/u.mtl"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reported);
    const GameCopy game({"res/scripts"});
    WriteFile(game / "res/models/model/x.mdl",
              std::string("function data() return { lods = { }, metadata = ") + c.model + " } end");
    WriteMaterial(game.Dir().Path(), "t.mtl", kPhysical);
    WriteMaterial(game.Dir().Path(), "u.mtl", c.material);
    Editor editor(document_test::Folders(), Fbx([](const std::string&, ModelData& data) {
                    AddTriangleModel(data);
                    data.materials.Add("u.mtl", new Material(MaterialType::EMISSIVE, {}, 0));
                    // The import brings a cost with the default price 0, so a price of 7 shows a
                    // completed merge and 0 one that left the metadata alone.
                    data.models.Get(0)->metadata->m_key2value["cost"] = model_metadata::Cost();
                    return std::string();
                  }));
    const Output output = Capture([&] { editor.Import("x.fbx"); });
    ASSERT_EQ(editor.GetModelId(), 0);
    EXPECT_TRUE(Contains(output.err, std::string("error: could not merge ") + c.reported + "\n")) << output.err;
    const ModelData& data = editor.GetModelData();
    // The two steps stand apart. When the merge fails, the price stays 0 but both materials are
    // still reused; when the reuse fails, the merged price 7 is kept. The text is made a
    // std::string because comparing two char pointers would compare addresses.
    const bool reuseFailed = std::string(c.reported) != "res/models/model/x.mdl";
    EXPECT_EQ(data.models.Get(0)->metadata->Get<model_metadata::Cost>("cost").price, reuseFailed ? 7 : 0);
    // t.mtl is readable, but no material is reused unless all are.
    const MaterialType reused = reuseFailed ? MaterialType::EMISSIVE : MaterialType::PHYSICAL;
    // Both materials start as EMISSIVE and change only together, so the reuse has to read all the
    // files before it changes the first material.
    EXPECT_EQ(data.materials.Get("t.mtl")->GetType(), reused);
    EXPECT_EQ(data.materials.Get("u.mtl")->GetType(), reused);
  }
}

}  // namespace
