/*
 * Turns SDL's input records into the UI's own event records. Each constructor here delegates to a
 * plain one in the header, so fields that the SDL record does not supply keep their defaults.
 */
#include "lib/ui/event.h"

#include <SDL_events.h>

#include <algorithm>

namespace UI {

CMouseEvent::CMouseEvent(CComponent* target_, const SDL_MouseButtonEvent& event)
    : CMouseEvent(target_, event.state == SDL_PRESSED ? MOUSE_PRESS : MOUSE_RELEASE, event.x, event.y,
                  event.button - 1) {}

CMouseEvent::CMouseEvent(CComponent* target_, const SDL_MouseMotionEvent& event)
    : CMouseEvent(target_, MOUSE_MOVE, event.x, event.y, event.xrel, event.yrel) {}

CMouseEvent::CMouseEvent(CComponent* target_, const SDL_MouseWheelEvent& event)
    : CMouseEvent(target_, event.x, event.y) {}

KeyEvent::KeyEvent(CComponent* target_, const SDL_KeyboardEvent& event)
    : KeyEvent(target_, event.state == SDL_PRESSED, event.keysym.sym, event.keysym.mod) {}

TextEvent::TextEvent(CComponent* target_, const SDL_TextInputEvent& event) : TextEvent(target_, event.text) {}

// The replacement runs after the delegated constructor has filled path, so only the record's own
// string changes.
DropEvent::DropEvent(CComponent* target_, const SDL_DropEvent& event) : DropEvent(target_, event.file) {
  std::replace(path.begin(), path.end(), '\\', '/');
}

}  // namespace UI
