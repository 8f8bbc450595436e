/*
 * Exercises what the core shows on top of the component tree: the popup, the tooltip, the fade,
 * the debug text and a drawn mouse cursor. The popup cases open contents with ShowPopup and follow
 * placement, ownership, focus and what closes it. The tooltip cases step the clock by hand through
 * the times given to Frame. The rendering cases draw over a white root and compare single pixels,
 * so that whatever is drawn on top stands out.
 */
#include "lib/ui/core.h"

#include "game/engine/glcontext.h"
#include "placed_test_support.h"
#include "lib/ui/contentview.h"
#include "lib/ui/imagemousecursor.h"
#include "lib/ui/lookandfeel.h"
#include "lib/ui/tooltip.h"
#include "lib/ui/ui_util.h"

#include <SDL_events.h>
#include <SDL_keyboard.h>
#include <SDL_video.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;
using test_support::ExpectPixel;
using UI::CComponent;
using UI::CRect;

class CorePopupTest : public test_support::PlacedTest {
 protected:
  // Content that makes a popup of 80 x 41 in the game style (a border of 1 and a
  // padding of 3 on each side).
  static CComponent* Content() {
    auto* content = new CComponent("content", "");
    content->SetSizeHint(CVec2i(72, 33));
    return content;
  }
  // The rectangle is read after a frame has laid the popup out; the clock moves on by 1000 with
  // each call.
  CRect PopupRect() {
    Frame(m_time += 1000);
    return Core().GetPopup()->GetGeometry();
  }

  std::int64_t m_time = 0;
};

TEST_F(CorePopupTest, APopupIsPlacedByItsPlacementWithTruncatedHalvesAndNotKeptOnScreen) {
  struct Case {
    int x, y, placement;
    CRect rect;
  };
  // With a popup of 80 x 41 the halves are 40 and 20. Placement 1 puts it left of the point, at
  // 100 - 80, 300 - 20, and placement 4 above it, at 100 - 40, 300 - 41. The value 9 acts like 0,
  // with the top left corner on the point. The last two rows reach past the window's edges and are
  // not moved back.
  const Case cases[] = {
      {100, 300, 4, CRect(60, 259, 80, 41)},  {100, 300, 1, CRect(20, 280, 80, 41)},
      {100, 300, 2, CRect(100, 280, 80, 41)}, {100, 300, 3, CRect(60, 300, 80, 41)},
      {100, 300, 0, CRect(100, 300, 80, 41)}, {100, 300, 9, CRect(100, 300, 80, 41)},
      {10, 10, 1, CRect(-70, -10, 80, 41)},   {1000, 760, 0, CRect(1000, 760, 80, 41)},
  };
  for (const Case& c : cases) {
    Core().ShowPopup(Content(), c.x, c.y, c.placement);
    EXPECT_EQ(PopupRect(), c.rect) << c.x << "," << c.y << " placement " << c.placement;
  }
  CComponent* popup = Core().GetPopup();
  EXPECT_EQ(popup->GetName(), "ContentView");
  EXPECT_EQ(popup->GetStyleClasses(), (std::vector<std::string>{"popup"}));
  EXPECT_EQ(popup->GetParent(), Core().GetRootComponent());
  EXPECT_EQ(Core().GetFocus(), popup);
}

TEST_F(CorePopupTest, AnotherPopupReplacesTheOpenOneAndANullContentOnlyCloses) {
  CComponent* first = Content();
  const std::weak_ptr<int> firstAlive = UI::GetLifetimeToken(first);
  Core().ShowPopup(first, 10, 10, 0);
  Core().ShowPopup(Content(), 20, 20, 0);
  // The popup owns its content, so opening another one deletes the first content as well.
  EXPECT_TRUE(firstAlive.expired());
  ASSERT_NE(Core().GetPopup(), nullptr);
  const std::weak_ptr<int> second = UI::GetLifetimeToken(Core().GetPopup());
  Core().ShowPopup(nullptr, 0, 0, 0);
  EXPECT_TRUE(second.expired());
  EXPECT_EQ(Core().GetPopup(), nullptr);
  Core().ClosePopup();  // nothing open: nothing happens
}

