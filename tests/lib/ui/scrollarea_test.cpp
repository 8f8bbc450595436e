#include "lib/ui/scrollarea.h"

#include "lib/ui/boxlayout.h"
#include "lib/ui/scrollbar.h"
#include "lib/ui/ui_util.h"
#include "placed_test_support.h"

#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

using test_support::ExpectPixel;
using UI::CComponent;
using UI::CRect;
using UI::ScrollArea;
using UI::ScrollBar;

CComponent* Block(int width, int height) {
  auto* comp = new CComponent("block", "");
  comp->SetMinimumSize(CVec2i(width, height));
  return comp;
}

// A 200 x 100 scroll area at (10, 10) over the root, which logs the wheel events
// that reach it.
class ScrollAreaTest : public test_support::PlacedTest {
 protected:
  ScrollAreaTest() {
    m_root->SetMouseHandler([this](const UI::CMouseEvent& e) {
      if (e.type == UI::MOUSE_WHEEL) m_log.push_back("root:wheel");
      return false;
    });
  }
  ScrollArea* Area(CComponent* content) {
    m_area = Place(new ScrollArea(content, 0), CRect(10, 10, 200, 100));
    m_area->SetMaximumSize(CVec2i(200, 100));  // else the root's layout raises it to the content
    m_area->ConnectScrolled([this](const CVec2i& offset) { m_scrolled.push_back(offset); });
    MoveMouse(50, 50);
    Frames();
    return m_area;
  }
  // Frames at the next two times, so the bars' visibility is laid out.
  void Frames() {
    for (int i = 0; i < 2; ++i) Frame(m_time += 1000);
  }
  void Wheel(int x, int y) {
    TurnWheel(x, y);
    Frame(m_time += 1000);
  }

  ScrollArea* m_area = nullptr;
  std::vector<CVec2i> m_scrolled;
  std::int64_t m_time = 0;
};

TEST_F(ScrollAreaTest, SmallContentShowsNoBarsAndLeavesTheWheelToTheParent) {
  CComponent* content = Block(100, 100);  // exactly as tall as the area
  Area(content);
  EXPECT_FALSE(m_area->GetHorizontalBar()->IsVisible());
  EXPECT_FALSE(m_area->GetVerticalBar()->IsVisible());
  EXPECT_EQ(m_area->GetViewRect(), CRect(10, 10, 200, 100));
  m_area->SetScrollPosition(CVec2i(-5, -5));
  Frames();
  EXPECT_EQ(m_area->GetScrollPosition(), CVec2i(0, 0));
  Wheel(0, -1);
  EXPECT_EQ(TakeLog(), std::vector<std::string>{"root:wheel"});
  EXPECT_EQ(content->GetRect().y, 10);
}

TEST_F(ScrollAreaTest, TheWheelScrollsFortyScaledPixelsVerticallyFirst) {
  CComponent* content = Block(300, 400);
  Area(content);
  ASSERT_TRUE(m_area->GetVerticalBar()->IsVisible());
  ASSERT_TRUE(m_area->GetHorizontalBar()->IsVisible());
  const CRect view = m_area->GetViewRect();
  EXPECT_EQ(m_area->GetVerticalBar()->GetMaximum(), 400 - view.height);
  EXPECT_EQ(m_area->GetVerticalBar()->GetPageStep(), view.height);
  Wheel(0, -2);
  EXPECT_EQ(m_area->GetScrollPosition(), CVec2i(0, -80));
  EXPECT_EQ(m_area->GetVerticalBar()->GetValue(), 80);
  EXPECT_EQ(content->GetRect().y, 10 - 80);
  Wheel(0, 1);  // away from the user: back towards the top
  EXPECT_EQ(m_area->GetScrollPosition(), CVec2i(0, -40));
  Wheel(0, -100);
  EXPECT_EQ(m_area->GetScrollPosition(), CVec2i(0, view.height - 400));
  EXPECT_TRUE(TakeLog().empty());
  // Content that shrinks: the next step clamps the offset and tells it.
  m_scrolled.clear();
  content->SetMinimumSize(CVec2i(300, 150));
  Frames();
  EXPECT_EQ(m_area->GetScrollPosition(), CVec2i(0, m_area->GetViewRect().height - 150));
  ASSERT_FALSE(m_scrolled.empty());
  EXPECT_EQ(m_scrolled.back(), m_area->GetScrollPosition());
}

TEST_F(ScrollAreaTest, TheWheelScrollsSidewaysOnlyWhenTheContentIsNotTaller) {
  Core().SetUiScale(1.5f);
  Area(Block(500, 50));
  Wheel(0, -1);
  EXPECT_EQ(m_area->GetScrollPosition(), CVec2i(-60, 0));
}

