/*
 * Assembles widgets from the toolkit into composites that callers can place as one component. Both
 * scroll area factories pass their area through one helper, which applies the class, the size
 * limit and the expansion. Both message window overloads pack their texts and functions into a
 * list for one builder, so the window behaves alike for two and three buttons.
 */
#include "lib/ui/compositefactory.h"

#include "lib/ui/boxlayout.h"
#include "lib/ui/button.h"
#include "lib/ui/buttonfactory.h"
#include "lib/ui/scrollarea.h"
#include "lib/ui/textview.h"
#include "lib/ui/togglebutton.h"
#include "lib/ui/window.h"

#include <algorithm>
#include <utility>

namespace UI {

namespace {

// The options every scroll area factory applies, in this order.
ScrollArea* FinishScrollArea(ScrollArea* area, bool expand, int maxWidth, int maxHeight, std::string styleClass) {
  if (!styleClass.empty()) area->AddStyleClass(std::move(styleClass));
  // Any negative axis is unbounded, which the component spells -1.
  if (maxWidth >= 0 || maxHeight >= 0) area->SetMaximumSize(CVec2i(std::max(maxWidth, -1), std::max(maxHeight, -1)));
  // Without expand the area keeps the alignment it was constructed with.
  if (expand) area->SetAlignment(CVec2f(-1.0f, -1.0f));
  return area;
}

struct MessageButton {
  std::string text;
  std::function<void()> fn;
};

// Takes the buttons by value because their texts and functions are moved out of the list.
Window* MakeMessageWindow(std::string title, std::string message, std::vector<MessageButton> buttons) {
  auto* row = new CBoxLayout(0);
  row->AddSpace();
  // The window can only be made once its content exists, so the buttons are remembered here until
  // there is a window for the closing handler to capture.
  std::vector<Button*> made;
  for (MessageButton& b : buttons) {
    Button* button = CreateTextButton(std::move(b.text), "button-dark", false, false, "");
    if (b.fn) button->ConnectClicked(std::move(b.fn));
    row->AddItem(button, true);
    made.push_back(button);
  }
  auto* content = new CBoxLayout(1);
  content->AddItem(new TextView(std::move(message)), true);
  content->AddItem(row, true);
  auto* window = new Window(std::move(title), content, false);
  window->HideOnClose();
  // After the caller's function, so that it runs first.
  for (Button* button : made) button->ConnectClicked([window] { window->Close(); });
  return window;
}

}  // namespace

// A maxWidth of 300 with a maxHeight of -5 sets the maximum (300, -1); 0 counts as a real limit.
ScrollArea* CreateScrollArea(CComponent* content, bool expand, int maxWidth, int maxHeight, std::string styleClass,
                             int spacing) {
  return FinishScrollArea(new ScrollArea(content, spacing), expand, maxWidth, maxHeight, std::move(styleClass));
}

ScrollArea* CreateScrollAreaNoBars(CComponent* content, bool expand, int maxWidth, int maxHeight,
                                   std::string styleClass) {
  auto* area = new ScrollArea(content, 0);
  area->SetHorizontalPolicy(3);
  area->SetVerticalPolicy(3);
  FinishScrollArea(area, expand, maxWidth, maxHeight, std::move(styleClass));
  area->SetComponentFlag(NO_FOCUS_ON_SHOW, true);
  return area;
}

Window* CreateMessageWindow(std::string title, std::string message, std::string text1, std::string text2,
                            std::function<void()> fn1, std::function<void()> fn2) {
  return MakeMessageWindow(std::move(title), std::move(message),
                           {{std::move(text1), std::move(fn1)}, {std::move(text2), std::move(fn2)}});
}

Window* CreateMessageWindow(std::string title, std::string message, std::string text1, std::string text2,
                            std::string text3, std::function<void()> fn1, std::function<void()> fn2,
                            std::function<void()> fn3) {
  return MakeMessageWindow(
      std::move(title), std::move(message),
      {{std::move(text1), std::move(fn1)}, {std::move(text2), std::move(fn2)}, {std::move(text3), std::move(fn3)}});
}

// Needs at least one text, because button 0 is taken without a check. That button is checked
// before the keep-one rule is switched on, so the rule starts from a state that meets it.
ToggleButtonGroup* CreateToggleGroup(const std::vector<std::string>& texts) {
  auto* group = new ToggleButtonGroup(0, 0, false);
  for (const std::string& text : texts) group->AddButton(CreateTextToggleButton(text, "button-dark", false, false, ""));
  group->GetButton(0)->SetChecked(true, false);
  group->SetKeepOneChecked(true);
  return group;
}

}  // namespace UI
