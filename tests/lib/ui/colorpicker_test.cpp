/*
 * Checks a colour picker from its conversion functions up to painted pixels. The plain tests call
 * the HSV and gradient functions directly, while the fixture places one picker, records every
 * colour it announces and reads back its sliders, texts and sample. A colour given to the picker
 * moves the hue slider, then the saturation and value field, and each move that happens is
 * announced. Tests that look only at later announcements therefore empty the record after the
 * first SetColor.
 */
#include "lib/ui/colorpicker.h"

#include "lib/renderer/uirenderer/uirenderer.h"
#include "lib/ui/button.h"
#include "lib/ui/imageview.h"
#include "lib/ui/slider.h"
#include "lib/ui/textinputfield.h"
#include "placed_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using UI::CComponent;
using UI::ColorPicker;
using UI::CRect;

// Compares per component, because the conversions divide and multiply floats and seldom land on
// the exact value.
void ExpectNear(const CVec3f& actual, const CVec3f& expected, const std::string& what, float eps = 1e-5f) {
  EXPECT_NEAR(actual.x, expected.x, eps) << what;
  EXPECT_NEAR(actual.y, expected.y, eps) << what;
  EXPECT_NEAR(actual.z, expected.z, eps) << what;
}

TEST(ColorConversion, HsvAndRgbConvertBothWays) {
  struct Case {
    CVec3f rgb;
    CVec3f hsv;
  };
  // clang-format off
  const Case cases[] = {
      {{1, 0, 0}, {0, 1, 1}},
      {{0.2f, 0.4f, 0.6f}, {210.0f / 360.0f, 0.4f / 0.6f, 0.6f}},
      {{1, 1, 0}, {1.0f / 6.0f, 1, 1}},
      {{0, 1, 1}, {0.5f, 1, 1}},
      {{1, 0, 1}, {5.0f / 6.0f, 1, 1}},
      {{0.5f, 0.5f, 0.5f}, {0, 0, 0.5f}},  // greys have no hue and no saturation
      {{0, 0, 0}, {0, 0, 0}},
  };
  // clang-format on
  for (const Case& c : cases) {
    ExpectNear(UI::Rgb2hsv(c.rgb), c.hsv, "rgb2hsv");
    ExpectNear(UI::Hsv2rgb(c.hsv), c.rgb, "hsv2rgb");
  }
  // Hue 1 is checked in one direction only, as Rgb2hsv gives red as hue 0 and the way back would
  // not match.
  ExpectNear(UI::Hsv2rgb(CVec3f(1, 1, 1)), UI::Hsv2rgb(CVec3f(0, 1, 1)), "hue 1 is hue 0");
  // Halfway from white to red is (1, 0.5, 0.5), and halving that towards black gives (0.5, 0.25,
  // 0.25).
  ExpectNear(UI::MixFieldColor(CVec3f(1, 0, 0), 0.5f, 0.5f), CVec3f(0.5f, 0.25f, 0.25f), "mix");
}

