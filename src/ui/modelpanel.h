#pragma once
// The "Model" window of the main window: the open model's node tree per level
// of detail.

namespace UI {
class EditorUI;
class Window;

Window* CreateModelPanel(EditorUI* editor);
}  // namespace UI
