/*
 * Holds an integer inside a range and signals when it moves. Changes of the value pass through
 * SetValue, which clamps first and drops a value that is already set, so listeners hear only real
 * changes. The bound setters run the current value through it again, and the key handler feeds it
 * targets computed in 64 bits.
 */
#include "lib/ui/abstractslider.h"

#include "lib/ui/event.h"

#include <SDL_keycode.h>

namespace UI {

AbstractSlider::AbstractSlider() : CComponent("AbstractSlider", "") {
  SetKeyHandler([this](const KeyEvent& event) { return HandleKey(event); });
  // Copies the focus state into the flag at each step, so gaining or losing focus needs no handler
  // of its own.
  AddStepCallback([this](std::int64_t, std::int64_t) { SetComponentFlag(ACTIVE, HasFocus()); });
}

AbstractSlider::~AbstractSlider() = default;

// Takes a 64-bit value so that a sum past the int range is compared before it is narrowed.
int AbstractSlider::Clamp(long long value) const {
  if (value < m_minimum) return m_minimum;
  if (value > m_maximum) return m_maximum;
  return static_cast<int>(value);
}

void AbstractSlider::SetValue(int value, bool notify) {
  const int clamped = Clamp(value);
  if (clamped == m_value) return;
  // Stored before the signal, so a slot that calls GetValue sees the new value.
  m_value = clamped;
  if (notify) m_onValueChanged(m_value);
}

void AbstractSlider::SetMinimum(int minimum) {
  m_minimum = minimum > m_maximum ? m_maximum : minimum;
  SetValue(m_value, true);
}

void AbstractSlider::SetMaximum(int maximum) {
  m_maximum = maximum < m_minimum ? m_minimum : maximum;
  // Pulls the value into the new range: 80 with the maximum lowered to 50 becomes 50 and is
  // announced, while 30 stays silent.
  SetValue(m_value, true);
}

void AbstractSlider::SetDefaultValue(int value) {
  if (value == m_defaultValue) return;
  m_defaultValue = Clamp(value);
}

void AbstractSlider::ResetValue() { SetValue(m_defaultValue, true); }

bool AbstractSlider::HandleKey(const KeyEvent& event) {
  if (!event.pressed) return false;
  // Being 64 bits wide, d keeps the products with the steps from overflowing. Inverted, Up from 50
  // with a step of 10 goes to 40.
  const long long d = m_inverted ? -1 : 1;
  const long long value = m_value;
  long long target = 0;
  // clang-format off
  switch (event.key) {
    case SDLK_RIGHT: target = value + m_singleStep; break;
    case SDLK_LEFT: target = value - m_singleStep; break;
    case SDLK_UP: target = value + d * m_singleStep; break;
    case SDLK_DOWN: target = value - d * m_singleStep; break;
    case SDLK_PAGEUP: target = value + d * m_pageStep; break;
    case SDLK_PAGEDOWN: target = value - d * m_pageStep; break;
    case SDLK_HOME: target = m_inverted ? m_minimum : m_maximum; break;
    case SDLK_END: target = m_inverted ? m_maximum : m_minimum; break;
    default: return false;
  }
  // clang-format on
  SetValueClamped(target);
  return true;
}

boost::signals2::connection AbstractSlider::ConnectValueChanged(std::function<void(int)> slot) {
  return m_onValueChanged.connect(std::move(slot));
}

}  // namespace UI