TEST_F(CorePopupTest, APressOutsideClosesThePopupBeforeThePressIsDelivered) {
  CComponent* under = Probe("under", CRect(0, 0, 500, 500));
  std::vector<bool> popupOpenAtPress;
  // Noted at the moment of the press, because a look afterwards could not tell whether the popup
  // closed before or after it.
  under->SetMouseHandler([&](const UI::CMouseEvent& e) {
    if (e.type == UI::MOUSE_PRESS) popupOpenAtPress.push_back(Core().GetPopup() != nullptr);
    return false;
  });
  Core().ShowPopup(Content(), 100, 100, 0);
  Frame(0);
  // Inside: it stays, and the press goes to the popup, not to what lies below.
  MoveMouse(120, 120);
  Click(120, 120);
  Frame(1000000);
  EXPECT_NE(Core().GetPopup(), nullptr);
  EXPECT_TRUE(popupOpenAtPress.empty());
  MoveMouse(300, 300);
  Click(300, 300);
  Frame(2000000);
  EXPECT_EQ(Core().GetPopup(), nullptr);
  EXPECT_EQ(popupOpenAtPress, (std::vector<bool>{false}));
  // A second button while one is held starts no sequence: the popup stays.
  PressButton(300, 300);
  Frame(3000000);
  Core().ShowPopup(Content(), 100, 100, 0);
  PressButton(300, 300, SDL_BUTTON_RIGHT);
  Frame(4000000);
  EXPECT_NE(Core().GetPopup(), nullptr);
}

TEST_F(CorePopupTest, AWindowResizeClosesThePopupAndGivesTheTooltipAndTheRootTheNewSize) {
  Core().ShowPopup(Content(), 100, 100, 0);
  // No frame is needed: the close and both new sizes take effect while the event is processed.
  PushWindowEvent(SDL_WINDOWEVENT_RESIZED, 1000, 700);
  Core().ProcessEvents();
  EXPECT_EQ(Core().GetPopup(), nullptr);
  EXPECT_EQ(Core().GetTooltip().GetScreenSize(), CVec2i(1000, 700));
  EXPECT_EQ(Core().GetRootComponent()->GetRect(), CRect(0, 0, 1000, 700));
}

TEST_F(CorePopupTest, EscapeInThePopupClosesItCleanlyAndGoesNoFurther) {
  // The root takes keys, so an Escape that got past the popup would appear in the log as "root:key
  // 27 down". It is also the focus that must come back when the popup closes.
  TakeKeys(m_root, "root");
  Core().SetFocus(m_root);
  MoveMouse(2000, 0);
  Frame(0);
  // The popup itself has the focus.
  Core().ShowPopup(Content(), 100, 100, 0);
  KeyDown(SDLK_ESCAPE);
  Core().ProcessEvents();
  EXPECT_EQ(Core().GetPopup(), nullptr);
  EXPECT_EQ(Core().GetFocus(), m_root);
  // Its content has the focus and leaves Escape to the popup.
  CComponent* field = MakeProbe("field");
  TakeKeys(field, "field");
  Core().ShowPopup(field, 100, 100, 0);
  Core().SetFocus(field);
  KeyDown(SDLK_ESCAPE);
  Core().ProcessEvents();
  EXPECT_EQ(Core().GetPopup(), nullptr);
  EXPECT_EQ(Core().GetFocus(), m_root);
  EXPECT_EQ(TakeLog(), (Log{"field:key 27 down"}));
  // Other keys pass the popup by.
  Core().ShowPopup(Content(), 100, 100, 0);
  KeyDown(SDLK_a);
  Core().ProcessEvents();
  EXPECT_NE(Core().GetPopup(), nullptr);
  EXPECT_EQ(TakeLog(), Log{});
}

TEST_F(CorePopupTest, APostedCloseClosesOnlyThePopupItWasPostedFor) {
  Core().ShowPopup(Content(), 100, 100, 0);
  // The request is bound to the popup open at this moment. By the time it is handled that popup
  // has been replaced, and the second one must survive.
  Core().QueueClosePopup();
  Core().ShowPopup(Content(), 200, 200, 0);
  CComponent* second = Core().GetPopup();
  Core().ProcessEvents();
  EXPECT_EQ(Core().GetPopup(), second);
  Core().QueueClosePopup();
  Core().ProcessEvents();
  EXPECT_EQ(Core().GetPopup(), nullptr);
  Core().QueueClosePopup();  // none open: nothing posted
  Core().ProcessEvents();
}

