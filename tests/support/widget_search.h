#pragma once
// Finding widgets of a component tree the way a user sees them: by their text.

#include <string>
#include <vector>

namespace UI {
class CComponent;
}

namespace test_support {

// Every text view and label under root (root included), depth first, whose text
// is text.
std::vector<UI::CComponent*> FindAllByText(UI::CComponent* root, const std::string& text);
// The first of them; the test fails (and null comes back) when there is none.
UI::CComponent* FindByText(UI::CComponent* root, const std::string& text);
// The first component of type T under root, depth first, or null.
template <class T>
T* FindFirst(UI::CComponent* root);
// The centre of the component's rectangle in window pixels.
struct Point {
  int x;
  int y;
};
Point CentreOf(const UI::CComponent* comp);

}  // namespace test_support

#include "lib/ui/component.h"

template <class T>
T* test_support::FindFirst(UI::CComponent* root) {
  if (auto* found = dynamic_cast<T*>(root)) return found;
  for (UI::CComponent* child : root->GetChildren()) {
    if (T* found = FindFirst<T>(child)) return found;
  }
  return nullptr;
}
