#pragma once
// UI::Window: the movable window of the toolkit. A title bar (a hidden locate
// button, the title, an optional rename button with an in-place title editor,
// a close button) above a content view, over a layered background: a base
// nine-patch, two tiled images and an edge frame whose colour follows the
// keyboard focus.
//
// A window lives in a parent laid out by an AbsoluteLayout (a WindowContainer),
// which holds its position. A left press that no descendant handles starts a
// drag: the window follows the core's mouse position every frame and snaps to
// the parent's content edges from within 12 pixels (unscaled, never clamped);
// the release ends it. Showing the window, or pressing anywhere in it (the core
// does that), brings it to the front of its parent.
//
// Escape that no focused descendant handles cancels a rename, or else closes
// the window: Close fires the close button's clicked signal as a click does, so
// it runs what HideOnClose and ConnectClose connected. A parent of another
// layout, or a window whose layouts were replaced, is an assertion failure.

#include "lib/ui/component.h"
#include "lib/ui/widgetsignal.h"

#include <functional>
#include <string>

namespace UI {

class AbsoluteLayout;
class Button;
class CTextInputField;
class TextView;

class Window : public CComponent {
 public:
  // The window takes ownership of content (may be null). Visible, not yet placed.
  Window(std::string title, ILayoutItem* content, bool renamable);
  ~Window() override;

  // A click on the close button (and Close) hides the window.
  void HideOnClose();
  boost::signals2::connection ConnectClose(std::function<void()> slot);
  void Close();

  ILayoutItem* GetContent() const;
  void SetContent(CComponent* content);

  // Fires state-changed when the value changes; a drag clears it.
  void SetState(bool state);
  bool GetState() const { return m_state; }
  boost::signals2::connection ConnectStateChanged(std::function<void(bool)> slot);
  boost::signals2::connection ConnectRenamed(std::function<void(const std::string&)> slot);

  void ShowLocateButton(bool show);
  Button* GetLocateButton() const { return m_locateButton; }
  Button* GetCloseButton() const { return m_closeButton; }
  TextView* GetTitle() const { return m_title; }
  // The window's rectangle in its parent's layout.
  CRect GetLayoutRect() const;
  bool IsDragging() const { return m_dragMode == 1; }

  void DoMouseEvent(CMouseEvent& event) override;
  void DoStep(std::int64_t time, std::int64_t dt) override;
  void OnVisibilityChanged(bool visible) override;

 private:
  CComponent* BuildTitleBar(bool renamable, CComponent*& renameButton, CTextInputField*& editor);
  void InstallRename(CComponent* renameButton, CTextInputField* editor);
  void InstallFocusLook(CComponent* edges, CComponent* titleBar);
  // Shows the title and the rename button and hides the editor, or the reverse.
  void ShowEditor(CComponent* renameButton, CTextInputField* editor, bool editing);
  AbsoluteLayout* GetParentLayout() const;
  void UpdateDrag();

  bool m_state = false;
  TextView* m_title = nullptr;
  Button* m_closeButton = nullptr;
  Button* m_locateButton = nullptr;
  CComponent* m_locateView = nullptr;
  int m_dragMode = 0;
  CRect m_dragStartRect;
  CVec2i m_dragStartMouse;
  WidgetSignal<void(bool)> m_onStateChanged;
  WidgetSignal<void(const std::string&)> m_onRenamed;
};

}  // namespace UI
