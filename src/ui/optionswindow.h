#pragma once
// The "Options" window of the main window: the renderer's switches and the
// options of the open model's look.

class Renderer;

namespace UI {
class EditorUI;
class Window;

// A window that hides itself when its close button is pressed.
Window* CreateOptionsWindow(EditorUI* editor, Renderer* renderer);
}  // namespace UI
