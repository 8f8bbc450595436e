/*
 * Checks the position, size and fullscreen state that the GL context reports against what was
 * asked for, against SDL's display bounds and against the resize events that SDL queues. Tests
 * that need a window of their own replace the shared one through Open, and the fixture's
 * destructor then opens the usual one again. The resizing test works on the shared window instead
 * and has to set its size back itself.
 */
#include "game/engine/glcontext.h"

#include "gl_test_support.h"

#include <SDL.h>

namespace {

using engine::GLContext;
using test_support::X11WindowTest;

class WindowTest : public X11WindowTest {
 protected:
  // Runs after a failed check too, so a replaced window does not reach the next test.
  ~WindowTest() override {
    if (m_replaced) test_support::ReopenTestWindow();
  }

  void Open(int x, int y, int width, int height, bool fullscreen) {
    // Set before the call, so the window is reopened even if SetVideoMode throws.
    m_replaced = true;
    testing::internal::CaptureStdout();
    GLContext::GetInstance().SetVideoMode("Vandrelle window test", x, y, width, height, fullscreen, 4, true);
    testing::internal::GetCapturedStdout();
  }

  static SDL_Rect Display() {
    // The origin is read as well as the size, since a display need not start at (0, 0).
    SDL_Rect bounds{0, 0, 0, 0};
    SDL_GetDisplayBounds(0, &bounds);
    return bounds;
  }

  bool m_replaced = false;
};

TEST_F(WindowTest, WindowedWindowIsWhereItWasAsked) {
  Open(100, 50, 1024, 768, false);
  EXPECT_FALSE(GLContext::GetInstance().IsFullScreen());
  EXPECT_EQ(GLContext::GetInstance().GetPos(), CVec2i(100, 50));
  EXPECT_EQ(GLContext::GetInstance().GetSize(), CVec2i(1024, 768));
}

TEST_F(WindowTest, SizeZeroOpensDesktopFullscreenAtTheDisplaysOrigin) {
  // Fullscreen is passed as false here; the zero size alone has to bring it about.
  Open(SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 0, 0, false);
  const SDL_Rect display = Display();
  EXPECT_TRUE(GLContext::GetInstance().IsFullScreen());
  EXPECT_EQ(GLContext::GetInstance().GetPos(), CVec2i(display.x, display.y));
  EXPECT_EQ(GLContext::GetInstance().GetSize(), CVec2i(display.w, display.h));
}

TEST_F(WindowTest, WindowMadeFullscreenLeavesItAtThreeQuartersOfTheDisplayCentred) {
  Open(SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 0, 0, false);
  const SDL_Rect display = Display();
  // The window began in fullscreen, so there is no windowed size to return to and one must be
  // derived. A 1920 x 1080 display gives 1440 x 810 at (240, 135), relative to the display's
  // origin.
  GLContext::GetInstance().ToggleFullscreen();
  EXPECT_FALSE(GLContext::GetInstance().IsFullScreen());
  // Three quarters, but never below the minimum size of 1024 by 768.
  const CVec2i size(std::max(display.w * 3 / 4, 1024), std::max(display.h * 3 / 4, 768));
  EXPECT_EQ(GLContext::GetInstance().GetSize(), size);
  EXPECT_EQ(GLContext::GetInstance().GetPos(),
            CVec2i(display.x + (display.w - size.x) / 2, display.y + (display.h - size.y) / 2));

  GLContext::GetInstance().ToggleFullscreen();
  EXPECT_TRUE(GLContext::GetInstance().IsFullScreen());
}

TEST_F(WindowTest, SetWindowSizeQueuesAResizeEventWithTheSizeTheWindowGot) {
  struct Case {
    int width, height;
    CVec2i got;
  };
  // The second request is below the minimum, so the event must carry 1024 x 768 and not the size
  // asked for.
  const Case cases[] = {{1100, 800, CVec2i(1100, 800)}, {640, 480, CVec2i(1024, 768)}};
  for (const Case& c : cases) {
    // Drops window events left from earlier, so that those found below belong to this call.
    SDL_FlushEvent(SDL_WINDOWEVENT);
    GLContext::GetInstance().SetWindowSize(c.width, c.height);
    SDL_Event event;
    bool resized = false;
    // Takes the events off the queue one by one until none is left. SDL_PeepEvents does not pump,
    // so the resize event has to be queued already.
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT) == 1) {
      if (event.window.event != SDL_WINDOWEVENT_RESIZED) continue;
      resized = true;
      EXPECT_EQ(CVec2i(event.window.data1, event.window.data2), c.got) << c.width << "x" << c.height;
    }
    EXPECT_TRUE(resized) << c.width << "x" << c.height;
    EXPECT_EQ(GLContext::GetInstance().GetSize(), c.got);
  }
  // This test does not call Open, so the destructor will not reopen the window.
  GLContext::GetInstance().SetWindowSize(1024, 768);
}

}  // namespace
