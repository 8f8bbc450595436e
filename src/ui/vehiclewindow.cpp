#include "ui/vehiclewindow.h"

#include "lib/ui/window.h"
#include "ui/editorui.h"

namespace UI {

Window* CreateVehicleWindow(EditorUI* /*editor*/) { return new Window("Vehicle", nullptr, false); }

void EditorUI::StepVehiclePreview(float /*dt*/) {}

}  // namespace UI
