#include "lib/ui/slider.h"

#include "lib/ui/boxlayout.h"
#include "lib/ui/separator.h"
#include "lib/ui/ui_util.h"
#include "placed_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using test_support::ExpectPixel;
using test_support::Rgba;
using UI::CRect;
using UI::Slider;
using UI::Slider2;

// The generated images: a 12 x 12 handle, grooves of 9 x 7 and 7 x 9; a 19 x 19
// image for a handle of odd size.
const char* const kOddHandle = "ui/l1_small_button_empty.tga";

class SliderTest : public test_support::PlacedTest {
 protected:
  SliderTest() { LogMouseEvents(m_root, "root"); }
  template <class S>
  S* Logged(S* slider) {
    slider->ConnectValueChanged([this](const auto& value) { m_values.push_back(ToString(value)); });
    return slider;
  }
  static std::string ToString(int v) { return std::to_string(v); }
  static std::string ToString(const CVec2i& v) { return std::to_string(v.x) + "," + std::to_string(v.y); }
  std::vector<std::string> TakeValues() {
    std::vector<std::string> values;
    values.swap(m_values);
    return values;
  }

  std::vector<std::string> m_values;
};

TEST_F(SliderTest, GeometryPlacesTheGrooveAndTheHandleWithIntegerHalves) {
  Slider* horizontal = Place(new Slider(true, true), CRect(10, 10, 200, 20));
  Slider* vertical = Place(new Slider(false, true), CRect(300, 10, 21, 101));
  Slider* empty = Place(new Slider(true, true), CRect(10, 100, 200, 20));
  vertical->SetHandleImage(kOddHandle);
  empty->SetMinimum(30);
  empty->SetMaximum(30);
  NextFrame();
  EXPECT_EQ(horizontal->GetSizeHint(), CVec2f(24.0f, 12.0f));
  EXPECT_EQ(vertical->GetSizeHint(), CVec2f(19.0f, 38.0f));
  EXPECT_EQ(horizontal->GetOwnAlignment().x, -1.0f);
  EXPECT_EQ(vertical->GetOwnAlignment().y, -1.0f);
  struct Case {
    Slider* slider;
    int value;
    CRect groove, handle;
  };
  const Case cases[] = {
      // Groove x 10 + 12 / 2, width 200 - 12, centred: (20 - 7) / 2 = 6; the handle
      // centre runs over 16..203.
      {horizontal, 0, {16, 16, 188, 7}, {10, 14, 12, 12}},
      {horizontal, 50, {16, 16, 188, 7}, {104, 14, 12, 12}},  // 109.5 rounds up to 110
      {horizontal, 100, {16, 16, 188, 7}, {197, 14, 12, 12}},
      // Handle 19: halves of 9; width 21: (21 - 7) / 2 = 7 and (21 - 19) / 2 = 1.
      {vertical, 0, {307, 19, 7, 83}, {301, 10, 19, 19}},
      {vertical, 100, {307, 19, 7, 83}, {301, 92, 19, 19}},
      // An empty range keeps the handle at the start of the groove.
      {empty, 30, {16, 106, 188, 7}, {10, 104, 12, 12}},
  };
  for (const Case& c : cases) {
    c.slider->SetValue(c.value, false);
    const UI::SliderGeometry g = c.slider->GetGeometry();
    EXPECT_EQ(g.groove, c.groove) << c.value;
    EXPECT_EQ(g.handle, c.handle) << c.value;
  }
}

TEST_F(SliderTest, APressOnTheGrooveJumpsThereAndDragsFromThere) {
  Slider* slider = Logged(Place(new Slider(true, true), CRect(10, 10, 200, 20)));
  NextFrame();
  // Groove 16..203 for 0..100: x 110 is 50 (93.5 rounds up).
  MoveMouse(110, 19);
  PressButton(110, 19);
  MoveMouse(129, 25);  // 19 pixels on: 60
  MoveMouse(400, 25);  // beyond the groove: 100
  ReleaseButton(400, 25);
  MoveMouse(50, 19);  // no longer dragging
  Core().ProcessEvents();
  EXPECT_EQ(TakeValues(), (std::vector<std::string>{"50", "60", "100"}));
  EXPECT_FALSE(slider->IsDragging());
  // A press on the handle does not move it; the drag keeps the pointer's offset.
  NextFrame();
  MoveMouse(199, 19);  // the handle spans 197..208, its centre 203
  PressButton(199, 19);
  MoveMouse(105, 19);   // the centre to 203 - 94 = 109: 49.7 rounds to 50
  MoveMouse(-500, 19);  // beyond the start: 0
  ReleaseButton(-500, 19);
  Core().ProcessEvents();
  EXPECT_EQ(TakeValues(), (std::vector<std::string>{"50", "0"}));
  // Presses, moves and releases on the slider are handled; a press beside the
  // groove and the handle is handled and does nothing.
  NextFrame();
  TakeLog();
  ClickAt(150, 11);
  Core().ProcessEvents();
  EXPECT_TRUE(TakeValues().empty());
  for (const std::string& line : TakeLog()) {
    EXPECT_TRUE(line.find("press") == std::string::npos && line.find("release") == std::string::npos) << line;
  }
}

