#pragma once
// The Options window's controls as an end-to-end test reaches them in a running
// editor (the window must be shown; each call fails the test without it).

namespace UI {
class CTextInputField;
class SpinBox;
class Window;
}  // namespace UI

namespace test_support {

class EditorFrame;

UI::Window* OptionsWindow(EditorFrame& f);
// The visible text field number i: 0 "r", 1 "g", 2 "b", 3 "model file".
UI::CTextInputField* OptionsField(EditorFrame& f, int i);
// The spin box of "passengers:", the last of the window.
UI::SpinBox* Passengers(EditorFrame& f);

}  // namespace test_support
