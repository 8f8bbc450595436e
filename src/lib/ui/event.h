#pragma once
// The UI event records that components receive. Every record starts with the
// target component, the type and the handled flag, which is false when the record
// is made and set by the component that consumes the event. The type numbers are
// part of the contract: components compare against them.

#include <string>
#include <utility>

struct SDL_DropEvent;
struct SDL_KeyboardEvent;
struct SDL_MouseButtonEvent;
struct SDL_MouseMotionEvent;
struct SDL_MouseWheelEvent;
struct SDL_TextInputEvent;

namespace UI {

class CComponent;

enum EventType : int {
  MOUSE_PRESS = 0,
  MOUSE_RELEASE = 1,
  MOUSE_CLICK = 2,  // a release after a press without a drag of more than 4 pixels
  MOUSE_ENTER = 3,
  MOUSE_LEAVE = 4,
  MOUSE_MOVE = 5,
  MOUSE_WHEEL = 6,
  MOUSE_DOUBLE_CLICK = 7,
  KEY = 10,
  TEXT = 20,
  DROP = 30,
};

struct Event {
  Event(CComponent* target_, int type_) : target(target_), type(type_) {}

  CComponent* target;
  int type;
  bool handled = false;
};

// x and y are window pixels. button: 0 left, 1 middle, 2 right, and 0 for events
// that are not button events. dx and dy: the motion since the last mouse event
// for move, enter and leave events, the wheel amounts for wheel events (whose x
// and y are 0), else 0.
struct CMouseEvent : Event {
  CMouseEvent(CComponent* target_, int type_, int x_, int y_, int button_)
      : Event(target_, type_), x(x_), y(y_), button(button_) {}
  CMouseEvent(CComponent* target_, int type_, int x_, int y_, int dx_, int dy_)
      : Event(target_, type_), x(x_), y(y_), dx(dx_), dy(dy_) {}
  // A MOUSE_WHEEL event.
  CMouseEvent(CComponent* target_, int wheelX, int wheelY) : Event(target_, MOUSE_WHEEL), dx(wheelX), dy(wheelY) {}
  // MOUSE_PRESS or MOUSE_RELEASE at the event's position, button = SDL number - 1.
  CMouseEvent(CComponent* target_, const SDL_MouseButtonEvent& event);
  // MOUSE_MOVE at the event's position with its relative motion.
  CMouseEvent(CComponent* target_, const SDL_MouseMotionEvent& event);
  // MOUSE_WHEEL with the wheel's amounts.
  CMouseEvent(CComponent* target_, const SDL_MouseWheelEvent& event);

  int x = 0;
  int y = 0;
  int button = 0;
  int dx = 0;
  int dy = 0;
};

// A key went down (pressed) or up; key is the SDL key code, modifiers the SDL
// modifier mask.
struct KeyEvent : Event {
  KeyEvent(CComponent* target_, bool pressed_, int key_, int modifiers_)
      : Event(target_, KEY), pressed(pressed_), key(key_), modifiers(modifiers_) {}
  // The key code and the modifiers of the event's key symbol.
  KeyEvent(CComponent* target_, const SDL_KeyboardEvent& event);

  bool pressed;
  int key;
  int modifiers;
};

// The UTF-8 text of one text input.
struct TextEvent : Event {
  TextEvent(CComponent* target_, std::string text_) : Event(target_, TEXT), text(std::move(text_)) {}
  TextEvent(CComponent* target_, const SDL_TextInputEvent& event);

  std::string text;
};

// The dropped file's path in UTF-8, with forward slashes.
struct DropEvent : Event {
  DropEvent(CComponent* target_, std::string path_) : Event(target_, DROP), path(std::move(path_)) {}
  // The event's file name with every backslash turned into a forward slash; the
  // SDL string stays the caller's to free.
  DropEvent(CComponent* target_, const SDL_DropEvent& event);

  std::string path;
};

}  // namespace UI
