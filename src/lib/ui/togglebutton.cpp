/*
 * Runs press, preview and release of a two-state button and keeps a set of them exclusive. A
 * release inside, or SetChecked with notify, fires m_onToggled; the slots of ConnectExclusiveRule
 * then lead to ApplyExclusiveRule, which calls SetChecked on the buttons and may so enter the rule
 * again. Groups and MakeExclusive share this path and differ in where the list of buttons comes
 * from.
 */
#include "lib/ui/togglebutton.h"

#include "lib/ui/boxlayout.h"
#include "lib/ui/event.h"
#include "lib/ui/flowlayout.h"
#include "lib/ui/ui_util.h"
#include "lib/util/cast.h"

#include <memory>
#include <utility>

namespace UI {

namespace {

// The exclusive rule after buttons[index] toggled; null entries are buttons gone.
void ApplyExclusiveRule(const std::vector<ToggleButton*>& buttons, int index, bool checked, bool keepOneChecked,
                        bool notifyOthers) {
  // The toggled button is already stored as checked here. When unchecking another one fires its
  // own rule with false, that nested call finds a checked button and stops, even with
  // keepOneChecked.
  if (checked) {
    for (std::size_t i = 0; i < buttons.size(); ++i) {
      if (static_cast<int>(i) != index && buttons[i] != nullptr) buttons[i]->SetChecked(false, notifyOthers);
    }
    return;
  }
  if (!keepOneChecked || GetCheckedIndex(buttons) != -1) return;
  if (ToggleButton* button = buttons[static_cast<std::size_t>(index)]) button->SetChecked(true, notifyOthers);
}

}  // namespace

ToggleButton::ToggleButton(ILayoutItem* content) : ContentView(content) {
  SetComponentFlag(SHOW_HOVER, true);
  ConnectFlagChanged([this](ComponentFlag flag, bool value) { OnFlagChanged(flag, value); });
}

ToggleButton::~ToggleButton() = default;

void ToggleButton::SetChecked(bool checked, bool notify) {
  // This return ends the nesting of the exclusive rule: a button already in the wanted state fires
  // nothing.
  if (checked == m_checked) return;
  m_checked = checked;
  SetComponentFlag(ACTIVE, checked);
  if (notify) m_onToggled(checked);
}

boost::signals2::connection ToggleButton::ConnectToggled(std::function<void(bool)> slot) {
  return m_onToggled.connect(IN_ORDER, std::move(slot));
}

void ToggleButton::DoMouseEvent(CMouseEvent& event) {
  if (event.button != 0) return;
  if (event.type == MOUSE_PRESS && HitTest(event.x, event.y)) {
    m_pressed = true;
    SetComponentFlag(ACTIVE, !m_checked);
    event.handled = true;
  } else if (event.type == MOUSE_RELEASE && m_pressed) {
    if (HitTest(event.x, event.y)) {
      m_checked = !m_checked;
      m_onToggled(m_checked);
    }
    // Read m_checked again, since the slots may have changed it: with keepOneChecked, a click on
    // the sole checked button flips it off and the rule turns it back on before this line.
    SetComponentFlag(ACTIVE, m_checked);
    m_pressed = false;
    event.handled = true;
  }
}

void ToggleButton::ConnectExclusiveRule(const std::function<void(bool)>& rule) {
  m_onToggled.connect(IN_ORDER, [rule](bool checked) {
    if (checked) rule(true);
  });
  // Run among the other slots, a check made by the rule would send true to later slots before they
  // had received this false.
  m_onToggled.connect(AFTER_ALL, [rule](bool checked) {
    if (!checked) rule(false);
  });
}

void ToggleButton::OnFlagChanged(ComponentFlag flag, bool value) {
  // While pressed, a checked button loses ACTIVE when the mouse is over it and regains it when the
  // mouse leaves; an unchecked one does the reverse.
  if (flag == HOVERED && m_pressed) SetComponentFlag(ACTIVE, m_checked != value);
}

ToggleButtonGroup::ToggleButtonGroup(int orientation, int spacing, bool flow) : CComponent("ToggleButtonGroup", "") {
  if (flow) {
    auto* layout = new FlowLayout();
    layout->SetSpacing(spacing, layout->GetMargin());
    layout->SetAlignment(CVec2f(0.5f, -1.0f));  // rows centred; y as the layout starts
    m_layout = layout;
  } else {
    auto* layout = new CBoxLayout(orientation);
    layout->SetSpacing(spacing, layout->GetMargin());
    m_layout = layout;
  }
  SetLayout(m_layout);
}

ToggleButtonGroup::~ToggleButtonGroup() = default;

void ToggleButtonGroup::AddButton(ToggleButton* button) {
  // Taken before the item is added, so the count equals the place the button is about to get.
  const int index = NumButtons();
  button->ConnectExclusiveRule([this, index](bool checked) { OnButtonToggled(index, checked); });
  downcast<CAbstractLayout*>(m_layout)->AddItem(button, true);
}

ToggleButton* ToggleButtonGroup::GetButton(int index) const {
  return downcast<ToggleButton*>(m_layout->GetItem(index));
}

int ToggleButtonGroup::NumButtons() const { return m_layout->NumItems(); }

int ToggleButtonGroup::GetCheckedIndex() const {
  for (int i = 0; i < NumButtons(); ++i) {
    if (GetButton(i)->IsChecked()) return i;
  }
  return -1;
}

void ToggleButtonGroup::OnButtonToggled(int index, bool checked) {
  // Collected anew at each toggle, so buttons added after this one was connected are covered too.
  std::vector<ToggleButton*> buttons;
  for (int i = 0; i < NumButtons(); ++i) buttons.push_back(GetButton(i));
  ApplyExclusiveRule(buttons, index, checked, m_keepOneChecked, m_notifyOthers);
}

void MakeExclusive(const std::vector<ToggleButton*>& buttons, bool keepOneChecked, bool notify) {
  using Entry = std::pair<ToggleButton*, std::weak_ptr<int>>;
  std::vector<Entry> entries;
  for (ToggleButton* button : buttons) entries.emplace_back(button, GetLifetimeToken(button));
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    buttons[i]->ConnectExclusiveRule([entries, index = static_cast<int>(i), keepOneChecked, notify](bool checked) {
      std::vector<ToggleButton*> alive;
      // A destroyed button becomes null instead of being dropped, which keeps the captured index
      // pointing at the right entry.
      for (const Entry& entry : entries) alive.push_back(entry.second.expired() ? nullptr : entry.first);
      ApplyExclusiveRule(alive, index, checked, keepOneChecked, notify);
    });
  }
}

int GetCheckedIndex(const std::vector<ToggleButton*>& buttons) {
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    if (buttons[i] != nullptr && buttons[i]->IsChecked()) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace UI
