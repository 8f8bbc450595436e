// One scene of every form widget in a column, driven by real SDL events: the
// layout it gets, the signals that clicks, drags, wheel turns and keys give, and
// the pressed look of a button in the game's style sheet.

#include "lib/ui/boxlayout.h"
#include "lib/ui/button.h"
#include "lib/ui/buttonfactory.h"
#include "lib/ui/checkbox.h"
#include "lib/ui/doublespinbox.h"
#include "lib/ui/slider.h"
#include "lib/ui/spinbox.h"
#include "lib/ui/textinputfield.h"
#include "lib/ui/togglebutton.h"
#include "placed_test_support.h"

#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using test_support::ExpectPixel;
using test_support::Rgba;
using UI::CComponent;
using UI::CRect;

std::string ToString(const CRect& r) {
  std::ostringstream out;
  out << "(" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << ")";
  return out.str();
}

class FormWidgetsTest : public test_support::PlacedTest {
 protected:
  // A column at (10, 10), 240 wide, 4 pixels between the rows; each row gets a
  // fixed size, so every rectangle follows from the sizes.
  FormWidgetsTest() {
    auto* column = new CComponent("column", "");
    auto* layout = new UI::CBoxLayout(1);
    layout->SetSpacing(4, 0);
    column->SetLayout(layout);

    m_button = Fixed(UI::CreateTextButton("Apply", "button-dark", false, false, ""), 100, 24);
    m_button->ConnectClicked([this] { Log("clicked"); });
    layout->AddItem(m_button);

    m_group = new UI::ToggleButtonGroup(0, 2, false);
    m_group->SetKeepOneChecked(true);
    for (const char* name : {"A", "B", "C"}) {
      UI::ToggleButton* toggle = Fixed(UI::CreateTextToggleButton(name, "button-dark", false, false, ""), 40, 24);
      toggle->ConnectToggled([this, name](bool on) { Log(std::string(name) + (on ? " on" : " off")); });
      m_group->AddButton(toggle);
    }
    layout->AddItem(Fixed(m_group, 240, 24));

    m_slider = Fixed(new UI::Slider(true, true), 240, 12);
    m_slider->ConnectValueChanged([this](int v) { Log("slider " + std::to_string(v)); });
    layout->AddItem(m_slider);

    m_spinBox = Fixed(new UI::SpinBox(0, 3, 2, "", ""), 60, 24);
    m_spinBox->ConnectValueChanged([this](int v) { Log("spin box " + std::to_string(v)); });
    layout->AddItem(m_spinBox);

    m_doubleSpinBox = Fixed(new UI::DoubleSpinBox("game-menu", ""), 236, 14);
    m_doubleSpinBox->SetStep(0.5);
    m_doubleSpinBox->ConnectValueChanged([this](double v) {
      std::ostringstream out;
      out << "double spin box " << v;
      Log(out.str());
    });
    layout->AddItem(m_doubleSpinBox);

    m_checkBox = Fixed(new UI::CheckBox("", "ui/test/check_box.tga", "ui/test/check_box_checked.tga"), 16, 16);
    m_checkBox->ConnectToggled([this](bool on) { Log(on ? "check box on" : "check box off"); });
    layout->AddItem(m_checkBox);

    Place(column, CRect(10, 10, 240, -1));
    Core().SetFocus(m_root);  // the double spin box's field took it when it was added
    MoveMouse(600, 600);
    NextFrame();
  }

  template <class Widget>
  static Widget* Fixed(Widget* widget, int width, int height) {
    widget->SetMinimumSize(CVec2i(width, height));
    widget->SetMaximumSize(CVec2i(width, height));
    return widget;
  }
  void Log(const std::string& line) { m_signals.push_back(line); }
  std::vector<std::string> TakeSignals() {
    std::vector<std::string> signals;
    signals.swap(m_signals);
    return signals;
  }
  // Clicks the centre of the rectangle, then runs a frame.
  void ClickOn(const CRect& r) {
    ClickAt(r.x + r.width / 2, r.y + r.height / 2);
    NextFrame();
  }
  std::vector<std::string> DumpGeometry() {
    std::vector<std::string> dump;
    auto add = [&dump](const std::string& name, const CRect& r) { dump.push_back(name + " " + ToString(r)); };
    add("button", m_button->GetRect());
    for (int i = 0; i < m_group->NumButtons(); ++i)
      add("toggle " + std::to_string(i), m_group->GetButton(i)->GetRect());
    add("slider", m_slider->GetRect());
    add("slider groove", m_slider->GetGeometry().groove);
    add("slider handle", m_slider->GetGeometry().handle);
    add("spin box", m_spinBox->GetRect());
    add("double spin box", m_doubleSpinBox->GetRect());
    add("double spin box up", m_doubleSpinBox->GetUpButton()->GetRect());
    add("double spin box down", m_doubleSpinBox->GetDownButton()->GetRect());
    add("check box", m_checkBox->GetRect());
    return dump;
  }

  UI::Button* m_button;
  UI::ToggleButtonGroup* m_group;
  UI::Slider* m_slider;
  UI::SpinBox* m_spinBox;
  UI::DoubleSpinBox* m_doubleSpinBox;
  UI::CheckBox* m_checkBox;
  std::vector<std::string> m_signals;
};

