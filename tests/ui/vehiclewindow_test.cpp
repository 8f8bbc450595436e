#include "ui/vehiclewindow.h"

#include "ui_test_support.h"
#include "widget_search.h"

#include "ui/editorui.h"
#include "ui/vehiclepreview.h"
#include "data/editor.h"
#include "renderer/scene.h"
#include "lib/audio/source.h"
#include "lib/ui/button.h"
#include "lib/ui/core.h"
#include "lib/ui/label.h"
#include "lib/ui/togglebutton.h"
#include "lib/ui/ui_util.h"
#include "lib/ui/window.h"

#include "../data/document_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

namespace {

using test_support::FindByText;

// Owned apart from the UI fixture, so that the document outlives the main window
// the core deletes.
struct Document {
  std::unique_ptr<Editor> editor;
};

// The main window over a copy of the sample game with the bus open and the
// "Vehicle" toggle (built hidden) switched on.
class VehicleWindowTest : public Document, public test_support::UiTest {
 protected:
  VehicleWindowTest() {
    document_test::EnsureMetadataRegistered();
    test_support::CopyFromGame(GameCopy(), {"res/models", "res/scripts"});
    editor = std::make_unique<Editor>(document_test::Folders(), Editor::ImportPlugins());
    m_ui = new UI::EditorUI(editor.get(), "userdata/import/");
    SetRoot(m_ui);
    m_ui->OpenModelFile("vehicle/bus/city_bus.mdl");
    m_ui->GetModelBarItems().vehicle->SetChecked(true, true);
    NextFrame();
  }

  void NextFrame() { Frame(m_time += 16667); }

  // The readout that begins with prefix.
  std::string Readout(const std::string& prefix) {
    auto* label = FindLabel(m_ui, prefix);
    return label ? label->GetText() : "";
  }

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
      if (UI::IsVisibleRecursively(text) && text != FindByText(m_ui->GetModelBar(), "Play")) play = text;
    }
    ASSERT_NE(play, nullptr);
    const test_support::Point centre = test_support::CentreOf(play);
    MoveMouse(centre.x, centre.y);
    NextFrame();
    Click(centre.x, centre.y);
    NextFrame();
  }

  UI::EditorUI* m_ui = nullptr;
  std::int64_t m_time = 0;
};

TEST_F(VehicleWindowTest, PlayDrivesTheBusAndTheReadoutsFollow) {
  const VehiclePreview& preview = m_ui->GetVehiclePreview();
  for (const char* text : {"Distance: 0.000000 m", "Speed: 0.000000 km/h", "Accel: 0.000000", "Tract. eff.: 0.000000"}) {
    EXPECT_TRUE(UI::IsVisibleRecursively(FindByText(m_ui, text))) << text;
  }
  ClickPlay();
  ASSERT_TRUE(preview.active);
  const ModelInstance& bus = m_ui->GetScene().mainInstance;
  EXPECT_EQ(bus.event, "drive");
  EXPECT_TRUE(bus.loop);
  for (int i = 0; i < 20; ++i) NextFrame();

  EXPECT_GT(preview.distance, 0.02f);
  EXPECT_EQ(bus.time, static_cast<std::int64_t>(std::floor(double(preview.distance) * 1e6 + 0.5)));
  // The labels show the state of the step before this frame's drawing.
  EXPECT_EQ(Readout("Distance: "), "Distance: " + Fixed(preview.distance) + " m");
  EXPECT_EQ(Readout("Speed: "), "Speed: " + Fixed(preview.speed * 3.6f) + " km/h");
  EXPECT_EQ(Readout("Accel: "), "Accel: " + Fixed(preview.acceleration));
  EXPECT_EQ(Readout("Tract. eff.: "), "Tract. eff.: 20.000000");

  // Play again: from standstill.
  ClickPlay();
  EXPECT_LT(preview.distance, 0.01f);
}

TEST_F(VehicleWindowTest, WhileThePreviewRunsTheCrewKeepTheirTimeAndSwitchingVehicleStopsIt) {
  m_ui->RemoveRefObject();
  m_ui->AddCrewAndPassengers(1.0f);
  ASSERT_EQ(m_ui->GetScene().extraInstances.size(), 2u);  // a passenger and the driver
  NextFrame();
  ClickPlay();
  ASSERT_TRUE(m_ui->GetVehiclePreview().active);
  std::vector<std::int64_t> times;
  for (const ModelInstance& extra : m_ui->GetScene().extraInstances) times.push_back(extra.time);
  for (int i = 0; i < 5; ++i) NextFrame();
  for (size_t i = 0; i < times.size(); ++i) EXPECT_EQ(m_ui->GetScene().extraInstances[i].time, times[i]);

  const std::weak_ptr<audio::Source> idle = m_ui->GetVehiclePreview().idleSound;
  m_ui->GetModelBarItems().vehicle->SetChecked(false, true);
  NextFrame();
  EXPECT_FALSE(m_ui->GetVehiclePreview().active);
  EXPECT_EQ(m_ui->GetVehiclePreview().distance, 0.0f);
  EXPECT_TRUE(idle.expired());
  EXPECT_EQ(m_ui->GetScene().mainInstance.event, "");
  EXPECT_FALSE(UI::IsVisibleRecursively(FindLabel(m_ui, "Distance: ")));
}

}  // namespace
