/*
 * Checks the listing behind the open dialog on real files in a temporary folder that serves as the
 * working directory. A test puts files and mods on disk, refreshes the mod repository where mods
 * matter, then moves through the listing by entry index. SelectEntry changes the place and Refresh
 * reads it, so the tests pair the two before they look at entries, files or labels. Indices depend
 * on the level: below the top, and at the top when the mod list is offered, ".." is one of the
 * sorted entries.
 */
#include "ui/opendialoglisting.h"

#include "test_support.h"

#include "lib/util/modrep.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using test_support::WriteFile;
using Strings = std::vector<std::string>;

// An empty game folder of its own as the working directory, with mods made on
// demand.
class OpenDialogListingTest : public testing::Test {
 protected:
  // The folder carries its parent and version, so "mods/my_mod_1" becomes the mod {"my_mod", 1}.
  // The repository knows it after its next Refresh.
  void AddMod(const std::string& folder) {
    WriteFile(m_dir / (folder + "/mod.lua"), "function data() return {} end\n");
  }
  // Empty content is enough, since these tests look at names and paths.
  void AddFile(const std::string& path) { WriteFile(m_dir / path, ""); }

  // The model dialog: ".mdl" files in five columns, back to the mod list from the top.
  UI::OpenDialogListing ModelListing() {
    // The first flag is off, so a label is the bare name without folder and extension. With the
    // flag on, as in the texture test below, it is the whole path.
    return UI::OpenDialogListing(m_rep, "res/models/model/", {".mdl"}, 5, false, true);
  }

  // Labels come in the order of GetFiles, so one index serves for both.
  Strings Labels(const UI::OpenDialogListing& listing) const {
    Strings labels;
    for (int k = 0; k < static_cast<int>(listing.GetFiles().size()); ++k) labels.push_back(listing.GetFileLabel(k));
    return labels;
  }

  // The order of these members matters: m_cwd is built from m_dir and destroyed before it, and
  // m_rep is given a path relative to that working directory.
  test_support::TempDir m_dir;
  test_support::ScopedWorkingDir m_cwd{m_dir.Path()};
  ModRep m_rep{"userdata/staging_area/"};
};

// The first character of the identifier picks the label: none at all for the game, "_" for a DLC,
// whose version is dropped, and "?" for a staging mod. A leading "*" is kept as part of the name.
TEST(OpenDialogModLabelTest, EachKindOfModHasItsLabel) {
  EXPECT_EQ(UI::GetModLabel({"", 0}), "(base)");
  EXPECT_EQ(UI::GetModLabel({"_x", 1}), "(dlc) x");
  EXPECT_EQ(UI::GetModLabel({"?x", 3}), "(staging) x_3");
  EXPECT_EQ(UI::GetModLabel({"id", 2}), "id_2");
  EXPECT_EQ(UI::GetModLabel({"*123", 1}), "*123_1");
}

TEST_F(OpenDialogListingTest, TheGameComesFirstThenTheDlcsThenTheModsEachByLowercasedNameAndVersion) {
  for (const char* folder :
       {"mods/Zeta_1", "mods/alpha_2", "mods/alpha_1", "userdata/staging_area/beta_0", "dlcs/zz_1", "dlcs/Aa_1"}) {
    AddMod(folder);
  }
  // DLCs are named without the version of their folder: "zz" goes with "dlcs/zz_1".
  m_rep.SetDlcs({"zz", "Aa"});
  m_rep.Refresh({});
  UI::OpenDialogListing listing = ModelListing();
  listing.Refresh();
  ASSERT_TRUE(listing.SelectEntry(0));  // ".." at the top of the game folder
  listing.Refresh();
  // -1 is the level of the mod list, above every mod.
  EXPECT_EQ(listing.GetModIndex(), -1);
  // By identifier: the staging mod's "?beta" sorts before "alpha".
  EXPECT_EQ(listing.GetEntries(),
            (Strings{"(base)", "(dlc) Aa", "(dlc) zz", "(staging) beta_0", "alpha_1", "alpha_2", "Zeta_1"}));
  EXPECT_TRUE(listing.GetFiles().empty());
  // Mods and entries share their order: the game is 0, the DLCs 1 and 2, the staging mod 3, so 4
  // is alpha_1. The game's own folder has no prefix.
  EXPECT_EQ(listing.GetMods()[4].folder.generic_string(), "mods/alpha_1/res/models/model/");
  EXPECT_EQ(listing.GetMods()[0].folder.generic_string(), "res/models/model/");
}

