#pragma once
// UI::CRect: an integer rectangle in window pixels, origin at the top left, y
// growing downwards. Its right edge is x + width, its bottom edge y + height; a
// width or height below 1 makes it empty.

namespace UI {

struct CRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;

  CRect() = default;
  CRect(int x_, int y_, int width_, int height_) : x(x_), y(y_), width(width_), height(height_) {}

  // The left and top edges belong to the rectangle, the right and bottom ones not.
  bool Contains(int px, int py) const { return x <= px && px < x + width && y <= py && py < y + height; }
};

inline bool operator==(const CRect& a, const CRect& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}
inline bool operator!=(const CRect& a, const CRect& b) { return !(a == b); }

}  // namespace UI
