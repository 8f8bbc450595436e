/*
 * Exercises toggle buttons alone, in a ToggleButtonGroup and in a plain list under MakeExclusive,
 * by simulated mouse input and by SetChecked. Buttons passed through Logged append their signals
 * to m_toggles in the order they fire, and TakeToggles hands that log over and empties it, so a
 * comparison covers what happened since the previous take. After mouse input a test runs NextFrame
 * or ProcessEvents before it reads states. Placed components are laid out by a frame before their
 * rectangles are used.
 */
#include "lib/ui/togglebutton.h"

#include "lib/ui/boxlayout.h"
#include "lib/ui/buttonfactory.h"
#include "lib/ui/flowlayout.h"
#include "lib/ui/textview.h"
#include "placed_test_support.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using UI::CRect;
using UI::ToggleButton;
using UI::ToggleButtonGroup;

class ToggleButtonTest : public test_support::PlacedTest {
 protected:
  // Logs "name:on" and "name:off" for each toggled signal.
  ToggleButton* Logged(ToggleButton* button, const std::string& name) {
    // The name is captured by copy because callers pass literals, which are temporary strings
    // here. The fixture is captured by pointer and has to outlive the signals.
    button->ConnectToggled([this, name](bool on) { m_toggles.push_back(name + (on ? ":on" : ":off")); });
    return button;
  }
  // The swap leaves m_toggles empty. A test that omits a take carries old entries into its next
  // comparison.
  std::vector<std::string> TakeToggles() {
    std::vector<std::string> toggles;
    toggles.swap(m_toggles);
    return toggles;
  }
  // A horizontal group of three 40 x 20 text toggle buttons "a", "b", "c" at (10, 10).
  ToggleButtonGroup* PlaceGroup(bool keepOneChecked, bool notifyOthers) {
    auto* group = new ToggleButtonGroup(0, 0, false);
    group->SetKeepOneChecked(keepOneChecked);
    group->SetNotifyOthers(notifyOthers);
    for (const char* name : {"a", "b", "c"}) {
      ToggleButton* button = UI::CreateTextToggleButton(name, "button-dark", false, false, "");
      button->SetMinimumSize(CVec2i(40, 20));
      // Logged runs before AddButton, so the logging slot is connected ahead of anything the group
      // attaches to the button.
      group->AddButton(Logged(button, name));
    }
    Place(group, CRect(10, 10, -1, -1));
    NextFrame();
    return group;
  }
  // Clicks the group's button.
  void ClickButton(ToggleButtonGroup* group, int index) {
    // Needs a laid-out group, which the frame in PlaceGroup provides. A 40 x 20 button at (10, 10)
    // is clicked at (30, 20).
    const CRect r = group->GetButton(index)->GetRect();
    ClickAt(r.x + r.width / 2, r.y + r.height / 2);
    NextFrame();
  }

  // Shared by the logged buttons of a test, so it also records the order of signals between
  // different buttons.
  std::vector<std::string> m_toggles;
};

TEST_F(ToggleButtonTest, APressPreviewsTheOtherStateWhileOverTheButtonAndTheReleaseInsideFlipsIt) {
  ToggleButton* button = Logged(Place(new ToggleButton(new UI::TextView("t")), CRect(20, 20, 60, 30)), "t");
  NextFrame();
  // The button covers x 20 to 79 and y 20 to 49: (40, 30) and (41, 31) are inside, (300, 300) is
  // outside.
  MoveMouse(40, 30);
  PressButton(40, 30);
  Core().ProcessEvents();
  EXPECT_TRUE(button->GetComponentFlag(UI::ACTIVE));  // the preview of "on"
  MoveMouse(300, 300);
  Core().ProcessEvents();
  EXPECT_FALSE(button->GetComponentFlag(UI::ACTIVE));  // off it: the current state
  MoveMouse(41, 31);
  Core().ProcessEvents();
  EXPECT_TRUE(button->GetComponentFlag(UI::ACTIVE));
  ReleaseButton(41, 31);
  Core().ProcessEvents();
  EXPECT_TRUE(button->IsChecked());
  EXPECT_FALSE(button->IsPressed());
  EXPECT_EQ(TakeToggles(), std::vector<std::string>{"t:on"});

  // Pressed, dragged off and released there: nothing changes, the flag shows the state.
  NextFrame();
  // The button is checked by now, so an abandoned press has to bring the flag back to on, not to
  // off.
  DragFromTo(40, 30, 300, 300);
  Core().ProcessEvents();
  EXPECT_TRUE(button->IsChecked());
  EXPECT_TRUE(button->GetComponentFlag(UI::ACTIVE));
  EXPECT_TRUE(TakeToggles().empty());

  // From code: silent without notify, nothing for the current state.
  button->SetChecked(false, false);
  // The flag follows the state even when the change sends no signal.
  EXPECT_FALSE(button->GetComponentFlag(UI::ACTIVE));
  // The button is already off, so this call logs nothing. The next one is a real change and gives
  // the single entry.
  button->SetChecked(false, true);
  button->SetChecked(true, true);
  EXPECT_EQ(TakeToggles(), std::vector<std::string>{"t:on"});
}

