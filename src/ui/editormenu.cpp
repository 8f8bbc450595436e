/*
 * Collects entries in a column layout, then hands that column over to the core as a popup; a menu
 * can be shown once.
 */
#include "ui/editormenu.h"

#include "lib/ui/boxlayout.h"
#include "lib/ui/button.h"
#include "lib/ui/buttonfactory.h"
#include "lib/ui/compositefactory.h"
#include "lib/ui/core.h"
#include "lib/ui/scrollarea.h"
#include "lib/ui/ui_util.h"

#include <utility>

namespace UI {

EditorMenu::EditorMenu(Button* menuButton, std::weak_ptr<int> token)
    : m_menuButton(menuButton), m_token(std::move(token)), m_layout(new CBoxLayout(1)) {}

// Frees the column of a menu that was never shown; after Show the pointer is null and nothing is
// deleted.
EditorMenu::~EditorMenu() { delete m_layout; }

void EditorMenu::AddSeparator() { m_layout->AddItem(CreateHorizontalSeparator()); }

void EditorMenu::AddEntry(const std::string& label, std::function<void()> action) {
  Button* entry = CreateSimpleButton(label);
  CCore* core = m_menuButton->GetCore();
  // Captures the core and a copy of the token, not this, because the EditorMenu may be gone when
  // the entry is clicked.
  entry->ConnectClicked([core, token = m_token, action = std::move(action)] {
    core->QueueCall(nullptr, [core] { core->ClosePopup(); });
    if (token.expired()) return;
    action();
  });
  m_layout->AddItem(entry);
}

void EditorMenu::Show() {
  CComponent* content = WrapLayout(m_layout);
  m_layout = nullptr;
  const CRect& r = m_menuButton->GetRect();
  m_menuButton->GetCore()->ShowPopup(CreateScrollArea(content, false, -1, 300, "", 0), r.x + r.width,
                                     r.y + r.height / 2, 2);
}

}  // namespace UI
