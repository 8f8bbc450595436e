/*
 * Drives a tab widget with simulated mouse presses and direct calls, and checks which page is
 * visible and which changes are announced. The fixture builds three tabs and records each
 * announcement as a pair of the new and the previous index, where -1 stands for no tab. Presses
 * are aimed at the rectangles the indicators got from a layout, so frames are run before the first
 * press and after each one. One test hands the widget a content layout of its own instead, and the
 * last checks a precondition.
 */
#include "lib/ui/tabwidget.h"

#include "lib/ui/floatinglayout.h"
#include "placed_test_support.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <utility>
#include <vector>

namespace {

using UI::CComponent;
using UI::CRect;
using UI::TabWidget;

// Only the minimum size matters here, since the widget's fitting is computed from it.
CComponent* Page(int height) {
  auto* page = new CComponent("page", "");
  page->SetMinimumSize(CVec2i(50, height));
  return page;
}

// Three tabs "Lod 0" to "Lod 2" on top of their pages, at (10, 10).
class TabWidgetTest : public test_support::PlacedTest {
 protected:
  // The pages are 40, 50 and 60 high, so the largest is the last one. The listener is connected
  // after the tabs are added, and the closing frames give the indicators the rectangles that
  // PressIndicator reads.
  TabWidgetTest() {
    m_tabs = Place(new TabWidget(0, nullptr, 5), CRect(10, 10, 300, 200));
    for (int i = 0; i < 3; ++i) {
      m_tabs->AddTab("Lod " + std::to_string(i), Page(40 + 10 * i), "", 0, "tab-widget-indicator",
                     "tab-widget-content");
    }
    m_tabs->ConnectTabChanged([this](int now, int before) { m_changes.emplace_back(now, before); });
    Frames();
  }
  // The time moves on by 1000 with each frame, so no two frames of a test share a time.
  void Frames() {
    for (int i = 0; i < 2; ++i) Frame(m_time += 1000);
  }
  // A press on the indicator and a release at (x, y), or on it.
  void PressIndicator(int index, int releaseX = -1, int releaseY = -1) {
    // Aims at the centre of the indicator. A negative releaseX means a release at the same point,
    // and releaseY is then ignored.
    const CRect r = m_tabs->GetIndicator(index)->GetRect();
    const int x = r.x + r.width / 2, y = r.y + r.height / 2;
    MoveMouse(x, y);
    PressButton(x, y);
    if (releaseX >= 0) MoveMouse(releaseX, releaseY);
    ReleaseButton(releaseX >= 0 ? releaseX : x, releaseX >= 0 ? releaseY : y);
    Frames();
  }
  // Reports the pages themselves, one flag per tab, rather than the widget's idea of the current
  // tab.
  std::vector<bool> Shown() const {
    std::vector<bool> shown;
    for (int i = 0; i < m_tabs->NumTabs(); ++i) shown.push_back(m_tabs->GetContent(i)->IsVisible());
    return shown;
  }

