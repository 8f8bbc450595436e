/*
 * Checks the slider's value logic without looking at any drawing: the range and its clamping, the
 * announcements of changes, the keyboard table with inversion, and steps that would overflow an
 * int. Changes are made through setters or by key events sent to the focused slider. Two records
 * are kept, the announced values and a log of keys that reached the root, so a test can tell a
 * silent change from an announced one and a handled key from one passed on.
 */
#include "lib/ui/abstractslider.h"

#include "placed_test_support.h"

#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

using UI::AbstractSlider;
using UI::CRect;

class AbstractSliderTest : public test_support::PlacedTest {
 protected:
  // Keys go to the focused component, so the slider gets the focus here and a frame passes before
  // a test begins.
  AbstractSliderTest() {
    TakeKeys(m_root, "root");  // what the slider leaves unhandled
    m_slider = Place(new AbstractSlider(), CRect(10, 10, 100, 20));
    m_slider->ConnectValueChanged([this](int value) { m_values.push_back(value); });
    Core().SetFocus(m_slider);
    NextFrame();
  }
  // Hands over the announcements and leaves the list empty, so each check sees only what happened
  // since the previous one.
  std::vector<int> TakeValues() {
    std::vector<int> values;
    values.swap(m_values);
    return values;
  }
  // The key is only acted on when the events are processed, so both steps belong together before a
  // value is checked.
  void Press(int key) {
    KeyDown(key);
    Core().ProcessEvents();
  }

  AbstractSlider* m_slider;
  std::vector<int> m_values;
};

TEST_F(AbstractSliderTest, StartsAtZeroInZeroToHundredWithStepsTenAndHundredAndShowsTheFocus) {
  EXPECT_EQ(m_slider->GetValue(), 0);
  EXPECT_EQ(m_slider->GetDefaultValue(), 0);
  EXPECT_EQ(m_slider->GetMinimum(), 0);
  EXPECT_EQ(m_slider->GetMaximum(), 100);
  EXPECT_EQ(m_slider->GetSingleStep(), 10);
  EXPECT_EQ(m_slider->GetPageStep(), 100);
  EXPECT_FALSE(m_slider->IsInverted());
  EXPECT_EQ(m_slider->GetName(), "AbstractSlider");
  EXPECT_TRUE(m_slider->GetComponentFlag(UI::ACTIVE));
  Core().SetFocus(m_root);
  NextFrame();
  EXPECT_FALSE(m_slider->GetComponentFlag(UI::ACTIVE));
}

TEST_F(AbstractSliderTest, SettersClampStoreAndAnnounceWhatMoves) {
  m_slider->SetValue(150, false);
  EXPECT_EQ(m_slider->GetValue(), 100);
  m_slider->SetValue(100, true);  // unchanged: silent
  m_slider->SetValue(20, true);
  EXPECT_EQ(TakeValues(), std::vector<int>{20});
  m_slider->SetMinimum(50);
  // Raising the minimum above the value pushes the value up with it, and that counts as an
  // announced change.
  EXPECT_EQ(m_slider->GetValue(), 50);
  EXPECT_EQ(TakeValues(), std::vector<int>{50});
  m_slider->SetMinimum(40);  // the value stays inside: silent
  EXPECT_TRUE(TakeValues().empty());
  // The 10 asked for is raised to the minimum 40, and the value drops from 50 to 40 with it.
  m_slider->SetMaximum(10);  // below the minimum: the maximum becomes the minimum
  EXPECT_EQ(m_slider->GetMaximum(), 40);
  EXPECT_EQ(m_slider->GetValue(), 40);
  EXPECT_EQ(TakeValues(), std::vector<int>{40});
  m_slider->SetMinimum(70);  // above the maximum: the minimum becomes the maximum
  EXPECT_EQ(m_slider->GetMinimum(), 40);

  // The default is clamped when set and when used, not when the range moves.
  m_slider->SetMinimum(0);
  m_slider->SetMaximum(100);
  m_slider->SetDefaultValue(500);
  EXPECT_EQ(m_slider->GetDefaultValue(), 100);
  m_slider->SetMaximum(1000);
  m_slider->SetValue(0, false);
  // Discards what the range changes announced, so that the next check covers the reset alone.
  TakeValues();
  m_slider->ResetValue();
  // The 500 was cut to 100 when it was stored, so widening the range to 1000 does not bring it
  // back.
  EXPECT_EQ(m_slider->GetValue(), 100);
  m_slider->SetMaximum(60);
  m_slider->SetValue(0, false);
  TakeValues();
  m_slider->ResetValue();
  // The stored default is still 100 but lies outside the range 0 to 60, so the reset stops at 60
  // and leaves the default alone.
  EXPECT_EQ(TakeValues(), std::vector<int>{60});
  EXPECT_EQ(m_slider->GetDefaultValue(), 100);
}

