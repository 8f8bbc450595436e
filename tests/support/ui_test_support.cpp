#include "ui_test_support.h"

#include "game/engine/glcontext.h"
#include "game/engine/programmanager.h"
#include "lib/renderer/texturemanager.h"
#include "lib/renderer/uirenderer/fontmanager.h"
#include "lib/renderer/uirenderer/uirenderer.h"
#include "lib/ui/component.h"
#include "lib/ui/core.h"
#include "lib/ui/gamestylesheet.h"
#include "lib/ui/imagemousecursor.h"
#include "lib/ui/lookandfeel.h"

#include <SDL_events.h>
#include <SDL_keyboard.h>
#include <SDL_mouse.h>

#include <cstdlib>
#include <cstring>
#include <functional>

namespace test_support {

namespace {

std::int64_t g_testClockMicroseconds = 0;

bool TestClockFrequency(std::int64_t* ticksPerSecond) {
  *ticksPerSecond = 1000000;
  return true;
}

std::int64_t TestClockRead() { return g_testClockMicroseconds; }

std::uint32_t g_testMouseButtons = 0;

void Push(SDL_Event& event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }

SDL_Event MakeEvent(Uint32 type) {
  SDL_Event event;
  SDL_zero(event);
  event.type = type;
  return event;
}

void PushButtonEvent(int x, int y, int button, bool pressed) {
  SDL_Event event = MakeEvent(pressed ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP);
  event.button.button = static_cast<Uint8>(button);
  event.button.state = pressed ? SDL_PRESSED : SDL_RELEASED;
  event.button.clicks = 1;
  event.button.x = x;
  event.button.y = y;
  Push(event);
  if (button <= SDL_BUTTON_RIGHT) {
    const std::uint32_t mask = SDL_BUTTON(static_cast<std::uint32_t>(button));
    g_testMouseButtons = pressed ? (g_testMouseButtons | mask) : (g_testMouseButtons & ~mask);
  }
}

void PushKey(int key, int modifiers, bool pressed) {
  SDL_SetModState(static_cast<SDL_Keymod>(modifiers));
  SDL_Event event = MakeEvent(pressed ? SDL_KEYDOWN : SDL_KEYUP);
  event.key.state = pressed ? SDL_PRESSED : SDL_RELEASED;
  event.key.keysym.sym = key;
  event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
  event.key.keysym.mod = static_cast<Uint16>(modifiers);
  Push(event);
}

class QuitOnRequest : public UI::ICoreDelegate {
 public:
  void OnQuitRequested(UI::CCore* core) override { core->Quit(false); }
};

}  // namespace

void ExpectPixel(const Rgba& pixel, const Rgba& expected, const std::string& where, int tolerance) {
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_LE(std::abs(pixel[i] - expected[i]), tolerance) << where << " channel " << i;
  }
}

std::uint32_t TestMouse::Buttons() { return g_testMouseButtons; }

void TestMouse::SetButtons(std::uint32_t mask) { g_testMouseButtons = mask; }

CClock::Counter TestClock::Counter() { return CClock::Counter{&TestClockFrequency, &TestClockRead}; }

void TestClock::Set(std::int64_t microseconds) { g_testClockMicroseconds = microseconds; }

std::int64_t TestClock::Get() { return g_testClockMicroseconds; }

UiTest::UiTest() {
  OpenTestContext(VideoDriver::OFFSCREEN);
  CopyFromGame(m_gameDir, {"res/config", "res/audio", "res/fonts", "res/shaders", "res/textures"});
  m_workingDir = std::make_unique<ScopedWorkingDir>(m_gameDir.Path());
  engine::ProgramManager::GetInstance().Init("res/shaders/", "res/shaders/shaders.txt");
  UI::CLookAndFeel& looks = UI::CLookAndFeel::GetInstance();
  looks.RegisterMouseCursor(0, new UI::CImageMouseCursor("ui/cursors/default.tga", 2, 24));
  looks.RegisterMouseCursor(1, new UI::CImageMouseCursor("ui/cursors/text.tga", 5, 15));
  m_textures = std::make_unique<TextureManager>();
  m_core = std::make_unique<UI::CCore>(UI::FONT_REGION_LATIN, "res/audio/effects/");
  BuildGameStyleSheet(m_core->GetStyleSheetRep());
  m_core->SetTextureManager(m_textures.get());
  m_core->SetClockCounter(TestClock::Counter());
  m_core->SetMouseButtonReader(&TestMouse::Buttons);
  TestClock::Set(0);
  TestMouse::SetButtons(0);
  SDL_SetModState(KMOD_NONE);
  // What the window left in the queue is not the test's input.
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  m_renderer = std::make_unique<UIRenderer>();
}