TEST_F(ScrollAreaTest, KeysScrollThroughTheVerticalBar) {
  Area(Block(100, 1000));
  Core().SetFocus(m_area);
  const int page = m_area->GetVerticalBar()->GetPageStep();
  TypeKey(SDLK_PAGEDOWN);
  TypeKey(SDLK_DOWN);
  Frame(m_time += 1000);
  EXPECT_EQ(m_area->GetScrollPosition(), CVec2i(0, -page - 10));
  TypeKey(SDLK_HOME);
  Frame(m_time += 1000);
  EXPECT_EQ(m_area->GetScrollPosition(), CVec2i(0, 0));
  TypeKey(SDLK_END);
  Frame(m_time += 1000);
  EXPECT_EQ(m_area->GetScrollPosition().y, -(1000 - m_area->GetViewRect().height));
}

TEST_F(ScrollAreaTest, EnsureVisibleScrollsTheLeastAmountWithTheMargin) {
  auto* column = new UI::CBoxLayout(1);
  column->SetSpacing(0, 0);
  std::vector<CComponent*> rows;
  for (int i = 0; i < 20; ++i) {
    rows.push_back(Block(100, 30));
    column->AddItem(rows.back());
  }
  Area(UI::WrapLayout(column));
  EXPECT_EQ(m_area->GetVerticalBar()->GetSingleStep(), 30);  // from the first row
  // The rows start at the viewport's left edge, so the margin asks for 10 to
  // the right, which the next step takes back.
  m_area->EnsureVisible(rows[2], 10);  // 60..90 plus 10 fits in 0..100
  EXPECT_EQ(m_area->GetScrollPosition(), CVec2i(10, 0));
  Frames();
  EXPECT_EQ(m_area->GetScrollPosition(), CVec2i(0, 0));
  m_area->EnsureVisible(rows[5], 10);  // 150..180: its bottom plus 10 at the bottom edge
  Frames();
  EXPECT_EQ(m_area->GetScrollPosition(), CVec2i(0, -90));
  m_area->EnsureVisible(rows[1], 10);  // 30 - 10 at the top edge
  Frames();
  EXPECT_EQ(m_area->GetScrollPosition(), CVec2i(0, -20));
}

TEST_F(ScrollAreaTest, PolicyThreeDrawsIndicatorsAndFadesInsteadOfBars) {
  CComponent* content = Block(400, 400);
  content->GetInstanceStyle().backgroundColor = CVec4f(1.0f, 1.0f, 1.0f, 1.0f);
  Area(content);
  m_area->SetHorizontalPolicy(3);
  m_area->SetVerticalPolicy(3);
  m_area->SetScrollPosition(CVec2i(-100, -100));
  Frames();
  EXPECT_FALSE(m_area->GetHorizontalBar()->IsVisible());
  EXPECT_FALSE(m_area->GetVerticalBar()->IsVisible());
  EXPECT_EQ(m_area->GetViewRect(), CRect(10, 10, 200, 100));
  DrawFrame();
  // The indicators lie inside the edge fades, so each shows as a stretch of its
  // fade of another shade: x 205..207 from y 10 + 100/400 x 100 = 35 to 60, and y 105..107
  // from x 10 + 100/400 x 200 = 60 to 160.
  EXPECT_GT(std::abs(Pixel(206, 45)[0] - Pixel(206, 70)[0]), 15);
  EXPECT_GT(std::abs(Pixel(80, 106)[0] - Pixel(180, 106)[0]), 15);
  // Fades on every edge: dark at the edge, clear 10 pixels in.
  for (const CVec2i& edge : {CVec2i(10, 55), CVec2i(209, 55), CVec2i(100, 10), CVec2i(100, 109)}) {
    EXPECT_LT(Pixel(edge.x, edge.y)[0], 40) << edge.x << "," << edge.y;
  }
  ExpectPixel(Pixel(100, 55), {255, 255, 255, 255}, "inside");
  ExpectPixel(Pixel(21, 55), {255, 255, 255, 255}, "past the left fade");
}

TEST_F(ScrollAreaTest, AnAreaWithoutContentStepsScrollsAndDrawsNothing) {
  Area(nullptr);
  Wheel(0, -1);
  EXPECT_EQ(TakeLog(), std::vector<std::string>{"root:wheel"});
  DrawFrame();
  EXPECT_EQ(m_area->GetContent(), nullptr);
  EXPECT_EQ(m_area->GetScrollPosition(), CVec2i(0, 0));
}

TEST(RectFunctions, IntersectAndGrow) {
  const CRect r(10, 20, 30, 40);
  EXPECT_EQ(UI::GrowRect(r, 0), r);
  EXPECT_EQ(UI::GrowRect(r, 5), CRect(5, 15, 40, 50));
  EXPECT_EQ(UI::GrowRect(r, -5), CRect(15, 25, 20, 30));
  EXPECT_EQ(UI::IntersectRect(r, r), r);
  EXPECT_EQ(UI::IntersectRect(r, CRect(30, 0, 100, 30)), CRect(30, 20, 10, 10));
  const CRect apart = UI::IntersectRect(r, CRect(100, 100, 5, 5));
  EXPECT_TRUE(apart.width <= 0 || apart.height <= 0);
}

