#pragma once
// UI::CLookAndFeel: the process-wide looks that do not come from style sheets: a
// small colour table by colour id and state, and the registry of mouse cursors by
// cursor id.
//
// Colour ids 0 (text), 1 (box fill) and 2 (box border) have states 0 and 3; asking
// for a state an id lacks answers the id's lowest state.
//
// Cursor ids: 0 the arrow (every component's first cursor), 1 the text cursor, 2
// the link hand. The application registers its cursors at the start of each window
// cycle and clears them at its end, after every component of the cycle is gone.
// The look and feel owns a cursor from its registration until the clearing. The
// registry must be empty when the look and feel is destroyed, so a program that
// registers cursors clears them before it ends.

#include "lib/core/mat.h"

#include <map>

namespace UI {

class IMouseCursor;

class CLookAndFeel {
 public:
  // The single instance, made on first use and destroyed at process exit.
  static CLookAndFeel& GetInstance();

  CLookAndFeel();
  // Asserts that no cursor is registered.
  ~CLookAndFeel();
  CLookAndFeel(const CLookAndFeel&) = delete;
  CLookAndFeel& operator=(const CLookAndFeel&) = delete;

  // An unknown id fails an assertion.
  const CVec4f& GetColor(int id, int state) const;

  // Takes ownership; registering an id twice fails an assertion.
  void RegisterMouseCursor(int name, IMouseCursor* cursor);
  // The cursor of the id; an id nothing is registered under answers the arrow
  // (id 0), and without an arrow it fails an assertion.
  IMouseCursor* GetMouseCursor(int id) const;
  // Deletes every registered cursor in ascending id order and empties the registry.
  void ClearMouseCursors();

 private:
  std::map<int, IMouseCursor*> m_mapCursors;
  std::map<int, std::map<int, CVec4f>> m_mapColors;
};

}  // namespace UI
