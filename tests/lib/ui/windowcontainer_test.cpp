/*
 * Places plain components in a WindowContainer and compares the positions it picks with worked-out
 * pixel values. A test builds the container, sets the mouse where it matters, and then either asks
 * FindWindowPosition directly or adds a window and reads its rectangle back from the container's
 * layout. The frame time is shared state: a change of the mouse, the windows or the container's
 * size is followed by a frame 1000 later before results are read. A change of visibility is read
 * back without such a frame.
 */
#include "lib/ui/windowcontainer.h"

#include "lib/ui/absolutelayout.h"
#include "lib/ui/ui_util.h"
#include "placed_test_support.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using UI::CComponent;
using UI::CRect;
using UI::WindowContainer;

class WindowContainerTest : public test_support::PlacedTest {
 protected:
  // Runs one frame at the current time before handing the container out; m_frameTime itself moves
  // on in the callers' later frames.
  WindowContainer* MakeContainer(const CRect& rect) {
    auto* container = Place(new WindowContainer(), rect);
    Frame(m_frameTime);
    return container;
  }
  // A stand-in window: a plain component of that minimum size.
  static CComponent* MakeWindow(int w, int h) {
    auto* window = new CComponent("window", "");
    window->SetMinimumSize(CVec2i(w, h));
    return window;
  }
  void PutMouse(int x, int y) {
    MoveMouse(x, y);
    Frame(m_frameTime += 1000);
  }
  // Reads the position from the layout item, not from the component. The cast is unchecked, so it
  // relies on the container's layout being an AbsoluteLayout, and the window must already have
  // been added.
  static CVec2i PositionOf(const WindowContainer* container, const CComponent* window) {
    const auto* layout = static_cast<const UI::AbsoluteLayout*>(container->GetLayout());
    const CRect r = layout->GetItemRect(UI::FindItemIndex(layout, window));
    return CVec2i(r.x, r.y);
  }
};

TEST_F(WindowContainerTest, AWindowGoesNearTheMouseOrToTheNearestFreeGridCell) {
  struct Case {
    CVec2i mouse;
    CVec2i size;
    CVec2i expected;
  };
  // The first row gives x = 500 - 200 / 2 = 400 and y = 400 - 100 - 8 = 292, the 8 being a gap to
  // the mouse. The grid rows fit cells of the window's size counted from (8, 36): 808 = 8 + 4 *
  // 200 and 436 = 36 + 4 * 100. The last row goes negative: (1024 - 2000) / 2 = -488.
  const Case cases[] = {
      {{500, 400}, {200, 100}, {400, 292}},      // just above the mouse, centred on it
      {{50, 50}, {200, 100}, {8, 36}},           // (0, 0) covers the top-left corner: the grid
      {{1000, 700}, {200, 100}, {808, 436}},     // the bottom band is reserved
      {{500, 400}, {2000, 1000}, {-488, -116}},  // no room at all: the centre
  };
  WindowContainer* container = MakeContainer(CRect(0, 0, 1024, 768));
  for (const Case& c : cases) {
    PutMouse(c.mouse.x, c.mouse.y);
    CComponent* window = MakeWindow(c.size.x, c.size.y);
    EXPECT_EQ(container->FindWindowPosition(window, CVec2i(-1, -1)), c.expected) << c.mouse.x << "," << c.mouse.y;
    // The container was asked for a place but never given the window, so the test still owns it.
    delete window;
  }
}

TEST_F(WindowContainerTest, OtherVisibleWindowsAreAvoidedAndOfferPlacesBesideThem) {
  WindowContainer* container = MakeContainer(CRect(0, 0, 1024, 768));
  CComponent* other = MakeWindow(200, 100);
  // The spot above the mouse would be (400, 242), which overlaps this window from y 300 on. The
  // places beside it are y = 300 + 100 + 8 = 408 and y = 300 - 100 - 8 = 192, whose centres both
  // lie 108 from the mouse at y 350.
  container->AddWindow(other, 400, 300);
  Frame(m_frameTime += 1000);
  PutMouse(500, 350);
  CComponent* window = MakeWindow(200, 100);
  // Below and above are equally near; the earlier candidate, below, wins.
  EXPECT_EQ(container->FindWindowPosition(window, CVec2i(-1, -1)), CVec2i(400, 408));
  // Once hidden, this window no longer blocks, so the spot above the mouse is free again: 350 -
  // 100 - 8 = 242.
  other->SetVisible(false, true);
  EXPECT_EQ(container->FindWindowPosition(window, CVec2i(-1, -1)), CVec2i(400, 242));
  // The size asked for counts when it is larger than the preferred one.
  EXPECT_EQ(container->FindWindowPosition(window, CVec2i(300, 50)), CVec2i(350, 242));
  delete window;
}

