/*
 * Exercises the check box through simulated mouse input, direct calls and drawn pixels. The
 * fixture records two streams, the states announced by the toggled signal and the non-hover events
 * that reach the root, and most tests compare both. Together they show whether a click changed the
 * state, was announced and was passed on. One test runs the same stray release against the toggle
 * and the plain button too, as they must agree with the check box on what a click is.
 */
#include "lib/ui/checkbox.h"

#include "lib/ui/button.h"
#include "lib/ui/textview.h"
#include "lib/ui/togglebutton.h"
#include "lib/ui/ui_util.h"
#include "placed_test_support.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace {

using test_support::ExpectPixel;
using test_support::Rgba;
using UI::CheckBox;
using UI::CRect;

// 16 x 16: a one-byte mask with a 2-pixel frame, and a colour image with a white
// 3-pixel frame around (128, 128, 128).
const char* const kUnchecked = "ui/test/check_box.tga";
// The two images are drawn by different rules: the mask supplies coverage for the tint, while the
// colour image is multiplied by it.
const char* const kChecked = "ui/test/check_box_checked.tga";

// Keeps the announced states in order, so a test can tell a repeated announcement from a single
// one.
class CheckBoxTest : public test_support::PlacedTest {
 protected:
  CheckBoxTest() {
    // Returning false leaves the event unhandled, so logging does not alter its course. Hover
    // events are filtered here, before they are stored, so the log can be compared whole.
    m_root->SetMouseHandler([this](const UI::CMouseEvent& e) {
      if (e.type != UI::MOUSE_ENTER && e.type != UI::MOUSE_LEAVE && e.type != UI::MOUSE_MOVE) {
        m_log.push_back(test_support::Describe("root", e));
      }
      return false;
    });
  }
  CheckBox* PlaceCheckBox(const std::string& label, const CRect& rect) {
    // A width and height of -1 let the box take its own size; tests that need the result read it
    // back with GetRect. The slot captures the fixture and is connected before the first frame.
    auto* box = Place(new CheckBox(label, kUnchecked, kChecked), rect);
    box->ConnectToggled([this](bool on) { m_toggles.push_back(on); });
    NextFrame();
    return box;
  }

  std::vector<bool> m_toggles;
};

TEST_F(CheckBoxTest, PrefersTheImageOrTheImageAndTheLabelFivePixelsApart) {
  CheckBox* bare = PlaceCheckBox("", CRect(10, 10, -1, -1));
  CheckBox* labelled = PlaceCheckBox("Shadows", CRect(10, 40, -1, -1));
  EXPECT_EQ(bare->GetName(), "CheckBox");
  EXPECT_EQ(bare->GetSizeHint(), CVec2f(16.0f, 16.0f));
  UI::TextureFont* font = UI::GetFont(labelled);
  const int width = UI::GetTextWidth("Shadows", font);
  const int height = std::max(16, UI::GetFontHeight(font));
  // The 21 is the 16 of the image plus the gap of 5. The height is the larger of image and font,
  // so a small font does not cut the image off.
  EXPECT_EQ(labelled->GetSizeHint(), CVec2f(static_cast<float>(width + 21), static_cast<float>(height)));
  labelled->SetText("Shadows and light");
  NextFrame();
  // A new text must change the size hint by the next frame, with the same font still in use.
  EXPECT_EQ(labelled->GetSizeHint().x, static_cast<float>(UI::GetTextWidth("Shadows and light", font) + 21));
}

