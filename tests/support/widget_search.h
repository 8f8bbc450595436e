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
// Every component of type T under root (root included), depth first.
template <class T>
std::vector<T*> FindAll(UI::CComponent* root);
// The nearest ancestor of type T of comp (comp included), or null.
template <class T>
T* AncestorOf(UI::CComponent* comp);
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

template <class T>
std::vector<T*> test_support::FindAll(UI::CComponent* root) {
  std::vector<T*> found;
  if (auto* item = dynamic_cast<T*>(root)) found.push_back(item);
  for (UI::CComponent* child : root->GetChildren()) {
    const std::vector<T*> below = FindAll<T>(child);
    found.insert(found.end(), below.begin(), below.end());
  }
  return found;
}

template <class T>
T* test_support::AncestorOf(UI::CComponent* comp) {
  for (; comp != nullptr; comp = comp->GetParent()) {
    if (auto* item = dynamic_cast<T*>(comp)) return item;
  }
  return nullptr;
}