TEST(ColorConversion, TheGradientsAreStripsOf198And14Vertices) {
  const CRect track(10, 20, 90, 180);
  const std::vector<ColorVertex> field = UI::MakeFieldGradient(CVec3f(0, 0, 1), track);
  ASSERT_EQ(field.size(), 198u);
  // White at the top left, the hue at the top right, black along the bottom.
  EXPECT_EQ(field.front().x, 10.0f);
  EXPECT_EQ(field.front().y, 20.0f);
  EXPECT_EQ((std::vector<float>{field.front().r, field.front().g, field.front().b}), (std::vector<float>{1, 1, 1}));
  // Index 19 is 1 + 2 * 9: after the extra vertex and nine top and bottom pairs comes the top of
  // the tenth column, at the right edge 10 + 90 = 100.
  const ColorVertex& topRight = field[19];  // band 0: the extra vertex, then top and bottom per column
  EXPECT_EQ(topRight.x, 100.0f);
  EXPECT_NEAR(topRight.r, 0.0f, 1e-6f);
  EXPECT_NEAR(topRight.b, 1.0f, 1e-6f);
  EXPECT_EQ(field.back().y, 200.0f);
  EXPECT_NEAR(field.back().b, 0.0f, 1e-6f);

  const std::vector<ColorVertex> hue = UI::MakeHueGradient(CRect(5, 10, 8, 60));
  ASSERT_EQ(hue.size(), 14u);
  // The bar runs through the hues backwards, from hue 1 at the top down to hue 0, which is why
  // magenta follows red. The slider positions expected further down depend on this direction.
  const float expected[][3] = {{1, 0, 0}, {1, 0, 1}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}};
  // Each of the seven stops has a left and a right vertex at the same height. The x values are 5
  // and 5 + 8 = 13, and the stops are 60 / 6 = 10 apart, so stop 3 lies at y = 40.
  for (int i = 0; i < 7; ++i) {
    const ColorVertex& left = hue[static_cast<std::size_t>(2 * i)];
    const ColorVertex& right = hue[static_cast<std::size_t>(2 * i + 1)];
    EXPECT_EQ(left.x, 5.0f);
    EXPECT_EQ(right.x, 13.0f);
    EXPECT_EQ(left.y, 10.0f + static_cast<float>(i * 60) / 6.0f);
    EXPECT_NEAR(left.r, expected[i][0], 1e-5f) << i;
    EXPECT_NEAR(left.g, expected[i][1], 1e-5f) << i;
    EXPECT_NEAR(left.b, expected[i][2], 1e-5f) << i;
  }
}

class ColorPickerTest : public test_support::PlacedTest {
 protected:
  ColorPickerTest() {
    m_picker = Place(new ColorPicker(), CRect(0, 0, 600, 320));
    // Connected before the first frame, so a colour announced during the initial layout would be
    // recorded too. The fresh picker test relies on this when it expects an empty record.
    m_picker->ConnectColorChanged([this](const CVec3f& c) { m_reported.push_back(c); });
    Frame(m_frameTime);
  }
  std::vector<std::string> Inputs() const {
    return {m_picker->GetInput(0)->GetText(), m_picker->GetInput(1)->GetText(), m_picker->GetInput(2)->GetText()};
  }
  CVec2i FieldValue() const { return m_picker->GetField()->GetValue(); }
  int HueValue() const { return m_picker->GetHueSlider()->GetValue(); }
  // Checks the announcements since the last check in order, then empties the record so that the
  // next call sees only new ones. A wrong count returns from this helper alone: the test goes on,
  // with the old entries still recorded.
  void ExpectReported(const std::vector<CVec3f>& expected) {
    ASSERT_EQ(m_reported.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) ExpectNear(m_reported[i], expected[i], std::to_string(i));
    m_reported.clear();
  }
  // Reaches the colour sample by its position in the component tree, so reordering the picker's
  // children breaks this helper and the clear button lookup, which also starts from child 2.
  CVec4f SampleColor() const {
    return const_cast<ColorPicker*>(m_picker)->GetChild(2)->GetChild(0)->GetChild(0)->GetStyle().backgroundColor;
  }

  ColorPicker* m_picker;
  std::vector<CVec3f> m_reported;
};

TEST_F(ColorPickerTest, AFreshPickerIsWhiteWithItsHandlesAtTheTop) {
  EXPECT_EQ(m_picker->GetName(), "ColorPicker");
  EXPECT_TRUE(m_reported.empty());
  EXPECT_EQ(m_picker->GetColor(), CVec3f(1, 1, 1));
  EXPECT_EQ(HueValue(), 0);
  EXPECT_EQ(m_picker->GetHueSlider()->GetMaximum(), 5760);
  EXPECT_EQ(FieldValue(), CVec2i(0, 0));
  EXPECT_EQ(m_picker->GetField()->GetMaximum(), CVec2i(510, 510));
  EXPECT_EQ(Inputs(), (std::vector<std::string>{"", "", ""}));
  EXPECT_EQ(m_picker->GetStatusIcon(0)->GetImage(), "ui/empty15.tga");
  EXPECT_EQ(SampleColor(), CVec4f(1, 1, 1, 1));
}

