#include "ui/optionswindow.h"

#include "lib/ui/window.h"

namespace UI {

Window* CreateOptionsWindow(EditorUI* /*editor*/, Renderer* /*renderer*/) {
  auto* window = new Window("Options", nullptr, false);
  window->HideOnClose();
  return window;
}

}  // namespace UI