TEST_F(CheckBoxTest, AClickTogglesItAndAReleaseOutsideOnlyEndsThePress) {
  CheckBox* box = PlaceCheckBox("On", CRect(10, 10, -1, -1));
  ClickAt(15, 15);
  NextFrame();
  EXPECT_TRUE(box->IsChecked());
  EXPECT_TRUE(box->GetComponentFlag(UI::ACTIVE));
  EXPECT_EQ(m_toggles, std::vector<bool>{true});
  // Press and release are handled by the box, but the click is not, unlike with a plain button. An
  // ancestor's click handler therefore also runs when a check box is clicked.
  EXPECT_EQ(TakeLog(), std::vector<std::string>{"root:click@15,15 b0"});  // the click travels on

  // Pressed: leaving shows the state, coming back the state a release would give.
  MoveMouse(15, 15);
  PressButton(15, 15);
  MoveMouse(300, 300);
  Core().ProcessEvents();
  // The box is checked here. Outside, the flag shows that unchanged state; back inside it goes
  // off, because a release there would uncheck the box. The flag is a preview, and IsChecked
  // changes on the release.
  EXPECT_TRUE(box->GetComponentFlag(UI::ACTIVE));
  MoveMouse(16, 16);
  Core().ProcessEvents();
  EXPECT_FALSE(box->GetComponentFlag(UI::ACTIVE));
  MoveMouse(300, 300);
  ReleaseButton(300, 300);
  Core().ProcessEvents();
  EXPECT_TRUE(box->IsChecked());
  EXPECT_FALSE(box->IsPressed());
  EXPECT_TRUE(box->GetComponentFlag(UI::ACTIVE));
  // Still the single entry from the first click: an abandoned press must not be announced.
  EXPECT_EQ(m_toggles, std::vector<bool>{true});
  EXPECT_EQ(TakeLog(), std::vector<std::string>{});  // press and release handled

  // A double click toggles twice and is consumed; other buttons do nothing.
  NextFrame();
  ClickAt(15, 15);
  ClickAt(15, 15);
  ClickAt(15, 15, 3);
  Core().ProcessEvents();
  // The box was on, so the two quick clicks take it off and on again. The right click adds no
  // entry, and its press, release and click all reach the root.
  EXPECT_EQ(m_toggles, (std::vector<bool>{true, false, true}));
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"root:click@15,15 b0", "root:click@15,15 b0", "root:press@15,15 b2",
                                                 "root:release@15,15 b2", "root:click@15,15 b2"}));
}

TEST_F(CheckBoxTest, SetCheckedShowsTheStateAndAnnouncesItOnlyWhenAsked) {
  CheckBox* box = PlaceCheckBox("", CRect(10, 10, -1, -1));
  box->SetChecked(true, false);
  EXPECT_TRUE(box->GetComponentFlag(UI::ACTIVE));
  // Asking for an announcement is not enough, as the state must also change. The box is already
  // on, so nothing is sent, and a slot that sets the same state again cannot start a loop.
  box->SetChecked(true, true);
  EXPECT_TRUE(m_toggles.empty());
  box->SetChecked(false, true);
  EXPECT_FALSE(box->GetComponentFlag(UI::ACTIVE));
  EXPECT_EQ(m_toggles, std::vector<bool>{false});
}

// A press outside every component (here outside the window) dragged onto the
// widget: its release there is no click of it.
TEST_F(CheckBoxTest, AReleaseWhosePressWasElsewhereChangesNoPressableWidget) {
  struct Case {
    std::string name;
    std::function<UI::CComponent*()> make;
    // Reads whether the widget reacted: the checked state for the two that have one, the shared
    // click counter for the button, which keeps no state.
    std::function<bool(UI::CComponent*)> changed;
  };
  int clicks = 0;
  const Case cases[] = {
      {"check box", [] { return new CheckBox("x", kUnchecked, kChecked); },
       [](UI::CComponent* c) { return dynamic_cast<CheckBox*>(c)->IsChecked(); }},
      {"toggle button", [] { return new UI::ToggleButton(new UI::TextView("x")); },
       [](UI::CComponent* c) { return dynamic_cast<UI::ToggleButton*>(c)->IsChecked(); }},
      {"button",
       [&clicks] {
         auto* button = new UI::Button(new UI::TextView("x"));
         button->ConnectClicked([&clicks] { ++clicks; });
         return button;
       },
       [&clicks](UI::CComponent*) { return clicks > 0; }},
  };
  for (const Case& c : cases) {
    UI::CComponent* widget = Place(c.make(), CRect(10, 10, 40, 20));
    NextFrame();
    // The press lands outside the root, so the root does not log it and no widget becomes pressed.
    // The release arrives without a matching press and must pass through unhandled.
    MoveMouse(2000, 2000);
    PressButton(2000, 2000);
    MoveMouse(20, 20);
    ReleaseButton(20, 20);
    NextFrame();
    EXPECT_FALSE(c.changed(widget)) << c.name;
    EXPECT_FALSE(widget->GetComponentFlag(UI::ACTIVE)) << c.name;
    EXPECT_EQ(TakeLog(), std::vector<std::string>{"root:release@20,20 b0"}) << c.name << ": not consumed";
    // Taken out of the layout before it is deleted, so the layout is not left with a dangling item
    // and the next widget has the rectangle to itself.
    m_layout->RemoveItem(widget);
    delete widget;
  }
}

