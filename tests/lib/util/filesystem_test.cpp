/*
 * Checks how resource names are turned into paths and how folder listings are merged across the
 * game folder, DLCs and mods. The fixture makes a temporary folder the working directory, so the
 * relative paths in the tests refer to files that Write has put there. A FileSystem from Make then
 * resolves names, from its file cache when BuildFileCache has filled one and otherwise by looking
 * through the mods. Order matters: the mods must be set before the cache is filled, and later
 * changes on disk do not alter cached answers.
 */
#include "lib/util/filesystem.h"

#include "lib/util/modrep.h"
#include "lib/core/exception.h"
#include "test_support.h"

#include <boost/exception/get_error_info.hpp>
#include <boost/filesystem/operations.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

using testing::ElementsAre;
using testing::UnorderedElementsAre;

namespace {

using Mod = FileSystem::Mod;
// What Resolve reports when no mod supplied the answer.
const Mod kNoMod("", -1);
// Name and number together give the folder: a leading underscore leads to dlcs/dlc1_1/, while the
// plain name below leads to mods/foo_2/.
const Mod kDlc("_dlc1", 1);
const Mod kFoo("foo", 2);

// A fresh game folder as the working directory, with a DLC and a mod.
class FileSystemTest : public testing::Test {
 protected:
  FileSystemTest() : m_cwd(m_dir.Path()), m_modRep("userdata/staging_area/") {}

  void Write(const std::string& path) { test_support::WriteFile(m_dir / path, "x"); }
  // Takes away the file alone; its parent folders stay behind.
  void Remove(const std::string& path) { boost::filesystem::remove(m_dir / path); }

  FileSystem Make(std::vector<Mod> mods, std::vector<std::string> hiddenDirs = {},
                  std::vector<std::string> hiddenFiles = {}) {
    // Hands over a pointer to the fixture's m_modRep, which outlives the FileSystem objects local
    // to a test.
    return FileSystem(&m_modRep, std::move(mods), std::move(hiddenDirs), std::move(hiddenFiles));
  }

  // Must be declared before m_cwd, which is built from its path; destruction runs in reverse, so
  // m_cwd goes first.
  test_support::TempDir m_dir;
  test_support::ScopedWorkingDir m_cwd;
  ModRep m_modRep;
};

TEST_F(FileSystemTest, ResolvesThroughTheModsLastToFirstThenTheGameFolder) {
  Write("mods/foo_2/res/a.tga");
  Write("dlcs/dlc1_1/res/a.tga");
  // Later in the list means higher priority, so kFoo is asked before kDlc.
  const FileSystem fs = Make({kDlc, kFoo});
  Mod mod;

  EXPECT_EQ(fs.Resolve("res/a.tga", true, &mod), "mods/foo_2/res/a.tga");
  EXPECT_EQ(mod, kFoo);

  Remove("mods/foo_2/res/a.tga");
  EXPECT_EQ(fs.Resolve("res/a.tga", true, &mod), "dlcs/dlc1_1/res/a.tga");
  EXPECT_EQ(mod, kDlc);

  Remove("dlcs/dlc1_1/res/a.tga");
  // No res/a.tga was written in the game folder: the fallback returns the name without checking
  // that a file exists.
  EXPECT_EQ(fs.Resolve("res/a.tga", true, &mod), "res/a.tga");
  EXPECT_EQ(mod, kNoMod);

  // A folder of that name counts as well.
  Write("mods/foo_2/res/a.tga/inside");
  EXPECT_EQ(fs.Resolve("res/a.tga", true, nullptr), "mods/foo_2/res/a.tga");
}

TEST_F(FileSystemTest, SetModsChangesWhatResolves) {
  Write("mods/foo_2/res/a.tga");
  FileSystem fs = Make({});
  EXPECT_EQ(fs.Resolve("res/a.tga", true, nullptr), "res/a.tga");
  fs.SetMods({kFoo});
  EXPECT_EQ(fs.Resolve("res/a.tga", true, nullptr), "mods/foo_2/res/a.tga");
}

TEST_F(FileSystemTest, WithoutSearchingModsNothingResolves) {
  Write("mods/foo_2/res/a.tga");
  Write("res/a.tga");
  // Starts with a mod that would be a wrong answer, so that the reset to kNoMod shows.
  Mod mod = kFoo;
  // With no cache built, passing false rules out the game folder as well, although res/a.tga
  // exists there.
  EXPECT_EQ(Make({kFoo}).Resolve("res/a.tga", false, &mod), "");
  EXPECT_EQ(mod, kNoMod);
}

TEST_F(FileSystemTest, FileCacheAnswersFirstWithTheLaterModWinning) {
  Write("mods/foo_2/res/a.tga");
  Write("dlcs/dlc1_1/res/a.tga");
  Write("dlcs/dlc1_1/res/d.tga");
  Write("res/a.tga");
  Write("res/g/b.tga");
  FileSystem fs = Make({kDlc, kFoo});
  // Collects files and folders below res/ from the mods and the game folder, which is why the
  // lookups in the loop succeed with false as the second argument.
  fs.BuildFileCache("res/");
  struct Case {
    const char* name;
    const char* path;
    Mod mod;
  };
  for (const Case& c :
       {Case{"res/a.tga", "mods/foo_2/res/a.tga", kFoo}, Case{"res/d.tga", "dlcs/dlc1_1/res/d.tga", kDlc},
        Case{"res/g/b.tga", "res/g/b.tga", kNoMod}, Case{"res/g", "res/g", kNoMod}}) {
    Mod mod = kFoo;
    EXPECT_EQ(fs.Resolve(c.name, false, &mod), c.path) << c.name;
    EXPECT_EQ(mod, c.mod) << c.name;
  }
  // Cached answers stand even when the files have changed since.
  Remove("mods/foo_2/res/a.tga");
  EXPECT_EQ(fs.Resolve("res/a.tga", true, nullptr), "mods/foo_2/res/a.tga");

  Write("mods/foo_2/res/new.tga");
  // A name the cache lacks gives an empty string when the mods are not searched. With true, the
  // disk is consulted and the miss is reported on standard output.
  EXPECT_EQ(fs.Resolve("res/new.tga", false, nullptr), "");
  testing::internal::CaptureStdout();
  EXPECT_EQ(fs.Resolve("res/new.tga", true, nullptr), "mods/foo_2/res/new.tga");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "res/new.tga not in file cache!\n");
}