class TooltipTimingTest : public test_support::PlacedTest {
 protected:
  TooltipTimingTest() {
    Probe("a", CRect(0, 0, 100, 100))->SetTooltipText("tip of a");
    Probe("b", CRect(100, 0, 100, 100))->SetTooltipText("tip of b");
    Probe("plain", CRect(200, 0, 100, 100));
    Frame(0);
  }
  // The tooltip's text after a frame at that time, empty when none shows.
  std::string At(std::int64_t time) {
    Frame(time);
    return Core().GetTooltip().GetText();
  }
};

// A delay has to be exceeded, not just reached: the rest starts with the frame at 1000, so 501000
// shows nothing and 501001 does. After the close at 600000 the short delay of 50000 ends the same
// way, at 650001.
TEST_F(TooltipTimingTest, ATooltipShowsAfterHalfASecondAtRestAndTheNextAfterATwentieth) {
  MoveMouse(50, 50);
  EXPECT_EQ(At(1000), "");
  EXPECT_EQ(At(501000), "");
  EXPECT_EQ(At(501001), "tip of a");
  EXPECT_EQ(Core().GetTooltip().GetPosition(), CVec2i(66, 66));  // 16 past the mouse
  MoveMouse(55, 50);                                             // the same component: it stays where it is
  EXPECT_EQ(At(502000), "tip of a");
  EXPECT_EQ(Core().GetTooltip().GetPosition(), CVec2i(66, 66));
  // Another component: the tooltip closes, the next one is quick.
  MoveMouse(150, 50);
  EXPECT_EQ(At(600000), "");
  EXPECT_EQ(At(650000), "");
  EXPECT_EQ(At(650001), "tip of b");
  // Without tooltip text: it closes and nothing shows.
  MoveMouse(250, 50);
  EXPECT_EQ(At(700000), "");
  EXPECT_EQ(At(5000000), "");
  // Long after the last close the delay is the long one again.
  MoveMouse(50, 50);
  EXPECT_EQ(At(6000000), "");
  // The short delay would be over by now, so the empty text shows that the long one applies.
  EXPECT_EQ(At(6050001), "");
  EXPECT_EQ(At(6500001), "tip of a");
}

TEST_F(TooltipTimingTest, AClickHidesTheTooltipUntilTheMouseMovesAgain) {
  MoveMouse(50, 50);
  EXPECT_EQ(At(1000), "");
  EXPECT_EQ(At(600000), "tip of a");
  Click(50, 50);
  EXPECT_EQ(At(700000), "");
  EXPECT_EQ(At(9000000), "");
  // A single pixel counts as movement and starts the long delay: from 9100000 it is over at
  // 9600001.
  MoveMouse(51, 50);
  EXPECT_EQ(At(9100000), "");
  EXPECT_EQ(At(9600001), "tip of a");
  // A destroyed component's tooltip goes with it.
  delete Core().GetHoveredComponent();
  // No frame runs in between: the deletion itself closes the tooltip.
  EXPECT_FALSE(Core().GetTooltip().IsShown());
}

class CoreRenderTest : public test_support::PlacedTest {
 protected:
  CoreRenderTest() { m_root->GetInstanceStyle().backgroundColor = CVec4f(1.0f, 1.0f, 1.0f, 1.0f); }
};

TEST_F(CoreRenderTest, TheFadeDarkensTheWholeWindowInBlack) {
  // Alpha blends like the colour in the off-screen target: a x a + 1 x (1 - a).
  struct Case {
    float fade;
    std::uint8_t value;
    std::uint8_t alpha;
  };
  // A fade f lays black with an alpha of 1 - f over the white root. For 0.25 the colour is 255 x
  // 0.25, rounded to 64, and the alpha 0.75 x 0.75 + 0.25 = 0.8125, which gives 207. A fade of 2
  // is limited to 1, as GetFade confirms after the loop.
  for (const Case& c : {Case{0.25f, 64, 207}, Case{0.0f, 0, 255}, Case{2.0f, 255, 255}}) {
    Core().SetFade(c.fade);
    DrawFrame();
    for (const CVec2i& p : {CVec2i(0, 0), CVec2i(512, 384), CVec2i(1023, 767)}) {
      ExpectPixel(Pixel(p.x, p.y), {c.value, c.value, c.value, c.alpha}, "fade " + std::to_string(c.fade));
    }
  }
  EXPECT_EQ(Core().GetFade(), 1.0f);
}

