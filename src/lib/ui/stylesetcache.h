#pragma once
// UI::StyleSetCache: the four resolved styles of components without instance
// rules, shared by every such component with the same inputs.
//
// Without instance rules, what a component resolves depends only on its class
// list, its dynamic type, the inherited values (color, font, fontSize, spacing,
// margin) of its parent's ":enabled" style, or its having no parent, and the
// style store, which no rule changes once it has been looked up. The cache keeps
// one resolved set per distinct combination of these inputs; the components hold
// it shared, so that thousands of alike widgets resolve once and keep one copy.
//
// The cache belongs to one UI core and lives as long as its store. Sets that no
// component holds any longer are dropped once the cache has grown past a bound,
// so a parent whose inherited values keep changing cannot make it grow without
// end.

#include "lib/ui/computedstyle.h"
#include "lib/ui/style/stylesheetrep.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace UI {

class CComponent;

class StyleSetCache {
 public:
  using Resolve = std::function<StyleSet()>;

  StyleSetCache() = default;
  StyleSetCache(const StyleSetCache&) = delete;
  StyleSetCache& operator=(const StyleSetCache&) = delete;

  // The one stored copy of a class list; it lives as long as the cache.
  const std::vector<std::string>* Intern(const std::vector<std::string>& classes);

  // The set of comp, which must have no instance rules, with its current class
  // list (interned: Intern of it) and parent; made by resolve when these inputs
  // are new.
  std::shared_ptr<const StyleSet> Get(const CComponent& comp, const std::vector<std::string>* classes,
                                      const Resolve& resolve);

  std::size_t Size() const { return m_sets.size(); }

 private:
  // What a component without instance rules takes from its parent.
  struct Inherited {
    bool hasParent = false;
    CVec4f color;
    const std::string* font = nullptr;
    int fontSize = 0;
    std::array<int, 2> spacing{};
    std::array<int, 2> margin{};
  };
  struct Key {
    const std::vector<std::string>* classes;  // interned
    const std::type_info* widgetType;
    Inherited parent;
  };
  struct KeyHash {
    std::size_t operator()(const Key& key) const;
  };
  struct KeyEqual {
    bool operator()(const Key& a, const Key& b) const;
  };

  // Drops the sets that only the cache holds.
  void Sweep();

  const std::vector<std::string> m_noClasses{};
  std::unordered_set<std::vector<std::string>, ClassListHash> m_classLists;
  std::unordered_map<Key, std::shared_ptr<const StyleSet>, KeyHash, KeyEqual> m_sets;
  std::size_t m_sweepAt = kFirstSweep;
  static constexpr std::size_t kFirstSweep = 4096;
};

}  // namespace UI
