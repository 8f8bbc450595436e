// Mod descriptions, hidden files, tag lists and mod labels.

#include "game/mod_util.h"

#include "lib/lua/error_handling.h"
#include "lib/lua/loader.h"
#include "lib/util/modrep.h"
#include "settings_test_util.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using mod_util::ModDesc;
using settings_test::FileNameOf;
using settings_test::KeyPathOf;
using settings_test::MessageOf;
using test_support::WriteFile;

using Pairs = std::vector<std::pair<std::string, std::string>>;
using Strings = std::vector<std::string>;

// A game folder with the game's scripts, in which the tests write their mods.
class ModDescTest : public testing::Test {
 protected:
  // The scripts are copied first and the working directory is changed afterwards, so that relative
  // paths such as "mods/a_1" then refer to the temporary folder.
  ModDescTest() {
    test_support::CopyFromGame(m_dir, {"res/scripts"});
    m_cwd.reset(new test_support::ScopedWorkingDir(m_dir.Path()));
  }

  // Writes "mods/<folder>/mod.lua" returning the table literal and refreshes the repository.
  void WriteModLua(const std::string& folder, const std::string& literal) {
    // The folder name carries the identity: "plain_3" is loaded as plain, version 3, while a
    // folder without a number is loaded with version -1.
    WriteFile(m_dir / ("mods/" + folder + "/mod.lua"), "function data() return " + literal + " end\n");
    // Mods are written after the repository was constructed, so it has to scan the folder again
    // before a load.
    m_rep.Refresh({});
  }

  // This overload takes a language and creates its own Lua loader;
  // ModStringsTranslateItsDescription also passes one in.
  ModDesc Load(const std::string& name, int version) { return mod_util::LoadModDesc(m_rep, name, version, "en"); }

  // Loading (name, 1) from the mod.lua literal raises E with the message and key path.
  template <class E>
  void ExpectLoadFails(const std::string& literal, const std::string& message, const Strings& keyPath) {
    // Each call overwrites the same mod, so a test can try many literals in a row.
    WriteModLua("broken_1", literal);
    // Keeps whatever the failing load prints out of the test log. The capture is ended after the
    // try block, because gtest allows only one stdout capture at a time and the next call starts
    // another.
    testing::internal::CaptureStdout();
    try {
      Load("broken", 1);
      ADD_FAILURE() << "no error for " << literal;
    } catch (const E& e) {
      EXPECT_EQ(MessageOf(e), message) << literal;
      // The path lists the innermost key first, for example severityAdd before info.
      EXPECT_EQ(KeyPathOf(e), keyPath) << literal;
      EXPECT_EQ(FileNameOf(e), "mods/broken_1/mod.lua") << literal;
    }
    testing::internal::GetCapturedStdout();
  }

  test_support::TempDir m_dir;
  // Declared after m_dir and so destroyed before it, while the temporary folder still exists. It
  // is a pointer because it is created only after the scripts were copied.
  std::unique_ptr<test_support::ScopedWorkingDir> m_cwd;
  // Initialised before the constructor body changes the working directory; the tests call Refresh
  // before they use it.
  ModRep m_rep{"userdata/staging_area/"};
};

TEST_F(ModDescTest, EmptyDescriptionHasTheDefaults) {
  // An empty table is a valid description: name and version come from the request, and the missing
  // keys take defaults, with both severities at CRITICAL.
  WriteModLua("plain_3", "{}");
  const ModDesc desc = Load("plain", 3);
  EXPECT_EQ(desc.modName, "plain");
  EXPECT_EQ(desc.modVersion, 3);
  EXPECT_EQ(desc.info.minorVersion, 0);
  EXPECT_EQ(desc.info.severityAdd, mod_util::CRITICAL);
  EXPECT_EQ(desc.info.severityRemove, mod_util::CRITICAL);
  EXPECT_TRUE(desc.info.visible);
  EXPECT_EQ(desc.info.name, "");
  EXPECT_EQ(desc.info.description, "");
  EXPECT_TRUE(desc.info.tags.empty());
  EXPECT_TRUE(desc.info.authors.empty());
  EXPECT_TRUE(desc.categories.empty());
  EXPECT_TRUE(desc.options.empty());
}

