/*
 * Builds a number field with two stacked arrows and keeps its text, value and arrow states in
 * step. Typed text goes through ApplyText and ParseNumber, arrow clicks and drags through
 * DoMouseEvent, and bound changes through SetMinimum and SetMaximum; all of them hand their
 * numbers to SetValue, which rounds, clamps, stores and announces. Update runs from the text
 * field's step and commits text while the field has no focus. Rounding and Format share
 * m_decimals, which SetStep derives from the step, so the step should be set before values that
 * need its decimals.
 */
#include "lib/ui/doublespinbox.h"

#include "lib/core/assert.h"
#include "lib/ui/boxlayout.h"
#include "lib/ui/button.h"
#include "lib/ui/event.h"
#include "lib/ui/floatinglayout.h"
#include "lib/ui/imageview.h"
#include "lib/ui/textinputfield.h"
#include "lib/ui/ui_util.h"

#include <boost/lexical_cast.hpp>

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <limits>
#include <locale>
#include <sstream>

namespace UI {

namespace {

// Beyond 2^53 a double holds no fraction left to round.
const double kRoundingLimit = 9007199254740992.0;

Button* MakeArrow(const char* image, const std::string& style) {
  auto* button = new Button(new ImageView(image, false, false, false));
  if (!style.empty()) button->AddStyleClass(style);
  return button;
}

// The cast accepts the words inf and nan, so the finite test turns them away after a successful
// parse. On false the output may have been written and must not be used.
bool ParseNumber(const std::string& text, double* value) {
  try {
    *value = boost::lexical_cast<double>(text);
  } catch (const boost::bad_lexical_cast&) {
    return false;
  }
  return std::isfinite(*value);
}

}  // namespace

// For a step of 0.05, log10(20) is about 1.3, which rounds up to 2 decimals; a step of 5 gives a
// negative logarithm and is held at 0.
int ComputeDecimals(double step) {
  const float digits = std::log10(1.0f / static_cast<float>(step));
  // Tolerates the error of single precision at whole powers of ten (0.001).
  return static_cast<int>(std::clamp(std::ceil(digits - 1e-4f), 0.0f, 6.0f));
}

DoubleSpinBox::DoubleSpinBox(const std::string& fieldStyle, const std::string& buttonStyle)
    : CComponent("SpinBox", ""),
      m_minimum(std::numeric_limits<double>::lowest()),
      m_maximum(std::numeric_limits<double>::max()) {
  m_pTextField = new CTextInputField("");
  m_pTextField->SetExpanding(0, 2);
  StyleSheet& fieldStyleSheet = m_pTextField->GetInstanceStyle();
  fieldStyleSheet.borderWidths = std::array<int, 4>{0, 0, 0, 0};
  fieldStyleSheet.padding = std::array<int, 4>{0, 0, 0, 0};
  m_pTextField->SetText(Format(m_value), false);
  if (!fieldStyle.empty()) m_pTextField->AddStyleClass(fieldStyle);
  m_pTextField->ConnectEnter([this] { ApplyText(); });
  m_pTextField->AddStepCallback([this](std::int64_t, std::int64_t) { Update(); });

  m_pUpButton = MakeArrow("ui/spinbox_up.tga", buttonStyle);
  m_pDownButton = MakeArrow("ui/spinbox_down.tga", buttonStyle);
  auto* arrows = new CBoxLayout(1);
  arrows->SetSpacing(0, 0);
  arrows->AddItem(m_pUpButton);
  arrows->AddItem(m_pDownButton);
  auto* dummy = new CComponent("dummy", "");
  dummy->SetMinimumSize(CVec2i(13, 14));
  auto* stack = new CFloatingLayout(0, 1.0f);
  stack->AddItem(arrows, -1.0f, -1.0f);
  stack->AddItem(dummy, -1.0f, -1.0f);
  CComponent* column = WrapLayout(stack);
  column->SetMaximumSize(CVec2i(13, 14));
  column->SetExpanding(0, 1);

  auto* row = new CBoxLayout(0);
  row->SetSpacing(0, 0);
  row->AddItem(m_pTextField);
  row->AddItem(column);
  SetLayout(row);
}

DoubleSpinBox::~DoubleSpinBox() = default;

std::string DoubleSpinBox::Format(double value) const {
  std::ostringstream out;
  out.imbue(std::locale::classic());
  out << std::fixed << std::setprecision(m_decimals) << value;
  return out.str();
}

// Clamping comes after rounding, so a bound with more decimals than the step is kept exactly. With
// one decimal, 1.25 scales to 12.5, becomes 13 and ends as 1.3.
void DoubleSpinBox::SetValue(double value) {
  if (!std::isfinite(value)) return;
  const double scale = std::pow(10.0, m_decimals);
  const double scaled = value * scale;
  double result = std::fabs(scaled) < kRoundingLimit ? std::floor(scaled + 0.5) / scale : value;
  if (result < m_minimum) {
    result = m_minimum;
  } else if (result > m_maximum) {
    result = m_maximum;
  }
  // Stops here when nothing changed, so listeners hear only real changes and the per-frame
  // ApplyText does not announce the same value again.
  if (result == m_value) return;
  m_pTextField->SetText(Format(result), true);
  m_value = result;
  UpdateButtons();
  m_onValueChanged(result);
}

void DoubleSpinBox::SetMinimum(double minimum) {
  VANDRELLE_ASSERT(minimum <= m_maximum);
  m_minimum = minimum;
  SetValue(std::clamp(m_value, m_minimum, m_maximum));
  // SetValue returns early when the value is unchanged, yet the moved bound can still change which
  // arrow is enabled.
  UpdateButtons();
}

void DoubleSpinBox::SetMaximum(double maximum) {
  VANDRELLE_ASSERT(m_minimum <= maximum);
  m_maximum = maximum;
  SetValue(std::clamp(m_value, m_minimum, m_maximum));
  UpdateButtons();
}

void DoubleSpinBox::SetStep(double step) {
  VANDRELLE_ASSERT(step > .0);
  m_step = step;
  m_decimals = ComputeDecimals(step);
}

void DoubleSpinBox::UpdateButtons() {
  m_pDownButton->SetEnabled(m_value > m_minimum);
  m_pUpButton->SetEnabled(m_value < m_maximum);
}

void DoubleSpinBox::ApplyText() {
  double value = 0.0;
  if (ParseNumber(m_pTextField->GetText(), &value)) SetValue(value);
  // Rewrites the text even when SetValue did nothing: with no decimals and a value of 3, typing
  // 3.2 rounds to 3 and the field must show 3 again.
  m_pTextField->SetText(Format(m_value), true);
}

void DoubleSpinBox::Update() {
  const bool focused = m_pTextField->HasFocus();
  if (!focused) ApplyText();
  const bool active = m_dragging || focused;
  // Compares with the flag from the previous call, so the text is selected once on becoming
  // active; setting the flag first would lose that change.
  if (active && !GetComponentFlag(ACTIVE)) m_pTextField->SelectAll();
  SetComponentFlag(ACTIVE, active);
  const bool show = GetComponentFlag(HOVERED) || active;
  m_pUpButton->SetVisible(show, true);
  m_pDownButton->SetVisible(show, true);
}

bool DoubleSpinBox::InButton(const Button* button, const CMouseEvent& event) const {
  return button->GetContentRect().Contains(event.x, event.y);
}

void DoubleSpinBox::DoMouseEvent(CMouseEvent& event) {
  switch (event.type) {
    case MOUSE_PRESS:
      if (event.button != 0 || !HitTest(event.x, event.y)) return;
      event.handled = true;
      if (InButton(m_pUpButton, event) || InButton(m_pDownButton, event)) {
        m_pressedOnButton = true;
        m_dragging = false;
      }
      return;
    case MOUSE_MOVE: {
      if (!m_pressedOnButton) return;
      event.handled = true;
      m_dragging = true;
      // At a value of 2600 f is 3, so with a step of 1 a move of 2 pixels up (dy = -2) adds 6.
      const double f = std::max(1.0, std::floor(std::fabs(m_value) / 1000.0 + 0.5));
      SetValue(m_value - event.dy * m_step * f);
      return;
    }
    case MOUSE_RELEASE:
      if (event.button != 0) return;
      event.handled = true;
      m_pressedOnButton = false;
      if (m_dragging) {
        m_dragging = false;
        return;
      }
      if (InButton(m_pUpButton, event)) SetValue(m_value + m_step);
      if (InButton(m_pDownButton, event)) SetValue(m_value - m_step);
      return;
    default:
      return;
  }
}

boost::signals2::connection DoubleSpinBox::ConnectValueChanged(std::function<void(double)> slot) {
  return m_onValueChanged.connect(std::move(slot));
}

}  // namespace UI
