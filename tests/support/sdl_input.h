#pragma once
// Real input for tests: SDL events pushed into the window's queue
// (SDL_PushEvent), which the UI core's next event pump turns into UI events.
//
// Positions are window pixels; buttons are SDL's (SDL_BUTTON_LEFT, _MIDDLE,
// _RIGHT, or 4 and 5); a motion's relative motion is taken from the position of
// the last mouse event pushed. Pushed button events leave SDL's own button state
// alone, so tests hand the core TestMouse as its button reader: the button
// helpers keep it in step. Key helpers set SDL's modifier state
// (SDL_SetModState) and the event's modifiers alike.

#include <cstdint>
#include <string>

namespace test_support {

// The mouse buttons the core's recount reads (SDL_BUTTON_LMASK, _MMASK, _RMASK).
class TestMouse {
 public:
  static std::uint32_t Buttons();
  static void SetButtons(std::uint32_t mask);
};

class SdlInput {
 public:
  void MoveMouse(int x, int y);
  void PressButton(int x, int y, int button = 1);
  void ReleaseButton(int x, int y, int button = 1);
  void Click(int x, int y, int button = 1);
  // Two clicks for the same frame: the core counts them as a double click.
  void DoubleClick(int x, int y);
  // Notches of the wheel, up for positive y.
  void TurnWheel(int x, int y);
  // modifiers: an SDL_Keymod mask (KMOD_LSHIFT ...).
  void KeyDown(int key, int modifiers = 0);
  void KeyUp(int key, int modifiers = 0);
  // Down, then up.
  void TypeKey(int key, int modifiers = 0);
  // At most 31 bytes, as in one SDL text input event.
  void TypeText(const std::string& utf8);
  void DropFile(const std::string& path);
  // A window event (SDL_WINDOWEVENT_ENTER, _LEAVE, _RESIZED with the new size).
  void PushWindowEvent(int windowEvent, int data1 = 0, int data2 = 0);

 private:
  void PushButton(int x, int y, int button, bool pressed);

  int m_mouseX = 0;
  int m_mouseY = 0;
};

}  // namespace test_support
