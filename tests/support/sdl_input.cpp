/*
 * Fills in SDL events by hand and puts them on SDL's queue, where they wait until the queue is
 * next pumped. The last mouse position belongs to one SdlInput, but the button mask is shared by
 * the whole process, so a button left pressed stays set for later tests until it is released or
 * SetButtons clears it.
 */
#include "sdl_input.h"

#include <SDL_events.h>
#include <SDL_keyboard.h>
#include <SDL_mouse.h>
#include <gtest/gtest.h>

#include <cstring>

namespace test_support {

namespace {

std::uint32_t g_testMouseButtons = 0;

// A failed ASSERT returns from Push alone; the calling helper carries on.
void Push(SDL_Event& event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }

SDL_Event MakeEvent(Uint32 type) {
  SDL_Event event;
  // Zeroes the whole union, so fields a helper leaves unset, such as the window id, read as 0.
  SDL_zero(event);
  event.type = type;
  return event;
}

void PushKey(int key, int modifiers, bool pressed) {
  // The state outlasts the event: after a key up with KMOD_LSHIFT, SDL still reports shift until
  // the next key helper sets another mask.
  SDL_SetModState(static_cast<SDL_Keymod>(modifiers));
  SDL_Event event = MakeEvent(pressed ? SDL_KEYDOWN : SDL_KEYUP);
  event.key.state = pressed ? SDL_PRESSED : SDL_RELEASED;
  event.key.keysym.sym = key;
  event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
  event.key.keysym.mod = static_cast<Uint16>(modifiers);
  Push(event);
}

}  // namespace

std::uint32_t TestMouse::Buttons() { return g_testMouseButtons; }

void TestMouse::SetButtons(std::uint32_t mask) { g_testMouseButtons = mask; }

void SdlInput::PushButton(int x, int y, int button, bool pressed) {
  m_mouseX = x;
  m_mouseY = y;
  SDL_Event event = MakeEvent(pressed ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP);
  event.button.button = static_cast<Uint8>(button);
  event.button.state = pressed ? SDL_PRESSED : SDL_RELEASED;
  event.button.clicks = 1;
  event.button.x = x;
  event.button.y = y;
  Push(event);
  // Buttons 4 and 5 send events but never enter the mask. With left held (1), pressing right gives
  // 1 | 4 = 5, and releasing left then leaves 4.
  if (button <= SDL_BUTTON_RIGHT) {
    const std::uint32_t mask = SDL_BUTTON(static_cast<std::uint32_t>(button));
    g_testMouseButtons = pressed ? (g_testMouseButtons | mask) : (g_testMouseButtons & ~mask);
  }
}

void SdlInput::MoveMouse(int x, int y) {
  SDL_Event event = MakeEvent(SDL_MOUSEMOTION);
  event.motion.state = g_testMouseButtons;
  event.motion.x = x;
  event.motion.y = y;
  // Must be worked out before the stored position is overwritten: from (10, 10) to (15, 8) the
  // motion is (5, -2).
  event.motion.xrel = x - m_mouseX;
  event.motion.yrel = y - m_mouseY;
  m_mouseX = x;
  m_mouseY = y;
  Push(event);
}

void SdlInput::PressButton(int x, int y, int button) { PushButton(x, y, button, true); }

void SdlInput::ReleaseButton(int x, int y, int button) { PushButton(x, y, button, false); }

void SdlInput::Click(int x, int y, int button) {
  PressButton(x, y, button);
  ReleaseButton(x, y, button);
}

void SdlInput::DoubleClick(int x, int y) {
  Click(x, y);
  Click(x, y);
}

void SdlInput::TurnWheel(int x, int y) {
  SDL_Event event = MakeEvent(SDL_MOUSEWHEEL);
  event.wheel.x = x;
  event.wheel.y = y;
  event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
  Push(event);
}

void SdlInput::KeyDown(int key, int modifiers) { PushKey(key, modifiers, true); }

void SdlInput::KeyUp(int key, int modifiers) { PushKey(key, modifiers, false); }

void SdlInput::TypeKey(int key, int modifiers) {
  KeyDown(key, modifiers);
  KeyUp(key, modifiers);
}

void SdlInput::TypeText(const std::string& utf8) {
  SDL_Event event = MakeEvent(SDL_TEXTINPUT);
  // Leaves room for the terminator that the copy below includes; longer text fails the test and
  // pushes nothing.
  ASSERT_LT(utf8.size(), sizeof event.text.text);
  std::memcpy(event.text.text, utf8.c_str(), utf8.size() + 1);
  Push(event);
}

void SdlInput::DropFile(const std::string& path) {
  SDL_Event event = MakeEvent(SDL_DROPFILE);
  // Freed by the core.
  event.drop.file = SDL_strdup(path.c_str());
  Push(event);
}

void SdlInput::PushWindowEvent(int windowEvent, int data1, int data2) {
  SDL_Event event = MakeEvent(SDL_WINDOWEVENT);
  event.window.event = static_cast<Uint8>(windowEvent);
  event.window.data1 = data1;
  event.window.data2 = data2;
  Push(event);
}

}  // namespace test_support