TEST_F(FormWidgetsTest, TheColumnPlacesEveryWidgetAtItsSize) {
  m_slider->SetValue(50, false);
  EXPECT_EQ(DumpGeometry(), (std::vector<std::string>{
                                "button (10, 10, 100, 24)",
                                "toggle 0 (10, 38, 40, 24)",
                                "toggle 1 (52, 38, 40, 24)",
                                "toggle 2 (94, 38, 40, 24)",
                                "slider (10, 66, 240, 12)",
                                // The groove: 6 in from each end (half the 12-pixel handle),
                                // centred across: (12 - 7) / 2 = 2.
                                "slider groove (16, 68, 228, 7)",
                                // The centre at 16 + 227 / 2 = 129.5, rounded up.
                                "slider handle (124, 66, 12, 12)",
                                "spin box (10, 82, 60, 24)",
                                // 236 x 14 within its style's border of 1 and side padding of 1.
                                "double spin box (10, 110, 240, 16)",
                                // The 13 x 14 column at the right, inside the border and the
                                // padding of 1: the arrows 7 high each.
                                "double spin box up (235, 111, 13, 7)",
                                "double spin box down (235, 118, 13, 7)",
                                // 16 x 16 within the check box style's padding of 1.
                                "check box (10, 130, 18, 18)",
                            }));
}

TEST_F(FormWidgetsTest, ClicksDragsWheelTurnsAndKeysGiveTheirSignals) {
  ClickOn(m_button->GetRect());
  EXPECT_EQ(TakeSignals(), std::vector<std::string>{"clicked"});

  // The group keeps one checked: clicking the checked button checks it again.
  ClickOn(m_group->GetButton(1)->GetRect());
  ClickOn(m_group->GetButton(0)->GetRect());
  ClickOn(m_group->GetButton(0)->GetRect());
  EXPECT_EQ(TakeSignals(), (std::vector<std::string>{"B on", "A on", "B off", "A off", "A on"}));

  // The groove runs from 16 to 243 for 0..100: a press at 73 jumps to 25, the
  // drag on to 130 reaches 50; the wheel and the keys of the focused slider.
  MoveMouse(73, 72);
  PressButton(73, 72);
  MoveMouse(130, 75);
  ReleaseButton(130, 75);
  TurnWheel(0, 1);
  NextFrame();
  EXPECT_EQ(Core().GetFocus(), m_slider);
  TypeKey(SDLK_RIGHT);
  TypeKey(SDLK_HOME);
  TypeKey(SDLK_PAGEDOWN);
  TypeKey(SDLK_LEFT);  // at the minimum: handled, nothing fires
  NextFrame();
  EXPECT_EQ(TakeSignals(),
            (std::vector<std::string>{"slider 25", "slider 50", "slider 40", "slider 50", "slider 100", "slider 0"}));

  // 2 in 0..3: "+" once, then it is disabled.
  ClickOn(m_spinBox->GetIncrementButton()->GetRect());
  EXPECT_FALSE(m_spinBox->GetIncrementButton()->IsEnabled());
  ClickOn(m_spinBox->GetIncrementButton()->GetRect());
  ClickOn(m_spinBox->GetDecrementButton()->GetRect());
  EXPECT_EQ(TakeSignals(), (std::vector<std::string>{"spin box 3", "spin box 2"}));

  // Step 0.5, one decimal: a click on the up arrow, a drag of 4 pixels upwards
  // from the down arrow, and typed text rounded half up.
  ClickOn(m_doubleSpinBox->GetUpButton()->GetRect());
  const CRect down = m_doubleSpinBox->GetDownButton()->GetRect();
  MoveMouse(down.x + 6, down.y + 3);
  PressButton(down.x + 6, down.y + 3);
  MoveMouse(down.x + 6, down.y - 1);
  ReleaseButton(down.x + 6, down.y - 1);
  NextFrame();
  ClickOn(m_doubleSpinBox->GetTextField()->GetRect());
  EXPECT_EQ(Core().GetFocus(), m_doubleSpinBox->GetTextField());
  TypeText("7.25");
  TypeKey(SDLK_RETURN);
  NextFrame();
  EXPECT_EQ(m_doubleSpinBox->GetTextField()->GetText(), "7.3");
  EXPECT_EQ(TakeSignals(),
            (std::vector<std::string>{"double spin box 0.5", "double spin box 2.5", "double spin box 7.3"}));

  ClickOn(m_checkBox->GetRect());
  EXPECT_EQ(TakeSignals(), std::vector<std::string>{"check box on"});
}

TEST_F(FormWidgetsTest, APressedDarkButtonShowsTheAccentOnItsFace) {
  // 4 pixels in from the left edge: past the face's edge and border images, far
  // from the centred text.
  const Rgba accent{130, 155, 175, 255};
  DrawFrame();
  EXPECT_NE(Pixel(14, 22), accent);
  MoveMouse(60, 22);
  PressButton(60, 22);
  NextFrame();
  DrawFrame();
  SaveFrame("vandrelle_form_widgets.png");
  ExpectPixel(Pixel(14, 22), accent, "the pressed face");
  ExpectPixel(Pixel(105, 14), accent, "the pressed face, top right");
  ReleaseButton(60, 22);
  NextFrame();
  DrawFrame();
  EXPECT_NE(Pixel(14, 22), accent);
}

}  // namespace
