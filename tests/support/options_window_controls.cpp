/*
 * Climbs from the widget "enable ssao" to the window around it, then picks that window's controls
 * by type and position, so a new or moved control can shift them.
 */
#include "options_window_controls.h"

#include "editor_session.h"
#include "widget_search.h"

#include "lib/ui/spinbox.h"
#include "lib/ui/textinputfield.h"
#include "lib/ui/ui_util.h"
#include "lib/ui/window.h"

#include <vector>

namespace test_support {

UI::Window* OptionsWindow(EditorFrame& f) { return AncestorOf<UI::Window>(f.Find("enable ssao")); }

UI::CTextInputField* OptionsField(EditorFrame& f, int i) {
  std::vector<UI::CTextInputField*> visible;
  for (UI::CTextInputField* field : FindAll<UI::CTextInputField>(OptionsWindow(f))) {
    if (UI::IsVisibleRecursively(field)) visible.push_back(field);
  }
  // A number past the last visible field throws std::out_of_range.
  return visible.at(static_cast<std::size_t>(i));
}

UI::SpinBox* Passengers(EditorFrame& f) { return FindAll<UI::SpinBox>(OptionsWindow(f)).back(); }

}  // namespace test_support
