#include "ui/modelpanel.h"

#include "lib/ui/window.h"

namespace UI {

Window* CreateModelPanel(EditorUI* /*editor*/) { return new Window("Model", nullptr, false); }

}  // namespace UI
