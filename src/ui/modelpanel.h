#pragma once
// The "Model" window of the main window: the open model's name and, per level
// of detail, a table of its node tree (tabs "Lod n" from the last level down to
// "Lod 0", the last level's tab current). Every frame it compares the name it
// shows with the open model's and rebuilds only when they differ, so reopening a
// model of the same name keeps the tables; without a model it is empty.

#include <string>

namespace UI {
class ContentView;
class EditorUI;
class Table;
class TextView;
class Window;

Window* CreateModelPanel(EditorUI* editor);

// The frame step of the window: its name view and its tables' area brought in
// line with the open model.
void UpdateModelPanel(EditorUI* editor, TextView* nameView, ContentView* tables);

// One node's row: its depth as indent lines, a group's or a mesh's icon, its name
// ("[root]" for the unnamed level, "[unnamed]" for any other unnamed node) and
// its index.
void AddModelPanelRow(Table* table, const std::string& name, int index, int depth, bool isGroup);

}  // namespace UI
