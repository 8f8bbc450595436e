#pragma once
// UI::ToggleButton: a button with a checked state, and the ways to keep at most
// one of several checked (UI::ToggleButtonGroup, UI::MakeExclusive).
//
// ToggleButton: a ContentView around one item. Its ACTIVE flag shows the state:
// the checked state at rest and, while a left press on it is held over it, the
// state a release would produce (leaving during the press shows the current
// state again, coming back the preview). The left release that ends the press
// flips the state and fires toggled when it lands inside; a release without a
// press on the button does nothing. Left presses on it and the releases that end
// them are consumed.
//
// The exclusive rule, run for every toggled signal of a grouped button: checked
// on unchecks every other button (with notification when notifyOthers), in its
// place among the button's slots, the order in which they were connected;
// checked off, with keepOneChecked and no button left checked, checks that
// button again once every slot of the button has seen it off, those connected
// after the rule too (so each of them sees false, then true). A SetChecked
// without notification is not seen by the rule.

#include "lib/ui/contentview.h"
#include "lib/ui/widgetsignal.h"

#include <functional>
#include <vector>

namespace UI {

class ILayout;

class ToggleButton : public ContentView {
 public:
  explicit ToggleButton(ILayoutItem* content);
  ~ToggleButton() override;

  // Nothing when unchanged; else stores it, shows it (ACTIVE) and, with notify,
  // fires toggled.
  void SetChecked(bool checked, bool notify);
  bool IsChecked() const { return m_checked; }
  bool IsPressed() const { return m_pressed; }
  boost::signals2::connection ConnectToggled(std::function<void(bool)> slot);

  void DoMouseEvent(CMouseEvent& event) override;

 private:
  friend class ToggleButtonGroup;
  friend void MakeExclusive(const std::vector<ToggleButton*>& buttons, bool keepOneChecked, bool notify);

  // The slot groups of toggled, called in this order.
  enum SlotGroup { IN_ORDER, AFTER_ALL };

  // The exclusive rule of a group or of MakeExclusive: rule (true) in connection
  // order, rule (false) after every other slot, those connected later too.
  void ConnectExclusiveRule(const std::function<void(bool)>& rule);
  void OnFlagChanged(ComponentFlag flag, bool value);

  bool m_checked = false;
  bool m_pressed = false;
  WidgetSignal<void(bool)> m_onToggled;
};

// Toggle buttons in a row, a column or a wrapping flow, under the exclusive rule.
// A button's index is its place in the group's layout; buttons are never removed.
class ToggleButtonGroup : public CComponent {
 public:
  // flow: a flow layout with that spacing, its rows centred; otherwise a box
  // layout of the orientation (0 a row, 1 a column) with that spacing.
  ToggleButtonGroup(int orientation, int spacing, bool flow);
  ~ToggleButtonGroup() override;

  // Appends the button (the group owns it) under the rule.
  void AddButton(ToggleButton* button);
  // A layout item that is not a toggle button is an assertion failure.
  ToggleButton* GetButton(int index) const;
  int NumButtons() const;
  // The first checked button, or -1.
  int GetCheckedIndex() const;

  // Off after construction.
  void SetKeepOneChecked(bool keepOneChecked) { m_keepOneChecked = keepOneChecked; }
  bool GetKeepOneChecked() const { return m_keepOneChecked; }
  // On after construction.
  void SetNotifyOthers(bool notifyOthers) { m_notifyOthers = notifyOthers; }
  bool GetNotifyOthers() const { return m_notifyOthers; }

 private:
  void OnButtonToggled(int index, bool checked);

  bool m_keepOneChecked = false;
  bool m_notifyOthers = true;
  ILayout* m_layout;
};

// The exclusive rule over a plain list of buttons, without a group component:
// each button's handler keeps its own copy of the list and the flags, and passes
// over buttons destroyed meanwhile.
void MakeExclusive(const std::vector<ToggleButton*>& buttons, bool keepOneChecked, bool notify);
// The first checked button of the list, or -1.
int GetCheckedIndex(const std::vector<ToggleButton*>& buttons);

}  // namespace UI
