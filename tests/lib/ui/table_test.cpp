/*
 * Drives a two-column table with simulated mouse, wheel, key and text input and checks selection,
 * hover, activation, scrolling and row deletion. The fixture builds the table, focuses its scroll
 * area and records the indexes that three signals announce. Tests feed input, run frames on a
 * clock they advance by hand, and then read the records, the cell rectangles or the pixels.
 */
#include "lib/ui/table.h"

#include "lib/ui/contentview.h"
#include "lib/ui/scrollarea.h"
#include "lib/ui/tablelayout.h"
#include "lib/ui/textview.h"
#include "lib/ui/ui_util.h"
#include "lib/util/lang_util.h"
#include "placed_test_support.h"

#include <SDL_keycode.h>
#include <boost/locale/generator.hpp>
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

namespace {

using test_support::ExpectPixel;
using UI::CComponent;
using UI::CRect;
using UI::Table;
using UI::TextView;

// A table of two columns at (10, 10), 200 wide and height high, one row per
// text (the text, then its length), over a root that logs the keys it gets.
class TableTest : public test_support::PlacedTest {
 protected:
  static void SetUpTestSuite() { lang_util::SetLocale(boost::locale::generator()("en_US.utf8")); }

  Table* Make(const std::vector<std::string>& texts, int height, bool selectable = true, bool rowMode = true) {
    TakeKeys(m_root, "root");
    m_table = Place(new Table(2, selectable, rowMode, false), CRect(10, 10, 200, height));
    // Caps the height, so that rows beyond it have to be scrolled to.
    m_table->SetMaximumSize(CVec2i(200, height));
    for (const std::string& text : texts) {
      m_table->AddRow({new TextView(text), new TextView(std::to_string(text.size()))});
    }
    m_table->ConnectSelectionChanged([this](int index) { m_selections.push_back(index); });
    m_table->ConnectActivated([this](int index) { m_activations.push_back(index); });
    m_table->ConnectHoverChanged([this](int index) { m_hovers.push_back(index); });
    // The scroll area takes the keys for the table, so it needs the focus before a test types.
    Core().SetFocus(m_table->GetScrollArea());
    // Parks the pointer outside the table, so that a test starts without a hovered row.
    MoveMouse(500, 500);
    Frames();
    return m_table;
  }
  void Frames() {
    // The assignment in the argument moves the shared clock on, so each frame gets a later time
    // than the one before.
    for (int i = 0; i < 2; ++i) Frame(m_time += 1000);
  }
  // Runs a frame after each key, so one key's effect is in place before the next is typed.
  void Keys(const std::vector<int>& keys) {
    for (int key : keys) {
      TypeKey(key);
      Frame(m_time += 1000);
    }
  }
  void Type(const std::string& text) {
    TypeText(text);
    Frame(m_time += 1000);
  }
  // A press and release at the point, moving there first.
  void ClickAt(int x, int y) {
    MoveMouse(x, y);
    Click(x, y);
    Frame(m_time += 1000);
  }
  // The rectangle comes from the last layout; run a frame after a change before relying on it.
  CRect Cell(int row, int col) const { return m_table->GetItem(row, col)->GetRect(); }
  // Swapping empties the record, so the next call returns only what was announced since.
  std::vector<int> TakeSelections() {
    std::vector<int> s;
    s.swap(m_selections);
    return s;
  }

