/*
 * Tests a spin box for doubles through its setters and through simulated mouse and keyboard input.
 * Whatever the route, a new value is rounded to the decimals that follow from the step, clamped to
 * the bounds, written to the text field and announced if it changed. The fixture collects the
 * announcements, and tests take them out in order to check both the values and the absence of
 * needless signals. Input takes effect when a frame or the event queue is processed, so the
 * helpers end with a frame where one is needed.
 */
#include "lib/ui/doublespinbox.h"

#include "lib/ui/button.h"
#include "lib/ui/textinputfield.h"
#include "placed_test_support.h"

#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using UI::CRect;
using UI::DoubleSpinBox;

class DoubleSpinBoxTest : public test_support::PlacedTest {
 protected:
  DoubleSpinBoxTest() {
    m_box = Place(new DoubleSpinBox("game-menu", "spin-box"), CRect(10, 10, 120, -1));
    m_box->ConnectValueChanged([this](double v) { m_values.push_back(v); });
    Core().SetFocus(m_root);  // the field took the focus when it was added
    // Parks the pointer away from the box, because hovering over it would show the arrows before a
    // test asks for them.
    MoveMouse(500, 500);
    NextFrame();
  }
  // Hands over the announcements so far and empties the list, so that each check sees just what
  // happened since the last one.
  std::vector<double> TakeValues() {
    std::vector<double> values;
    values.swap(m_values);
    return values;
  }
  std::string Text() const { return m_box->GetTextField()->GetText(); }
  // The centre of an arrow, in the window.
  CVec2i Centre(const UI::Button* arrow) const {
    // The arrow column keeps its place while the arrows are hidden, but clicks should follow
    // Hover, which makes them visible.
    const CRect r = arrow->GetContentRect();
    return CVec2i(r.x + r.width / 2, r.y + r.height / 2);
  }
  // Points at the spin box's arrows, so that they show.
  void Hover() {
    MoveMouse(m_box->GetRect().x + m_box->GetRect().width - 5, m_box->GetRect().y + 3);
    NextFrame();
  }
  // Focuses the field anew, which selects its text, types the text over it and
  // presses key (0: none), frame by frame.
  void TypeIntoField(const std::string& text, int key) {
    Core().SetFocus(m_root);
    NextFrame();
    Core().SetFocus(m_box->GetTextField());
    NextFrame();
    TypeText(text);
    // Without a key the text is typed but not yet applied, which lets a test look at the state in
    // the middle of editing.
    if (key != 0) TypeKey(key);
    NextFrame();
  }
  bool ArrowsShown() const { return m_box->GetUpButton()->IsVisible() && m_box->GetDownButton()->IsVisible(); }

  DoubleSpinBox* m_box;
  std::vector<double> m_values;
};

TEST(DoubleSpinBoxDecimals, ComeFromTheStepInSinglePrecisionLimitedToSix) {
  struct Case {
    double step;
    int decimals;
  };
  // The decimals follow the magnitude of the step, not the digits needed to write it: 0.25 gets
  // one decimal, like 0.1, while 0.05 gets two. The extremes 1e-300 and 1e300 end at the limits 6
  // and 0.
  const Case cases[] = {{0.1, 1},  {0.25, 1}, {1.0, 0},       {5.0, 0},    {0.001, 3}, {0.01, 2},
                        {0.05, 2}, {1e-6, 6}, {0.0000001, 6}, {1e-300, 6}, {1e300, 0}, {1000.0, 0}};
  for (const Case& c : cases) EXPECT_EQ(UI::ComputeDecimals(c.step), c.decimals) << c.step;
}

