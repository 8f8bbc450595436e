/*
 * Checks how ModRep turns a mod's name and version into a folder, turns a path back into a mod id,
 * and lists the mods it finds. The first character of a name selects the kind: "_" for DLCs, "?"
 * for the staging area, "*" for workshop items, and none of these for the mods folder. The lists
 * come from Refresh, which scans the folders and takes the workshop items as an argument, so tests
 * create folders and set DLCs before calling it. Paths are relative, so the fixture works inside a
 * temporary directory.
 */
#include "lib/util/modrep.h"

#include "lib/core/exception.h"
#include "lib/util/mod_util.h"
#include "test_support.h"

#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

using Mod = std::pair<std::string, int>;
using Mods = std::vector<Mod>;
using test_support::WriteFile;

// Runs in an empty game folder of its own.
class ModRepTest : public testing::Test {
 protected:
  // A mod folder below the game folder, with a "mod.lua" when withModLua is set.
  void AddFolder(const std::string& folder, bool withModLua) {
    // Without a mod.lua the folder still gets a file under res, so it exists on disk and the scan
    // has to judge it by the missing mod.lua.
    WriteFile(m_dir / (folder + (withModLua ? "/mod.lua" : "/res/a.lua")), "function data() return {} end\n");
  }

  // Declaration order matters: m_cwd is built from m_dir's path, and destruction runs in reverse,
  // so m_cwd goes before the directory it refers to.
  test_support::TempDir m_dir;
  test_support::ScopedWorkingDir m_cwd{m_dir.Path()};
  ModRep m_rep{"userdata/staging_area/"};
};

// Orders by name, then by version, for checks that should not depend on the order in which
// different names are listed.
Mods Sorted(Mods mods) {
  std::sort(mods.begin(), mods.end());
  return mods;
}

// The pointer refers to a string held by the exception, so it must not be used after the catch
// block ends. An exception without a message gives an empty string.
const char* MessageOf(const Exception& e) {
  const std::string* message = boost::get_error_info<error_infos::ErrorMessage>(e);
  return message != nullptr ? message->c_str() : "";
}

TEST_F(ModRepTest, FoldersOfEveryKind) {
  m_rep.Refresh({{"123", "W/123/"}});
  struct Case {
    std::string name;
    int version;
    std::string folder;
  };
  // None of these folders exists: the path follows from prefix, name and version alone. For
  // "_pack" and 1 the prefix is dropped and the DLC folder put in front, giving "dlcs/pack_1/". A
  // workshop item instead uses the folder passed to Refresh, with no version added.
  const Case cases[] = {
      {"name", -1, "mods/name/"},
      {"name", 0, "mods/name_0/"},
      {"foo", 2, "mods/foo_2/"},
      {"_pack", 1, "dlcs/pack_1/"},
      {"?abc", 1, "userdata/staging_area/abc_1/"},
      {"?abc", 0, "userdata/staging_area/abc_0/"},
      {"*123", 1, "W/123/"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name + " " + std::to_string(k.version));
    EXPECT_EQ(m_rep.GetModDir(k.name, k.version), k.folder);
    EXPECT_EQ(m_rep.GetModDir(std::make_pair(k.name, k.version)), k.folder);
  }
  EXPECT_EQ(m_rep.GetDlcDir("pack"), "dlcs/pack_1/");
}

TEST_F(ModRepTest, MalformedModsRaiseWithTheirName) {
  m_rep.Refresh({{"123", "W/123/"}});
  struct Case {
    std::string name;
    int version;
    std::string message;
  };
  // Version -1 means unversioned and is accepted for plain mods but not for the prefixed kinds.
  // DLCs and workshop items accept just version 1, and a workshop id must also have been passed to
  // Refresh, which is why "*999" fails.
  const Case cases[] = {
      {"", -1, "empty mod name:  (version -1)"},
      {"foo", -2, "invalid mod version: foo (version -2)"},
      {"_pack", 2, "a DLC has version 1: _pack (version 2)"},
      {"_pack", -1, "a DLC has version 1: _pack (version -1)"},
      {"?abc", -1, "a staging-area mod needs a version: ?abc (version -1)"},
      {"*123", 2, "a workshop item has version 1: *123 (version 2)"},
      {"*999", 1, "unknown workshop item: *999 (version 1)"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name + " " + std::to_string(k.version));
    try {
      m_rep.GetModDir(k.name, k.version);
      ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
      EXPECT_STREQ(MessageOf(e), k.message.c_str());
    }
  }
}

