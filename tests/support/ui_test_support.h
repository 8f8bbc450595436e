#pragma once
// The fixture of every UI test: one UI core per test over the real pieces.
//
// UiTest (a GLTest: the test program's window and context on Mesa llvmpipe,
// 1024 x 768) sets up, in this order: a copy of the built game folder (its
// config, sounds, fonts, shader programs and textures) as the working directory,
// the program list read, cursors 0 (arrow) and 1 (text) from the generated
// images, a texture manager, the UI core with the game's style sheet, the
// texture manager and the test clock, and a UI renderer. It tears them down in
// reverse and expects no component to be left. A test program that uses it links
// vandrelle_uitestsupport and depends on the targets in ui_test_support's
// CMake note (tests/CMakeLists.txt).
//
// How a test works with it:
// - Style rules of its own: add them to Core().GetStyleSheetRep() before the
//   first component is made (the first style lookup seals the store).
// - Components: made after the fixture's constructor (they take its core);
//   either handed to SetRoot, which makes them the application's root with a
//   delegate that quits on a close request, or owned by the test and destroyed
//   before the test ends.
// - Time: the core's frame loop reads TestClock. RunFrames runs the real loop
//   (CCore::Run) over frames at given times. Outside Run, a test may call
//   Core().ProcessEvents(), Step() and Render() itself; the frame time then stays
//   what the last Run or Frame left (0 at first). Widgets with clocks of their
//   own (the text field's blink, the labels' scrolling) read TestClock through
//   the core's counter, so Set moves them without a frame.
// - Input: the helpers below push real SDL events into the window's queue
//   (SDL_PushEvent), which the core's next event pump turns into UI events:
//   Core().ProcessEvents() at the frame time the core has, or Frame(time), one
//   whole frame of the loop at that frame time (events, posted calls, timers,
//   hover and tooltip, step, render, swap). Pushed button events leave SDL's own
//   button state alone, so the fixture hands the core TestMouse as its button
//   reader: PressButton and ReleaseButton keep it in step; a test that sets it
//   itself (TestMouse::SetButtons(0)) plays a release outside the window. Key
//   helpers set SDL's modifier state (SDL_SetModState) and the event's modifiers
//   alike. Events pushed during a pump (the quit that Ctrl+Q pushes) come with
//   the next pump. Hit tests use the layout of the last step, so a test runs a
//   frame after building its components and before it points at them. Results
//   are read back from the components (their handlers, flags and state) and
//   from Core(): GetFocus, GetHoveredComponent, GetPressedComponent, GetPopup,
//   GetTooltip.
// - Pixels: DrawFrame steps the tree once and renders one frame into an
//   off-screen target of the window's size; Pixel reads it in window coordinates
//   with the origin at the top left. SaveFrame writes it as a PNG to look at,
//   under TempFilePath(name).

#include "gl_test_support.h"
#include "sdl_input.h"
#include "test_support.h"

#include "lib/util/clock.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TextureManager;
class UIRenderer;

namespace UI {
class CComponent;
class CCore;
}  // namespace UI

namespace test_support {

// A counter of microseconds that tests set; CCore::Run reads it through
// CClock, so a loop's clock starts at the value it has when Run begins.
class TestClock {
 public:
  static CClock::Counter Counter();
  static void Set(std::int64_t microseconds);
  static std::int64_t Get();
};

// The component's children, in order.
std::vector<UI::CComponent*> ChildrenOf(const UI::CComponent& comp);

using Rgba = std::array<std::uint8_t, 4>;
// Each channel within tolerance of the expected value.
void ExpectPixel(const Rgba& pixel, const Rgba& expected, const std::string& where, int tolerance = 2);

class UiTest : public GLTest, protected SdlInput {
 protected:
  UiTest();
  ~UiTest() override;

  UI::CCore& Core() { return *m_core; }
  TextureManager& Textures() { return *m_textures; }
  UIRenderer& Renderer() { return *m_renderer; }
  // The copy of the game folder that is the working directory; a test copies
  // more of the game into it with CopyFromGame.
  const TempDir& GameCopy() const { return m_gameDir; }

  // comp becomes the core's root (the core owns it, and a delegate that quits).
  // The window's size is the root's rectangle.
  UI::CComponent* SetRoot(UI::CComponent* comp);

  // Runs CCore::Run with TestClock at times[i] in frame i; times[0] is 0 and the
  // times do not decrease. Every frame processes its posted calls and timers;
  // every frame but the last is then stepped, rendered and swapped, while the
  // last frame quits from a posted call (its timers still run). Returns what Run
  // returns. Needs a root.
  bool RunFrames(const std::vector<std::int64_t>& times);

  // One frame of the core's loop at that frame time (not before the last one).
  void Frame(std::int64_t time);

  // Input events (MoveMouse, Click, KeyDown, TypeText ...): SdlInput's, pushed
  // for the next event pump.

  // Steps the tree (dt 0) and renders one frame into the off-screen target.
  void DrawFrame();
  // RGBA at window position (x, y) of the last DrawFrame, origin top left.
  std::array<std::uint8_t, 4> Pixel(int x, int y) const;
  void SaveFrame(const std::string& name) const;

 private:
  TempDir m_gameDir;
  std::unique_ptr<ScopedWorkingDir> m_workingDir;
  std::unique_ptr<TextureManager> m_textures;
  std::unique_ptr<UI::CCore> m_core;
  std::unique_ptr<UIRenderer> m_renderer;
  std::unique_ptr<PixelTarget> m_target;
};

}  // namespace test_support
