#include "lib/ui/combobox.h"

#include "lib/ui/button.h"
#include "lib/ui/contentview.h"
#include "lib/ui/list.h"
#include "lib/ui/textview.h"
#include "lib/ui/ui_util.h"
#include "placed_test_support.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using UI::CComponent;
using UI::ComboBox;
using UI::CRect;
using UI::List;

// A combo box of three choices at (200, 10), 150 wide: the popup, centred under
// the button, stays inside the window.
class ComboBoxTest : public test_support::PlacedTest {
 protected:
  ComboBoxTest() {
    m_combo = Place(new ComboBox("button-dark", false, ""), CRect(200, 10, 150, 24));
    m_combo->AddItems({"First", "Second", "Third"});
    m_combo->ConnectSelectionChanged([this](int index) { m_selections.push_back(index); });
    m_combo->ConnectPopupChanged([this](bool open) { m_popups.push_back(open); });
    Frames();
  }
  // The popup goes before the fixture's members.
  ~ComboBoxTest() override { Core().ClosePopup(); }
  void Frames(int n = 2) {
    for (int i = 0; i < n; ++i) Frame(m_time += 1000);
  }
  void ClickAt(int x, int y) {
    MoveMouse(x, y);
    Click(x, y);
    Frame(m_time += 200000);  // apart, so no two clicks make a double click
  }
  void ClickButton() {
    const CRect r = m_combo->GetButton()->GetRect();
    ClickAt(r.x + r.width / 2, r.y + r.height / 2);
  }
  // The open popup's list, or null.
  List* PopupList() {
    CComponent* popup = Core().GetPopup();
    return popup != nullptr ? dynamic_cast<List*>(static_cast<UI::ContentView*>(popup)->GetContent()) : nullptr;
  }
  void ChooseEntry(int index) {
    Frames();  // the popup laid out
    const CRect r = PopupList()->GetItem(index)->GetRect();
    MoveMouse(r.x + 3, r.y + r.height / 2);
    PressButton(r.x + 3, r.y + r.height / 2);
    Core().ProcessEvents();  // the press chooses it; then the posted calls run
  }

  ComboBox* m_combo;
  std::vector<int> m_selections;
  std::vector<bool> m_popups;
  std::int64_t m_time = 1000000;
};

TEST_F(ComboBoxTest, AClickOpensTheChoicesInOrder) {
  EXPECT_EQ(m_combo->GetSelected(), -1);
  m_combo->SetSelected(-1, true);  // nothing selected: unchanged, silent
  EXPECT_TRUE(m_selections.empty());
  ClickButton();
  List* list = PopupList();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->NumItems(), 3);
  const char* const texts[] = {"First", "Second", "Third"};
  for (int i = 0; i < 3; ++i) {
    const auto& classes = list->GetItem(i)->GetStyleClasses();
    EXPECT_NE(std::find(classes.begin(), classes.end(), "combo-box-list-item"), classes.end());
    EXPECT_EQ(static_cast<UI::TextView*>(list->GetItem(i))->GetText(), texts[i]);
  }
  EXPECT_EQ(m_popups, std::vector<bool>{true});
  // At least the combo box's width less twice the scaled 4, at most 300 high.
  EXPECT_EQ(list->GetMinimumSize().x, static_cast<float>(m_combo->GetRect().width - 8));
  EXPECT_EQ(list->GetMaximumSize(), CVec2f(-1.0f, 300.0f));
}

TEST_F(ComboBoxTest, ChoosingAnEntryAnnouncesItOnceAndClosesThePopupTheNextFrame) {
  ClickButton();
  std::vector<bool> openWhenAnnounced;
  m_combo->ConnectSelectionChanged([&](int) { openWhenAnnounced.push_back(Core().GetPopup() != nullptr); });
  ChooseEntry(2);
  // Announced from the press's handler at once; the close was posted and ran
  // after the frame's events.
  EXPECT_EQ(openWhenAnnounced, std::vector<bool>{true});
  EXPECT_EQ(Core().GetPopup(), nullptr);
  ReleaseButton(0, 0);
  Frames(1);
  EXPECT_EQ(m_selections, std::vector<int>{2});
  EXPECT_EQ(m_popups, (std::vector<bool>{true, false}));
  EXPECT_EQ(m_combo->GetSelected(), 2);
  Frames();
  // The button shows the choice: a fresh text view of it in the holder.
  bool shown = false;
  const std::function<void(const CComponent*)> find = [&](const CComponent* comp) {
    if (const auto* view = dynamic_cast<const UI::TextView*>(comp)) shown = shown || view->GetText() == "Third";
    for (const CComponent* child : comp->GetChildren()) find(child);
  };
  find(m_combo);
  EXPECT_TRUE(shown);
}

TEST_F(ComboBoxTest, ChoosingTheSelectedEntryClosesThePopupSilently) {
  m_combo->SetSelected(1, false);
  ClickButton();
  EXPECT_TRUE(PopupList()->GetItem(1)->GetComponentFlag(UI::ACTIVE));
  ChooseEntry(1);
  ReleaseButton(0, 0);
  Frames(1);
  EXPECT_EQ(Core().GetPopup(), nullptr);
  EXPECT_TRUE(m_selections.empty());
}

TEST_F(ComboBoxTest, AClickOnTheButtonWhileOpenLeavesItClosed) {
  ClickButton();
  ASSERT_NE(Core().GetPopup(), nullptr);
  ClickButton();
  Frames();
  EXPECT_EQ(Core().GetPopup(), nullptr);
  EXPECT_EQ(m_popups, (std::vector<bool>{true, false}));
  ClickButton();  // the next click opens it again
  EXPECT_NE(Core().GetPopup(), nullptr);
}

TEST_F(ComboBoxTest, DestroyedWhileOpenItClosesThePopupTheNextFrame) {
  ClickButton();
  ASSERT_NE(Core().GetPopup(), nullptr);
  m_layout->RemoveItem(m_combo);
  delete m_combo;
  EXPECT_EQ(m_popups, (std::vector<bool>{true, false}));
  EXPECT_NE(Core().GetPopup(), nullptr);
  Frames(1);
  EXPECT_EQ(Core().GetPopup(), nullptr);
}

TEST_F(ComboBoxTest, IndicesOutsideTheChoicesAreAssertions) {
  EXPECT_DEATH((dup2(2, 1), m_combo->SetSelected(3, false)),
               "Assertion `index < \\(int\\)m_createItemFns.size\\(\\)' failed");
  EXPECT_DEATH((dup2(2, 1), m_combo->SetSelected(-2, false)), "Assertion `-1 <= index' failed");
}

}  // namespace