TEST_F(ModRepTest, ModOfAPath) {
  m_rep.Refresh({{"123", "W/123/"}});
  struct Case {
    std::string path;
    std::string modId;
  };
  // The id is the first folder below the base with the kind's prefix in front, so "dlcs/bar_1/x"
  // gives "_bar_1". A workshop folder carries no version, so "_1" is added to its id.
  const Case cases[] = {
      {"mods/foo_2/res/strings.lua", "foo_2"},
      {"mods/foo/res/a.lua", "foo"},
      {"mods/foobar/x", "foobar"},
      {"dlcs/bar_1/x", "_bar_1"},
      {"userdata/staging_area/baz_3/x", "?baz_3"},
      {"W/123/res/a.lua", "*123_1"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.path);
    std::string modId = "unchanged";
    EXPECT_TRUE(m_rep.IsModDirPath(k.path, &modId));
    EXPECT_EQ(modId, k.modId);
    // The id is optional: with a null pointer the call just answers whether the path belongs to a
    // mod.
    EXPECT_TRUE(m_rep.IsModDirPath(k.path, nullptr));
  }

  std::string modId = "unchanged";
  EXPECT_FALSE(m_rep.IsModDirPath("res/models/x.mdl", &modId));
  // Sharing the letters "mods" is not enough; the base folder has to match up to its slash.
  EXPECT_FALSE(m_rep.IsModDirPath("modsfoo/x", &modId));
  EXPECT_EQ(modId, "unchanged");
}

TEST_F(ModRepTest, PathDirectlyInABaseFolderRaisesWithThePath) {
  // These paths lie in a base folder but name no mod folder below it. That raises instead of
  // returning false, and the output string keeps its value.
  for (const std::string path : {"mods/readme", "dlcs/", "userdata/staging_area/x.lua"}) {
    SCOPED_TRACE(path);
    std::string modId = "unchanged";
    try {
      m_rep.IsModDirPath(path, &modId);
      ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
      EXPECT_EQ(MessageOf(e), "no mod folder in path: " + path);
      const std::string* fileName = boost::get_error_info<error_infos::io::FileName>(e);
      ASSERT_NE(fileName, nullptr);
      EXPECT_EQ(*fileName, path);
    }
    EXPECT_EQ(modId, "unchanged");
  }
}

// A mod's id is the folder name with the kind prefix in front, so the folder of a
// pair leads back to the pair's id.
TEST_F(ModRepTest, FolderIdAndPathAgree) {
  m_rep.Refresh({{"77", "W/77/"}});
  for (const auto& mod : {std::make_pair(std::string("foo"), 2), std::make_pair(std::string("foo"), -1),
                          std::make_pair(std::string("_bar"), 1), std::make_pair(std::string("?baz"), 3),
                          std::make_pair(std::string("*77"), 1)}) {
    SCOPED_TRACE(mod.first);
    std::string modId;
    // For "foo" and 2 the path is "mods/foo_2/res/strings.lua", which must lead back to "foo_2".
    ASSERT_TRUE(m_rep.IsModDirPath(m_rep.GetModDir(mod) + "res/strings.lua", &modId));
    EXPECT_EQ(modId, mod_util::GetModId(mod));
  }
}

TEST_F(ModRepTest, VersionedFoldersNeedAModLua) {
  // An unversioned folder is listed even without a mod.lua.
  AddFolder("mods/foo", false);
  AddFolder("mods/foo_2", true);
  AddFolder("mods/foo_10", true);
  m_rep.Refresh({});
  EXPECT_EQ(Sorted(m_rep.GetMods()), (Mods{{"foo", -1}, {"foo", 2}, {"foo", 10}}));
  EXPECT_EQ(m_rep.GetUserMods(), m_rep.GetMods());
  EXPECT_EQ(m_rep.GetModDir("foo", -1), "mods/foo/");
  EXPECT_EQ(m_rep.GetModDir("foo", 2), "mods/foo_2/");
  EXPECT_EQ(m_rep.GetModDir("foo", 10), "mods/foo_10/");
}

TEST_F(ModRepTest, VersionsOfOneNameAreListedAscending) {
  // Versions compare as numbers: as text, "v_100" would come before "v_9". The unversioned folder
  // counts as -1 and so leads.
  for (const char* folder : {"mods/v_10", "mods/v_9", "mods/v_100", "mods/v"}) AddFolder(folder, true);
  m_rep.Refresh({});
  EXPECT_EQ(m_rep.GetMods(), (Mods{{"v", -1}, {"v", 9}, {"v", 10}, {"v", 100}}));
}

