/*
 * Turns a press and release of mouse button 0 into a clicked signal, with m_pressed linking the
 * two events; Click sends the same signal directly.
 */
#include "lib/ui/button.h"

#include "lib/ui/event.h"

namespace UI {

Button::Button(ILayoutItem* content) : ContentView(content) {
  SetComponentFlag(SHOW_HOVER, true);
  SetComponentFlag(ACTIVE_ONLY_WHEN_HOVERED, true);
}

Button::~Button() = default;

void Button::DoMouseEvent(CMouseEvent& event) {
  if (event.button != 0) return;
  switch (event.type) {
    case MOUSE_PRESS:
      if (!HitTest(event.x, event.y)) return;
      m_pressed = true;
      SetComponentFlag(ACTIVE, true);
      event.handled = true;
      return;
    case MOUSE_RELEASE:
      if (!m_pressed) return;
      // A release outside ends the press without a signal. The members are still written after the
      // slots run, so a slot must not destroy the button.
      if (HitTest(event.x, event.y)) m_onClicked();
      SetComponentFlag(ACTIVE, false);
      m_pressed = false;
      event.handled = true;
      return;
    case MOUSE_CLICK:
    case MOUSE_DOUBLE_CLICK:
      // Consumed without signalling, because the release has already done so.
      event.handled = true;
      return;
    default:
      return;
  }
}

boost::signals2::connection Button::ConnectClicked(std::function<void()> slot) {
  return m_onClicked.connect(std::move(slot));
}

void Button::Click() { m_onClicked(); }

}  // namespace UI
