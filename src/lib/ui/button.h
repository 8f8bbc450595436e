#pragma once
// UI::Button: the push button, a ContentView around one item with a clicked
// signal. It reacts to the left mouse button only and never takes the keyboard
// focus on its own account.
//
// A left press that passes the hit test presses it (ACTIVE on, which shows only
// while the pointer is over it); the next left release ends the press wherever it
// lands, and fires clicked first when it lands inside. Because the core keeps
// delivering to the component that took the press, dragging out and back in keeps
// the press alive. Left presses on it, the releases that end them and left clicks
// and double clicks are consumed; other buttons' events travel on. The button owns
// its content; destroying it releases every clicked slot before the content goes.

#include "lib/ui/contentview.h"
#include "lib/ui/widgetsignal.h"

#include <functional>

namespace UI {

class Button : public ContentView {
 public:
  // content may be null: an empty button.
  explicit Button(ILayoutItem* content);
  ~Button() override;

  boost::signals2::connection ConnectClicked(std::function<void()> slot);
  // Fires clicked as a completed click does (a window closing itself from code).
  void Click();
  bool IsPressed() const { return m_pressed; }

  void DoMouseEvent(CMouseEvent& event) override;

 private:
  bool m_pressed = false;
  WidgetSignal<void()> m_onClicked;
};

}  // namespace UI