TEST_F(DoubleSpinBoxTest, ANewBoxShowsZeroWithBothArrowsAndTheArrowsOnlyWhileHoveredOrFocused) {
  EXPECT_EQ(m_box->GetName(), "SpinBox");
  EXPECT_EQ(Text(), "0");
  EXPECT_TRUE(m_box->GetUpButton()->IsEnabled());
  EXPECT_TRUE(m_box->GetDownButton()->IsEnabled());
  // The default lower bound is lowest(), the most negative double; min() would be the smallest
  // positive one and would shut out zero.
  EXPECT_EQ(m_box->GetMinimum(), std::numeric_limits<double>::lowest());
  EXPECT_EQ(m_box->GetMaximum(), std::numeric_limits<double>::max());
  EXPECT_FALSE(ArrowsShown());
  Hover();
  EXPECT_TRUE(ArrowsShown());
  MoveMouse(500, 500);
  NextFrame();
  EXPECT_FALSE(ArrowsShown());
  Core().SetFocus(m_box->GetTextField());
  NextFrame();
  EXPECT_TRUE(ArrowsShown());
  EXPECT_TRUE(m_box->GetComponentFlag(UI::ACTIVE));
  EXPECT_EQ(m_box->GetTextField()->GetAnchorPos(), 0);  // focused: all selected
  EXPECT_EQ(m_box->GetTextField()->GetCursorPos(), 1);
  // The column keeps its size without the arrows.
  const CRect arrows = m_box->GetUpButton()->GetRect();
  EXPECT_EQ(arrows.width, 13);
  EXPECT_EQ(arrows.x + arrows.width, m_box->GetContentRect().x + m_box->GetContentRect().width);
}

TEST_F(DoubleSpinBoxTest, SetValueRoundsHalfUpToTheDecimalsClampsAndAnnouncesChanges) {
  m_box->SetStep(0.1);
  EXPECT_EQ(Text(), "0");  // the text waits for a value
  // With one decimal, 1.26 x 10 = 12.6 rounds to 13, which gives 1.3.
  m_box->SetValue(1.26);
  EXPECT_EQ(m_box->GetValue(), 1.3);
  EXPECT_EQ(Text(), "1.3");
  m_box->SetValue(1.3);
  m_box->SetValue(1.25);  // 12.5 rounds up: 1.3 again
  EXPECT_EQ(TakeValues(), std::vector<double>{1.3});
  m_box->SetMaximum(2.0);
  m_box->SetMinimum(-1.0);
  // Clamped from 5 to the maximum of 2. At a bound the arrow that leads beyond it is disabled, and
  // moving back to 1.9 enables it again.
  m_box->SetValue(5.0);
  EXPECT_EQ(Text(), "2.0");
  EXPECT_FALSE(m_box->GetUpButton()->IsEnabled());
  EXPECT_TRUE(m_box->GetDownButton()->IsEnabled());
  m_box->SetValue(1.9);
  EXPECT_TRUE(m_box->GetUpButton()->IsEnabled());
  m_box->SetMinimum(1.94);  // 1.94 rounds to 1.9, clamped to the minimum again
  EXPECT_EQ(m_box->GetValue(), 1.94);
  m_box->SetMinimum(2.0);
  EXPECT_EQ(m_box->GetValue(), 2.0);
  EXPECT_FALSE(m_box->GetDownButton()->IsEnabled());
  // The list leaves out the calls that set the first bounds, as 1.3 lay within them. The later
  // minimums of 1.94 and 2.0 each pushed the value up and so announced it.
  EXPECT_EQ(TakeValues(), (std::vector<double>{2.0, 1.9, 1.94, 2.0}));
}

TEST_F(DoubleSpinBoxTest, ValuesThatAreNotFiniteAreIgnoredAndTooLargeOnesKeptUnrounded) {
  m_box->SetStep(0.1);
  m_box->SetValue(std::nan(""));
  m_box->SetValue(std::numeric_limits<double>::infinity());
  m_box->SetValue(-std::numeric_limits<double>::infinity());
  EXPECT_EQ(m_box->GetValue(), 0.0);
  EXPECT_TRUE(TakeValues().empty());
  // 1e17 x 10 is beyond 2^53: kept as it is, where a 64-bit conversion would fail.
  m_box->SetValue(1e17 + 16);
  EXPECT_EQ(m_box->GetValue(), 1e17 + 16);
  EXPECT_EQ(Text(), "100000000000000016.0");
  // This equals the default maximum, so the up arrow has nowhere left to go.
  m_box->SetValue(std::numeric_limits<double>::max());
  EXPECT_EQ(m_box->GetValue(), std::numeric_limits<double>::max());
  EXPECT_FALSE(m_box->GetUpButton()->IsEnabled());
}

