#include "lib/ui/list.h"

#include "lib/ui/boxlayout.h"
#include "lib/ui/textview.h"
#include "lib/ui/ui_util.h"
#include "lib/util/lang_util.h"
#include "placed_test_support.h"

#include <boost/locale/generator.hpp>

#include <SDL_keyboard.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

namespace {

using UI::CComponent;
using UI::CRect;
using UI::List;

// An item as the dialogs make them: a text view in a padded view.
CComponent* TextItem(const std::string& text) { return UI::CreatePaddedView(new UI::TextView(text), 2, 2, 2, 2); }

// A vertical list of the given texts at (10, 10), 200 wide and height high, with
// the focus, over a root that logs the keys it gets.
class ListTest : public test_support::PlacedTest {
 protected:
  // Type-ahead compares under the formatting locale, which the program sets at start.
  static void SetUpTestSuite() { lang_util::SetLocale(boost::locale::generator()("en_US.utf8")); }

  List* Make(const std::vector<std::string>& texts, int height, bool striped = false, int orientation = 1,
             bool deselectHidden = false) {
    TakeKeys(m_root, "root");
    m_list = Place(new List(striped, orientation, deselectHidden), CRect(10, 10, 200, height));
    m_list->SetMaximumSize(CVec2i(200, height));
    for (const std::string& text : texts) m_list->AddItem(TextItem(text));
    m_list->ConnectSelectionChanged([this](int index) { m_selections.push_back(index); });
    m_list->ConnectActivated([this](int index) { m_activations.push_back(index); });
    Core().SetFocus(m_list);
    MoveMouse(500, 500);
    Frames();
    return m_list;
  }
  void Frames() {
    for (int i = 0; i < 2; ++i) Frame(m_time += 1000);
  }
  void Keys(const std::vector<int>& keys, int modifiers = 0) {
    for (int key : keys) TypeKey(key, modifiers);
    Frame(m_time += 1000);
  }
  void Type(const std::string& text) {
    TypeText(text);
    Frame(m_time += 1000);
  }
  // A press and release in the middle of item index, moving there first.
  void ClickItem(int index) {
    const CRect r = m_list->GetItem(index)->GetRect();
    MoveMouse(r.x + r.width / 2, r.y + r.height / 2);
    Click(r.x + r.width / 2, r.y + r.height / 2);
    Frame(m_time += 1000);
  }
  std::vector<int> TakeSelections() {
    std::vector<int> s;
    s.swap(m_selections);
    return s;
  }
  int ActiveItems() const {
    int count = 0;
    for (int i = 0; i < m_list->NumItems(); ++i) count += m_list->GetItem(i)->GetComponentFlag(UI::ACTIVE) ? 1 : 0;
    return count;
  }

