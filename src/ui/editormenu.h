#pragma once
// UI::EditorMenu: the popup menu behind an editor's menu button, built anew on
// every click: a column of simple buttons, its groups set apart by horizontal
// separators, in a scroll area at most 300 units high, shown right of the menu
// button and centred on it.
//
// Every entry first queues the closing of the popup on the UI core (it goes
// after the current events, so never inside the entry's own handler), then acts
// only while the menu button's lifetime token lives: an editor destroyed with
// its popup still open is not touched.

#include <functional>
#include <memory>
#include <string>

namespace UI {

class Button;
class CBoxLayout;

class EditorMenu {
 public:
  // token: the lifetime token of menuButton.
  EditorMenu(Button* menuButton, std::weak_ptr<int> token);
  ~EditorMenu();
  EditorMenu(const EditorMenu&) = delete;
  EditorMenu& operator=(const EditorMenu&) = delete;

  // A line between the entries before and after it.
  void AddSeparator();
  void AddEntry(const std::string& label, std::function<void()> action);
  // Hands the entries to the UI core as its popup; the last call on the menu.
  void Show();

 private:
  Button* m_menuButton;
  std::weak_ptr<int> m_token;
  CBoxLayout* m_layout;  // null once shown
};

}  // namespace UI
