/*
 * Tests a palette of colour swatches and the control that opens it in a popup, shows the chosen
 * colour on a sample and offers a reset. A pick travels from a swatch to the chooser's signal,
 * from there to the control, which updates its sample and reports the colour. The fixture collects
 * those reports, so tests can tell a user's pick or reset, which reports, from SetColor, which
 * does not. The colour (-1, -1, -1) stands for no colour. The popup belongs to the core and not to
 * the control, so either may go first.
 */
#include "lib/ui/colorchooser.h"

#include "lib/ui/boxlayout.h"
#include "lib/ui/button.h"
#include "lib/ui/core.h"
#include "lib/ui/instancestyle.h"
#include "placed_test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using UI::Button;
using UI::CComponent;
using UI::ColorChooser;
using UI::ColorChooserButton;
using UI::CRect;

std::vector<CVec3f> Palette(int n) {
  std::vector<CVec3f> palette;
  for (int i = 0; i < n; ++i) palette.emplace_back(0.01f * static_cast<float>(i), 0.5f, 1.0f / 3.0f);
  return palette;
}

class ColorChooserTest : public test_support::PlacedTest {
 protected:
  // A null button makes the control build its own with a sample on it. The frame at the end
  // computes styles and rectangles, which the clicks and the sample checks depend on.
  ColorChooserButton* MakeControl(int sampleWidth, Button* button = nullptr) {
    auto* control = Place(new ColorChooserButton(Palette(12), CVec3f(0.1f, 0.2f, 0.3f), button, sampleWidth, true),
                          CRect(100, 100, 200, 40));
    control->ConnectColorChanged([this](const CVec3f& c) { m_reported.push_back(c); });
    Frame(m_frameTime);
    return control;
  }
  // Child 0 is the button that opens the popup and child 1 the reset button, also when the caller
  // supplies the first one.
  static CComponent* ResetButton(ColorChooserButton* control) { return control->GetChild(1); }
  static float SampleAlpha(const ColorChooserButton* control) {
    return control->GetSample()->GetStyle().backgroundColor.w;
  }
  // The chooser inside the open popup.
  ColorChooser* OpenChooser() {
    CComponent* popup = Core().GetPopup();
    // Null both when no popup is open and when the popup holds something else. The pointer is good
    // only while the popup stays open.
    return popup == nullptr ? nullptr : dynamic_cast<ColorChooser*>(popup->GetChild(0));
  }

  std::vector<CVec3f> m_reported;
};

TEST_F(ColorChooserTest, SwatchesComeInRowsOfTen) {
  struct Case {
    int colours;
    std::vector<int> rows;
  };
  // An empty palette still gives one row, with nothing in it. A full row does not start another:
  // 10 colours make one row, 11 make a second with a single swatch.
  const Case cases[] = {{0, {0}}, {10, {10}}, {11, {10, 1}}, {25, {10, 10, 5}}};
  for (const Case& c : cases) {
    auto chooser = std::make_unique<ColorChooser>(Palette(c.colours));
    std::vector<int> rows;
    for (int i = 0; i < chooser->GetLayout()->NumItems(); ++i)
      rows.push_back(static_cast<UI::ILayout*>(chooser->GetLayout()->GetItem(i))->NumItems());
    EXPECT_EQ(rows, c.rows) << c.colours;
    EXPECT_EQ(chooser->GetInstanceStyle().backgroundColor.Get(), CVec4f(0, 0, 0, 1));
  }
}

TEST_F(ColorChooserTest, AClickedSwatchReportsItsColourExactly) {
  auto* chooser = Place(new ColorChooser(Palette(12)), CRect(10, 10, 300, 60));
  chooser->ConnectColorChanged([this](const CVec3f& c) { m_reported.push_back(c); });
  Frame(m_frameTime);
  auto* fourth = static_cast<Button*>(chooser->GetChild(3));
  // The button's own minimum is zero and its child carries the 16 x 16, so the swatch's size comes
  // from its content.
  EXPECT_EQ(fourth->GetMinimumSize(), CVec2f(0, 0));
  EXPECT_EQ(fourth->GetChild(0)->GetMinimumSize(), CVec2f(16, 16));
  ClickOn(fourth);
  EXPECT_EQ(m_reported, (std::vector<CVec3f>{Palette(12)[3]}));
}

