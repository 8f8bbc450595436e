/*
 * Tests a spin box the way a user meets it: a number shown beside two buttons that step it up and
 * down. The fixture places a box, records each value its change signal announces and turns a
 * button into a simulated click, so a test can compare the text, the enabled buttons and the
 * announced values. The death tests at the end check that arguments outside the range abort.
 */
#include "lib/ui/spinbox.h"

#include "lib/ui/button.h"
#include "lib/ui/textview.h"
#include "placed_test_support.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

namespace {

using UI::Button;
using UI::CRect;
using UI::SpinBox;

class SpinBoxTest : public test_support::PlacedTest {
 protected:
  // The handler is connected after construction, so m_values holds later changes and not the
  // initial value. The closing frame lays the box out; ClickOn needs the button rectangles from
  // it.
  SpinBox* PlaceSpinBox(int minimum, int maximum, int value) {
    auto* box = Place(new SpinBox(minimum, maximum, value, "spin-box", "spin-box"), CRect(10, 10, -1, -1));
    box->ConnectValueChanged([this](int v) { m_values.push_back(v); });
    NextFrame();
    return box;
  }
  void ClickOn(const Button* button) {
    const CRect r = button->GetRect();
    ClickAt(r.x + r.width / 2, r.y + r.height / 2);
    NextFrame();
  }
  static std::string Text(const SpinBox* box) { return box->GetTextView()->GetText(); }
  static std::string TextOf(const Button* button) {
    // Works only for a button whose content is a TextView, as it is for both buttons here.
    return dynamic_cast<const UI::TextView*>(button->GetContent())->GetText();
  }
  // Which buttons are enabled: "+-", "+", "-" or "".
  static std::string Enabled(const SpinBox* box) {
    return std::string(box->GetIncrementButton()->IsEnabled() ? "+" : "") +
           (box->GetDecrementButton()->IsEnabled() ? "-" : "");
  }

  std::vector<int> m_values;
};

TEST_F(SpinBoxTest, ShowsTheValueLeftOfAPlusAboveAMinusButton) {
  SpinBox* box = PlaceSpinBox(0, 10, 5);
  EXPECT_EQ(box->GetName(), "SpinBox");
  EXPECT_EQ(Text(box), "5");
  EXPECT_EQ(TextOf(box->GetIncrementButton()), "+");
  EXPECT_EQ(TextOf(box->GetDecrementButton()), "\xE2\x88\x92");  // the Latin region's minus sign
  EXPECT_EQ(Enabled(box), "+-");
  const CRect text = box->GetTextView()->GetRect();
  const CRect plus = box->GetIncrementButton()->GetRect();
  const CRect minus = box->GetDecrementButton()->GetRect();
  EXPECT_EQ(plus.x, text.x + text.width);
  EXPECT_EQ(minus.x, plus.x);
  EXPECT_EQ(minus.y, plus.y + plus.height);
  EXPECT_GE(plus.width, 8);
  EXPECT_GE(plus.height, 8);

  // With minimum and maximum both 3 the value is at both ends at once, so neither button is
  // enabled.
  SpinBox* stuck = Place(new SpinBox(3, 3, 3, "", ""), CRect(10, 100, -1, -1));
  EXPECT_EQ(Text(stuck), "3");
  EXPECT_EQ(Enabled(stuck), "");
}

TEST_F(SpinBoxTest, EachClickMovesByOneAndAButtonIsDisabledAtItsEnd) {
  SpinBox* box = PlaceSpinBox(-2, 10, 9);
  ClickOn(box->GetIncrementButton());
  EXPECT_EQ(box->GetValue(), 10);
  EXPECT_EQ(Text(box), "10");
  EXPECT_EQ(Enabled(box), "-");
  ClickOn(box->GetIncrementButton());  // disabled: nothing
  EXPECT_EQ(m_values, std::vector<int>{10});
  // SetValue is announced like a click. From -1 one click reaches the minimum -2; the second lands
  // on a disabled button and adds nothing to m_values.
  box->SetValue(-1);
  ClickOn(box->GetDecrementButton());
  ClickOn(box->GetDecrementButton());
  EXPECT_EQ(box->GetValue(), -2);
  EXPECT_EQ(Text(box), "-2");
  EXPECT_EQ(Enabled(box), "+");
  EXPECT_EQ(m_values, (std::vector<int>{10, -1, -2}));
}

TEST_F(SpinBoxTest, SetValueAndSetRangeAnnounceOnlyAMoveAndInitIsSilent) {
  SpinBox* box = PlaceSpinBox(0, 10, 5);
  box->SetValue(5);
  box->SetRange(2, 8);  // still inside
  EXPECT_TRUE(m_values.empty());
  box->SetRange(6, 20);  // the nearer end
  EXPECT_EQ(box->GetValue(), 6);
  EXPECT_EQ(Enabled(box), "+");
  // The value 6 lies above the new maximum, so it drops to -1, and this move is announced.
  box->SetRange(-5, -1);
  EXPECT_EQ(box->GetValue(), -1);
  EXPECT_EQ(Enabled(box), "-");
  EXPECT_EQ(m_values, (std::vector<int>{6, -1}));
  box->Init(100, 200, 200);
  EXPECT_EQ(Text(box), "200");
  EXPECT_EQ(Enabled(box), "-");
  EXPECT_EQ(m_values, (std::vector<int>{6, -1}));
}

using SpinBoxDeathTest = SpinBoxTest;

TEST_F(SpinBoxDeathTest, ArgumentsOutOfRangeAreBrokenInvariants) {
  // EXPECT_DEATH matches what the dying child process writes to stderr; dup2 sends its stdout
  // there too, so the message is found on either stream.
  EXPECT_DEATH((dup2(2, 1), SpinBox(0, 5, 6, "", "")), "Assertion `minimum <= value && value <= maximum' failed");
  SpinBox* box = PlaceSpinBox(0, 10, 5);
  EXPECT_DEATH((dup2(2, 1), box->SetValue(11)), "Assertion `m_minimum <= value && value <= m_maximum' failed");
  EXPECT_DEATH((dup2(2, 1), box->SetRange(3, 2)), "Assertion `minimum <= maximum' failed");
}

}  // namespace