TEST_F(CheckBoxTest, TheImageIsTintedByTheSecondaryColourAsAMaskOrMultiplied) {
  auto* off = new CheckBox("", kUnchecked, kChecked);
  auto* on = new CheckBox("Label", kUnchecked, kChecked);
  for (CheckBox* box : {off, on}) {
    // Pure green and, for the label, pure red keep the two tints apart in the pixel checks. With
    // the padding at zero, offsets from the widget's rectangle are offsets into its content.
    box->GetInstanceStyle().secondaryColor = CVec4f(0.0f, 1.0f, 0.0f, 1.0f);
    box->GetInstanceStyle().padding = std::array<int, 4>{0, 0, 0, 0};  // the content is the rectangle
  }
  on->GetInstanceStyle().color = CVec4f(1.0f, 0.0f, 0.0f, 1.0f);
  Place(off, CRect(10, 10, 40, 30));
  Place(on, CRect(10, 50, -1, -1));
  on->SetChecked(true, false);
  NextFrame();
  DrawFrame();
  SaveFrame("vandrelle_check_boxes.png");
  // The unchecked mask at the left, centred in 30 rows: rows 17..32.
  ExpectPixel(Pixel(10, 17), Rgba{0, 255, 0, 255}, "the mask's frame");
  ExpectPixel(Pixel(18, 24), Rgba{0, 0, 0, 0}, "inside the mask");
  ExpectPixel(Pixel(10, 16), Rgba{0, 0, 0, 0}, "above the image");
  ExpectPixel(Pixel(30, 24), Rgba{0, 0, 0, 0}, "right of the image");
  const CRect r = on->GetRect();
  const int top = r.y + (r.height - 16) / 2;
  ExpectPixel(Pixel(r.x + 1, top + 1), Rgba{0, 255, 0, 255}, "the colour image's frame");
  // Grey 128 times the tint (0, 1, 0) gives (0, 128, 0), and the white frame gives full green. A
  // mask would lose this difference in brightness.
  ExpectPixel(Pixel(r.x + 8, top + 8), Rgba{0, 128, 0, 255}, "the colour image's grey, multiplied");
  // The label in the text colour, 5 pixels right of the image.
  bool red = false;
  for (int x = r.x + 21; x < r.x + r.width && !red; ++x) {
    // Glyph edges are blended, so one clearly red pixel is enough; exact positions would depend on
    // the font.
    for (int y = r.y; y < r.y + r.height && !red; ++y) red = Pixel(x, y)[0] > 200 && Pixel(x, y)[1] < 50;
  }
  EXPECT_TRUE(red);
  for (int y = r.y; y < r.y + r.height; ++y) {
    // Columns 16 to 20 are the gap. They are checked over the full height, so neither the image
    // nor a glyph may reach into them.
    for (int x = r.x + 16; x < r.x + 21; ++x) ExpectPixel(Pixel(x, y), Rgba{0, 0, 0, 0}, "the gap");
  }
}

}  // namespace