  List* m_list = nullptr;
  std::vector<int> m_selections;
  std::vector<int> m_activations;
  std::int64_t m_time = 1000000;
};

const std::vector<std::string> kFruit = {"Apple", "Banana", "Avocado"};

TEST_F(ListTest, APressSelectsAndPressingTheSelectionAgainFiresOnlyWhenAsked) {
  Make(kFruit, 100);
  ClickItem(1);
  EXPECT_EQ(TakeSelections(), std::vector<int>{1});
  EXPECT_TRUE(m_list->GetItem(1)->GetComponentFlag(UI::ACTIVE));
  EXPECT_EQ(ActiveItems(), 1);
  m_time += 1000000;  // no double click
  ClickItem(1);
  EXPECT_TRUE(TakeSelections().empty());
  m_list->m_notifyUnchanged = true;
  m_time += 1000000;
  ClickItem(1);
  EXPECT_EQ(TakeSelections(), std::vector<int>{1});
  m_time += 1000000;
  ClickItem(2);
  EXPECT_EQ(TakeSelections(), std::vector<int>{2});
  EXPECT_EQ(ActiveItems(), 1);
}

TEST_F(ListTest, ArrowsHomeEndAndReturnSkipHiddenAndDisabledItems) {
  Make({"a", "b", "c", "d", "e"}, 200);
  Keys({SDLK_UP});  // no selection: nothing
  EXPECT_TRUE(TakeSelections().empty());
  m_list->GetItem(0)->SetEnabled(false);
  m_list->GetItem(2)->SetVisible(false, true);
  m_list->GetItem(4)->SetEnabled(false);
  Frames();
  Keys({SDLK_DOWN});
  EXPECT_EQ(m_list->GetSelected(), 1);
  Keys({SDLK_DOWN});
  EXPECT_EQ(m_list->GetSelected(), 3);
  Keys({SDLK_DOWN});  // nothing selectable after it
  EXPECT_EQ(m_list->GetSelected(), 3);
  Keys({SDLK_HOME});
  EXPECT_EQ(m_list->GetSelected(), 1);
  Keys({SDLK_END});
  EXPECT_EQ(m_list->GetSelected(), 3);
  Keys({SDLK_UP});
  EXPECT_EQ(m_list->GetSelected(), 1);
  EXPECT_EQ(TakeSelections(), (std::vector<int>{1, 3, 1, 3, 1}));
  // Left and Right belong to the other axis: consumed, so the root sees only releases.
  TakeLog();
  Keys({SDLK_LEFT, SDLK_RIGHT, SDLK_RETURN, SDLK_KP_ENTER});
  EXPECT_EQ(m_list->GetSelected(), 1);
  EXPECT_EQ(m_activations, (std::vector<int>{1, 1}));
  for (const std::string& line : TakeLog()) EXPECT_NE(line.find(" up"), std::string::npos) << line;
  // Code may select what the keys skip.
  m_list->Select(4, true);
  EXPECT_EQ(TakeSelections(), std::vector<int>{4});
  Keys({SDLK_a});  // not a list key
  EXPECT_EQ(TakeLog().front(), "root:key " + std::to_string(SDLK_a) + " down");
}

TEST_F(ListTest, AHorizontalListMovesWithLeftAndRightAndConsumesUpAndDown) {
  Make(kFruit, 40, false, 0);
  Keys({SDLK_RIGHT, SDLK_RIGHT, SDLK_LEFT, SDLK_UP, SDLK_DOWN, SDLK_PAGEDOWN});
  EXPECT_EQ(TakeSelections(), (std::vector<int>{0, 1, 0}));
}

TEST_F(ListTest, PageKeysMoveSevenEighthsOfTheHeight) {
  std::vector<std::string> texts;
  for (int i = 0; i < 30; ++i) texts.push_back("row " + std::to_string(i));
  Make(texts, 100);
  const int h = m_list->GetItem(1)->GetRect().y - m_list->GetItem(0)->GetRect().y;
  ASSERT_GT(h, 0);
  const int page = (87 + h - 1) / h;  // rows until a top at least 7/8 x 100 = 87 further
  // Without a selection the reference is 0, and the rows start at y 10.
  Keys({SDLK_PAGEDOWN});
  EXPECT_EQ(m_list->GetSelected(), (77 + h - 1) / h);
  Keys({SDLK_HOME});
  Keys({SDLK_PAGEDOWN});
  EXPECT_EQ(m_list->GetSelected(), page);
  Keys({SDLK_END});
  Keys({SDLK_PAGEDOWN});  // nothing far enough below: the last row
  EXPECT_EQ(m_list->GetSelected(), 29);
  Keys({SDLK_PAGEUP});
  EXPECT_EQ(m_list->GetSelected(), 29 - page);
  Keys({SDLK_HOME});
  Keys({SDLK_PAGEUP});  // nothing far enough above: the first row
  EXPECT_EQ(m_list->GetSelected(), 0);
}

TEST_F(ListTest, TypeAheadMatchesEachTextAfterTheSelectionAndWraps) {
  Make(kFruit, 100);
  Type("a");  // no selection: from the first item
  EXPECT_EQ(m_list->GetSelected(), 0);
  Type("a");
  EXPECT_EQ(m_list->GetSelected(), 2);
  Type("A");
  EXPECT_EQ(m_list->GetSelected(), 0);
  Type("b");
  EXPECT_EQ(m_list->GetSelected(), 1);
  Type("av");  // one event, matched as a whole
  EXPECT_EQ(m_list->GetSelected(), 2);
  Type("v");  // no item starts with it; typed letters do not pile up
  EXPECT_EQ(m_list->GetSelected(), 2);
  m_list->GetItem(0)->SetEnabled(false);
  Type("a");  // Apple is disabled, and the selection itself is no candidate
  EXPECT_EQ(m_list->GetSelected(), 2);
  EXPECT_EQ(TakeSelections(), (std::vector<int>{0, 2, 0, 1, 2}));
}

TEST_F(ListTest, TheWheelAndTheKeysScrollAShortList) {
  Make(kFruit, 30);
  const int contentHeight = m_list->GetContent()->GetPreferredSize().y;
  ASSERT_GT(contentHeight, 30);
  MoveMouse(50, 20);
  TurnWheel(0, -1);
  Frames();
  EXPECT_EQ(m_list->GetScrollPosition().y, std::max(-40, 30 - contentHeight));
  // The keys' selection is scrolled into view: Home shows Apple at the top, End
  // Avocado at the bottom.
  Keys({SDLK_HOME});
  Frames();
  EXPECT_EQ(m_list->GetSelected(), 0);
  EXPECT_EQ(m_list->GetScrollPosition().y, 0);
  Keys({SDLK_END});
  Frames();
  EXPECT_EQ(m_list->GetSelected(), 2);
  EXPECT_EQ(m_list->GetScrollPosition().y, 30 - contentHeight);
  Keys({SDLK_UP});
  EXPECT_EQ(TakeSelections(), (std::vector<int>{0, 2, 1}));
}

TEST_F(ListTest, ADoubleClickActivatesUnlessCtrlIsHeld) {
  Make(kFruit, 100);
  const CRect r = m_list->GetItem(1)->GetRect();
  const int x = r.x + 5, y = r.y + 5;
  MoveMouse(x, y);
  Click(x, y);
  Frame(m_time += 100000);
  Click(x, y);
  Frame(m_time += 100000);
  EXPECT_EQ(m_activations, std::vector<int>{1});
  m_list->Select(-1, false);
  m_time += 1000000;
  SDL_SetModState(KMOD_LCTRL);
  Click(x, y);
  Frame(m_time += 100000);
  Click(x, y);
  Frame(m_time += 100000);
  SDL_SetModState(KMOD_NONE);
  EXPECT_EQ(m_activations, std::vector<int>{1});
  EXPECT_EQ(m_list->GetSelected(), 1);  // the presses still select
}

TEST_F(ListTest, RemovingAndClearingKeepTheSelectionConsistent) {
  Make({"a", "b", "c"}, 100);
  m_list->Select(2, false);
  m_list->RemoveItem(2, true);  // clamped to the new last item
  EXPECT_EQ(m_list->GetSelected(), 1);
  EXPECT_EQ(TakeSelections(), std::vector<int>{1});
  EXPECT_TRUE(m_list->GetItem(1)->GetComponentFlag(UI::ACTIVE));
  m_list->RemoveItem(0, false);  // the index stays: now the other item
  EXPECT_EQ(m_list->GetSelected(), 0);
  EXPECT_EQ(ActiveItems(), 1);
  m_list->RemoveItem(0, true);
  EXPECT_EQ(TakeSelections(), std::vector<int>{-1});
  m_list->Clear(true);  // -1 even with nothing selected
  EXPECT_EQ(TakeSelections(), std::vector<int>{-1});
  EXPECT_DEATH((dup2(2, 1), m_list->Select(0, false)),
               "Assertion `index >= -1 && index < m_layout->NumItems\\(\\)' failed");
}

TEST_F(ListTest, ADeselectHiddenListDropsASelectionThatBecameHidden) {
  Make(kFruit, 100, false, 1, true);
  m_list->Select(1, false);
  m_list->GetItem(1)->SetVisible(false, true);
  Frames();
  EXPECT_EQ(m_list->GetSelected(), -1);
  EXPECT_EQ(TakeSelections(), std::vector<int>{-1});
  EXPECT_EQ(m_list->EnsureSelection(true), 0);
}

TEST_F(ListTest, HoverIsReportedAsTheMouseEntersAndLeavesItems) {
  Make(kFruit, 100);
  std::vector<int> hovers;
  m_list->ConnectHoverChanged([&](int index) { hovers.push_back(index); });
  const CRect r = m_list->GetItem(2)->GetRect();
  MoveMouse(r.x + 5, r.y + 5);
  Frame(m_time += 1000);
  MoveMouse(500, 500);
  Frame(m_time += 1000);
  EXPECT_EQ(hovers, (std::vector<int>{2, -1}));
}

TEST_F(ListTest, StripesKeepTheirParityOverHiddenItems) {
  Make({"a", "b", "c", "d"}, 200, true);
  m_list->GetInstanceStyle().secondaryColor = CVec4f(1.0f, 0.0f, 0.0f, 1.0f);
  m_list->GetInstanceStyle().tertiaryColor = CVec4f(0.0f, 0.0f, 1.0f, 1.0f);
  m_list->ComputeStyles();
  m_list->GetItem(1)->SetVisible(false, true);
  Frames();
  DrawFrame();
  const auto middleOf = [&](int index) {
    const CRect r = m_list->GetItem(index)->GetRect();
    return Pixel(r.x + r.width - 2, r.y + r.height / 2);
  };
  test_support::ExpectPixel(middleOf(0), {255, 0, 0, 255}, "first shown");
  test_support::ExpectPixel(middleOf(2), {0, 0, 255, 255}, "second shown");
  test_support::ExpectPixel(middleOf(3), {255, 0, 0, 255}, "third shown");
}

}  // namespace
