/*
 * Drives the open dialog with mouse clicks over a small folder tree and checks its lists, its
 * button and the file it reports. The dialog lists nothing until Refresh is called and a frame has
 * run, so the tests begin with these two steps. Folders and files are in separate lists, and the
 * files may spread over several columns. ClickItem runs the frames that a click needs before the
 * lists are read again.
 */
#include "ui/opendialog.h"

#include "ui_test_support.h"

#include "lib/ui/button.h"
#include "lib/ui/core.h"
#include "lib/ui/list.h"
#include "lib/util/modrep.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// The model dialog as the window's root over the UI fixture's game folder, with
// a bus below "vehicle/bus" and two files at the top.
class OpenDialogTest : public test_support::UiTest {
 protected:
  OpenDialogTest() {
    for (const char* file : {"vehicle/bus/my_bus.mdl", "a.mdl", "b.mdl"}) {
      test_support::WriteFile(std::string("res/models/model/") + file, "");
    }
    m_rep.Refresh({});
    m_dialog = new UI::OpenDialog(m_rep, "res/models/model/", {".mdl"}, 5, false, true, nullptr);
    SetRoot(m_dialog);
  }

  // A click on the centre of a list's item, then the frames that run the queued
  // refresh and lay the new items out.
  void ClickItem(UI::List* list, int index, bool twice = false) {
    // Copied before the click, as the item may be gone once the lists are refreshed.
    const UI::CRect rect = list->GetItem(index)->GetRect();
    const int x = rect.x + rect.width / 2;
    const int y = rect.y + rect.height / 2;
    MoveMouse(x, y);
    Click(x, y);
    // No frame runs between the clicks, so the second meets the same item before the queued
    // refresh.
    if (twice) Click(x, y);
    Frame(m_time += 16667);
    Frame(m_time += 16667);
  }

  std::vector<std::string> Entries() const { return m_dialog->GetListing().GetEntries(); }

  ModRep m_rep{"userdata/staging_area/"};
  UI::OpenDialog* m_dialog = nullptr;
  std::int64_t m_time = 0;
};

TEST_F(OpenDialogTest, ShowsNothingUntilRefreshedAndOpenStaysDisabledUntilAFileIsSelected) {
  Frame(0);
  EXPECT_EQ(m_dialog->GetEntryList()->NumItems(), 0);
  EXPECT_FALSE(m_dialog->GetOpenButton()->IsEnabled());
  m_dialog->Refresh();
  Frame(m_time += 16667);
  EXPECT_EQ(m_dialog->GetEntryList()->NumItems(), 2);  // ".." and "vehicle"
  EXPECT_EQ(m_dialog->GetFileLists()[0]->NumItems(), 2);
  EXPECT_EQ(m_dialog->GetSelectedIndex(), -1);
  // With no file selected the name is empty and the pair is not written, so a caller has to test
  // the name before using the pair.
  std::pair<std::string, int> mod("untouched", 7);
  EXPECT_EQ(m_dialog->GetSelectedFileName(mod), "");
  EXPECT_EQ(mod.first, "untouched");

  ClickItem(m_dialog->GetFileLists()[0], 1);
  DrawFrame();
  SaveFrame("vandrelle_open_dialog.png");
  EXPECT_TRUE(m_dialog->GetOpenButton()->IsEnabled());
  EXPECT_EQ(m_dialog->GetSelectedIndex(), 1);
  m_dialog->Refresh();
  // The button is off at once, with no frame in between.
  EXPECT_FALSE(m_dialog->GetOpenButton()->IsEnabled());
}

TEST_F(OpenDialogTest, ClickingFoldersNavigatesAndADoubleClickOpensTheFile) {
  std::vector<std::pair<std::string, std::pair<std::string, int>>> opened;
  m_dialog->ConnectOpen(
      [&](const std::string& name, const std::pair<std::string, int>& mod) { opened.emplace_back(name, mod); });
  m_dialog->Refresh();
  Frame(0);
  // Index 0 is "..", so the first folder is at 1.
  ClickItem(m_dialog->GetEntryList(), 1);  // vehicle
  EXPECT_EQ(Entries(), (std::vector<std::string>{"..", "bus"}));
  ClickItem(m_dialog->GetEntryList(), 1);  // bus
  ASSERT_EQ(m_dialog->GetFileLists()[0]->NumItems(), 1);
  ClickItem(m_dialog->GetFileLists()[0], 0, true);
  ASSERT_EQ(opened.size(), 1u);
  // The name is the path below the dialog's root folder, including the folders walked through.
  EXPECT_EQ(opened[0].first, "vehicle/bus/my_bus.mdl");
  EXPECT_EQ(opened[0].second, std::make_pair(std::string(), 0));

  // Up twice, and from the top to the mod list.
  ClickItem(m_dialog->GetEntryList(), 0);
  ClickItem(m_dialog->GetEntryList(), 0);
  ClickItem(m_dialog->GetEntryList(), 0);
  // An index of -1 means that the list of mods is shown instead of a folder.
  EXPECT_EQ(m_dialog->GetListing().GetModIndex(), -1);
  EXPECT_EQ(Entries().front(), "(base)");
}

TEST_F(OpenDialogTest, AFileSelectedInOneColumnDeselectsTheOthers) {
  // Counting from 100 gives every name three digits, so text order is number order: f100 to f139.
  // Forty files fill one column of 30 and leave 10 for the next.
  for (int k = 0; k < 40; ++k)
    test_support::WriteFile("res/models/model/many/f" + std::to_string(100 + k) + ".mdl", "");
  m_dialog->Refresh();
  Frame(0);
  ClickItem(m_dialog->GetEntryList(), 1);  // "..", "many", "vehicle"
  ASSERT_EQ(m_dialog->GetFileLists()[0]->NumItems(), 30);
  ASSERT_EQ(m_dialog->GetFileLists()[1]->NumItems(), 10);
  m_dialog->GetFileLists()[0]->Select(4, true);
  m_dialog->GetFileLists()[1]->Select(2, true);
  EXPECT_EQ(m_dialog->GetFileLists()[0]->GetSelected(), -1);
  // The selected index runs on through the columns: 30 files in the first plus index 2 in the
  // second gives 32, which is f132.
  EXPECT_EQ(m_dialog->GetSelectedIndex(), 32);
  EXPECT_TRUE(m_dialog->GetOpenButton()->IsEnabled());
  std::pair<std::string, int> mod;
  EXPECT_EQ(m_dialog->GetSelectedFileName(mod), "many/f132.mdl");
}

}  // namespace
