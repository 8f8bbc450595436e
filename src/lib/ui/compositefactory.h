#pragma once
// Factories of ready-made composites: scroll areas around a content, message
// windows with two or three buttons and rows of text toggle buttons. Each returns a new component that the
// caller hands to a layout (or a window container), which then owns it.

#include <functional>
#include <string>
#include <vector>

namespace UI {

class CComponent;
class ScrollArea;
class ToggleButtonGroup;
class Window;

// A scroll area around content with the spacing, the style class (when not
// empty) and the maximum size (units; a negative axis stays unbounded; neither
// is set when both are negative); with expand it expands both ways.
ScrollArea* CreateScrollArea(CComponent* content, bool expand, int maxWidth, int maxHeight, std::string styleClass,
                             int spacing);
// The same without spacing and with both bars hidden behind a thin position
// indicator; it takes no focus when shown.
ScrollArea* CreateScrollAreaNoBars(CComponent* content, bool expand, int maxWidth, int maxHeight,
                                   std::string styleClass);

// A window (not renamable) with the message above a row of "button-dark" text
// buttons, right-aligned. A click on a button runs its function (when set) and
// then closes, that is hides, the window; the window stays and can be shown again.
Window* CreateMessageWindow(std::string title, std::string message, std::string text1, std::string text2,
                            std::function<void()> fn1, std::function<void()> fn2);
Window* CreateMessageWindow(std::string title, std::string message, std::string text1, std::string text2,
                            std::string text3, std::function<void()> fn1, std::function<void()> fn2,
                            std::function<void()> fn3);

// A row of "button-dark" text toggle buttons (no spacing), one per text in order,
// of which exactly one stays checked: the first, checked without a signal.
ToggleButtonGroup* CreateToggleGroup(const std::vector<std::string>& texts);
template <class... Texts>
ToggleButtonGroup* CreateToggleGroup(std::string text1, std::string text2, Texts... more) {
  static_assert(sizeof...(more) <= 4, "a toggle group has two to six buttons");
  return CreateToggleGroup(std::vector<std::string>{std::move(text1), std::move(text2), std::string(more)...});
}

}  // namespace UI
