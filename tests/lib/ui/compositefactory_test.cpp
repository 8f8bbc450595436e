/*
 * Checks the helpers that assemble ready-made scroll areas, message windows and toggle groups from
 * simpler widgets. Each result is placed on the fixture's screen or in a window container, and its
 * options are read back through its getters. Message windows and toggle groups are also worked by
 * simulated clicks, with callbacks writing to a log that shows what ran and in which order.
 */
#include "lib/ui/compositefactory.h"

#include "lib/ui/boxlayout.h"
#include "lib/ui/button.h"
#include "lib/ui/scrollarea.h"
#include "lib/ui/textview.h"
#include "lib/ui/togglebutton.h"
#include "lib/ui/window.h"
#include "lib/ui/windowcontainer.h"
#include "placed_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using UI::CComponent;
using UI::CRect;

// Buttons relies on how CreateMessageWindow nests its layouts.
class CompositeFactoryTest : public test_support::PlacedTest {
 protected:
  // The message window's buttons, in order.
  static std::vector<CComponent*> Buttons(UI::Window* window) {
    // The casts are unchecked, so a change to the window's structure has to be followed here: the
    // content is a box layout and its item 1 is the row of buttons.
    auto* content = static_cast<UI::CBoxLayout*>(window->GetContent());
    auto* row = static_cast<UI::CBoxLayout*>(content->GetItem(1));
    std::vector<CComponent*> buttons;
    // Item 0 of the row is not one of the buttons, so counting starts at 1.
    for (int i = 1; i < row->NumItems(); ++i) buttons.push_back(static_cast<CComponent*>(row->GetItem(i)));
    return buttons;
  }
};

TEST_F(CompositeFactoryTest, ScrollAreasTakeTheirOptions) {
  auto* tall = new CComponent("tall", "");
  tall->SetMinimumSize(CVec2i(100, 1000));
  UI::ScrollArea* area = Place(UI::CreateScrollArea(tall, true, 300, -1, "game-menu", 4), CRect(0, 0, 400, 200));
  EXPECT_EQ(area->GetContent(), tall);
  EXPECT_EQ(area->GetStyleClasses(), (std::vector<std::string>{"game-menu"}));
  EXPECT_EQ(area->GetMaximumSize(), CVec2f(300, -1));
  EXPECT_EQ(area->GetOwnAlignment(), CVec2f(-1, -1));
  EXPECT_EQ(area->GetHorizontalPolicy(), 0);

  UI::ScrollArea* plain =
      Place(UI::CreateScrollArea(new CComponent("c", ""), false, -1, -1, "", 0), CRect(0, 200, 50, 50));
  EXPECT_TRUE(plain->GetStyleClasses().empty());
  EXPECT_EQ(plain->GetMaximumSize(), CVec2f(-1, -1));
  EXPECT_NE(plain->GetOwnAlignment(), CVec2f(-1, -1));

  UI::ScrollArea* bare =
      Place(UI::CreateScrollAreaNoBars(new CComponent("c", ""), false, -7, 80, ""), CRect(0, 300, 50, 50));
  EXPECT_EQ(bare->GetHorizontalPolicy(), 3);
  EXPECT_EQ(bare->GetVerticalPolicy(), 3);
  // A negative limit of whatever size ends up as -1: the -7 passed for the width is not kept,
  // while the height of 80 is.
  EXPECT_EQ(bare->GetMaximumSize(), CVec2f(-1, 80));
  EXPECT_TRUE(bare->GetComponentFlag(UI::NO_FOCUS_ON_SHOW));
  Frame(m_frameTime);
}