TEST_F(WindowContainerTest, AWindowWithoutSizeHasNoGridAndGoesToTheCentre) {
  WindowContainer* container = MakeContainer(CRect(0, 0, 1024, 768));
  PutMouse(50, 20);  // inside a reserved area
  CComponent* window = new CComponent("empty", "");
  EXPECT_EQ(container->FindWindowPosition(window, CVec2i(0, 0)), CVec2i(512, 384));
  delete window;
}

TEST_F(WindowContainerTest, AnAutomaticallyPlacedWindowIsPlacedAgainWhenShown) {
  WindowContainer* container = MakeContainer(CRect(0, 0, 1024, 768));
  PutMouse(500, 400);
  CComponent* automatic = MakeWindow(200, 100);
  CComponent* fixed = MakeWindow(100, 50);
  container->AddWindow(automatic);
  // The coordinates make this placement fixed, whereas the call above leaves the choice to the
  // container; that difference decides what happens at the next show.
  container->AddWindow(fixed, 700, 50);
  Frame(m_frameTime += 1000);
  EXPECT_EQ(PositionOf(container, automatic), CVec2i(400, 292));
  EXPECT_EQ(automatic->GetRect(), CRect(400, 292, 200, 100));
  automatic->SetVisible(false, true);
  fixed->SetVisible(false, true);
  // The mouse moves while both windows are hidden, so a new position proves that placement ran
  // again: 700 - 100 = 600 and 500 - 100 - 8 = 392.
  PutMouse(700, 500);
  automatic->SetVisible(true, true);
  fixed->SetVisible(true, true);
  EXPECT_EQ(PositionOf(container, automatic), CVec2i(600, 392));
  EXPECT_EQ(PositionOf(container, fixed), CVec2i(700, 50));
}

TEST_F(WindowContainerTest, OnlyItsWindowsTakeTheMouse) {
  WindowContainer* container = MakeContainer(CRect(0, 0, 1024, 768));
  CComponent* window = MakeWindow(200, 100);
  container->AddWindow(window, 100, 100);
  Frame(m_frameTime += 1000);
  EXPECT_EQ(m_root->GetComponentAt(150, 150), window);
  // The container covers this point too, yet the root is returned: empty container space lets the
  // mouse through.
  EXPECT_EQ(m_root->GetComponentAt(500, 500), m_root);
}

TEST_F(WindowContainerTest, AResizeKeepsTheDistanceToTheNearerEdgesAndSixteenPixelsInside) {
  struct Case {
    CVec2i oldSize;
    CVec2i newSize;
    CRect window;
    CVec2i expected;
  };
  // In the first row the window ends 50 before the right edge, so x = 1000 - 50 - 150 = 800. In
  // the third its centre, 950, is left of the middle, so it would stay at 850 but is limited to
  // 800 - 16 = 784. In the last one 16 pixels remain inside at the left: 16 - 150 = -134.
  const Case cases[] = {
      {{800, 600}, {1000, 600}, {600, 100, 150, 100}, {800, 100}},     // right half follows the right edge
      {{800, 600}, {1000, 600}, {100, 100, 150, 100}, {100, 100}},     // left half stays
      {{2000, 600}, {800, 600}, {850, 100, 200, 100}, {784, 100}},     // kept 16 pixels inside
      {{800, 600}, {800, 400}, {100, 450, 150, 100}, {100, 250}},      // bottom half follows the bottom
      {{800, 600}, {800, 600}, {-300, -300, 150, 100}, {-300, -300}},  // no resize, no move
      {{800, 600}, {700, 600}, {-300, 100, 150, 100}, {-134, 100}},    // pulled back in
  };
  for (const Case& c : cases) {
    WindowContainer* container = MakeContainer(CRect(0, 0, c.oldSize.x, c.oldSize.y));
    CComponent* window = MakeWindow(c.window.width, c.window.height);
    container->AddWindow(window, c.window);
    Frame(m_frameTime += 1000);
    m_layout->SetItemRect(UI::FindItemIndex(m_layout, container), CRect(0, 0, c.newSize.x, c.newSize.y));
    Frame(m_frameTime += 1000);
    EXPECT_EQ(PositionOf(container, window), c.expected) << c.window.x << "," << c.window.y;
    // The next row builds its own container under the same root. The window was added to this one
    // and is not deleted separately.
    delete container;
  }
}

}  // namespace