  TabWidget* m_tabs;
  std::vector<std::pair<int, int>> m_changes;
  std::int64_t m_time = 1000000;
};

// Pressing 1, then 2, then 2 again gives the changes {1, -1}, {2, 1} and {-1, 2}: moving between
// tabs is one announcement, not a deselection followed by a selection.
TEST_F(TabWidgetTest, AReleaseOnAnIndicatorSelectsItsTabAndASecondOneDeselectsIt) {
  EXPECT_EQ(Shown(), (std::vector<bool>{false, false, false}));
  PressIndicator(1);
  EXPECT_EQ(Shown(), (std::vector<bool>{false, true, false}));
  EXPECT_TRUE(m_tabs->GetIndicator(1)->GetComponentFlag(UI::ACTIVE));
  PressIndicator(2);
  EXPECT_FALSE(m_tabs->GetIndicator(1)->GetComponentFlag(UI::ACTIVE));
  PressIndicator(2);
  EXPECT_EQ(Shown(), (std::vector<bool>{false, false, false}));
  EXPECT_EQ(m_tabs->GetCurrentTab(), -1);
  EXPECT_EQ(m_changes, (std::vector<std::pair<int, int>>{{1, -1}, {2, 1}, {-1, 2}}));
  m_tabs->SetCurrentTab(-1, true);  // none current: nothing
  EXPECT_EQ(m_changes.size(), 3u);
  EXPECT_TRUE(m_tabs->GetIndicator(0)->GetStyleClasses().back() == "tab-widget-indicator");
}

// The point (500, 500) lies outside the whole widget, which ends at (310, 210). A press alone
// selects nothing.
TEST_F(TabWidgetTest, AReleaseOutsideTheIndicatorChangesNothing) {
  PressIndicator(0, 500, 500);
  EXPECT_EQ(m_tabs->GetCurrentTab(), -1);
  EXPECT_TRUE(m_changes.empty());
}

// With toggling off, the second call keeps the page shown and reports {0, 0} instead of {-1, 0},
// so a listener must accept equal indices.
TEST_F(TabWidgetTest, WithoutToggleSelectingTheCurrentTabAnnouncesItAgain) {
  m_tabs->SetToggleCurrent(false);
  m_tabs->SetCurrentTab(0, true);
  m_tabs->SetCurrentTab(0, true);
  EXPECT_EQ(m_changes, (std::vector<std::pair<int, int>>{{0, -1}, {0, 0}}));
  EXPECT_EQ(Shown(), (std::vector<bool>{true, false, false}));
}

// Tab 0 is disabled and tab 1 invisible, so the search ends at 2. Once 2 is disabled as well the
// result is -1, and that call adds no announcement.
TEST_F(TabWidgetTest, EnsureCurrentTabSkipsUnusableIndicators) {
  m_tabs->GetIndicator(0)->SetEnabled(false);
  m_tabs->GetIndicator(1)->SetVisible(false, true);
  EXPECT_EQ(m_tabs->EnsureCurrentTab(true), 2);
  EXPECT_EQ(m_tabs->EnsureCurrentTab(true), 2);  // usable: it stays
  m_tabs->GetIndicator(2)->SetEnabled(false);
  EXPECT_EQ(m_tabs->EnsureCurrentTab(true), -1);
  EXPECT_EQ(m_changes, (std::vector<std::pair<int, int>>{{2, -1}}));
}

TEST_F(TabWidgetTest, FitToContentsTakesTheLargestContent) {
  // With true just the width is fitted and the minimum height stays 0. With false the height is
  // the tallest page plus the padding, 60 + 10 = 70.
  m_tabs->FitToContents(true);
  Frames();
  EXPECT_EQ(m_tabs->GetMinimumSize(), CVec2f(50.0f, 0.0f));
  m_tabs->FitToContents(false);
  Frames();
  EXPECT_EQ(m_tabs->GetMinimumSize(), CVec2f(50.0f, 70.0f));  // the content style pads 10 on top
}

using TabWidgetContentsTest = test_support::PlacedTest;

// The pages become children of the component that carries the given layout, yet the widget still
// switches their visibility.
TEST_F(TabWidgetContentsTest, ACallersContentLayoutHoldsTheContentsAndTheWidgetOnlyTheBar) {
  auto* contents = new UI::CFloatingLayout(0, 1.0f);
  auto* holder = Place(new CComponent("holder", ""), CRect(0, 100, 200, 100));
  // The layout is set on its holder before the widget gets it, so the pages have a parent to go to
  // when the tabs are added.
  holder->SetLayout(contents);
  auto* tabs = Place(new TabWidget(0, contents, 5), CRect(0, 0, 200, 30));
  tabs->AddTab("one", Page(10), "", 0, "", "");
  tabs->AddTab("two", Page(10), "", 0, "", "");
  EXPECT_EQ(tabs->GetNumChildren(), 2);  // the indicators
  EXPECT_EQ(holder->GetNumChildren(), 2);
  tabs->SetCurrentTab(1, false);
  EXPECT_FALSE(tabs->GetContent(0)->IsVisible());
  EXPECT_TRUE(tabs->GetContent(1)->IsVisible());
}

// A null first argument selects the overload that takes an indicator component instead of a title.
// The call runs in a child process, so the fixture's tabs are untouched.
TEST_F(TabWidgetTest, NullTabsAreAssertions) {
  EXPECT_DEATH((dup2(2, 1), m_tabs->AddTab(nullptr, Page(1), "", "")), "Assertion `indicator != nullptr' failed");
}

}  // namespace