TEST_F(SliderTest, ADoubleClickResetsOnlyOnTheHandleAndTheWheelLowersByTheSingleStep) {
  Slider* slider = Logged(Place(new Slider(true, true), CRect(10, 10, 200, 20)));
  slider->SetMaximum(2);
  slider->SetDefaultValue(2);
  NextFrame();
  // At a quarter of the groove the value becomes 1, whose handle (104..115) is
  // not under the pointer: the double click there does nothing more.
  ClickAt(63, 19);
  ClickAt(63, 19);
  Core().ProcessEvents();
  EXPECT_EQ(slider->GetValue(), 1);
  ClickAt(110, 19);
  ClickAt(110, 19);
  Core().ProcessEvents();
  EXPECT_EQ(slider->GetValue(), 2);
  EXPECT_EQ(TakeValues(), (std::vector<std::string>{"1", "2"}));

  slider->SetMaximum(100);
  slider->SetValue(50, false);
  MoveMouse(60, 19);
  TurnWheel(0, 2);
  TurnWheel(0, -1);
  Core().ProcessEvents();
  EXPECT_EQ(TakeValues(), (std::vector<std::string>{"30", "40"}));
}

TEST_F(SliderTest, TheGrooveIsDrawnWhenAskedAndTheHandleAlwaysUntinted) {
  Slider* grooved = Place(new Slider(true, true), CRect(10, 10, 200, 20));
  Slider* bare = Place(new Slider(true, false), CRect(10, 40, 200, 20));
  for (Slider* s : {grooved, bare}) s->GetInstanceStyle().color = CVec4f(1.0f, 0.0f, 0.0f, 1.0f);
  grooved->SetValue(100, false);
  NextFrame();
  DrawFrame();
  SaveFrame("vandrelle_sliders.png");
  const Rgba handle{235, 235, 235, 255};
  ExpectPixel(Pixel(203, 20), handle, "the handle's centre");
  ExpectPixel(Pixel(16, 50), handle, "the bare handle's centre");
  ExpectPixel(Pixel(100, 19), Rgba{45, 45, 45, 255}, "inside the groove");
  // The one-texel edge, filtered with its neighbour inside.
  ExpectPixel(Pixel(100, 16), Rgba{120, 120, 120, 255}, "the groove's edge", 16);
  ExpectPixel(Pixel(100, 49), Rgba{0, 0, 0, 0}, "no groove");
}

TEST_F(SliderTest, Slider2MovesOverItsTrackAndResetsOnItsHandle) {
  Slider2* field = Logged(Place(new Slider2(true), CRect(10, 10, 112, 112)));
  NextFrame();
  EXPECT_EQ(field->GetName(), "Slider");
  EXPECT_EQ(field->GetSizeHint(), CVec2f(24.0f, 24.0f));
  EXPECT_TRUE(field->AcceptsFocus());
  // Track: 16..115 both ways for 0..100; (0, 0) at the top left.
  EXPECT_EQ(field->GetGeometry().groove, CRect(16, 16, 100, 100));
  EXPECT_EQ(field->GetGeometry().handle, CRect(10, 10, 12, 12));
  field->SetDefaultValue(CVec2i(500, -3));
  EXPECT_EQ(field->GetDefaultValue(), CVec2i(100, 0));
  field->SetSingleStep(CVec2i(0, 500));
  EXPECT_EQ(field->GetSingleStep(), CVec2i(1, 101));

  MoveMouse(66, 41);  // (50, 25) rounded: 49.5 and 25.25
  PressButton(66, 41);
  MoveMouse(76, 31);
  MoveMouse(500, -500);
  ReleaseButton(500, -500);
  Core().ProcessEvents();
  EXPECT_EQ(TakeValues(), (std::vector<std::string>{"51,25", "61,15", "100,0"}));
  NextFrame();
  ClickAt(116, 16);
  ClickAt(116, 16);  // on the handle: the default
  Core().ProcessEvents();
  EXPECT_EQ(field->GetValue(), CVec2i(100, 0));
  field->SetValue(CVec2i(40, 80), true);
  field->SetMaximum(CVec2i(30, -5));  // y at least the minimum 0
  EXPECT_EQ(field->GetMaximum(), CVec2i(30, 0));
  EXPECT_EQ(TakeValues(), (std::vector<std::string>{"40,80", "30,0"}));
  field->SetMinimum(CVec2i(50, 0));  // x at most the maximum
  EXPECT_EQ(field->GetMinimum(), CVec2i(30, 0));
  // No wheel: it travels on.
  TakeLog();
  TurnWheel(0, 1);
  Core().ProcessEvents();
  EXPECT_EQ(TakeLog(), std::vector<std::string>{"root:wheel@0,0"});
}

TEST_F(SliderTest, ASeparatorIsALineOneUnitThickAcrossItsCell) {
  auto* box = new UI::CComponent("box", "");
  auto* layout = new UI::CBoxLayout(1);
  layout->SetSpacing(0, 0);
  auto* horizontal = new UI::Separator(0);
  auto* filler = new UI::CComponent("filler", "");
  filler->SetMinimumSize(CVec2i(80, 10));
  layout->AddItem(horizontal);
  layout->AddItem(filler);
  box->SetLayout(layout);
  Place(box, CRect(10, 10, 100, -1));
  auto* vertical = Place(new UI::Separator(1), CRect(200, 10, -1, 50));
  NextFrame();
  EXPECT_EQ(horizontal->GetRect(), CRect(10, 10, 100, 1));
  EXPECT_EQ(vertical->GetRect(), CRect(200, 10, 1, 50));
  DrawFrame();
  const Rgba line{102, 102, 102, 255};
  ExpectPixel(Pixel(60, 10), line, "the horizontal line");
  ExpectPixel(Pixel(60, 11), Rgba{0, 0, 0, 0}, "below it");
  ExpectPixel(Pixel(200, 40), line, "the vertical line");
}

}  // namespace