TEST_F(ColorChooserTest, TheSampleTakesItsWidthOrTwelveAndExpands) {
  ColorChooserButton* narrow = MakeControl(40);
  CComponent* sample = narrow->GetSample();
  EXPECT_EQ(sample->GetName(), "vehicleColorComp");
  EXPECT_EQ(sample->GetMinimumSize(), CVec2f(40, 12));
  EXPECT_EQ(sample->GetMaximumSize(), CVec2f(40, -1));
  // A sample of fixed width does not use up the control's length, so a third item takes the rest.
  // With -1 the sample expands itself, the third item is not needed, and 12 is just its minimum
  // width.
  EXPECT_EQ(narrow->GetLayout()->NumItems(), 3);  // button, reset, stretch
  EXPECT_EQ(sample->GetContentRect().width, 40);

  ColorChooserButton* wide = MakeControl(-1);
  EXPECT_EQ(wide->GetSample()->GetMinimumSize(), CVec2f(12, 12));
  EXPECT_EQ(wide->GetSample()->GetOwnAlignment().x, -1.0f);
  EXPECT_EQ(wide->GetLayout()->NumItems(), 2);
  EXPECT_EQ(ResetButton(wide)->GetTooltipText(), "Reset color");
}

TEST_F(ColorChooserTest, SetColorShowsTheColourAtOnceWithoutReporting) {
  ColorChooserButton* control = MakeControl(-1);
  EXPECT_EQ(control->GetSample()->GetStyle().backgroundColor, CVec4f(0.1f, 0.2f, 0.3f, 1));
  control->SetColor(CVec3f(-1, -1, -1));
  // The sample's style is read with no frame in between, so the change has to reach the computed
  // style at once.
  EXPECT_EQ(SampleAlpha(control), 0.0f);
  // One negative component does not mean no colour; this one still shows as opaque.
  control->SetColor(CVec3f(-1, 0.5f, 0.5f));
  EXPECT_EQ(SampleAlpha(control), 1.0f);
  EXPECT_TRUE(m_reported.empty());
}

TEST_F(ColorChooserTest, APickReportsOnceAndThePopupClosesBeforeTheNextDraw) {
  ColorChooserButton* control = MakeControl(-1);
  ClickOn(control->GetChild(0));
  ColorChooser* chooser = OpenChooser();
  ASSERT_NE(chooser, nullptr);
  const CRect& button = control->GetChild(0)->GetRect();
  const CRect& popup = Core().GetPopup()->GetRect();
  // The popup hangs from the button's lower edge, centred on it. The two widths are halved
  // separately in whole numbers, so the test does the same to avoid being off by one.
  EXPECT_EQ(popup.y, button.y + button.height);
  EXPECT_EQ(popup.x, button.x + button.width / 2 - popup.width / 2);
  bool openInsideTheSignal = false;
  // The popup must outlive the signal, because the swatch and the chooser inside it are still
  // running their handlers. It is gone once ClickOn returns, so a user does not see it linger.
  control->ConnectColorChanged([&](const CVec3f&) { openInsideTheSignal = Core().GetPopup() != nullptr; });
  ClickOn(chooser->GetChild(3));
  EXPECT_TRUE(openInsideTheSignal);
  EXPECT_EQ(Core().GetPopup(), nullptr);
  EXPECT_EQ(m_reported, (std::vector<CVec3f>{Palette(12)[3]}));
  EXPECT_EQ(control->GetSample()->GetStyle().backgroundColor,
            CVec4f(Palette(12)[3].x, Palette(12)[3].y, Palette(12)[3].z, 1));
}