// Slider positions follow from the HSV form (210/360, 2/3, 0.6). The hue slider counts down from
// hue 1, so it stands at (1 - 210/360) * 5760 = 2400. The field has saturation across and value
// downwards: 2/3 * 510 = 340 and (1 - 0.6) * 510 = 204.
TEST_F(ColorPickerTest, SetColorMovesTheHueThenTheFieldAndReportsEachStep) {
  m_picker->SetColor(CVec3f(0.2f, 0.4f, 0.6f));
  EXPECT_EQ(HueValue(), 2400);
  EXPECT_EQ(FieldValue(), CVec2i(340, 204));
  // The first entry is white because the hue moves while the field still stands at (0, 0), where
  // saturation is 0 and every hue looks white.
  ExpectReported({CVec3f(1, 1, 1), CVec3f(0.2f, 0.4f, 0.6f)});
  EXPECT_EQ(Inputs(), (std::vector<std::string>{"51", "102", "153"}));
  // The colour just reported changes nothing.
  m_picker->SetColor(m_picker->GetColor());
  ExpectReported({});
  Frame(m_frameTime += 1000);
  const CVec4f sample = SampleColor();
  ExpectNear(CVec3f(sample.x, sample.y, sample.z), CVec3f(0.2f, 0.4f, 0.6f), "sample");
}

TEST_F(ColorPickerTest, SlidersMoveOnlyWhereTheColourNeedsIt) {
  m_picker->SetColor(CVec3f(1, 0, 0));
  // Pure red has hue 0, which is the bottom end of the bar, although hue 1 at the top is the same
  // red. The slider therefore travels its full length from 0.
  EXPECT_EQ(HueValue(), 5760);
  EXPECT_EQ(FieldValue(), CVec2i(510, 0));
  ExpectReported({CVec3f(1, 1, 1), CVec3f(1, 0, 0)});
  m_picker->SetColor(CVec3f(0.5f, 0.5f, 0.5f));
  EXPECT_EQ(FieldValue(), CVec2i(0, 255));
  // Grey converts to hue 0, where the slider already stands, so only the field moves and there is
  // one announcement instead of two.
  ExpectReported({CVec3f(0.5f, 0.5f, 0.5f)});
  // 0.5 * 255 is 127.5, which is shown rounded up as 128.
  EXPECT_EQ(Inputs(), (std::vector<std::string>{"128", "128", "128"}));
}

// No colour is written as -1 in all channels. The field goes to its bottom left corner, yet that
// move must not announce black as a second colour. The hue slider keeps its place.
TEST_F(ColorPickerTest, ClearReportsNoColourOnceAndMovesTheFieldToBlack) {
  m_picker->SetColor(CVec3f(0.2f, 0.4f, 0.6f));
  m_reported.clear();
  CComponent* clear = m_picker->GetChild(2)->GetChild(1);
  EXPECT_EQ(clear->GetTooltipText(), "Clear color");
  ClickOn(clear);
  ExpectReported({CVec3f(-1, -1, -1)});
  EXPECT_EQ(FieldValue(), CVec2i(0, 510));
  EXPECT_EQ(HueValue(), 2400);
  EXPECT_EQ(Inputs(), (std::vector<std::string>{"-1", "-1", "-1"}));
  EXPECT_EQ(SampleColor(), CVec4f(0, 0, 0, 0));
}

