#include "lib/ui/windowcontainer.h"

#include "lib/ui/absolutelayout.h"
#include "lib/ui/core.h"
#include "lib/ui/ui_util.h"
#include "lib/util/cast.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace UI {

namespace {

// The gap between a window and the neighbour it is placed beside.
constexpr int kGap = 8;
// How much of a window stays inside the container on a resize.
constexpr int kKeepInside = 16;

// The areas no automatic placement covers, in content coordinates.
std::vector<CRect> ReservedAreas(int cw, int ch) {
  return {CRect(0, 0, 90, 36),         CRect(cw - 90, 0, 90, 36),         CRect((cw - 505) / 2, 0, 505, 24),
          CRect(0, ch - 140, cw, 140), CRect(0, ch - 187, 75, 111),       CRect(cw - 77, ch - 187, 77, 111),
          CRect(cw - 77, 36, 77, 183), CRect(cw / 2 + 153, 24, 308, 160), CRect(0, 139, 300, 200)};
}

// Touching edges do not overlap.
bool Overlaps(const CRect& a, const CRect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// The smallest squared distance from the point to a corner of r.
int CornerDistance(const CRect& r, const CVec2i& p) {
  int best = INT_MAX;
  for (const int x : {r.x, r.x + r.width}) {
    for (const int y : {r.y, r.y + r.height}) best = std::min(best, (x - p.x) * (x - p.x) + (y - p.y) * (y - p.y));
  }
  return best;
}

// The eight places of a w x h window around r, with the gap between.
void AddCandidatesAround(const CRect& r, int w, int h, std::vector<CRect>& out) {
  const int right = r.x + r.width;
  const int bottom = r.y + r.height;
  const CVec2i places[] = {{right - w, bottom + kGap},   {right - w, r.y - h - kGap}, {r.x, bottom + kGap},
                           {r.x, r.y - h - kGap},        {right + kGap, bottom - h},  {right + kGap, r.y},
                           {r.x - w - kGap, bottom - h}, {r.x - w - kGap, r.y}};
  for (const CVec2i& p : places) out.emplace_back(p.x, p.y, w, h);
}

// One axis of a resize: with follow, the edge the item is nearer keeps its
// distance; in any case kKeepInside pixels of it stay inside.
int ResizeAxis(int pos, int length, int oldSize, int newSize, bool follow) {
  int moved = pos;
  if (follow && pos + length / 2 >= oldSize / 2) moved = newSize - oldSize + pos;
  if (moved < kKeepInside - length) return kKeepInside - length;
  return std::min(moved, newSize - kKeepInside);
}

}  // namespace

WindowContainer::WindowContainer() : CComponent("WindowContainer", "") {
  SetHitChildrenOnly(true);
  SetLayout(new AbsoluteLayout());
}

AbsoluteLayout* WindowContainer::GetWindowLayout() const { return downcast<AbsoluteLayout*>(GetLayout()); }

void WindowContainer::AddWindow(CComponent* window, int x, int y) { AddWindow(window, CRect(x, y, -1, -1)); }

void WindowContainer::AddWindow(CComponent* window, const CRect& rect) { GetWindowLayout()->AddItem(window, rect); }

void WindowContainer::AddWindow(CComponent* window, const CVec2i& size) {
  const CVec2i p = FindWindowPosition(window, size);
  window->ConnectVisibilityChanged([this, window, size](bool visible) {
    if (!visible) return;
    const CVec2i again = FindWindowPosition(window, size);
    MoveWindow(window, again.x, again.y);
  });
  AddWindow(window, CRect(p.x, p.y, size.x, size.y));
}

void WindowContainer::MoveWindow(CComponent* window, int x, int y) {
  AbsoluteLayout* layout = GetWindowLayout();
  layout->SetItemPosition(FindItemIndex(layout, window), x, y);
}

CVec2i WindowContainer::FindWindowPosition(CComponent* window, const CVec2i& size) {
  const CVec2i preferred = ComputePreferredSizeNow(window);
  const int w = std::max(size.x, preferred.x);
  const int h = std::max(size.y, preferred.y);
  const CVec2i mouse = GetCore()->GetMousePosition();
  const CRect& content = GetContentRect();
  const int cw = content.width;
  const int ch = content.height;

  std::vector<CRect> candidates;
  candidates.emplace_back(std::min(content.x + cw - w, std::max(0, mouse.x - w / 2)),
                          std::min(content.y + ch - h, std::max(0, mouse.y - (h / 8) * 9)), w, h);
  std::vector<CRect> occupied;
  const AbsoluteLayout* layout = GetWindowLayout();
  for (int i = 0; i < layout->NumItems(); ++i) {
    const auto* other = downcast<const CComponent*>(layout->GetItem(i));
    if (other == window || !other->IsVisible()) continue;
    const CRect r = layout->GetItemRect(i);
    occupied.push_back(r);
    AddCandidatesAround(r, w, h, candidates);
  }
  const std::vector<CRect> reserved = ReservedAreas(cw, ch);
  occupied.insert(occupied.end(), reserved.begin(), reserved.end());

  // Stable sorts: equally near candidates keep their order, so a placement can be
  // reproduced.
  const auto nearer = [&mouse](const CRect& a, const CRect& b) {
    return CornerDistance(a, mouse) < CornerDistance(b, mouse);
  };
  std::stable_sort(candidates.begin(), candidates.end(), nearer);
  const auto gridStart = static_cast<std::ptrdiff_t>(candidates.size());
  // A window without width or height has no grid.
  if (w > 0 && h > 0) {
    const int columns = (cw - 16) / w;
    const int rows = (ch - 176) / h;
    for (int i = 0; i < columns; ++i) {
      for (int j = 0; j < rows; ++j) candidates.emplace_back(8 + i * w, 36 + j * h, w, h);
    }
  }
  std::stable_sort(candidates.begin() + gridStart, candidates.end(), nearer);
  const CVec2i centre((cw - w) / 2, (ch - h) / 2);

  for (const CRect& c : candidates) {
    if (c.x < 0 || c.x + w > cw || c.y < 0 || c.y + h > ch) continue;
    const bool free = std::none_of(occupied.begin(), occupied.end(), [&c](const CRect& o) { return Overlaps(c, o); });
    if (free) return CVec2i(c.x, c.y);
  }
  return centre;
}

void WindowContainer::DoResize(const CVec2i& oldSize, const CVec2i& newSize) {
  AbsoluteLayout* layout = GetWindowLayout();
  const bool follow = oldSize.x > 0 && oldSize.y > 0;
  for (int i = 0; i < layout->NumItems(); ++i) {
    const CRect r = layout->GetItemRect(i);
    const int x = ResizeAxis(r.x, r.width, oldSize.x, newSize.x, follow);
    const int y = ResizeAxis(r.y, r.height, oldSize.y, newSize.y, follow);
    if (x != r.x || y != r.y) layout->SetItemPosition(i, x, y);
  }
}

}  // namespace UI
