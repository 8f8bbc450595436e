#pragma once
// UI::ComboBox: the selected one of a list of choices on a small framed button;
// a click opens a popup list of every choice below it, and choosing one closes
// the popup, shows the choice on the button and announces its index.
//
// The choices are factories that make a fresh component whenever one is needed:
// for the button, for each popup opening and for measuring the widest choice.
// Choosing an entry announces its index at once, once, and the popup closes in
// the next frame; choosing the selected entry closes it without an
// announcement. A click right after the popup closed (the press outside the
// popup that closed it) does not open it again, so a click on the button while
// the popup is open leaves it closed. Destroyed while open, the combo box closes
// its popup in the next frame. An index outside -1..choices-1, an empty
// factory's call (std::bad_function_call) and opening or closing the popup twice
// are errors of the caller.

#include "lib/ui/component.h"
#include "lib/ui/widgetsignal.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace UI {

class Button;
class CBoxLayout;

class ComboBox : public CComponent {
 public:
  using CreateItemFn = std::function<CComponent*()>;

  // The small-button face in that style class, with the combo box's arrows; the
  // sound plays on a click when mainStyle is set.
  ComboBox(const std::string& styleClass, bool mainStyle, std::string sound);
  // A plain button holding the choice, without face or arrows.
  ComboBox();
  ~ComboBox() override;

  void AddItemFn(CreateItemFn createItem);
  // A text view of the text (padded 0, 1, 0, 3) with the tooltip when not empty.
  void AddItem(std::string text, std::string tooltip);
  void AddItems(const std::vector<std::string>& texts);
  // -1 shows nothing; the selected index again does nothing.
  void SetSelected(int index, bool notify);
  int GetSelected() const { return m_selected; }
  bool HasPopup() const { return m_hasPopup; }
  Button* GetButton() const { return m_button; }

  boost::signals2::connection ConnectSelectionChanged(std::function<void(int)> slot);
  boost::signals2::connection ConnectPopupChanged(std::function<void(bool)> slot);

  void DoStep(std::int64_t time, std::int64_t dt) override;

 private:
  // Builds the holder into a row of its own.
  ComboBox(bool face, const std::string& styleClass, bool mainStyle, std::string sound);
  void OpenPopup();
  void HandlePopupChange(bool visible);
  void UpdateMinimumWidth();

  int m_selected = -1;
  bool m_hasPopup = false;
  bool m_popupJustClosed = false;
  std::vector<CreateItemFn> m_createItemFns;
  CComponent* m_pItemHolder;
  CBoxLayout* m_pItemLayout;
  Button* m_button;
  WidgetSignal<void(int)> m_onSelectionChanged;
  WidgetSignal<void(bool)> m_onPopupChanged;
};

}  // namespace UI
