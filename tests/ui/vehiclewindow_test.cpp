/*
 * Plays the vehicle preview through the editor's real widgets and compares three views of it: the
 * preview's own state, the scene's instances and the readout labels. The fixture opens the panel,
 * a click on its Play button starts the drive, and further frames advance it. Switching the panel
 * off must undo all that the tests look at.
 */
#include "ui/vehiclewindow.h"

#include "editor_window_fixture.h"
#include "widget_search.h"

#include "ui/editorui.h"
#include "ui/vehiclepreview.h"
#include "renderer/scene.h"
#include "lib/audio/source.h"
#include "lib/ui/button.h"
#include "lib/ui/core.h"
#include "lib/ui/label.h"
#include "lib/ui/togglebutton.h"
#include "lib/ui/ui_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

namespace {

using test_support::FindByText;

// The main window with the bus open and the "Vehicle" toggle (built hidden)
// switched on.
class VehicleWindowTest : public test_support::EditorWindowTest {
 protected:
  VehicleWindowTest() {
    m_ui->OpenModelFile(kBus);
    m_ui->GetModelBarItems().vehicle->SetChecked(true, true);
    NextFrame();
  }

  // The readout that begins with prefix.
  std::string Readout(const std::string& prefix) {
    // A missing label gives an empty string, so the comparison fails instead of dereferencing
    // null.
    auto* label = FindLabel(m_ui, prefix);
    return label ? label->GetText() : "";
  }

  // Depth-first search for the first match, hidden labels included; root must not be null.
  static UI::CLabel* FindLabel(UI::CComponent* root, const std::string& prefix) {
    auto* label = dynamic_cast<UI::CLabel*>(root);
    if (label && label->GetText().compare(0, prefix.size(), prefix) == 0) return label;
    for (UI::CComponent* child : root->GetChildren()) {
      if (UI::CLabel* found = FindLabel(child, prefix)) return found;
    }
    return nullptr;
  }

  static std::string Fixed(float value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.6f", value);
    return text;
  }

  void ClickPlay() {
    UI::CComponent* play = nullptr;
    for (UI::CComponent* text : test_support::FindAllByText(m_ui, "Play")) {
      // The model bar has a "Play" of its own, which is skipped along with hidden ones.
      if (UI::IsVisibleRecursively(text) && text != FindByText(m_ui->GetModelBar(), "Play")) play = text;
    }
    ASSERT_NE(play, nullptr);
    ClickOn(play);
  }
};

TEST_F(VehicleWindowTest, PlayDrivesTheBusAndTheReadoutsFollow) {
  const VehiclePreview& preview = m_ui->GetVehiclePreview();
  for (const char* text :
       {"Distance: 0.000000 m", "Speed: 0.000000 km/h", "Accel: 0.000000", "Tract. eff.: 0.000000"}) {
    EXPECT_TRUE(UI::IsVisibleRecursively(FindByText(m_ui, text))) << text;
  }
  ClickPlay();
  ASSERT_TRUE(preview.active);
  const ModelInstance& bus = m_ui->GetScene().mainInstance;
  EXPECT_EQ(bus.event, "drive");
  EXPECT_TRUE(bus.loop);
  for (int i = 0; i < 20; ++i) NextFrame();

  EXPECT_GT(preview.distance, 0.02f);
  // The event's time follows the distance, not the clock: a millionth of a metre per unit,
  // rounded, so 0.1 m gives 100000.
  EXPECT_EQ(bus.time, static_cast<std::int64_t>(std::floor(double(preview.distance) * 1e6 + 0.5)));
  // The labels show the state of the step before this frame's drawing.
  EXPECT_EQ(Readout("Distance: "), "Distance: " + Fixed(preview.distance) + " m");
  EXPECT_EQ(Readout("Speed: "), "Speed: " + Fixed(preview.speed * 3.6f) + " km/h");
  EXPECT_EQ(Readout("Accel: "), "Accel: " + Fixed(preview.acceleration));
  EXPECT_EQ(Readout("Tract. eff.: "), "Tract. eff.: 20.000000");

  // Play again: from standstill, then the click's frame of 0.2 s at 0.5 m/s².
  const float before = preview.distance;
  ClickPlay();
  // One step from standstill covers at most 0.1 m/s * 0.2 s = 0.02 m, less than the distance
  // reached above.
  EXPECT_LT(preview.distance, before);
  EXPECT_NEAR(preview.speed, 0.1f, 1e-5f);
}

TEST_F(VehicleWindowTest, WhileThePreviewRunsTheCrewKeepTheirTimeAndSwitchingVehicleStopsIt) {
  m_ui->RemoveRefObject();
  m_ui->AddCrewAndPassengers(1.0f);
  ASSERT_EQ(m_ui->GetScene().extraInstances.size(), 2u);  // a passenger and the driver
  NextFrame();
  ClickPlay();
  ASSERT_TRUE(m_ui->GetVehiclePreview().active);
  std::vector<std::int64_t> times;
  // Taken after the click, so only the five frames that follow are compared.
  for (const ModelInstance& extra : m_ui->GetScene().extraInstances) times.push_back(extra.time);
  for (int i = 0; i < 5; ++i) NextFrame();
  for (size_t i = 0; i < times.size(); ++i) EXPECT_EQ(m_ui->GetScene().extraInstances[i].time, times[i]);

  // A weak pointer does not keep the source alive, so it expires once the last owner lets go.
  const std::weak_ptr<audio::Source> idle = m_ui->GetVehiclePreview().idleSound;
  m_ui->GetModelBarItems().vehicle->SetChecked(false, true);
  NextFrame();
  EXPECT_FALSE(m_ui->GetVehiclePreview().active);
  EXPECT_EQ(m_ui->GetVehiclePreview().distance, 0.0f);
  EXPECT_TRUE(idle.expired());
  EXPECT_EQ(m_ui->GetScene().mainInstance.event, "");
  // The search ignores visibility, so this tests that the label is hidden, not that it is gone.
  EXPECT_FALSE(UI::IsVisibleRecursively(FindLabel(m_ui, "Distance: ")));
}

}  // namespace
