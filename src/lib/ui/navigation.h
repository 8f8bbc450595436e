#pragma once
// What the list and the table share of their keyboard control: the navigation
// keys of a column or row of entries, and type-ahead over the entries.

#include <functional>
#include <string>

namespace UI {

struct NavigationActions {
  std::function<void()> previous;
  std::function<void()> next;
  std::function<void(bool down)> page;
  std::function<void()> first;
  std::function<void()> last;
};

// The arrows along the axis (Up and Down when vertical, else Left and Right) run
// previous and next, the other two arrows do nothing; Page Up and Down run page
// when pageable, else nothing; Home and End run first and last. True for each of
// these keys (they are consumed), false for any other.
bool HandleNavigationKey(int key, bool vertical, bool pageable, const NavigationActions& actions);

// Type-ahead over count entry positions: the positions after the selected one in
// cyclic order, the selected one excluded (every position from 0 when selected
// is negative). The first whose text (textOf: null for an entry that cannot be
// chosen) starts with typed under the formatting locale's collation; -1 for none.
int FindTypeAhead(int count, int selected, const std::string& typed,
                  const std::function<const std::string*(int position)>& textOf);

}  // namespace UI
