/*
 * Builds a complete UI around an off-screen GL context and drives it with a clock that moves only
 * when a test sets it. The constructor makes the game copy the working directory before anything
 * loads by relative path, then hands the core its textures, clock counter and mouse button reader.
 * RunFrames goes through the core's own loop, Frame runs a single pass of it, and DrawFrame steps
 * and renders into a target that Pixel and SaveFrame read, so DrawFrame has to come before those
 * two.
 */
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
#include <functional>

namespace test_support {

namespace {

// The counter is handed out as two free functions with no object to hold the time, so it lives
// here for the whole process. The fixture's constructor sets it back to 0, or a test would start
// at the time the last one left.
std::int64_t g_testClockMicroseconds = 0;

// A million ticks per second makes one tick one microsecond, so values given to Set need no
// conversion.
bool TestClockFrequency(std::int64_t* ticksPerSecond) {
  *ticksPerSecond = 1000000;
  return true;
}

std::int64_t TestClockRead() { return g_testClockMicroseconds; }

class QuitOnRequest : public UI::ICoreDelegate {
 public:
  void OnQuitRequested(UI::CCore* core) override { core->Quit(false); }
};

}  // namespace

std::vector<UI::CComponent*> ChildrenOf(const UI::CComponent& comp) {
  return {comp.GetChildren().begin(), comp.GetChildren().end()};
}

void ExpectPixel(const Rgba& pixel, const Rgba& expected, const std::string& where, int tolerance) {
  // The subtraction of two bytes is done in int, so a channel darker than expected gives a
  // negative difference instead of wrapping, and abs works on it.
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_LE(std::abs(pixel[i] - expected[i]), tolerance) << where << " channel " << i;
  }
}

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
  // The core goes first because it owns the root: whatever the instance count below still finds is
  // a component that the test itself kept.
  m_core.reset();
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  SDL_SetModState(KMOD_NONE);
  EXPECT_EQ(UI::CComponent::NumInstances(), 0);
  // These are reset by hand because members would otherwise be destroyed only after this body,
  // when the font and program singletons have already been cleared.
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
  // Each run of the call sets the time for the following frame and queues itself again. With times
  // {0, 16000}, frame 0 sets the clock to 16000 and queues; in frame 1 the count reaches 2 and the
  // loop quits. Capturing by reference works because Run returns before these locals end.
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

void UiTest::DrawFrame() {
  const CVec2i size = engine::GLContext::GetInstance().GetSize();
  // The old target first: its destructor binds the default framebuffer again.
  m_target.reset();
  m_target = std::make_unique<PixelTarget>(size.x, size.y);
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  m_core->Step(0);
  m_core->Render(m_renderer.get());
}

std::array<std::uint8_t, 4> UiTest::Pixel(int x, int y) const {
  const CVec2i size = engine::GLContext::GetInstance().GetSize();
  // ReadPixel counts rows from the bottom: in a window 768 high, y = 0 reads row 767.
  return m_target->ReadPixel(x, size.y - 1 - y);
}

void UiTest::SaveFrame(const std::string& name) const { m_target->SavePng(TempFilePath(name)); }

}  // namespace test_support
