#pragma once
// The "Vehicle" window of the main window: the drive preview's "Play" and its
// readouts.

namespace UI {
class EditorUI;
class Window;

Window* CreateVehicleWindow(EditorUI* editor);
}  // namespace UI
