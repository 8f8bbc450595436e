/*
 * Checks how labels and gradient legends measure, place and draw themselves. The text position
 * formula is tested first as a plain function, then again through drawn pixels, where a scrolling
 * label is compared with a still copy of the same text. Components are placed on a shared root and
 * stepped or drawn by frames, and their expected sizes are computed from their own fonts.
 * Scrolling depends on a test clock, so the time has to be set before the frame that is to show
 * it.
 */
#include "lib/ui/label.h"

#include "lib/ui/gradientlegend.h"
#include "lib/ui/ui_util.h"
#include "placed_test_support.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using test_support::ExpectPixel;
using test_support::Rgba;
using test_support::TestClock;
using UI::CLabel;
using UI::CRect;
using UI::GradientLegend;

class LabelTest : public test_support::PlacedTest {
 protected:
  // Measures with the component's own font, so the expected sizes follow its style instead of
  // fixed pixel counts.
  int LineHeight(const UI::CComponent* comp) { return UI::GetFontHeight(UI::GetFont(comp)); }
  int Width(const UI::CComponent* comp, const std::string& text) { return UI::GetTextWidth(text, UI::GetFont(comp)); }
};

TEST(LabelTextX, AlignmentPlacesTheBlockAndAnOverflowingLeftTextPingPongs) {
  struct Case {
    int alignment, width, textWidth;
    std::int64_t step;
    int x;
  };
  // With 150 in 100 the overflow is 50, and left-aligned text moves one pixel a step between -49
  // (its end visible) and 1 (its start visible). It rests a fifth of the overflow, 10 steps, at
  // both ends, and step 0 falls in the middle of a rest: still until 5, moving until 55, resting
  // until 65, back at -49 by 115. The period is therefore 2 * (50 + 10) = 120, which makes step
  // 175 equal to step 55. Centred and right-aligned text ignores the step.
  const Case cases[] = {
      {0, 100, 60, 0, 1},      {1, 100, 60, 0, 20},   {2, 100, 60, 0, 40},    {1, 100, 150, 7, -25},
      {2, 100, 150, 7, -50},   {0, 100, 150, 0, -49}, {0, 100, 150, 5, -49},  {0, 100, 150, 30, -24},
      {0, 100, 150, 55, 1},    {0, 100, 150, 65, 1},  {0, 100, 150, 90, -24}, {0, 100, 150, 119, -49},
      {0, 100, 150, 120, -49}, {0, 100, 150, 175, 1}, {0, 99, 100, 0, 0},     {0, 100, 100, 3, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UI::GetLabelTextX(c.alignment, c.width, c.textWidth, c.step), c.x)
        << c.alignment << " " << c.width << " " << c.textWidth << " step " << c.step;
  }
}

TEST_F(LabelTest, ALabelPrefersItsWidestLinePlusTwoByItsLinesPlusTwo) {
  auto* label = Place(new CLabel("a\nbbb", 0), CRect(0, 0, 100, 50));
  Frame(0);
  EXPECT_EQ(label->GetName(), "Label");
  const int lh = LineHeight(label);
  EXPECT_EQ(label->GetTextWidth(), Width(label, "bbb") + 2);
  EXPECT_EQ(label->GetContentSize(true), CVec2i(Width(label, "bbb") + 2, 2 * lh + 2));
  // Setting the text it already has must not invalidate the layout.
  label->SetText("a\nbbb");
  EXPECT_TRUE(label->IsValid());
  label->SetText("");
  Frame(1);
  // Empty text has no lines at all, so the width is 0 without the two extra pixels, while the
  // height keeps them. A trailing newline, by contrast, adds an empty last line.
  EXPECT_TRUE(label->GetLines().empty());
  EXPECT_EQ(label->GetContentSize(true), CVec2i(0, 2));
  label->SetText("x\n");
  EXPECT_EQ(label->GetLines(), (std::vector<std::string>{"x", ""}));
}

