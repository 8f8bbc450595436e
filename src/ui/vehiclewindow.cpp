/*
 * Builds a window whose labels fetch their values from the editor's preview record through
 * callbacks, so nothing has to push updates to them. The button starts the preview on that record
 * and StepVehiclePreview advances it. The callbacks keep the editor pointer and a reference to the
 * record, so both must outlive the window.
 */
#include "ui/vehiclewindow.h"

#include "ui/drivepreview.h"
#include "ui/editorui.h"
#include "ui/vehiclepreview.h"
#include "renderer/scene.h"
#include "lib/ui/boxlayout.h"
#include "lib/ui/button.h"
#include "lib/ui/buttonfactory.h"
#include "lib/ui/core.h"
#include "lib/ui/label.h"
#include "lib/ui/window.h"

#include <iomanip>
#include <locale>
#include <sstream>
#include <string>

namespace UI {

namespace {

// The classic locale keeps digit grouping out whatever the global locale is: 1234.5 gives
// "1234.500000", not "1,234.500000".
std::string Fixed(float value) {
  std::ostringstream text;
  text.imbue(std::locale::classic());
  text << std::fixed << std::setprecision(6) << value;
  return text.str();
}

}  // namespace

Window* CreateVehicleWindow(EditorUI* editor) {
  const VehiclePreview& preview = editor->GetVehiclePreview();
  Button* play = CreateTextButton("Play", "button-dark", false, false, "");
  play->ConnectClicked([editor] {
    StartVehiclePreview(editor->GetVehiclePreview(), editor->GetScene().mainInstance,
                        CCore::GetCurrent()->GetBufferCache());
  });
  auto* column = new CBoxLayout(1);
  column->AddItem(play);
  column->AddItem(new CLabel(
      "Distance: ", [&preview] { return Fixed(preview.distance) + " m"; }, 0));
  // The factor turns metres per second into km/h: a speed of 10 shows as "36.000000 km/h".
  column->AddItem(new CLabel(
      "Speed: ", [&preview] { return Fixed(preview.speed * 3.6f) + " km/h"; }, 0));
  column->AddItem(new CLabel(
      "Accel: ", [&preview] { return Fixed(preview.acceleration); }, 0));
  column->AddItem(new CLabel(
      "Tract. eff.: ", [&preview] { return Fixed(preview.tractiveEffort); }, 0));
  return new Window("Vehicle", column, false);
}

void EditorUI::StepVehiclePreview(float dt) {
  ::StepVehiclePreview(*m_vehiclePreview, m_scene->mainInstance, CCore::GetCurrent()->GetBufferCache(), dt);
}

}  // namespace UI