TEST_F(FileSystemTest, ModsAreFixedOnceTheFileCacheHoldsAnything) {
  Write("res/a.tga");
  FileSystem fs = Make({});
  fs.BuildFileCache("no/such/folder/");  // nothing to walk: the mods may still change
  fs.SetMods({kFoo});
  fs.BuildFileCache("res/");
  // The cached paths were collected under the mod list of that moment, so a new list would leave
  // them out of step.
  EXPECT_DEATH((dup2(2, 1), fs.SetMods({})), "Assertion `m_fileCache.empty\\(\\)' failed.");
}

TEST_F(FileSystemTest, PrefixedNamesLookInTheModsPrefixFolderFirst) {
  Write("mods/foo_2/_prefix/res/textures/b.tga");
  const FileSystem fs = Make({kFoo});
  std::string marker = "stale";

  // The part between the marks names the mod's folder, which makes the path mods/foo_2/ + _prefix/
  // + res/textures/ + b.tga.
  EXPECT_EQ(fs.Resolve("res/textures/", "!mods/foo_2/!b.tga", &marker, true), "mods/foo_2/_prefix/res/textures/b.tga");
  EXPECT_EQ(marker, "!mods/foo_2/!");

  // Otherwise the plain resolution of the rest, which the active mods take part in.
  Remove("mods/foo_2/_prefix/res/textures/b.tga");
  // The marker is still reported although the prefix folder no longer has the file and the result
  // is the unchecked game path.
  EXPECT_EQ(fs.Resolve("res/textures/", "!mods/foo_2/!b.tga", &marker, true), "res/textures/b.tga");
  EXPECT_EQ(marker, "!mods/foo_2/!");
  Write("mods/foo_2/res/textures/b.tga");
  EXPECT_EQ(fs.Resolve("res/textures/", "!mods/foo_2/!b.tga", &marker, true), "mods/foo_2/res/textures/b.tga");

  EXPECT_EQ(fs.Resolve("res/textures/", "b.tga", &marker, true), "mods/foo_2/res/textures/b.tga");
  // A name without a prefix clears the marker, so nothing of the former call remains.
  EXPECT_EQ(marker, "");
}

TEST_F(FileSystemTest, NamesInWindows1252AreConvertedBeforeResolving) {
  // On disk the name is UTF-8, with the bytes C3 A9 for the letter that Windows-1252 writes as the
  // single byte E9.
  Write("mods/foo_2/res/caf\xC3\xA9.tga");
  const FileSystem fs = Make({kFoo});
  EXPECT_EQ(fs.Resolve("res/caf\xE9.tga", true, nullptr), "mods/foo_2/res/caf\xC3\xA9.tga");
  EXPECT_EQ(fs.Resolve("res/", "caf\xE9.tga", nullptr, true), "mods/foo_2/res/caf\xC3\xA9.tga");
}

// Resource names come from model files: bad ones are errors that name them.
TEST_F(FileSystemTest, EmptyAndMalformedNamesRaiseWithTheName) {
  const FileSystem fs = Make({kFoo});
  // The lambdas refer to fs, which has to live as long as this table. The name column is what the
  // exception must carry: the argument as passed, without the res/ folder.
  const struct {
    const char* name;
    std::function<void()> resolve;
    const char* message;
  } cases[] = {
      {"", [&] { fs.Resolve("", true, nullptr); }, "Empty resource name"},
      {"!x/!y", [&] { fs.Resolve("!x/!y", true, nullptr); }, "Prefixed resource name not allowed here: !x/!y"},
      {"", [&] { fs.Resolve("res/", "", nullptr, true); }, "Empty resource name"},
      {"!mods/foo_2", [&] { fs.Resolve("res/", "!mods/foo_2", nullptr, true); },
       "Malformed prefixed resource name: !mods/foo_2"},
      {"!!b.tga", [&] { fs.Resolve("res/", "!!b.tga", nullptr, true); }, "Malformed prefixed resource name: !!b.tga"},
      {"!", [&] { file_system::Split("!"); }, "Malformed prefixed resource name: !"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      c.resolve();
      ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
      EXPECT_EQ(*boost::get_error_info<error_infos::ErrorMessage>(e), c.message);
      ASSERT_NE(boost::get_error_info<error_infos::io::FileName>(e), nullptr);
      EXPECT_EQ(*boost::get_error_info<error_infos::io::FileName>(e), c.name);
    }
  }
}