TEST_F(LabelTest, ALiveLabelShowsItsPrefixAndTheFunctionsTextAtEachStep) {
  int speed = 3;
  auto* label = Place(new CLabel(
                          "Speed: ", [&] { return std::to_string(speed) + " km/h"; }, 0),
                      CRect(0, 0, 200, 30));
  // The function is first asked during a frame, so the text is still empty here. It reads speed by
  // reference, and the change below shows up at the next frame without a call to SetText.
  EXPECT_EQ(label->GetText(), "");
  Frame(0);
  EXPECT_EQ(label->GetText(), "Speed: 3 km/h");
  Frame(1);
  EXPECT_TRUE(label->IsValid());  // unchanged: no layout
  speed = 42;
  Frame(2);
  EXPECT_EQ(label->GetText(), "Speed: 42 km/h");
}

TEST_F(LabelTest, AnOverflowingLabelScrollsOnTheSharedClockAndLinesStackFromTheMiddle) {
  const std::string text = "a text that is much too wide for its label";
  const CVec4f white(1.0f, 1.0f, 1.0f, 1.0f);
  auto* label = Place(new CLabel(text, 0), CRect(0, 0, 100, 30));
  label->SetMaximumSize(CVec2i(100, -1));                               // narrower than its text
  auto* reference = Place(new CLabel(text, 0), CRect(0, 40, 400, 30));  // wide enough: at x 1
  auto* lines = Place(new CLabel("one\ntwo\nthree", 1), CRect(200, 0, 100, 60));
  for (UI::CComponent* comp : {static_cast<UI::CComponent*>(label), static_cast<UI::CComponent*>(reference),
                               static_cast<UI::CComponent*>(lines)}) {
    // White text lets the column scan below judge a pixel by its red channel alone.
    comp->GetInstanceStyle().color = white;
  }
  // Which columns of a label's rectangle have a lit pixel.
  const auto columns = [this](const CRect& r) {
    std::vector<bool> lit;
    for (int x = r.x; x < r.x + r.width; ++x) {
      bool any = false;
      for (int y = r.y; y < r.y + r.height; ++y) any = any || Pixel(x, y)[0] > 128;
      lit.push_back(any);
    }
    return lit;
  };
  // Steps count from the first scrolling draw, so starting at 0 makes the later clock value the
  // elapsed time itself.
  TestClock::Set(0);
  DrawFrame();  // the first label that scrolls starts the shared clock now
  const int o = label->GetTextWidth() - label->GetContentRect().width;
  ASSERT_GT(o, 0);
  // The reference has its text at 1 and the label at 1 - o, so label column i matches reference
  // column i + o. The slice needs o + 100 to stay within the 400 columns scanned.
  std::vector<bool> full = columns(reference->GetRect());
  // Step 0: the end is visible, the text moved left by the overflow.
  EXPECT_EQ(columns(label->GetRect()), std::vector<bool>(full.begin() + o, full.begin() + o + 100));
  // The middle of the rest at the start: the text at 1, as the reference.
  TestClock::Set(static_cast<std::int64_t>(o * 6 / 5) * 40000);
  DrawFrame();
  SaveFrame("vandrelle_labels.png");
  EXPECT_EQ(columns(label->GetRect()), std::vector<bool>(full.begin(), full.begin() + 100));
  // Three lines centred as a block: nothing lit above (60 - 3 lh) / 2.
  const int lh = LineHeight(lines);
  // Needs 3 * lh below 60, so that there are rows above the block to look at.
  const CRect above(200, 0, 100, (60 - 3 * lh) / 2);
  EXPECT_EQ(columns(above), std::vector<bool>(100, false));
  const CRect block(200, (60 - 3 * lh) / 2, 100, 3 * lh);
  const std::vector<bool> inBlock = columns(block);
  EXPECT_NE(std::find(inBlock.begin(), inBlock.end(), true), inBlock.end());
}