TEST_F(AbstractSliderTest, TheKeysMoveTheValueByTheTableAndTheInversion) {
  struct Case {
    int key;
    int plain;  // the value after the key from 50
    // Inversion swaps the direction of up and down, the page keys, Home and End, while left and
    // right keep theirs. With a page step of 30, page up from 50 gives 80, or 20 when inverted.
    int inverted;
  };
  const Case cases[] = {
      {SDLK_RIGHT, 60, 60},  {SDLK_LEFT, 40, 40},     {SDLK_UP, 60, 40},   {SDLK_DOWN, 40, 60},
      {SDLK_PAGEUP, 80, 20}, {SDLK_PAGEDOWN, 20, 80}, {SDLK_HOME, 100, 0}, {SDLK_END, 0, 100},
  };
  m_slider->SetPageStep(30);
  for (const bool inverted : {false, true}) {
    m_slider->SetInverted(inverted);
    for (const Case& c : cases) {
      // Setting the start value silently keeps it out of the list, which must then hold exactly
      // the one value from the key.
      m_slider->SetValue(50, false);
      Press(c.key);
      const int expected = inverted ? c.inverted : c.plain;
      EXPECT_EQ(m_slider->GetValue(), expected) << c.key << (inverted ? " inverted" : "");
      EXPECT_EQ(TakeValues(), std::vector<int>{expected}) << c.key;
    }
  }
  EXPECT_EQ(TakeLog(), std::vector<std::string>{});  // every listed key was handled
}

TEST_F(AbstractSliderTest, ListedKeysAreHandledEvenWhenTheValueStaysAndOthersTravelOn) {
  m_slider->SetValue(100, false);
  // At the maximum neither key can move the value, so nothing is announced, yet the root must not
  // see them either.
  Press(SDLK_PAGEUP);
  Press(SDLK_HOME);
  EXPECT_TRUE(TakeValues().empty());
  EXPECT_EQ(TakeLog(), std::vector<std::string>{});
  // Only the press of a listed key is taken; its release travels on to the root, as does a key the
  // slider has no use for.
  KeyUp(SDLK_PAGEUP);
  KeyDown(SDLK_a);
  Core().ProcessEvents();
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"root:key " + std::to_string(SDLK_PAGEUP) + " up",
                                                 "root:key " + std::to_string(SDLK_a) + " down"}));
}

TEST_F(AbstractSliderTest, AStepBeyondTheIntRangeClampsAtTheBound) {
  // The maximum is raised before the minimum is lowered, and both ends of int are then in range,
  // so the range alone cannot hide an overflow.
  m_slider->SetMaximum(INT_MAX);
  m_slider->SetMinimum(INT_MIN);
  m_slider->SetSingleStep(INT_MAX);
  m_slider->SetPageStep(INT_MIN);
  m_slider->SetValue(INT_MAX - 5, false);
  // INT_MAX - 5 plus a step of INT_MAX does not fit in an int; a wrapped sum would come out
  // negative instead of stopping at the upper bound.
  Press(SDLK_RIGHT);
  EXPECT_EQ(m_slider->GetValue(), INT_MAX);
  // Subtracting INT_MIN means adding 2147483648, a number with no int of its own, so negating the
  // step first would not work.
  Press(SDLK_PAGEDOWN);  // - INT_MIN
  EXPECT_EQ(m_slider->GetValue(), INT_MAX);
  m_slider->SetValue(INT_MIN + 5, false);
  // The negative page step turns page up into a move downwards: INT_MIN + 5 plus INT_MIN stops at
  // the lower bound.
  Press(SDLK_PAGEUP);
  EXPECT_EQ(m_slider->GetValue(), INT_MIN);
  m_slider->SetInverted(true);
  m_slider->SetValue(INT_MIN + 5, false);
  // Inverted, the up key subtracts the single step, which covers the underflow on that path as
  // well.
  Press(SDLK_UP);  // - INT_MAX
  EXPECT_EQ(m_slider->GetValue(), INT_MIN);
}

}  // namespace