TEST_F(ToggleButtonTest, AGroupKeepsAtMostOneCheckedAndNotifiesTheOthersAsAsked) {
  struct Case {
    bool keepOneChecked;
    bool notifyOthers;
    std::vector<std::string> checkingB;    // after a was checked
    std::vector<std::string> uncheckingB;  // clicking the checked b
    // -1 means that no button is checked.
    int checkedAfterUnchecking;
  };
  // With both rules on, unchecking b logs "b:off" and then "b:on", as the group checks it again.
  // Without notifyOthers the second step is silent: the log ends at "b:off" although index 1 is
  // still checked.
  const Case cases[] = {
      {false, true, {"b:on", "a:off"}, {"b:off"}, -1},
      {false, false, {"b:on"}, {"b:off"}, -1},
      {true, true, {"b:on", "a:off"}, {"b:off", "b:on"}, 1},
      {true, false, {"b:on"}, {"b:off"}, 1},
  };
  for (const Case& c : cases) {
    ToggleButtonGroup* group = PlaceGroup(c.keepOneChecked, c.notifyOthers);
    // The bools print as digits: "10" is keepOneChecked without notifyOthers.
    const std::string label = std::to_string(c.keepOneChecked) + std::to_string(c.notifyOthers);
    ClickButton(group, 0);
    EXPECT_EQ(TakeToggles(), std::vector<std::string>{"a:on"}) << label;
    ClickButton(group, 1);
    EXPECT_EQ(TakeToggles(), c.checkingB) << label;
    EXPECT_EQ(group->GetCheckedIndex(), 1) << label;
    EXPECT_FALSE(group->GetButton(0)->IsChecked()) << label;
    ClickButton(group, 1);
    EXPECT_EQ(TakeToggles(), c.uncheckingB) << label;
    EXPECT_EQ(group->GetCheckedIndex(), c.checkedAfterUnchecking) << label;
    // Taken out of the layout before it is deleted, so the next case's group stands alone at (10,
    // 10).
    m_layout->RemoveItem(group);
    delete group;
  }
}

