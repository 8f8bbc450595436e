// The drive preview run whole: the sample bus opened through the open dialog, the
// hidden "Vehicle" toggle made visible, and "Play" in the "Vehicle" window.

#include "editor_session.h"
#include "widget_search.h"

#include "ui/editorui.h"
#include "ui/vehiclepreview.h"
#include "renderer/scene.h"
#include "lib/audio/source.h"
#include "lib/model/modelinstance.h"
#include "lib/ui/component.h"
#include "lib/ui/togglebutton.h"
#include "lib/ui/ui_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

namespace {

using test_support::EditorFrame;

class VehiclePreviewE2ETest : public test_support::EditorE2ETest {};

// The "Play" of the "Vehicle" window: the model bar has one too.
UI::CComponent* VehiclePlay(EditorFrame& f) {
  const UI::CComponent* barPlay = test_support::FindByText(f.Ui().GetModelBar(), "Play");
  for (UI::CComponent* play : test_support::FindAllByText(&f.Ui(), "Play")) {
    if (play != barPlay && UI::IsVisibleRecursively(play)) return play;
  }
  ADD_FAILURE() << "no Play in the Vehicle window";
  return nullptr;
}

TEST_F(VehiclePreviewE2ETest, PlayInTheVehicleWindowDrivesTheBusAndItsDriveAnimation) {
  test_support::EditorSession session;
  session.Step([](EditorFrame& f) { f.Click("Open"); });
  session.WaitUntil("the open dialog lists vehicle", [](EditorFrame& f) { return f.Shows("vehicle"); });
  session.Step([](EditorFrame& f) { f.Click("vehicle"); });
  session.WaitUntil("the open dialog lists bus", [](EditorFrame& f) { return f.Shows("bus"); });
  session.Step([](EditorFrame& f) { f.Click("bus"); });
  session.WaitUntil("the open dialog lists the bus", [](EditorFrame& f) { return f.Shows("city_bus"); });
  session.Step([](EditorFrame& f) { f.DoubleClick("city_bus"); });
  session.WaitUntil("the bus is open", [](EditorFrame& f) { return f.Ui().GetModelBar()->IsEnabled(); });
  session.Step([](EditorFrame& f) {
    f.Click("Open");  // the dialog goes
    f.Ui().GetModelBarItems().vehicle->SetVisible(true, true);
  });
  session.Frames(2);
  session.Step([](EditorFrame& f) { f.Click("Vehicle"); });
  session.WaitUntil("the Vehicle window", [](EditorFrame& f) { return f.Shows("Distance: 0.000000 m"); });
  session.Step([](EditorFrame& f) { f.Click(VehiclePlay(f)); });
  session.WaitUntil("the bus has driven half a metre",
                    [](EditorFrame& f) { return f.Ui().GetVehiclePreview().distance > 0.5f; });
  session.Step([](EditorFrame& f) {
    const VehiclePreview& preview = f.Ui().GetVehiclePreview();
    const ModelInstance& bus = f.Ui().GetScene().mainInstance;
    EXPECT_EQ(bus.event, "drive");
    EXPECT_EQ(bus.time, static_cast<std::int64_t>(std::floor(double(preview.distance) * 1e6 + 0.5)));
    EXPECT_FALSE(f.Shows("Distance: 0.000000 m"));
    EXPECT_GT(preview.speed, 0.0f);
    // The steam engine plays from the game folder's sounds: the idle loop and the first chuffs.
    ASSERT_TRUE(preview.idleSound);
    EXPECT_TRUE(preview.idleSound->IsPlaying());
    EXPECT_NE(preview.idleSound->GetInt(AL_BUFFER), 0);
    ASSERT_FALSE(preview.effectSounds.empty());
    EXPECT_NE(preview.effectSounds[0]->GetInt(AL_BUFFER), 0);
  });
  session.Run();
  EXPECT_EQ(session.Err(), "");
}

}  // namespace