// A vertical bar 16 wide and 100 high at (10, 10): buttons of 15 pixels, a
// 70-pixel track.
class ScrollBarTest : public test_support::PlacedTest {
 protected:
  ScrollBarTest() {
    m_bar = Place(new ScrollBar(false), CRect(10, 10, 16, 100));
    m_bar->ConnectValueChanged([this](int value) { m_values.push_back(value); });
    Frame(m_time);
  }
  // The mouse moves there first, so the press finds what is under it.
  void Press(int x, int y) {
    MoveMouse(x, y);
    PressButton(x, y);
  }
  CRect Track() const { return m_bar->GetTrack()->GetContentRect(); }
  void At(std::int64_t time) { Frame(m_time = time); }

  ScrollBar* m_bar;
  std::vector<int> m_values;
  std::int64_t m_time = 1000;
};

TEST_F(ScrollBarTest, IsInvertedWithScaledStepsAndAHandleNoShorterThanItsImage) {
  EXPECT_TRUE(m_bar->IsInverted());
  EXPECT_EQ(m_bar->GetSingleStep(), 10);
  EXPECT_EQ(m_bar->GetPageStep(), 100);
  ASSERT_EQ(Track(), CRect(10, 25, 16, 70));
  EXPECT_EQ(m_bar->GetHandleRect(), CRect(10, 25, 16, 35));  // a page of 100 in 200: half
  m_bar->SetMaximum(900);                                    // a page of 100 in 1000: 7, raised to 16
  EXPECT_EQ(m_bar->GetHandleRect(), CRect(10, 25, 16, 16));
  m_bar->SetValue(900, false);
  EXPECT_EQ(m_bar->GetHandleRect(), CRect(10, 25 + 70 - 16, 16, 16));
  m_bar->SetPageStep(10000000);  // the handle would be as long as the track
  EXPECT_EQ(m_bar->GetHandleRect(), Track());
}

TEST_F(ScrollBarTest, DraggingAHandleThatFillsItsTrackKeepsTheValue) {
  m_bar->SetMaximum(0);
  ASSERT_EQ(m_bar->GetHandleRect(), Track());
  Press(18, 40);
  MoveMouse(18, 80);
  ReleaseButton(18, 80);
  At(m_time + 1000);
  EXPECT_EQ(m_bar->GetValue(), 0);
  EXPECT_TRUE(m_values.empty());
}

TEST_F(ScrollBarTest, DraggingTheHandleMapsItsStartOntoTheRange) {
  m_bar->SetMaximum(540);
  m_bar->SetPageStep(60);  // 70 x 0.1 = 7, raised to 16: 54 pixels of travel
  Press(18, 30);
  MoveMouse(18, 57);  // 27 of 54
  At(m_time + 1000);
  EXPECT_EQ(m_bar->GetValue(), 270);
  MoveMouse(18, 200);
  ReleaseButton(18, 200);
  At(m_time + 1000);
  EXPECT_EQ(m_bar->GetValue(), 540);
}

TEST_F(ScrollBarTest, ArrowButtonsRepeatAfterHalfASecondEveryTwentiethUntilReleased) {
  m_bar->SetMaximum(1000);
  Press(18, 100);  // the down button
  At(m_time);
  EXPECT_EQ(m_values, std::vector<int>{10});
  At(1000 + 490000);
  EXPECT_EQ(m_bar->GetValue(), 10);
  At(1000 + 510000);
  EXPECT_EQ(m_bar->GetValue(), 20);
  At(1000 + 560000);
  At(1000 + 610000);
  EXPECT_EQ(m_bar->GetValue(), 40);
  ReleaseButton(18, 100);
  At(1000 + 660000);
  At(1000 + 710000);
  EXPECT_EQ(m_bar->GetValue(), 40);
}

TEST_F(ScrollBarTest, PagingStopsWhenTheHandleReachesTheMouseAndPausesOffTheTrack) {
  m_bar->SetMaximum(900);
  const int mouseY = Track().y + 60;
  Press(18, mouseY);
  At(m_time);
  EXPECT_EQ(m_bar->GetValue(), 100);
  At(1000 + 510000);
  EXPECT_EQ(m_bar->GetValue(), 200);
  MoveMouse(100, mouseY);  // off the track: the ticks do nothing
  At(1000 + 560000);
  At(1000 + 610000);
  EXPECT_EQ(m_bar->GetValue(), 200);
  MoveMouse(18, mouseY);
  for (std::int64_t t = 660000; t <= 1260000; t += 50000) At(1000 + t);
  // The handle's end passes the mouse at 800: 25 + 800 / 900 x 54 = 73, + 16 > 85.
  EXPECT_EQ(m_bar->GetValue(), 800);
  EXPECT_GE(m_bar->GetHandleRect().y + m_bar->GetHandleRect().height, mouseY);
  ReleaseButton(18, mouseY);
}

TEST_F(ScrollBarTest, TheHandleIsFilledWithTheSecondaryColour) {
  m_bar->SetMaximum(900);
  DrawFrame();
  ExpectPixel(Pixel(18, 30), {100, 100, 100, 255}, "handle");
  ExpectPixel(Pixel(18, 60), {50, 50, 50, 255}, "track");
}

}  // namespace