TEST_F(ModRepTest, FolderNamesWithoutACanonicalVersionAreUnversioned) {
  struct Case {
    std::string folder;
    bool withModLua;
    Mod mod;
  };
  // A suffix counts as a version only if it is a plain decimal number that fits an int and the
  // folder has a mod.lua. Otherwise the whole folder name is the mod name, with version -1.
  // "a_b_3" splits at its last underscore, "a_02" fails on the leading zero, and 2147483647 is the
  // largest version that fits.
  const std::vector<Case> cases = {
      {"a_02", true, {"a_02", -1}},
      {"b_2", false, {"b_2", -1}},
      {"a_b_3", true, {"a_b", 3}},
      {"x_-1", true, {"x_-1", -1}},
      {"x_+1", true, {"x_+1", -1}},
      {"x_1 ", true, {"x_1 ", -1}},
      {"x_1x", true, {"x_1x", -1}},
      {"x_99999999999", true, {"x_99999999999", -1}},
      {"y_2147483648", true, {"y_2147483648", -1}},
      {"y_2147483647", true, {"y", 2147483647}},
      {"z_0", true, {"z", 0}},
      {"w_", true, {"w_", -1}},
  };
  for (const Case& c : cases) AddFolder("mods/" + c.folder, c.withModLua);
  // A leading "_", "?" or "*" would make a folder in mods read as another kind of mod, so such
  // folders are skipped.
  for (const char* ignored : {"_dlc_1", "?staged_1", "*123"}) AddFolder(std::string("mods/") + ignored, true);
  WriteFile(m_dir / "mods/readme.txt", "not a folder");
  m_rep.Refresh({});

  Mods expected;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    expected.push_back(c.mod);
    // The unsplit names matter here: "a_02" with -1 leads back to "mods/a_02/", whereas name "a"
    // with version 2 would give "mods/a_2/".
    EXPECT_EQ(m_rep.GetModDir(c.mod), "mods/" + c.folder + "/") << "a folder resolves to itself";
  }
  EXPECT_EQ(Sorted(m_rep.GetMods()), Sorted(expected));
}

TEST_F(ModRepTest, StagingAreaListsVersionedFoldersWithAModLuaOnly) {
  // Of the staging folders, bar and bar_x lack a version, nomod_1 lacks a mod.lua and _hidden_1
  // begins with a kind prefix, so bar_3 and bar_1 remain.
  AddFolder("userdata/staging_area/bar", true);
  AddFolder("userdata/staging_area/bar_x", true);
  AddFolder("userdata/staging_area/nomod_1", false);
  AddFolder("userdata/staging_area/_hidden_1", true);
  AddFolder("userdata/staging_area/bar_3", true);
  AddFolder("userdata/staging_area/bar_1", true);
  // The same folder name in both places gives two separate mods, told apart by the "?" prefix.
  AddFolder("mods/bar_1", true);
  m_rep.Refresh({});
  EXPECT_EQ(Sorted(m_rep.GetMods()), (Mods{{"?bar", 1}, {"?bar", 3}, {"bar", 1}}));
  EXPECT_EQ(m_rep.GetStagingMods(), (Mods{{"?bar", 1}, {"?bar", 3}}));
  EXPECT_EQ(m_rep.GetModDir("?bar", 1), "userdata/staging_area/bar_1/");
}

TEST_F(ModRepTest, DlcsLeadTheModListAndStayOutOfTheUserMods) {
  AddFolder("mods/foo_1", true);
  // No dlcs folder is created: DLC entries come from this list, not from a scan of the disk.
  m_rep.SetDlcs({"base", "extra"});
  EXPECT_TRUE(m_rep.GetMods().empty()) << "the lists follow at the next refresh";
  m_rep.Refresh({});
  EXPECT_EQ(m_rep.GetDlcs(), (std::vector<std::string>{"base", "extra"}));
  EXPECT_EQ(m_rep.GetMods(), (Mods{{"_base", 1}, {"_extra", 1}, {"foo", 1}}));
  EXPECT_EQ(m_rep.GetUserMods(), (Mods{{"foo", 1}}));
  EXPECT_EQ(m_rep.GetModDir("_base", 1), "dlcs/base_1/");

  // Clearing the DLCs leaves the mod list as it was, still two DLCs and foo, until another
  // Refresh.
  m_rep.SetDlcs({});
  EXPECT_EQ(m_rep.GetMods().size(), 3u);
}