TEST_F(LabelTest, AHorizontalLegendPutsItsColumnsAtEqualStepsAfterHalfTheOuterLabels) {
  const CVec4f red(1, 0, 0, 1);
  const CVec4f green(0, 1, 0, 1);
  const CVec4f blue(0, 0, 1, 1);
  auto* smooth = Place(new GradientLegend({red, green, blue}, {"0", "", "100"}, true, false, CVec2i(100, 20)),
                       CRect(10, 10, 300, 60));
  auto* stepped = Place(new GradientLegend({red, green, blue}, {"0", "50", "100"}, true, true, CVec2i(100, 20)),
                        CRect(10, 100, 300, 60));
  auto* vertical = Place(new GradientLegend({red, green, blue}, {"low", "mid", "high"}, false, false, CVec2i(20, 100)),
                         CRect(400, 10, 300, 200));
  // The bar is inset by half of "100", the wider outer label, on both sides, which leaves room for
  // labels centred under its ends.
  const int half = Width(smooth, "100") / 2;
  const int lh = LineHeight(smooth);
  EXPECT_EQ(smooth->GetName(), "GradientLegend");
  EXPECT_EQ(smooth->GetContentSize(true), CVec2i(100 + 2 * half, 20 + lh + 6));
  const int widest = std::max({Width(vertical, "low"), Width(vertical, "mid"), Width(vertical, "high")});
  // Upright, the labels stand beside the bar and add their widest width plus a gap of 6. Half a
  // line is kept above and below the bar, together one lh.
  EXPECT_EQ(vertical->GetContentSize(true), CVec2i(widest + 20 + 6, lh + 100));
  DrawFrame();
  SaveFrame("vandrelle_legends.png");
  const int x0 = smooth->GetContentRect().x + half;
  const int y0 = smooth->GetContentRect().y + 10;
  ExpectPixel(Pixel(x0 + 2, y0), {250, 5, 0, 255}, "first column", 8);
  ExpectPixel(Pixel(x0 + 50, y0), {0, 255, 0, 255}, "middle column", 8);
  ExpectPixel(Pixel(x0 + 98, y0), {0, 5, 250, 255}, "last column", 8);
  const int s0 = stepped->GetContentRect().x + half;
  const int sy = stepped->GetContentRect().y + 10;
  // Three colours over 100 pixels make two bands of 50, sampled at their middles. The first is the
  // mean of red and green, 255 / 2 rounded to 128, and the second that of green and blue.
  ExpectPixel(Pixel(s0 + 25, sy), {128, 128, 0, 255}, "first band");
  ExpectPixel(Pixel(s0 + 75, sy), {0, 128, 128, 255}, "second band");
  // Vertical: the first colour at the bottom row.
  const CRect& v = vertical->GetContentRect();
  ExpectPixel(Pixel(v.x + 10, v.y + lh / 2 + 98), {250, 5, 0, 255}, "bottom row", 8);
  ExpectPixel(Pixel(v.x + 10, v.y + lh / 2 + 2), {0, 5, 250, 255}, "top row", 8);
  // The frame in the style's tertiary colour (black in the game style).
  ExpectPixel(Pixel(x0 + 50, smooth->GetContentRect().y), {0, 0, 0, 255}, "frame", 8);
}

using LabelDeathTest = LabelTest;

// The assertion text is matched against the child process's stderr, so dup2 first points stdout
// there. The outer parentheses keep the commas from splitting the macro's arguments.
TEST_F(LabelDeathTest, ALegendNeedsTwoColoursAndALabelForEach) {
  const CVec4f red(1, 0, 0, 1);
  // One colour with one label: the counts agree, so only the minimum of two can fail.
  EXPECT_DEATH((dup2(2, 1), GradientLegend({red}, {"only"}, true, false, CVec2i(100, 20))),
               "Assertion `m_colors.size\\(\\) >= 2' failed");
  // Two colours pass the minimum, which leaves the differing counts to stop it.
  EXPECT_DEATH((dup2(2, 1), GradientLegend({red, red}, {"one"}, true, false, CVec2i(100, 20))),
               "Assertion `m_colors.size\\(\\) == m_labels.size\\(\\)' failed");
}

}  // namespace