TEST_F(ToggleButtonTest, SlotsConnectedAfterTheRuleSeeTheKeptButtonUncheckedThenCheckedAgain) {
  // Late slots mirror each button's state, in a group clicked by hand and in a
  // list under MakeExclusive set from code.
  std::vector<ToggleButton*> grouped;
  ToggleButtonGroup* group = PlaceGroup(true, true);
  for (int i = 0; i < group->NumButtons(); ++i) grouped.push_back(group->GetButton(i));
  std::vector<ToggleButton*> listed;
  for (const char* name : {"x", "y"}) listed.push_back(Logged(new ToggleButton(nullptr), name));
  // Comes after the logging slots and before the late ones: the late slots are connected behind
  // the rule's own.
  UI::MakeExclusive(listed, true, true);
  std::vector<std::string> late;
  // Holds the last value each button reported. If the renewed "on" were sent from inside the
  // running "off", a late slot would get "off" last and its entry would end up false.
  std::map<ToggleButton*, bool> mirror;
  for (std::vector<ToggleButton*>* buttons : {&grouped, &listed}) {
    for (ToggleButton* button : *buttons) {
      button->ConnectToggled([&late, &mirror, button](bool on) {
        late.push_back(on ? "on" : "off");
        mirror[button] = on;
      });
    }
  }

  ClickButton(group, 1);
  ClickButton(group, 1);
  EXPECT_EQ(TakeToggles(), (std::vector<std::string>{"b:on", "b:off", "b:on"}));
  listed[1]->SetChecked(true, true);
  listed[1]->SetChecked(false, true);
  EXPECT_EQ(TakeToggles(), (std::vector<std::string>{"y:on", "y:off", "y:on"}));
  EXPECT_EQ(late, (std::vector<std::string>{"on", "off", "on", "on", "off", "on"}));
  for (ToggleButton* button : {grouped[1], listed[1]}) {
    EXPECT_TRUE(button->IsChecked());
    EXPECT_TRUE(mirror[button]);
  }
  // These buttons were never placed in a layout, so the test deletes them itself.
  for (ToggleButton* button : listed) delete button;
}

TEST_F(ToggleButtonTest, AGroupLaysItsButtonsOutInARowAColumnOrACentredFlow) {
  auto* row = new ToggleButtonGroup(0, 4, false);
  auto* column = new ToggleButtonGroup(1, 4, false);
  // The last argument selects the flow. The first chooses between row (0) and column (1), the
  // second is the spacing.
  auto* flow = new ToggleButtonGroup(0, 4, true);
  for (ToggleButtonGroup* group : {row, column, flow}) {
    for (int i = 0; i < 2; ++i) {
      auto* button = new ToggleButton(nullptr);
      button->SetMinimumSize(CVec2i(30, 20));
      group->AddButton(button);
    }
  }
  Place(row, CRect(0, 0, -1, -1));
  Place(column, CRect(0, 100, -1, -1));
  Place(flow, CRect(0, 200, 100, -1));
  NextFrame();
  // The second button starts after the first one's size plus the spacing: 30 + 4 = 34 across, and
  // 100 + 20 + 4 = 124 down.
  EXPECT_EQ(row->GetButton(1)->GetRect(), CRect(34, 0, 30, 20));
  EXPECT_EQ(column->GetButton(1)->GetRect(), CRect(0, 124, 30, 20));
  EXPECT_EQ(flow->NumButtons(), 2);
  // The row takes 68 of 100 pixels (the spacing after the last button counts):
  // it is centred.
  EXPECT_EQ(flow->GetButton(0)->GetRect(), CRect(16, 200, 30, 20));
  // The free 100 - 68 = 32 pixels are halved, so the row starts at 16 and the second button at 16
  // + 34 = 50.
  EXPECT_EQ(flow->GetButton(1)->GetRect(), CRect(50, 200, 30, 20));
}

TEST_F(ToggleButtonTest, MakeExclusiveAppliesTheRuleToAPlainListAndOutlivesAButtonOfIt) {
  std::vector<ToggleButton*> buttons;
  for (const char* name : {"a", "b", "c"}) buttons.push_back(Logged(new ToggleButton(nullptr), name));
  UI::MakeExclusive(buttons, true, true);
  EXPECT_EQ(UI::GetCheckedIndex(buttons), -1);
  buttons[2]->SetChecked(true, true);
  buttons[0]->SetChecked(true, true);
  // The button that was set reports first, then the one it displaced.
  EXPECT_EQ(TakeToggles(), (std::vector<std::string>{"c:on", "a:on", "c:off"}));
  buttons[0]->SetChecked(false, true);
  EXPECT_EQ(TakeToggles(), (std::vector<std::string>{"a:off", "a:on"}));
  EXPECT_EQ(UI::GetCheckedIndex(buttons), 0);
  // Once c is gone the others still follow the rule.
  delete buttons[2];
  // Checking b has to uncheck a without touching the deleted c.
  buttons[1]->SetChecked(true, true);
  EXPECT_EQ(TakeToggles(), (std::vector<std::string>{"b:on", "a:off"}));
  delete buttons[0];
  delete buttons[1];
}

}  // namespace
