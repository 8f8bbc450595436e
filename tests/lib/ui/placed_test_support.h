#pragma once
// What the input and widget tests share: an application root whose components
// sit at fixed rectangles, and probes that log the events they receive.

#include "lib/ui/absolutelayout.h"
#include "lib/ui/component.h"
#include "lib/ui/core.h"
#include "lib/ui/event.h"
#include "ui_test_support.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace UI {

// Rectangles in test messages.
inline void PrintTo(const CRect& r, std::ostream* out) {
  *out << "(" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << ")";
}

}  // namespace UI

namespace test_support {

// "name:type" for an event, with "@x,y" for mouse events and " bN" for button events.
inline std::string Describe(const std::string& name, const UI::CMouseEvent& e) {
  static const char* const types[] = {"press", "release", "click", "enter", "leave", "move", "wheel", "double"};
  std::string text = name + ":" + types[e.type] + "@" + std::to_string(e.x) + "," + std::to_string(e.y);
  if (e.type <= UI::MOUSE_CLICK || e.type == UI::MOUSE_DOUBLE_CLICK) text += " b" + std::to_string(e.button);
  return text;
}

class PlacedTest : public UiTest {
 protected:
  PlacedTest() {
    m_root = SetRoot(new UI::CComponent("root", ""));
    m_layout = new UI::AbsoluteLayout();
    m_root->SetLayout(m_layout);
  }

  // comp at rect under the root (the root's layout owns it).
  template <class Comp>
  Comp* Place(Comp* comp, const UI::CRect& rect) {
    m_layout->AddItem(comp, rect);
    return comp;
  }
  // A component at rect under the root that logs the mouse events it gets
  // (without handling them) into Log().
  UI::CComponent* Probe(const std::string& name, const UI::CRect& rect) {
    UI::CComponent* comp = MakeProbe(name);
    m_layout->AddItem(comp, rect);
    return comp;
  }
  // The same, taking the keys (logging them, unhandled) and the text; being
  // focusable when it is added, it becomes the focus.
  UI::CComponent* KeyProbe(const std::string& name, const UI::CRect& rect) {
    UI::CComponent* comp = MakeProbe(name);
    TakeKeys(comp, name);
    m_layout->AddItem(comp, rect);
    return comp;
  }
  UI::CComponent* MakeProbe(const std::string& name) {
    auto* comp = new UI::CComponent(name, "");
    LogMouseEvents(comp, name);
    return comp;
  }
  // comp logs the mouse events it gets, without handling them.
  void LogMouseEvents(UI::CComponent* comp, const std::string& name) {
    comp->SetMouseHandler([this, name](const UI::CMouseEvent& e) {
      m_log.push_back(Describe(name, e));
      return false;
    });
  }
  void TakeKeys(UI::CComponent* comp, const std::string& name) {
    comp->SetKeyHandler([this, name](const UI::KeyEvent& e) {
      m_log.push_back(name + ":key " + std::to_string(e.key) + (e.pressed ? " down" : " up"));
      return false;
    });
    comp->SetTextHandler([this, name](const UI::TextEvent& e) { m_log.push_back(name + ":text " + e.text); });
  }
  // Points at (x, y), then presses and releases the button there: pushed for the
  // next pump.
  void ClickAt(int x, int y, int button = 1) {
    MoveMouse(x, y);
    Click(x, y, button);
  }
  // Clicks the middle of comp's rectangle, then runs NextFrame.
  void ClickOn(const UI::CComponent* comp) {
    const UI::CRect& r = comp->GetRect();
    ClickAt(r.x + r.width / 2, r.y + r.height / 2);
    NextFrame();
  }
  // A left drag from one point to another in one move: pushed for the next pump.
  void DragFromTo(int x0, int y0, int x1, int y1) {
    MoveMouse(x0, y0);
    PressButton(x0, y0);
    MoveMouse(x1, y1);
    ReleaseButton(x1, y1);
  }
  // One frame a second after the last one, so that presses in two such frames
  // never make a double click.
  void NextFrame() { Frame(m_frameTime += 1000000); }
  // The log so far, emptied.
  std::vector<std::string> TakeLog() {
    std::vector<std::string> log;
    log.swap(m_log);
    return log;
  }

  UI::CComponent* m_root;
  UI::AbsoluteLayout* m_layout;
  std::vector<std::string> m_log;
  std::int64_t m_frameTime = 0;
};

}  // namespace test_support
