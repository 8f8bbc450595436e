/*
 * Keeps an integer within a range and mirrors it in a text view and in the enabled state of two
 * step buttons. A click runs through Increment or Decrement into SetValue, which refreshes the
 * display, stores the value and then announces it. Init and SetRange refresh through the same
 * Show.
 */
#include "lib/ui/spinbox.h"

#include "lib/core/assert.h"
#include "lib/ui/boxlayout.h"
#include "lib/ui/button.h"
#include "lib/ui/core.h"
#include "lib/ui/textview.h"

#include <algorithm>

namespace UI {

namespace {

Button* MakeStepButton(const std::string& text, const std::string& style) {
  auto* button = new Button(new TextView(text));
  button->SetMinimumSize(CVec2i(8, 8));
  if (!style.empty()) button->AddStyleClass(style);
  StyleSheet& instance = button->GetInstanceStyle();
  instance.borderWidths = std::array<int, 4>{1, 1, 1, 1};
  instance.fontSize = 10;
  instance.padding = std::array<int, 4>{-1, 1, -1, 1};
  return button;
}

}  // namespace

SpinBox::SpinBox(int minimum, int maximum, int value, const std::string& textStyle, const std::string& buttonStyle)
    : CComponent("SpinBox", ""), m_minimum(minimum), m_maximum(maximum), m_value(value) {
  VANDRELLE_ASSERT(minimum <= value && value <= maximum);
  m_text = new TextView(std::to_string(value));
  if (!textStyle.empty()) m_text->AddStyleClass(textStyle);
  m_increment = MakeStepButton("+", buttonStyle);
  m_decrement = MakeStepButton(GetCore()->GetStyleSheetRep().GetMinusText(), buttonStyle);
  m_increment->ConnectClicked([this] { Increment(); });
  m_decrement->ConnectClicked([this] { Decrement(); });
  // Both buttons must exist by now, because Show enables or disables them.
  Show(value);
  auto* column = new CBoxLayout(1);
  column->SetSpacing(0, 0);
  column->AddItem(m_increment);
  column->AddItem(m_decrement);
  auto* row = new CBoxLayout(0);
  row->SetSpacing(0, row->GetMargin());
  row->AddItem(m_text);
  row->AddItem(column);
  SetLayout(row);
}

SpinBox::~SpinBox() = default;

// Increment and Decrement do not check the range themselves; disabling the button at its end keeps
// clicks from reaching the assertion in SetValue.
void SpinBox::Show(int value) {
  m_text->SetText(std::to_string(value));
  m_decrement->SetEnabled(m_minimum < value);
  m_increment->SetEnabled(value < m_maximum);
}

void SpinBox::Init(int minimum, int maximum, int value) {
  VANDRELLE_ASSERT(minimum <= value && value <= maximum);
  m_minimum = minimum;
  m_maximum = maximum;
  m_value = value;
  Show(value);
}

void SpinBox::SetRange(int minimum, int maximum) {
  VANDRELLE_ASSERT(minimum <= maximum);
  m_minimum = minimum;
  m_maximum = maximum;
  // The new bounds are already stored, as SetValue asserts against them.
  SetValue(std::clamp(m_value, minimum, maximum));
  // SetValue returns early when the value is unchanged, yet the buttons may differ: value 5 with
  // the range cut from 0..10 to 0..5 must disable "+".
  Show(m_value);
}

void SpinBox::SetValue(int value) {
  VANDRELLE_ASSERT(m_minimum <= value && value <= m_maximum);
  if (value == m_value) return;
  Show(value);
  // Stored before the signal, so slots reading GetValue get the new value.
  m_value = value;
  m_onValueChanged(value);
}

boost::signals2::connection SpinBox::ConnectValueChanged(std::function<void(int)> slot) {
  return m_onValueChanged.connect(std::move(slot));
}

}  // namespace UI
