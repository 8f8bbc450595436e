#pragma once
// A style rule: a selector and the record it applies.
//
// A selector level names the style classes a component must carry, in any order
// and among any others, followed by at most one state name (":hover", ":active",
// ":disabled"; a component appends its state's name to its classes while that
// state is resolved), and optionally the exact widget class it is limited to: a
// component of a derived class does not match. The style store accepts selectors
// of exactly one level.

#include "lib/ui/style/stylesheet.h"

#include <memory>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

namespace UI {

struct ClassRule {
  struct Level {
    Level(std::vector<std::string> classes_, const std::type_info* widgetType_)
        : classes(std::move(classes_)), widgetType(widgetType_) {}

    std::vector<std::string> classes;
    const std::type_info* widgetType;  // null for any widget
  };

  std::vector<Level> levels;
  std::unique_ptr<StyleSheet> sheet;
};

// Equal name lists element by element in order, and both widget types null or both
// the same class.
inline bool operator==(const ClassRule::Level& a, const ClassRule::Level& b) {
  if (a.classes != b.classes) return false;
  if (a.widgetType == nullptr || b.widgetType == nullptr) return a.widgetType == b.widgetType;
  return *a.widgetType == *b.widgetType;
}
inline bool operator!=(const ClassRule::Level& a, const ClassRule::Level& b) { return !(a == b); }

// The selector's names in the order given, state name last, with room for exactly
// that many: MakeClassList("check-box", ":hover").
template <class... Names>
std::vector<std::string> MakeClassList(Names&&... names) {
  static_assert(sizeof...(Names) >= 1 && sizeof...(Names) <= 3, "a selector names one to three classes");
  std::vector<std::string> list;
  list.reserve(sizeof...(Names));
  (list.emplace_back(std::forward<Names>(names)), ...);
  return list;
}

}  // namespace UI
