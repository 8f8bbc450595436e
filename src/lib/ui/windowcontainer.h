#pragma once
// UI::WindowContainer: the surface windows float on. Its absolute layout holds
// one item per window at a stored rectangle (x, y, width, height; -1 stands for
// the preferred size), the mouse passes through wherever no window is, and a
// resize keeps every window reachable.
//
// A window added without a position is placed automatically: near the mouse
// when there is room, else beside another visible window, else in a grid cell,
// else at the centre, always clear of the other windows and of nine reserved
// areas of the container (where the main window keeps its own controls). It is
// placed again each time it is shown. A window added at a position is moved
// only by resizing and dragging.
//
// The container's layout must stay its absolute layout and hold components only
// (assertion failures otherwise). The layout owns the windows.

#include "lib/ui/component.h"

namespace UI {

class AbsoluteLayout;

class WindowContainer : public CComponent {
 public:
  WindowContainer();

  // At (x, y) with its preferred size.
  void AddWindow(CComponent* window, int x, int y);
  void AddWindow(CComponent* window, const CRect& rect);
  // Placed automatically for at least size (-1: the preferred size), now and
  // whenever it is shown again.
  void AddWindow(CComponent* window, const CVec2i& size);
  void AddWindow(CComponent* window) { AddWindow(window, CVec2i(-1, -1)); }
  // The window's position, its stored size kept.
  void MoveWindow(CComponent* window, int x, int y);
  // A free position, in the container's content coordinates, for the window at
  // the larger of size and its preferred size.
  CVec2i FindWindowPosition(CComponent* window, const CVec2i& size);

  // Keeps each window's distance to the nearer edges, and 16 pixels of it inside.
  void DoResize(const CVec2i& oldSize, const CVec2i& newSize) override;

 private:
  AbsoluteLayout* GetWindowLayout() const;
};

}  // namespace UI