UiTest::~UiTest() {
  m_core.reset();
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  SDL_SetModState(KMOD_NONE);
  EXPECT_EQ(UI::CComponent::NumInstances(), 0);
  m_target.reset();
  m_renderer.reset();
  m_textures.reset();
  UI::CLookAndFeel::GetInstance().ClearMouseCursors();
  UI::CFontManager::GetInstance().Clear();
  engine::ProgramManager::GetInstance().Clear();
}

UI::CComponent* UiTest::SetRoot(UI::CComponent* comp) {
  m_core->SetDelegate(new QuitOnRequest());
  m_core->SetRootComponent(comp);
  return comp;
}

bool UiTest::RunFrames(const std::vector<std::int64_t>& times) {
  EXPECT_FALSE(times.empty());
  EXPECT_EQ(times.front(), 0);
  TestClock::Set(0);
  std::size_t frame = 0;
  std::function<void()> next;
  next = [&] {
    if (++frame >= times.size()) {
      m_core->Quit(false);
      return;
    }
    TestClock::Set(times[frame]);
    m_core->QueueCall(nullptr, next);
  };
  m_core->QueueCall(nullptr, next);
  return m_core->Run(m_renderer.get());
}

void UiTest::Frame(std::int64_t time) { m_core->RunFrame(time, m_renderer.get()); }

void UiTest::PushButton(int x, int y, int button, bool pressed) {
  m_mouseX = x;
  m_mouseY = y;
  PushButtonEvent(x, y, button, pressed);
}

void UiTest::MoveMouse(int x, int y) {
  SDL_Event event = MakeEvent(SDL_MOUSEMOTION);
  event.motion.state = g_testMouseButtons;
  event.motion.x = x;
  event.motion.y = y;
  event.motion.xrel = x - m_mouseX;
  event.motion.yrel = y - m_mouseY;
  m_mouseX = x;
  m_mouseY = y;
  Push(event);
}

void UiTest::PressButton(int x, int y, int button) { PushButton(x, y, button, true); }

void UiTest::ReleaseButton(int x, int y, int button) { PushButton(x, y, button, false); }

void UiTest::Click(int x, int y, int button) {
  PressButton(x, y, button);
  ReleaseButton(x, y, button);
}

void UiTest::TurnWheel(int x, int y) {
  SDL_Event event = MakeEvent(SDL_MOUSEWHEEL);
  event.wheel.x = x;
  event.wheel.y = y;
  event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
  Push(event);
}

void UiTest::KeyDown(int key, int modifiers) { PushKey(key, modifiers, true); }

void UiTest::KeyUp(int key, int modifiers) { PushKey(key, modifiers, false); }

void UiTest::TypeKey(int key, int modifiers) {
  KeyDown(key, modifiers);
  KeyUp(key, modifiers);
}

void UiTest::TypeText(const std::string& utf8) {
  SDL_Event event = MakeEvent(SDL_TEXTINPUT);
  ASSERT_LT(utf8.size(), sizeof event.text.text);
  std::memcpy(event.text.text, utf8.c_str(), utf8.size() + 1);
  Push(event);
}

void UiTest::DropFile(const std::string& path) {
  SDL_Event event = MakeEvent(SDL_DROPFILE);
  // Freed by the core.
  event.drop.file = SDL_strdup(path.c_str());
  Push(event);
}

void UiTest::PushWindowEvent(int windowEvent, int data1, int data2) {
  SDL_Event event = MakeEvent(SDL_WINDOWEVENT);
  event.window.event = static_cast<Uint8>(windowEvent);
  event.window.data1 = data1;
  event.window.data2 = data2;
  Push(event);
}

void UiTest::DrawFrame(bool transparentBackground) {
  const CVec2i size = engine::GLContext::GetInstance().GetSize();
  // The old target first: its destructor binds the default framebuffer again.
  m_target.reset();
  m_target = std::make_unique<PixelTarget>(size.x, size.y);
  if (transparentBackground) glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  m_core->Step(0);
  m_core->Render(m_renderer.get());
}

std::array<std::uint8_t, 4> UiTest::Pixel(int x, int y) const {
  const CVec2i size = engine::GLContext::GetInstance().GetSize();
  return m_target->ReadPixel(x, size.y - 1 - y);
}

void UiTest::SaveFrame(const std::string& pngFile) const { m_target->SavePng(pngFile); }

}  // namespace test_support