// Every bad text must leave the other channels and the announced colour alone. A number too long
// for an int counts as out of range, not as unreadable text.
TEST_F(ColorPickerTest, ChannelTextsThatAreNoChannelShowAnErrorAndChangeNothing) {
  m_picker->SetColor(CVec3f(0.2f, 0.4f, 0.6f));
  m_reported.clear();
  struct Case {
    std::string text;
    std::string error;
  };
  const Case cases[] = {{"256", "Invalid range!"},
                        {"-2", "Invalid range!"},
                        {"99999999999999999999", "Invalid range!"},  // longer than an int holds
                        {"1a", "Error converting text to number!"},
                        {"-", "Error converting text to number!"},
                        {"", "Error converting text to number!"}};
  UI::ImageView* icon = m_picker->GetStatusIcon(0);
  for (const Case& c : cases) {
    m_picker->GetInput(0)->SetText(c.text, true);
    EXPECT_EQ(icon->GetImage(), "ui/mod_unavailable.tga") << c.text;
    EXPECT_EQ(icon->GetTooltipText(), c.error) << c.text;
    EXPECT_EQ(m_picker->GetInput(1)->GetText(), "102");
  }
  ExpectReported({});
  // A good number clears the icon (the tooltip stays) and sets the channel.
  m_picker->GetInput(0)->SetText("255", true);
  EXPECT_EQ(icon->GetImage(), "ui/empty15.tga");
  // The tooltip left behind is that of the last row, the empty text, so the order of the cases
  // matters here.
  EXPECT_EQ(icon->GetTooltipText(), "Error converting text to number!");
  // Only the last announcement is checked, since one new channel value may move both sliders and
  // pass through an intermediate colour.
  ASSERT_FALSE(m_reported.empty());
  EXPECT_NEAR(m_reported.back().x, 1.0f, 1e-5f);
}

TEST_F(ColorPickerTest, TypingMinusOneKeepsTheOtherChannelsWithNoColour) {
  m_picker->SetColor(CVec3f(0.2f, 0.4f, 0.6f));
  m_reported.clear();
  UI::CTextInputField* red = m_picker->GetInput(0);
  ClickOn(red);
  ASSERT_EQ(Core().GetFocus(), red);
  // With the old text selected, the typed characters replace it instead of being added to "51".
  red->SelectAll();
  TypeText("-");
  Frame(m_frameTime += 1000);
  // A lone minus sign is no number yet, so this halfway state must announce nothing.
  ExpectReported({});
  TypeText("1");
  Frame(m_frameTime += 1000);
  // Only the typed channel becomes -1. The other two keep their values, unlike after the clear
  // button, but the field still goes to black.
  ExpectReported({CVec3f(-1, 0.4f, 0.6f)});
  EXPECT_EQ(Inputs(), (std::vector<std::string>{"-1", "102", "153"}));
  EXPECT_EQ(FieldValue(), CVec2i(0, 510));
}

TEST_F(ColorPickerTest, TheInputsTakeOneDigitOrPrintableByteAtATime) {
  UI::CTextInputField* green = m_picker->GetInput(1);
  ClickOn(green);
  ASSERT_EQ(Core().GetFocus(), green);
  // "12" is refused because it arrives as one text of two characters, and the last entry because
  // it is a single character of two UTF-8 bytes. Space, plus and comma are refused even alone.
  for (const char* rejected : {" ", "+", ",", "12", "\xC3\xA9"}) TypeText(rejected);
  Frame(m_frameTime += 1000);
  EXPECT_EQ(green->GetText(), "");
  // The filter works on single characters only, so texts that are no number can still be typed.
  // The status icon reports them afterwards.
  for (const char* accepted : {"1", "x", "/", "."}) TypeText(accepted);
  Frame(m_frameTime += 1000);
  EXPECT_EQ(green->GetText(), "1x/.");
  EXPECT_EQ(m_picker->GetStatusIcon(1)->GetTooltipText(), "Error converting text to number!");
}

TEST_F(ColorPickerTest, TheGradientsArePaintedUnderTheHandles) {
  DrawFrame();
  SaveFrame("vandrelle_color_picker.png");
  const CRect track = m_picker->GetField()->GetGeometry().groove;
  const CRect groove = m_picker->GetHueSlider()->GetGeometry().groove;
  // Red hue: white to red along the top, black at the bottom; the hue bar red at its ends.
  test_support::ExpectPixel(Pixel(track.x + track.width - 2, track.y + 20), {242, 12, 12, 255}, "field top right", 14);
  test_support::ExpectPixel(Pixel(track.x + track.width / 2, track.y + track.height - 2), {0, 0, 0, 255},
                            "field bottom", 6);
  // Halfway down the bar is the fourth of the seven stops, cyan.
  test_support::ExpectPixel(Pixel(groove.x + groove.width / 2, groove.y + groove.height / 2), {0, 255, 255, 255},
                            "hue middle", 12);
}

}  // namespace