TEST_F(ModDescTest, EveryKeyIsRead) {
  // Besides the regular keys this has a fractional minor version, a tag list with a gap at 3, an
  // author without a name and an unknown key, none of which is an error.
  WriteModLua("full_2",
              "{ info = { minorVersion = 3.9, severityAdd = 'NONE', severityRemove = 'WARNING',"
              "  name = _('Full'), description = 'All keys', tags = { [1] = 'a', [2] = 'b', [4] = 'd' },"
              "  authors = { { name = 'Ann', role = 'CREATOR' }, { role = 'TESTER' } }, visible = false,"
              "  unknown = 1 },"
              "  categories = { { key = 'era', name = 'Era' } },"
              "  options = { graphics = { {'low', 'Low'}, {'high', 'High'} } } }");
  const ModDesc desc = Load("full", 2);
  // The fraction is cut off, not rounded: 3.9 becomes 3.
  EXPECT_EQ(desc.info.minorVersion, 3);
  EXPECT_EQ(desc.info.severityAdd, mod_util::NONE);
  EXPECT_EQ(desc.info.severityRemove, mod_util::WARNING);
  EXPECT_EQ(desc.info.name, "Full");
  EXPECT_EQ(desc.info.description, "All keys");
  EXPECT_EQ(desc.info.tags, (Strings{"a", "b"})) << "a list ends at its first gap";
  ASSERT_EQ(desc.info.authors.size(), 2u);
  EXPECT_EQ(desc.info.authors[0].name, "Ann");
  EXPECT_EQ(desc.info.authors[0].role, "CREATOR");
  EXPECT_EQ(desc.info.authors[1].name, "");
  EXPECT_EQ(desc.info.authors[1].role, "TESTER");
  EXPECT_FALSE(desc.info.visible);
  ASSERT_EQ(desc.categories.size(), 1u);
  EXPECT_EQ(desc.categories[0].key, "era");
  EXPECT_EQ(desc.categories[0].name, "Era");
  ASSERT_EQ(desc.options.size(), 1u);
  EXPECT_EQ(desc.options.at("graphics"), (Pairs{{"low", "Low"}, {"high", "High"}}));
}

TEST_F(ModDescTest, MalformedAuthorsAreDroppedAndReadingGoesOn) {
  // No table at all, a list with one bad entry, and a name of the wrong type. In the second case
  // the valid author Ann is dropped too, because the list is taken whole or not at all.
  for (const char* authors : {"'x'", "{ { name = 'Ann' }, 5 }", "{ { name = 7 } }"}) {
    WriteModLua("authors_1", std::string("{ info = { name = 'A', authors = ") + authors + ", visible = false } }");
    const ModDesc desc = Load("authors", 1);
    EXPECT_TRUE(desc.info.authors.empty()) << authors;
    // The default is true, so false shows that the key was still read although the authors were
    // malformed.
    EXPECT_FALSE(desc.info.visible) << authors;
    EXPECT_EQ(desc.info.name, "A") << authors;
  }
}

TEST_F(ModDescTest, ErrorsNameTheKeysAndTheFile) {
  // Severity names are case-sensitive: 'WARNING' is accepted above, 'warning' is not.
  ExpectLoadFails<ConfigException>("{ info = { severityAdd = 'warning' } }", "invalid severity: warning",
                                   {"severityAdd", "info"});
  ExpectLoadFails<ConversionException>("{ info = { severityRemove = 1 } }", "Wrong data type (string expected)",
                                       {"severityRemove", "info"});
  // Unlike malformed authors, a bad tag fails the whole load. The key path stops at the list and
  // does not give the index of the tag.
  ExpectLoadFails<ConversionException>("{ info = { tags = { 'a', 2 } } }", "Wrong data type (string expected)",
                                       {"tags", "info"});
  ExpectLoadFails<ConversionException>("{ info = 'x' }", "Wrong data type (table expected)", {"info"});
  // Without a name the option gets the numeric key 1, where a string is required.
  ExpectLoadFails<ConversionException>("{ options = { { {'low', 'Low'} } } }", "Wrong data type (string expected)",
                                       {"options"});
  // An option value needs both parts of its pair; here the second is absent, which raises a Lua
  // error rather than a conversion error.
  ExpectLoadFails<lua::LuaException>("{ options = { graphics = { {'low'} } } }", "key not found", {"options"});
  ExpectLoadFails<ConversionException>("{ categories = { { key = false } } }", "Wrong data type (string expected)",
                                       {"key", "categories"});
}