TEST_F(OpenDialogListingTest, FoldersAndFilesWithExactlyTheExtensionSortedCaseInsensitively) {
  // Each folder exists through the file put into it.
  for (const char* folder : {"beta", "Alpha", "delta", "-x"})
    AddFile(std::string("res/models/model/") + folder + "/keep");
  for (const char* file : {"b.mdl", "A.mdl", "c.mdl", "Bus.MDL", "d.mdl.bak", "noext", ".mdl"}) {
    AddFile(std::string("res/models/model/") + file);
  }
  UI::OpenDialogListing listing = ModelListing();
  listing.Refresh();
  // "-" sorts before ".", and ".." with the folders.
  EXPECT_EQ(listing.GetEntries(), (Strings{"-x", "..", "Alpha", "beta", "delta"}));
  // ".mdl" is listed with an empty label, which sorts first. "Bus.MDL" is left out because the
  // extension is compared with its case.
  EXPECT_EQ(Labels(listing), (Strings{"", "A", "b", "c"}));
  EXPECT_EQ(listing.GetFiles()[1].generic_string(), "res/models/model/A.mdl");
}

TEST_F(OpenDialogListingTest, FilesFillColumnsOfThirtyAndTheLastColumnTakesTheRest) {
  UI::OpenDialogListing listing = ModelListing();
  for (int files : {30, 130}) {
    for (int k = 0; k < files; ++k) {
      // Padding to three digits, as in f007 or f042, makes name order equal number order. The
      // second pass writes the first 30 files again, so the folder ends up with 130 and not 160.
      AddFile("res/models/model/f" + std::string(k < 10 ? "00" : k < 100 ? "0" : "") + std::to_string(k) + ".mdl");
    }
    listing.Refresh();
    ASSERT_EQ(static_cast<int>(listing.GetFiles().size()), files);
    EXPECT_EQ(listing.GetFileColumn(29), 0);
    if (files == 30) continue;
    EXPECT_EQ(listing.GetFileColumn(30), 1);
    EXPECT_EQ(listing.GetFileColumn(119), 3);
    // The column is the index divided by 30: 119 gives 3, and 120 to 129 give 4, the last of the
    // five.
    EXPECT_EQ(listing.GetFileColumn(120), 4);
    EXPECT_EQ(listing.GetFileColumn(129), 4);
  }
  // 129 / 30 would be 4, but with one column the last is 0. This listing is never refreshed, so
  // the answer rests on the index and the number of columns alone.
  UI::OpenDialogListing oneColumn(m_rep, "res/models/model/", {".mdl"}, 1, false, false);
  EXPECT_EQ(oneColumn.GetFileColumn(129), 0);
}

TEST_F(OpenDialogListingTest, NavigationGoesDownUpAndFromTheTopToTheModListAndBack) {
  AddFile("res/models/model/vehicle/bus/my_bus.mdl");
  UI::OpenDialogListing listing = ModelListing();
  listing.Refresh();
  ASSERT_EQ(listing.GetEntries(), (Strings{"..", "vehicle"}));
  // An index out of range is refused and leaves the place as it was.
  EXPECT_FALSE(listing.SelectEntry(-1));
  listing.SelectEntry(1);
  listing.Refresh();
  EXPECT_EQ(listing.GetSubDir().generic_string(), "vehicle");
  ASSERT_EQ(listing.GetEntries(), (Strings{"..", "bus"}));
  listing.SelectEntry(1);
  listing.Refresh();
  ASSERT_EQ(Labels(listing), Strings{"my_bus"});
  // Filled beforehand to show that GetFileName overwrites the mod, with {"", 0} for a file of the
  // game.
  std::pair<std::string, int> mod("untouched", 9);
  EXPECT_EQ(listing.GetFileName(0, mod), "vehicle/bus/my_bus.mdl");
  EXPECT_EQ(mod, std::make_pair(std::string(), 0));

  listing.SelectEntry(0);  // ".."
  listing.Refresh();
  EXPECT_EQ(listing.GetSubDir().generic_string(), "vehicle");
  listing.SelectEntry(0);
  listing.Refresh();
  EXPECT_TRUE(listing.GetSubDir().empty());
  listing.SelectEntry(0);
  listing.Refresh();
  EXPECT_EQ(listing.GetModIndex(), -1);
  ASSERT_EQ(listing.GetEntries().front(), "(base)");
  listing.SelectEntry(0);
  listing.Refresh();
  // Entry 0 of the mod list is the game, and entering it starts at its top folder.
  EXPECT_EQ(listing.GetModIndex(), 0);
  EXPECT_EQ(listing.GetEntries(), (Strings{"..", "vehicle"}));
}