  Table* m_table = nullptr;
  std::vector<int> m_selections;
  std::vector<int> m_activations;
  std::vector<int> m_hovers;
  std::int64_t m_time = 1000000;
};

const std::vector<std::string> kFruit = {"Apple", "Banana", "Avocado"};

TEST_F(TableTest, APressSelectsARowAndMarksItsCellsAndTheMouseHovers) {
  Make(kFruit, 100);
  const CRect banana = Cell(1, 1);  // the second column is part of the row too
  MoveMouse(banana.x + 2, banana.y + 2);
  Frame(m_time += 1000);
  EXPECT_EQ(m_table->GetHover(), 1);
  ClickAt(banana.x + 2, banana.y + 2);
  EXPECT_EQ(TakeSelections(), std::vector<int>{1});
  EXPECT_TRUE(m_table->GetItem(1, 0)->GetComponentFlag(UI::ACTIVE_SELF));
  EXPECT_TRUE(m_table->GetItem(1, 1)->GetComponentFlag(UI::ACTIVE_SELF));
  ClickAt(Cell(2, 0).x + 2, Cell(2, 0).y + 2);
  // Selecting another row takes the mark off the cells of the old one.
  EXPECT_FALSE(m_table->GetItem(1, 0)->GetComponentFlag(UI::ACTIVE_SELF));
  EXPECT_EQ(m_table->GetSelected(), 2);
  MoveMouse(500, 500);  // out of the scroll area
  Frame(m_time += 1000);
  EXPECT_EQ(m_table->GetHover(), -1);
  // Between two cells the core sends a leave up the whole old chain, which
  // clears the hover before the move onto the next row sets it.
  EXPECT_EQ(m_hovers, (std::vector<int>{1, -1, 2, -1}));
}

TEST_F(TableTest, BandsSplitTheGapsBetweenRows) {
  Make(kFruit, 100);
  // The style's row gap is 2: the first pixel of a gap is the row above's, the
  // second the row below's.
  const int gapTop = Cell(0, 0).y + m_table->GetTableLayout()->GetRowHeight(0);
  ASSERT_EQ(Cell(1, 0).y, gapTop + 2);
  ClickAt(20, gapTop);
  EXPECT_EQ(m_table->GetSelected(), 0);
  ClickAt(20, gapTop + 1);
  EXPECT_EQ(m_table->GetSelected(), 1);
  m_table->GetInstanceStyle().secondaryColor = CVec4f(1.0f, 0.0f, 0.0f, 1.0f);
  m_table->GetInstanceStyle().tertiaryColor = CVec4f(0.0f, 0.0f, 1.0f, 1.0f);
  // The colours set on the instance style are picked up here, before the frame is drawn.
  m_table->ComputeStyles();
  // Clears the selection, so that the pixels below show the plain row colours. These alternate:
  // rows 0 and 2 use secondaryColor, row 1 tertiaryColor. False keeps the change unannounced.
  m_table->Select(-1, false);
  DrawFrame();
  ExpectPixel(Pixel(150, gapTop), {255, 0, 0, 255}, "gap, upper half");
  ExpectPixel(Pixel(150, gapTop + 1), {0, 0, 255, 255}, "gap, lower half");
  ExpectPixel(Pixel(150, Cell(2, 0).y + 3), {255, 0, 0, 255}, "third row");
}

TEST_F(TableTest, KeysWalkTheRowsWhoseFirstCellIsUsable) {
  Make({"a", "b", "c", "d"}, 100);
  Keys({SDLK_UP});
  EXPECT_TRUE(TakeSelections().empty());
  m_table->GetItem(1, 0)->SetEnabled(false);
  m_table->GetItem(3, 1)->SetEnabled(false);  // only the first cell counts
  // Down without a selection takes row 0, the next Down skips disabled row 1 to 2, then comes 3.
  // Up gives 2, End 3 and Home 0.
  Keys({SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_UP, SDLK_END, SDLK_HOME});
  EXPECT_EQ(TakeSelections(), (std::vector<int>{0, 2, 3, 2, 3, 0}));
  TakeLog();
  Keys({SDLK_LEFT, SDLK_RIGHT, SDLK_SPACE, SDLK_RETURN, SDLK_KP_ENTER});
  // Space, Return and keypad Enter each activate the selected row 0; Left and Right do nothing in
  // row mode.
  EXPECT_EQ(m_activations, (std::vector<int>{0, 0, 0}));
  // Only key releases travel on to the root; the presses are consumed, even those without effect.
  for (const std::string& line : TakeLog()) EXPECT_NE(line.find(" up"), std::string::npos) << line;
  // A press still selects a row whose first cell is disabled.
  ClickAt(Cell(1, 1).x + 2, Cell(1, 1).y + 2);
  EXPECT_EQ(m_table->GetSelected(), 1);
}

TEST_F(TableTest, PageDownWithoutARowFarEnoughSelectsTheLast) {
  std::vector<std::string> texts;
  for (int i = 0; i < 20; ++i) texts.push_back("row " + std::to_string(i));
  Make(texts, 100);
  Keys({SDLK_END, SDLK_PAGEDOWN});
  EXPECT_EQ(m_table->GetSelected(), 19);
  Keys({SDLK_HOME, SDLK_PAGEDOWN});
  const int page = m_table->GetSelected();
  // A page is 7/8 of the height, here 700 / 8 = 87 in integers. The first row at least that far
  // down is chosen, so the row before it must be nearer.
  EXPECT_GE(Cell(page, 0).y - Cell(0, 0).y, 7 * 100 / 8);
  EXPECT_LT(Cell(page - 1, 0).y - Cell(0, 0).y, 7 * 100 / 8);
  Keys({SDLK_PAGEUP});
  EXPECT_EQ(m_table->GetSelected(), 0);
}

TEST_F(TableTest, TypeAheadSelectsTheNextRowStartingWithTheText) {
  Make(kFruit, 100);
  m_table->Select(0, false);
  // The search begins after the selected row: from Apple it passes Banana and finds Avocado. The
  // second A wraps round to Apple. Case is ignored, as the lower-case b shows.
  Type("A");
  EXPECT_EQ(m_table->GetSelected(), 2);
  Type("A");
  EXPECT_EQ(m_table->GetSelected(), 0);
  Type("b");
  EXPECT_EQ(m_table->GetSelected(), 1);
  Type(" ");  // Space activates through its key; as text it is ignored
  EXPECT_EQ(m_table->GetSelected(), 1);
  m_table->GetItem(0, 0)->SetVisible(false, true);
  Type("a");
  EXPECT_EQ(m_table->GetSelected(), 2);
  Type("a");  // Apple is hidden: Avocado stays
  EXPECT_EQ(m_table->GetSelected(), 2);
}

TEST_F(TableTest, TheWheelAndTheKeysScrollAShortTableAndTheHeaderFollowsSideways) {
  Make(kFruit, 30);
  const int contentHeight = m_table->GetScrollArea()->GetContent()->GetPreferredSize().y;
  MoveMouse(50, 25);
  TurnWheel(0, -1);
  Frames();
  // Scrolling down makes the position negative. One notch moves 40 pixels but stops where the
  // content's end meets the view's: for a content height of 60 that would be 30 - 60 = -30.
  EXPECT_EQ(m_table->GetScrollArea()->GetScrollPosition().y, std::max(-40, 30 - contentHeight));
  Keys({SDLK_HOME});
  Frames();
  EXPECT_EQ(m_table->GetSelected(), 0);
  EXPECT_EQ(m_table->GetScrollArea()->GetScrollPosition().y, 0);
  Keys({SDLK_DOWN, SDLK_DOWN});
  Frames();
  EXPECT_EQ(m_table->GetSelected(), 2);
  EXPECT_EQ(m_table->GetScrollArea()->GetScrollPosition().y, 30 - contentHeight);
  m_table->SetHeader({new TextView("Name"), new TextView("Length")});
  // Makes the columns wider than the 200 pixel view, so there is something to scroll sideways.
  m_table->SetMinColWidth(0, 400);
  Frames();
  m_table->GetScrollArea()->SetScrollPosition(CVec2i(-30, 0));
  Frames();
  auto* header = dynamic_cast<CComponent*>(m_table->GetHeader()->GetContent());
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(header->GetContentOffset().x, -30);
  EXPECT_EQ(header->GetChild(0)->GetRect().x, Cell(0, 0).x);
  EXPECT_EQ(header->GetChild(1)->GetRect().x, Cell(0, 1).x);
}

TEST_F(TableTest, APassiveTableInstallsNoHandlers) {
  // The third argument, selectable, is false: clicks and hovering then leave both indexes at -1.
  Make(kFruit, 30, false);
  ClickAt(Cell(1, 0).x + 2, Cell(1, 0).y + 2);
  EXPECT_EQ(m_table->GetSelected(), -1);
  EXPECT_EQ(m_table->GetHover(), -1);
  Keys({SDLK_DOWN});  // the scroll area's own keys: it scrolls
  EXPECT_LT(m_table->GetScrollArea()->GetScrollPosition().y, 0);
  EXPECT_TRUE(TakeSelections().empty());
}

TEST_F(TableTest, DeletingTheRowsAroundTheSelectionClearsIt) {
  Make({"a", "b", "c", "d"}, 100);
  m_table->Select(2, false);
  m_table->DeleteRows(0, 1, true);  // outside: the index stays
  EXPECT_EQ(m_table->GetSelected(), 2);
  // Three rows are left. The range excludes its end, so rows 1 and 2 go, the selected one among
  // them; false clears the selection without announcing it.
  m_table->DeleteRows(1, 3, false);
  EXPECT_EQ(m_table->GetSelected(), -1);
  EXPECT_TRUE(TakeSelections().empty());
  m_table->Select(0, false);
  m_table->Clear(true);
  EXPECT_EQ(TakeSelections(), std::vector<int>{-1});
  // No row is left, so even index 0 is out of range. The limit is the row count in row mode and
  // the column count otherwise.
  EXPECT_DEATH((dup2(2, 1), m_table->Select(0, false)),
               "Assertion `index < \\(m_rowMode \\? m_tableLayout->GetNumRows\\(\\) : "
               "m_tableLayout->GetNumCols\\(\\)\\)' failed");
}

TEST_F(TableTest, ColumnModeWalksColumnsAndKeepsTheComponentsOwnFlags) {
  Make(kFruit, 100, true, false);
  // Right selects column 0, then 1; Down and Page Down select nothing, and Left returns to 0.
  Keys({SDLK_RIGHT, SDLK_RIGHT, SDLK_DOWN, SDLK_PAGEDOWN, SDLK_LEFT});
  EXPECT_EQ(TakeSelections(), (std::vector<int>{0, 1, 0}));
  for (int row = 0; row < 3; ++row) EXPECT_TRUE(m_table->GetItem(row, 0)->GetComponentFlag(UI::ACTIVE_SELF));
  m_table->SetComponentFlag(UI::NO_KEYBOARD_NAVIGATION, true);  // the component's own
  EXPECT_TRUE(m_table->GetComponentFlag(UI::NO_KEYBOARD_NAVIGATION));
  // With the flag set Right no longer moves the selection, while Return still activates column 0.
  Keys({SDLK_RIGHT, SDLK_RETURN});
  EXPECT_EQ(m_table->GetSelected(), 0);
  EXPECT_EQ(m_activations, std::vector<int>{0});
}

}  // namespace