TEST_F(ModDescTest, MissingModFileCarriesItsName) {
  m_rep.Refresh({});
  testing::internal::CaptureStdout();
  try {
    // The repository knows no such mod, yet the error still carries the path formed from the name
    // and version.
    Load("absent", 1);
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(FileNameOf(e), "mods/absent_1/mod.lua");
  }
  testing::internal::GetCapturedStdout();
}

TEST_F(ModDescTest, UnversionedModReadsNoFile) {
  WriteModLua("loose", "{ info = { name = 'never read' } }");
  // With version -1 the description keeps its defaults even though a mod.lua exists, so the label
  // falls back to the mod name followed by three asterisks.
  const ModDesc desc = Load("loose", -1);
  EXPECT_EQ(desc.modName, "loose");
  EXPECT_EQ(desc.modVersion, -1);
  EXPECT_EQ(desc.info.name, "");
  EXPECT_EQ(mod_util::GetModLabel(desc), "loose ***");
}

TEST(ModLabelTest, LabelShowsTheVersionUnlessItIsOnePointZero) {
  struct Case {
    int version;
    int minorVersion;
    std::string label;
  };
  // Only version 1.0 is left out of the label; 0.0 is shown. For version -1 the label uses modName
  // instead of the display name and ignores the minor version, hence the lower-case "trams ***".
  const std::vector<Case> cases = {
      {1, 0, "Trams"}, {2, 0, "Trams 2.0"}, {1, 3, "Trams 1.3"}, {0, 0, "Trams 0.0"}, {-1, 5, "trams ***"},
  };
  for (const Case& c : cases) {
    ModDesc desc;
    desc.modName = "trams";
    desc.modVersion = c.version;
    desc.info.name = "Trams";
    desc.info.minorVersion = c.minorVersion;
    EXPECT_EQ(mod_util::GetModLabel(desc), c.label) << c.version << "." << c.minorVersion;
  }
}

TEST_F(ModDescTest, DescriptionFileReadsWithoutARepository) {
  WriteFile(m_dir / "some/where/desc.lua",
            "function data() return { info = { name = _('Loose'), minorVersion = 1 } } end\n");
  // A bare path gives neither a mod name nor a version, so these stay empty and 0.
  const ModDesc desc = mod_util::ReadModDesc("some/where/desc.lua");
  EXPECT_EQ(desc.modName, "");
  EXPECT_EQ(desc.modVersion, 0);
  EXPECT_EQ(desc.info.name, "Loose");
  EXPECT_EQ(desc.info.minorVersion, 1);

  // The string 'yes' is not converted to a boolean; it raises an error with the key path and the
  // file as given.
  WriteFile(m_dir / "bad.lua", "function data() return { info = { visible = 'yes' } } end\n");
  try {
    mod_util::ReadModDesc("bad.lua");
    ADD_FAILURE() << "no error";
  } catch (const ConversionException& e) {
    EXPECT_EQ(KeyPathOf(e), (Strings{"visible", "info"}));
    EXPECT_EQ(FileNameOf(e), "bad.lua");
  }
}

TEST_F(ModDescTest, TagListReadsItsCategories) {
  // No repository is needed here, since the files are named by plain paths relative to the working
  // directory.
  const lua::Loader loader(nullptr, {}, "en");
  WriteFile(m_dir / "tags.lua",
            "function data() return { categories = { { name = 'Vehicle', tags = { 'Bus', 'Tram' } },"
            " { tags = { 'Misc' } } } } end\n");
  const mod_util::ModTagList list = mod_util::ReadModTagList(loader, "tags.lua");
  ASSERT_EQ(list.categories.size(), 2u);
  EXPECT_EQ(list.categories[0].name, "Vehicle");
  EXPECT_EQ(list.categories[0].tags, (Strings{"Bus", "Tram"}));
  // A category without a name is kept, with an empty name.
  EXPECT_EQ(list.categories[1].name, "");
  EXPECT_EQ(list.categories[1].tags, (Strings{"Misc"}));

  WriteFile(m_dir / "bad_tags.lua", "function data() return { categories = { { name = {} } } } end\n");
  try {
    mod_util::ReadModTagList(loader, "bad_tags.lua");
    ADD_FAILURE() << "no error";
  } catch (const ConversionException& e) {
    EXPECT_EQ(KeyPathOf(e), (Strings{"name", "categories"}));
    EXPECT_EQ(FileNameOf(e), "bad_tags.lua");
  }
}

