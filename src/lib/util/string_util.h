#pragma once
// Small text helpers.

#include <string>
#include <vector>

// The text cut at each "\n", the "\n" not kept: an empty text gives no lines, a
// text ending in "\n" gives a last empty line. Carriage returns stay in the lines.
std::vector<std::string> SplitLines(const std::string& text);

// base followed by the smallest n = 1, 2, 3, ... for which that name is not a key
// of names; stores n through number unless it is null.
template <class NameMap>
std::string MakeUniqueName(const NameMap& names, const std::string& base, int* number) {
  for (int n = 1;; ++n) {
    std::string name = base + std::to_string(n);
    if (names.find(name) == names.end()) {
      if (number != nullptr) *number = n;
      return name;
    }
  }
}