TEST(FileSystemNamesTest, SplitAndJoin) {
  using Parts = std::pair<std::string, std::string>;
  EXPECT_EQ(file_system::Split("!x/!y"), Parts("x/", "y"));
  EXPECT_EQ(file_system::Split("y"), Parts("", "y"));
  EXPECT_EQ(file_system::Split("!x/!"), Parts("x/", ""));
  EXPECT_EQ(file_system::Join("x/", "y"), "!x/!y");
  EXPECT_EQ(file_system::Join("", "y"), "y");
  // Not the reverse of Split here: an empty name joins to an empty string and the prefix is
  // dropped.
  EXPECT_EQ(file_system::Join("x/", ""), "");
}

TEST_F(FileSystemTest, ListingsMergeTheGameFolderAndEveryModOnce) {
  Write("res/config/a.lua");
  Write("res/config/x.txt");
  Write("mods/foo_2/res/config/a.lua");
  Write("mods/foo_2/res/config/b.lua");
  Write("mods/foo_2/_prefix/res/config/c.lua");
  Write("mods/foo_2/_prefix/res/config/a.lua");
  const FileSystem fs = Make({kDlc, kFoo});  // the DLC has no such folder

  // a.lua lies in both the game folder and the mod but is listed once; x.txt fails the suffix.
  EXPECT_THAT(fs.GetFileNames("res/config/", ".lua", false, false), UnorderedElementsAre("a.lua", "b.lua"));
  // Prefixed names follow the merged names, duplicates and all.
  const std::vector<std::string> withPrefixes = fs.GetFileNames("res/config/", ".lua", false, true);
  // Two merged names come first and two prefixed ones after them, so the slice below starts at 2.
  // The order inside a group is left open.
  ASSERT_EQ(withPrefixes.size(), 4u);
  EXPECT_THAT(std::vector<std::string>(withPrefixes.begin() + 2, withPrefixes.end()),
              UnorderedElementsAre("!mods/foo_2/!a.lua", "!mods/foo_2/!c.lua"));

  Write("mods/foo_2/res/only_here/z.lua");
  // The game folder itself must contain the listed folder; a copy in a mod is not enough.
  EXPECT_THROW(fs.GetFileNames("res/only_here/", "", false, false), io::FileNotFoundException);
}

TEST_F(FileSystemTest, HiddenFoldersAndFilesApplyToTheGameFolderOnly) {
  Write("res/private/x.tga");
  Write("res/private/deeper/y.tga");
  Write("res/privately.tga");
  Write("res/secret.tga");
  Write("res/secret.tga.bak");
  Write("res/keep/z.tga");
  Write("mods/foo_2/res/private/m.tga");
  // Entries match whole path parts: res/private does not cover res/privately.tga, nor does
  // res/secret.tga cover res/secret.tga.bak.
  const FileSystem fs = Make({kFoo}, {"res/private"}, {"res/secret.tga"});

  // The first flag includes subfolders, with names relative to res/. private/m.tga comes from the
  // mod, where hiding has no effect.
  EXPECT_THAT(fs.GetFileNames("res/", ".tga", true, false),
              UnorderedElementsAre("privately.tga", "keep/z.tga", "private/m.tga"));
  EXPECT_THAT(fs.GetFileNames("res/", "", false, false), UnorderedElementsAre("privately.tga", "secret.tga.bak"));

  // A hidden folder hides what lies inside it, not its own name.
  EXPECT_THAT(fs.GetSubDirs("res/"), UnorderedElementsAre("private", "keep"));
  // The game folder has deeper in here, but it lies inside the hidden folder, so the list is
  // empty.
  EXPECT_THAT(fs.GetSubDirs("res/private/"), ElementsAre());
}

TEST_F(FileSystemTest, SubFoldersMergeAndMissingFoldersAreSkipped) {
  Write("res/models/model/a/x.mdl");
  Write("mods/foo_2/res/models/model/a/y.mdl");
  Write("mods/foo_2/res/models/model/b/z.mdl");
  Write("dlcs/dlc1_1/res/models/extra/c/w.mdl");
  const FileSystem fs = Make({kDlc, kFoo});
  EXPECT_THAT(fs.GetSubDirs("res/models/model/"), UnorderedElementsAre("a", "b"));
  // This folder exists in the DLC alone; unlike GetFileNames, GetSubDirs does not throw when the
  // game folder lacks it.
  EXPECT_THAT(fs.GetSubDirs("res/models/extra/"), ElementsAre("c"));
}

}  // namespace