TEST_F(ModDescTest, HiddenFilesAreCollectedModByMod) {
  WriteFile(m_dir / "mods/a_1/filesystem.lua",
            "function data() return { hiddenDirs = { 'res/x/', 'res/y/' }, hiddenFiles = { 'res/f.lua' } } end\n");
  WriteFile(m_dir / "mods/b/filesystem.lua", "function data() return { hiddenDirs = { 'res/x/' } } end\n");
  WriteFile(m_dir / "mods/c_1/mod.lua", "function data() return {} end\n");
  m_rep.Refresh({});
  Strings dirs = {"kept/"};
  Strings files;
  // Mods are handled in the order of this list, not in folder order. c has no filesystem.lua and
  // adds nothing, while b is read despite its version of -1.
  mod_util::CollectHiddenFiles(m_rep, {{"a", 1}, {"c", 1}, {"b", -1}}, dirs, files);
  // Entries are appended after what the caller already had, and duplicates stay: res/x/ comes once
  // from a and once from b.
  EXPECT_EQ(dirs, (Strings{"kept/", "res/x/", "res/y/", "res/x/"}));
  EXPECT_EQ(files, (Strings{"res/f.lua"}));

  // A single string is not accepted in place of a list.
  WriteFile(m_dir / "mods/d/filesystem.lua", "function data() return { hiddenFiles = 'x' } end\n");
  EXPECT_THROW(mod_util::CollectHiddenFiles(m_rep, {{"d", -1}}, dirs, files), ConversionException);
}

TEST_F(ModDescTest, ModStringsTranslateItsDescription) {
  WriteModLua("words_1", "{ info = { name = _('Tram pack'), description = _('Untranslated') } }");
  WriteFile(m_dir / "mods/words_1/strings.lua",
            "function data() return { en = { ['Tram pack'] = 'Pack of trams' } } end\n");
  // This loader is created by the caller with the repository, after WriteModLua has refreshed it.
  lua::Loader loader(&m_rep, {}, "en");
  const ModDesc desc = mod_util::LoadModDesc(m_rep, "words", 1, loader, true);
  EXPECT_EQ(desc.info.name, "Pack of trams");
  // A text without an entry in the strings table is returned as it is.
  EXPECT_EQ(desc.info.description, "Untranslated");

  EXPECT_EQ(Load("words", 1).info.name, "Pack of trams") << "the own loader runs the mod's strings";
}

// Every mod of the sample game folder describes itself.
TEST_F(ModDescTest, SampleGameFolderModsDescribeThemselves) {
  test_support::CopyFromGame(m_dir, {"mods", "dlcs", "userdata/staging_area"});
  // The DLCs are set before the refresh, so that the scan can take them into account.
  m_rep.SetDlcs({"vandrelle_harbour"});
  m_rep.Refresh({});
  std::vector<std::string> labels;
  for (const auto& mod : m_rep.GetMods()) {
    labels.push_back(mod_util::GetModLabel(Load(mod.first, mod.second)));
  }
  // Sorting makes the comparison independent of the order in which the repository lists its mods.
  // Capitals sort before small letters, so classic_signs comes last; as an unversioned mod it
  // shows its folder name.
  std::sort(labels.begin(), labels.end());
  EXPECT_EQ(labels, (Strings{"Harbour", "Tram pack 1.2", "Tram pack 2.0", "Vehicle stage", "Work in progress",
                             "classic_signs ***"}));

  Strings dirs, files;
  mod_util::CollectHiddenFiles(m_rep, {{"classic_signs", -1}, {"vandrelle_tram_pack", 2}}, dirs, files);
  EXPECT_EQ(dirs, (Strings{"res/models/model/vehicle/tram/old/"}));
  EXPECT_EQ(files, (Strings{"res/textures/ui/signs_modern.tga", "res/config/sound_set/tram_old.lua"}));
}

}  // namespace