TEST_F(ModRepTest, WorkshopItemsAreModsOfVersionOne) {
  AddFolder("mods/foo_2", true);
  m_rep.Refresh({{"123", "W/123/"}});
  EXPECT_EQ(Sorted(m_rep.GetMods()), (Mods{{"*123", 1}, {"foo", 2}}));
  EXPECT_EQ(m_rep.GetUserMods(), m_rep.GetMods());
  EXPECT_TRUE(m_rep.GetStagingMods().empty());
  EXPECT_EQ(m_rep.GetModDir("*123", 1), "W/123/");
  EXPECT_EQ(m_rep.GetModUrl("*123", 1), "steam://url/CommunityFilePage/123");
  EXPECT_EQ(m_rep.GetWorkshopId("*123", 1), "123");
  std::string modId;
  EXPECT_TRUE(m_rep.IsModDirPath("W/123/res/a.lua", &modId));
  EXPECT_EQ(modId, "*123_1");
  // Other kinds have no workshop page and yield empty strings, even for mods that are not in the
  // list.
  for (const Mod& other : {Mod{"foo", 2}, Mod{"?bar", 1}, Mod{"_base", 1}}) {
    EXPECT_EQ(m_rep.GetModUrl(other.first, other.second), "") << other.first;
    EXPECT_EQ(m_rep.GetWorkshopId(other.first, other.second), "") << other.first;
  }

  // Each Refresh replaces the workshop items, so an id left out is gone from the list and its
  // folder can no longer be resolved.
  m_rep.Refresh({});
  EXPECT_EQ(m_rep.GetMods(), (Mods{{"foo", 2}}));
  EXPECT_THROW(m_rep.GetModDir("*123", 1), Exception);
}

TEST_F(ModRepTest, NoModFoldersListNothing) {
  // This folder has neither a version nor a mod.lua, and the mods and dlcs folders do not exist at
  // all; Refresh must cope with both.
  AddFolder("userdata/staging_area/plain", false);
  m_rep.SetDlcs({});
  m_rep.Refresh({});
  EXPECT_TRUE(m_rep.GetMods().empty());
  EXPECT_TRUE(m_rep.GetUserMods().empty());
  EXPECT_TRUE(m_rep.GetStagingMods().empty());
}

TEST_F(ModRepTest, EmptyNameHasNoWorkshopLink) {
  // An empty name raises here, unlike names of other kinds, which give an empty string.
  EXPECT_THROW(m_rep.GetModUrl("", 1), Exception);
  EXPECT_THROW(m_rep.GetWorkshopId("", 1), Exception);
}

TEST_F(ModRepTest, StateInfoByKind) {
  using Info = std::pair<std::string, std::string>;
  EXPECT_EQ(m_rep.GetModStateInfo("*123"), (Info{"Steam Workshop", "ui/steam_icon.tga"}));
  EXPECT_EQ(m_rep.GetModStateInfo("?bar"), (Info{"Staging area", "ui/staging_area_mod_icon.tga"}));
  // Anything without the "*" or "?" prefix falls into the last group, including DLCs and the empty
  // name.
  for (const char* name : {"foo", "_base", ""}) {
    EXPECT_EQ(m_rep.GetModStateInfo(name), (Info{"Manually installed", "ui/manaul_installed_mod_icon.tga"})) << name;
  }
}

// The sample game folder holds a mod in two versions, an unversioned one, the
// vehicle-stage mod and a staging-area mod.
TEST_F(ModRepTest, SampleGameFolderMods) {
  test_support::CopyFromGame(m_dir, {"mods", "dlcs", "userdata/staging_area"});
  m_rep.SetDlcs({"vandrelle_harbour"});
  m_rep.Refresh({});
  EXPECT_EQ(Sorted(m_rep.GetMods()), Sorted({{"_vandrelle_harbour", 1},
                                             {"classic_signs", -1},
                                             {"vandrelle_tram_pack", 1},
                                             {"vandrelle_tram_pack", 2},
                                             {"zentravo_vandrelle_vehicle_stage", 1},
                                             {"?work_in_progress", 1}}));
  for (const Mod& mod : m_rep.GetMods()) {
    // Unversioned mods are left out because they may be listed without a mod.lua.
    if (mod.second >= 0) {
      EXPECT_TRUE(boost::filesystem::exists(m_rep.GetModDir(mod) + "mod.lua")) << mod.first;
    }
  }
}

TEST(ModRepDeathTest, DuplicateWorkshopIdIsAnAssertion) {
  ModRep rep("userdata/staging_area/");
  // The statement runs in the death test's child process, so the redirection does not touch the
  // parent's output. The repeated id is fatal although the two folders differ.
  EXPECT_DEATH((dup2(2, 1), rep.Refresh({{"5", "W/5/"}, {"5", "V/5/"}})), "Assertion `pr2.second' failed.");
}

TEST(ModRepDeathTest, StagingFolderMustEndInASlash) {
  // Parentheses are escaped because the expected text is a regular expression.
  EXPECT_DEATH((dup2(2, 1), ModRep("userdata/staging_area")),
               "Assertion `!m_stagingPath.empty\\(\\) && m_stagingPath.back\\(\\) == '/'' failed.");
}

}  // namespace
