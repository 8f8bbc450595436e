#pragma once
// The "Vehicle" window of the main window: "Play" starts the drive preview from
// standstill, and four readouts follow it every step (distance, speed in km/h,
// acceleration and tractive effort, each with six decimals).

namespace UI {
class EditorUI;
class Window;

// A new window titled "Vehicle" over the main window's preview; the caller adds it
// to a container.
Window* CreateVehicleWindow(EditorUI* editor);
}  // namespace UI