TEST_F(CoreRenderTest, TheTooltipAndTheDebugTextAreDrawnOverTheTreeEvenWhenItIsHidden) {
  Probe("a", CRect(0, 0, 100, 100))->SetTooltipText("A tooltip");
  Core().SetDebugText("debug 123");
  MoveMouse(50, 50);
  Frame(0);
  Frame(600000);
  ASSERT_TRUE(Core().GetTooltip().IsShown());
  DrawFrame();
  SaveFrame("vandrelle_core_render.png");
  const CVec2i tip = Core().GetTooltip().GetPosition();
  const UI::CLookAndFeel& looks = UI::CLookAndFeel::GetInstance();
  const CVec4f border = looks.GetColor(2, 3);
  const CVec4f fill = looks.GetColor(1, 3);
  auto rgba = [](const CVec4f& c) {
    return test_support::Rgba{static_cast<std::uint8_t>(c.x * 255 + 0.5f), static_cast<std::uint8_t>(c.y * 255 + 0.5f),
                              static_cast<std::uint8_t>(c.z * 255 + 0.5f), 255};
  };
  ExpectPixel(Pixel(tip.x, tip.y), rgba(border), "tooltip border");
  ExpectPixel(Pixel(tip.x + 1, tip.y + 1), rgba(fill), "tooltip fill");
  // The debug box reaches the bottom-right corner, the text inside it in white.
  ExpectPixel(Pixel(1023, 767), {191, 0, 0, 255}, "debug box corner");
  ExpectPixel(Pixel(1023 - 4, 767 - 4), {191, 0, 0, 255}, "debug box margin");
  bool white = false;
  for (int x = 900; x < 1016; ++x) {
    // The box pixels have no green, so a strong green channel tells the white text from them.
    for (int y = 740; y < 760; ++y) white = white || Pixel(x, y)[1] > 200;
  }
  EXPECT_TRUE(white);
  Core().GetRootComponent()->SetVisible(false, false);
  DrawFrame();
  // The white root covered this pixel before; zeros here mean the tree is no longer drawn, while
  // the overlays checked next still are.
  ExpectPixel(Pixel(200, 200), {0, 0, 0, 0}, "no tree");
  ExpectPixel(Pixel(tip.x + 1, tip.y + 1), rgba(fill), "tooltip fill");
  ExpectPixel(Pixel(1023, 767), {191, 0, 0, 255}, "debug box corner");
}

TEST_F(CoreRenderTest, WithoutTheSystemCursorTheHoveredComponentsCursorIsDrawnWhileTheMouseIsInTheWindow) {
  // An 8 x 8 cursor with its hot spot at the bottom-left pixel, drawn from its
  // green double-size file.
  auto* red = new UI::CImageMouseCursor("ui/test/cursor.tga", 0, 0);
  UI::CLookAndFeel::GetInstance().RegisterMouseCursor(7, red);
  Probe("a", CRect(0, 0, 300, 300))->SetMouseCursor(red);
  Core().ShowCursor(false);
  SDL_WarpMouseInWindow(SDL_GL_GetCurrentWindow(), 100, 120);
  Frame(0);
  Frame(1);
  ASSERT_NE(Core().GetHoveredComponent(), m_root);
  DrawFrame();
  SaveFrame("vandrelle_drawn_cursor.png");
  // With the hot spot at 100,120 the image covers x 100 to 107 and y 113 to 120, so 103,117 lies
  // inside it and 110,117 beside it.
  ExpectPixel(Pixel(103, 117), {0, 255, 0, 255}, "cursor");
  ExpectPixel(Pixel(100, 120), {0, 255, 0, 255}, "hot spot");
  ExpectPixel(Pixel(110, 117), {255, 255, 255, 255}, "beside the cursor");
  // A leave keeps the hovered component set, so the hover alone cannot decide whether the cursor
  // is drawn.
  PushWindowEvent(SDL_WINDOWEVENT_LEAVE);
  Core().ProcessEvents();
  DrawFrame();
  ExpectPixel(Pixel(103, 117), {255, 255, 255, 255}, "no cursor outside the window");
}

}  // namespace