TEST_F(OpenDialogListingTest, AModsFileIsNamedRelativeToTheModWithTheMod) {
  AddMod("mods/my_mod_1");
  AddFile("mods/my_mod_1/res/models/model/vehicle/bus/my_bus.mdl");
  m_rep.Refresh({});
  UI::OpenDialogListing listing = ModelListing();
  listing.Refresh();
  listing.SelectEntry(0);  // to the mod list
  listing.Refresh();
  ASSERT_EQ(listing.GetEntries(), (Strings{"(base)", "my_mod_1"}));
  // Entry 1 is the mod here; inside it ".." takes entry 0, so the single folder of each level is
  // entry 1 again.
  listing.SelectEntry(1);
  listing.Refresh();
  listing.SelectEntry(1);  // vehicle
  listing.Refresh();
  listing.SelectEntry(1);  // bus
  listing.Refresh();
  std::pair<std::string, int> mod;
  ASSERT_EQ(listing.GetFiles().size(), 1u);
  EXPECT_EQ(listing.GetFileName(0, mod), "vehicle/bus/my_bus.mdl");
  EXPECT_EQ(mod, std::make_pair(std::string("my_mod"), 1));
}

TEST_F(OpenDialogListingTest, WithoutTheModListTheTopFolderOffersNoWayUp) {
  AddFile("res/textures/ui/x.tga");
  AddFile("res/textures/ui/y.dds");
  AddFile("res/textures/ui/z.png");
  UI::OpenDialogListing listing(m_rep, "res/textures/", {".tga", ".hdr", ".dds"}, 1, true, false);
  listing.Refresh();
  EXPECT_EQ(listing.GetEntries(), Strings{"ui"});
  // Without ".." at the top, the first folder is entry 0.
  listing.SelectEntry(0);
  listing.Refresh();
  EXPECT_EQ(listing.GetEntries(), Strings{".."});
  // "z.png" is missing because its extension is not among the three given.
  EXPECT_EQ(Labels(listing), (Strings{"res/textures/ui/x.tga", "res/textures/ui/y.dds"}));
}

TEST_F(OpenDialogListingTest, AMissingFolderListsNothingButTheWayUp) {
  UI::OpenDialogListing listing = ModelListing();
  listing.Refresh();
  EXPECT_EQ(listing.GetEntries(), Strings{".."});
  EXPECT_TRUE(listing.GetFiles().empty());
}

TEST_F(OpenDialogListingTest, AFolderThatCannotBeListedListsNothingAndSaysWhy) {
  AddFile("res/models/model/vehicle/a.mdl");
  UI::OpenDialogListing listing = ModelListing();
  listing.Refresh();
  // Selecting works on the entries read before; the disk is not read again until the Refresh
  // below.
  listing.SelectEntry(1);
  // The folder turns into a file before the listing: it exists but cannot be listed.
  boost::filesystem::remove_all(m_dir / "res/models/model/vehicle");
  AddFile("res/models/model/vehicle");
  testing::internal::CaptureStderr();
  listing.Refresh();
  const std::string err = testing::internal::GetCapturedStderr();
  // Searching backwards from position 0 can match at the start alone, so this tests the beginning
  // of the message.
  EXPECT_EQ(err.rfind("filesystem error: ", 0), 0u) << err;
  EXPECT_NE(err.find("res/models/model/vehicle"), std::string::npos) << err;
  EXPECT_EQ(listing.GetEntries(), Strings{".."});
  EXPECT_TRUE(listing.GetFiles().empty());
}

TEST(OpenDialogListingDeathTest, AListingNeedsAColumn) {
  ModRep rep("userdata/staging_area/");
  // The death test matches what the child process writes to stderr. dup2 sends its stdout there
  // too, so the assertion text is found on either stream.
  EXPECT_DEATH((dup2(2, 1), UI::OpenDialogListing(rep, "res/", {".mdl"}, 0, false, false)), "m_numLists > 0");
}

}  // namespace