TEST_F(ColorChooserTest, ClickingTheButtonAgainShowsAFreshChooser) {
  ColorChooserButton* control = MakeControl(-1);
  ClickOn(control->GetChild(0));
  const ColorChooser* first = OpenChooser();
  ASSERT_NE(first, nullptr);
  // This click may destroy the first chooser, so its pointer must not be followed from here on.
  ClickOn(control->GetChild(0));
  // A press outside the popup closes it; the click then opens a new one.
  ASSERT_NE(OpenChooser(), nullptr);
}

TEST_F(ColorChooserTest, ResetReportsNoColourEvenWhenThereWasNone) {
  ColorChooserButton* control = MakeControl(-1);
  ClickOn(ResetButton(control));
  ClickOn(ResetButton(control));
  // Each reset reports, even the second, which changes nothing. A listener must therefore accept
  // the no-colour value more than once in a row.
  EXPECT_EQ(m_reported, (std::vector<CVec3f>(2, CVec3f(-1, -1, -1))));
  EXPECT_EQ(SampleAlpha(control), 0.0f);
}

TEST_F(ColorChooserTest, ACallersButtonHasNoSampleButStillOpensAndResets) {
  auto* own = new Button(new CComponent("mine", ""));
  own->SetMinimumSize(CVec2i(30, 20));
  ColorChooserButton* control = MakeControl(-1, own);
  EXPECT_EQ(control->GetSample(), nullptr);
  // Without a sample there is nothing to repaint, and the call must cope with that. It does not
  // report either, so the reset below is the single entry expected.
  control->SetColor(CVec3f(1, 0, 0));
  ClickOn(own);
  ASSERT_NE(OpenChooser(), nullptr);
  ClickOn(ResetButton(control));
  EXPECT_EQ(m_reported, (std::vector<CVec3f>{CVec3f(-1, -1, -1)}));
}

TEST_F(ColorChooserTest, APickAfterTheControlIsGoneIsDropped) {
  ColorChooserButton* control = MakeControl(-1);
  ClickOn(control->GetChild(0));
  ColorChooser* chooser = OpenChooser();
  ASSERT_NE(chooser, nullptr);
  // The popup stays open with a live chooser whose listener is gone. The pick must neither reach
  // the deleted control nor keep the popup from closing.
  delete control;
  ClickOn(chooser->GetChild(0));
  EXPECT_TRUE(m_reported.empty());
  EXPECT_EQ(Core().GetPopup(), nullptr);
}

TEST_F(ColorChooserTest, SetInstanceStylePropertyUpdatesOneFieldOfEveryState) {
  auto* comp = Place(new CComponent("plain", ""), CRect(0, 0, 50, 50));
  // The frame computes the styles first, so that there are values to update in place and a border
  // colour to compare with.
  Frame(m_frameTime);
  const CVec4f border = comp->GetStyle(0).borderColor;
  const CVec4f red(1, 0, 0, 1);
  // The two member pointers name the same property in the instance style and in the computed
  // style, and both are written. The component stays valid, so no restyle or layout follows; the
  // other properties must keep their values.
  UI::SetInstanceStyleProperty(comp, &UI::StyleSheet::backgroundColor, &UI::ComputedStyle::backgroundColor,
                               boost::optional<CVec4f>(red));
  EXPECT_TRUE(comp->IsValid());
  for (int state = 0; state < UI::kNumStyleStates; ++state) EXPECT_EQ(comp->GetStyle(state).backgroundColor, red);
  EXPECT_EQ(comp->GetStyle(0).borderColor, border);
  // An empty optional takes the override away, and the computed colour goes back to what applies
  // without it.
  UI::SetInstanceStyleProperty(comp, &UI::StyleSheet::backgroundColor, &UI::ComputedStyle::backgroundColor,
                               boost::optional<CVec4f>());
  EXPECT_FALSE(comp->GetInstanceStyle().backgroundColor.IsSet());
  EXPECT_NE(comp->GetStyle(0).backgroundColor, red);
}

}  // namespace