TEST_F(CompositeFactoryTest, AMessageWindowButtonRunsItsFunctionThenHidesTheWindow) {
  auto* container = Place(new UI::WindowContainer(), CRect(0, 0, 1024, 768));
  std::vector<std::string> log;
  // Declared before the window is created because the first callback captures it by reference. It
  // is read only on a click, when it has been assigned.
  UI::Window* window = nullptr;
  window = UI::CreateMessageWindow(
      "Save", "Save the model?", "Yes", "No", "Cancel",
      [&] { log.push_back(std::string("yes, visible ") + (window->IsVisible() ? "1" : "0")); },
      [&] { log.push_back("no"); }, nullptr);
  container->AddWindow(window, 200, 200);
  Frame(m_frameTime);
  EXPECT_EQ(window->GetTitle()->GetText(), "Save");
  const std::vector<CComponent*> buttons = Buttons(window);
  ASSERT_EQ(buttons.size(), 3u);
  EXPECT_EQ(buttons[0]->GetRect().x + buttons[0]->GetRect().width <= buttons[1]->GetRect().x, true);
  ClickOn(buttons[0]);
  // "visible 1" shows that the function runs while the window is still up; hiding comes after it.
  EXPECT_EQ(log, (std::vector<std::string>{"yes, visible 1"}));
  EXPECT_FALSE(window->IsVisible());
  // Kept, and shown again it works again; a button without a function only hides.
  window->SetVisible(true, true);
  Frame(m_frameTime += 1000);
  // Cancel was given a null function, so the click hides the window and adds nothing to the log.
  ClickOn(buttons[2]);
  EXPECT_FALSE(window->IsVisible());
  window->SetVisible(true, true);
  Frame(m_frameTime += 1000);
  ClickOn(buttons[1]);
  EXPECT_EQ(log, (std::vector<std::string>{"yes, visible 1", "no"}));
  EXPECT_FALSE(window->IsVisible());

  UI::Window* two = UI::CreateMessageWindow("Two", "Two buttons", "A", "B", nullptr, nullptr);
  container->AddWindow(two, 10, 400);
  EXPECT_EQ(Buttons(two).size(), 2u);
}

TEST_F(CompositeFactoryTest, AToggleGroupChecksItsFirstButtonSilentlyAndKeepsOneChecked) {
  UI::ToggleButtonGroup* group = Place(UI::CreateToggleGroup("Day", "Night"), CRect(10, 10, 300, 40));
  std::vector<std::string> toggled;
  // The list is not cleared before the first click, so a toggle reported during the first frame
  // would show up in the comparison below.
  for (int i = 0; i < group->NumButtons(); ++i) {
    // The index is captured by value, since the loop variable is gone by the time a slot runs.
    group->GetButton(i)->ConnectToggled(
        [&toggled, i](bool on) { toggled.push_back(std::to_string(i) + (on ? "+" : "-")); });
  }
  Frame(m_frameTime);
  EXPECT_EQ(group->NumButtons(), 2);
  EXPECT_EQ(group->GetCheckedIndex(), 0);
  EXPECT_TRUE(group->GetKeepOneChecked());
  // The caller's slots, connected after the group's, see the kept button
  // unchecked, then checked again.
  ClickOn(group->GetButton(0));
  EXPECT_EQ(group->GetCheckedIndex(), 0);
  EXPECT_EQ(toggled, (std::vector<std::string>{"0-", "0+"}));
  toggled.clear();
  ClickOn(group->GetButton(1));
  EXPECT_EQ(group->GetCheckedIndex(), 1);
  EXPECT_FALSE(group->GetButton(0)->IsChecked());
  // Button 1 turns on and the group's slot, connected first, unchecks button 0, which reports
  // "0-". Only then does the caller's slot for button 1 add "1+".
  EXPECT_EQ(toggled, (std::vector<std::string>{"0-", "1+"}));

  UI::ToggleButtonGroup* six = Place(UI::CreateToggleGroup("1", "2", "3", "4", "5", "6"), CRect(10, 60, 600, 40));
  EXPECT_EQ(six->NumButtons(), 6);
  EXPECT_EQ(six->GetCheckedIndex(), 0);
}

}  // namespace