TEST_F(DoubleSpinBoxTest, TypedTextIsAppliedWhenTheFieldLosesTheFocusAndOnReturnAndBadTextSnapsBack) {
  TypeIntoField("2e1", 0);
  EXPECT_EQ(m_box->GetValue(), 0.0);  // still editing
  Core().SetFocus(m_root);
  NextFrame();
  EXPECT_EQ(m_box->GetValue(), 20.0);
  EXPECT_EQ(Text(), "20");
  // Several of these would pass a plain strtod, such as "nan", "inf", " 5" and "0x10", and others
  // would be read in part. All must be refused as a whole, restore the text "20" and announce
  // nothing.
  for (const char* bad : {"abc", "nan", "inf", "-infinity", "1e999", " 5", "5 ", "0x10", "1,5", ""}) {
    TypeIntoField(bad, SDLK_RETURN);
    EXPECT_EQ(m_box->GetValue(), 20.0) << bad;
    EXPECT_EQ(Text(), "20") << bad;
  }
  TypeIntoField("-.5e1", SDLK_KP_ENTER);
  EXPECT_EQ(m_box->GetValue(), -5.0);
  EXPECT_EQ(TakeValues(), (std::vector<double>{20.0, -5.0}));
}

TEST_F(DoubleSpinBoxTest, AClickOnAnArrowStepsOnceAtTheReleaseClampedAtTheBound) {
  m_box->SetMinimum(-1.5);
  m_box->SetStep(1.0);
  Hover();
  const CVec2i down = Centre(m_box->GetDownButton());
  const CVec2i up = Centre(m_box->GetUpButton());
  MoveMouse(down.x, down.y);
  PressButton(down.x, down.y);
  // Delivers the press on its own, to show that the step waits for the release.
  Core().ProcessEvents();
  EXPECT_TRUE(TakeValues().empty());
  ReleaseButton(down.x, down.y);
  NextFrame();
  // From -1 a step down would give -2, which the minimum turns into -1.5, although a step of 1
  // allows no decimals: the bound wins over the rounding.
  ClickAt(down.x, down.y);
  NextFrame();
  EXPECT_EQ(m_box->GetValue(), -1.5);
  EXPECT_FALSE(m_box->GetDownButton()->IsEnabled());
  ClickAt(down.x, down.y);  // disabled, and at the minimum already: nothing
  NextFrame();
  ClickAt(up.x, up.y);
  NextFrame();
  // -1.5 + 1 rounds half up to no decimals.
  EXPECT_EQ(TakeValues(), (std::vector<double>{-1.0, -1.5, 0.0}));
}

TEST_F(DoubleSpinBoxTest, ADragFromAnArrowChangesByPixelsFasterForLargeValuesAndAddsNoStep) {
  struct Case {
    double start;
    int dy;
    double result;
  };
  // Upward movement has a negative dy and raises the value. At 0 and 400 a pixel counts 1, at 2000
  // it counts 2, so 10 pixels up give 2020.
  const Case cases[] = {{0.0, -10, 10.0}, {2000.0, -10, 2020.0}, {2000.0, 10, 1980.0}, {400.0, 3, 397.0}};
  Hover();
  const CVec2i up = Centre(m_box->GetUpButton());
  for (const Case& c : cases) {
    m_box->SetValue(c.start);
    MoveMouse(up.x, up.y);
    PressButton(up.x, up.y);
    MoveMouse(up.x, up.y + c.dy);
    Core().ProcessEvents();
    EXPECT_TRUE(m_box->IsDragging());
    ReleaseButton(up.x, up.y + c.dy);
    NextFrame();
    // The release ends over or near the arrow where the press began. If it also counted as a
    // click, the first case would end at 11 instead of 10.
    EXPECT_EQ(m_box->GetValue(), c.result) << c.start << " " << c.dy;
    EXPECT_FALSE(m_box->IsDragging());
  }
}

using DoubleSpinBoxDeathTest = DoubleSpinBoxTest;

TEST_F(DoubleSpinBoxDeathTest, InvertedBoundsAndSteps) {
  m_box->SetMaximum(1.0);
  EXPECT_DEATH((dup2(2, 1), m_box->SetMinimum(2.0)), "Assertion `minimum <= m_maximum' failed");
  // The failed call above died in a child process, so the box here still has its old minimum and
  // accepts this one. It then makes a maximum of 0 an inverted range.
  m_box->SetMinimum(0.5);
  EXPECT_DEATH((dup2(2, 1), m_box->SetMaximum(0.0)), "Assertion `m_minimum <= maximum' failed");
  EXPECT_DEATH((dup2(2, 1), m_box->SetStep(0.0)), "Assertion `step > .0' failed");
}

}  // namespace
