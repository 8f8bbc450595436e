#pragma once
// UI::StyleSheetRep: the style store of one UI core.
//
// It holds the default record, which sets all fourteen slots and answers whatever
// no rule and no parent gives; the class rules in the order they were added; the
// font file names and the minus-sign text of the font region; and the cache of
// best-rule answers.
//
// The constructor sets the default record and adds five rules before any other:
// "opaque", "opaque-50", ":disabled", ":hover" and ":active". The game's style sheet
// adds its rules next. All rules go in before the first lookup: the first lookup
// seals the store, and adding a rule afterwards is a precondition failure (the cache
// would keep answering without it). So are a selector of more or fewer than one
// level and a selector equal to one already there.
//
// The best class rule for a property, a class list (with the state name last) and a
// dynamic type is, among the rules that set the property and match, the one with the
// most class names, then the most typed levels, and among equals the one added
// last. Each answer, "none" included, is cached under {property, class list, type}:
// class lists that differ in order are different keys with the same answer. The
// cache is never cleared; a lookup is not read-only in that sense, but it changes
// nothing a caller can see except the scan counter.

#include "lib/ui/style/classrule.h"
#include "lib/ui/style/stylesheet.h"

#include <cstddef>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace UI {

// Selects the font files and the minus-sign text.
enum FontRegion : int {
  FONT_REGION_LATIN = 0,
  FONT_REGION_JAPANESE = 1,
  FONT_REGION_CHINESE = 2,
  FONT_REGION_KOREAN = 3,
};

// The hash of a class list, by its names in order: the key of the interned
// class lists that caches keep.
struct ClassListHash {
  std::size_t operator()(const std::vector<std::string>& classes) const;
};

class StyleSheetRep {
 public:
  // An unknown region fails an assertion.
  explicit StyleSheetRep(FontRegion region);
  ~StyleSheetRep();
  StyleSheetRep(const StyleSheetRep&) = delete;
  StyleSheetRep& operator=(const StyleSheetRep&) = delete;

  // Appends a rule with an entirely unset record and returns the record for the
  // caller to fill. The reference stays valid for the life of the store.
  StyleSheet& AddStyleSheet(std::vector<ClassRule::Level> levels);
  // One level of these names, for any widget.
  StyleSheet& AddStyleSheet(const std::vector<std::string>& classes);
  // One level of these names, for components whose dynamic type is exactly widgetType.
  StyleSheet& AddStyleSheet(const std::type_info& widgetType, const std::vector<std::string>& classes);

  const std::string& GetRegularFontName() const { return m_fontName; }
  const std::string& GetBoldFontName() const { return m_boldFontName; }
  // UTF-8; the spin box shows it on its decrement button.
  const std::string& GetMinusText() const { return m_minusText; }
  const StyleSheet& GetDefault() const { return m_default; }
  // In the order they were added, the five built-in rules first.
  const std::vector<ClassRule>& GetClassRules() const { return m_classRules; }

  // The property's value in the best class rule for the class list and the dynamic
  // type, or null when no matching rule sets it.
  template <class T, bool inherit>
  const T* GetBestClassRuleValue(const std::vector<std::string>& classes, const std::type_info& widgetType,
                                 StyleProperty<T, inherit> StyleSheet::*property) const {
    const int rule = FindBestClassRule(StylePropertyIndex(property), classes, widgetType);
    if (rule < 0) return nullptr;
    return &(m_classRules[static_cast<std::size_t>(rule)].sheet.get()->*property).Get();
  }

  // How many lookups have scanned the rules; a lookup the cache answers adds none.
  long NumRuleScans() const { return m_numRuleScans; }

 private:
  // The class list points at the caller's list while probing and into m_classLists
  // once stored; keys compare the lists by content.
  struct CacheKey {
    int property;
    const std::vector<std::string>* classes;
    const std::type_info* widgetType;
  };
  struct CacheKeyHash {
    std::size_t operator()(const CacheKey& key) const;
  };
  struct CacheKeyEqual {
    bool operator()(const CacheKey& a, const CacheKey& b) const;
  };

  // The index of the best rule in m_classRules, or -1.
  int FindBestClassRule(int property, const std::vector<std::string>& classes, const std::type_info& widgetType) const;

  mutable std::unordered_map<CacheKey, int, CacheKeyHash, CacheKeyEqual> m_cache;
  mutable std::unordered_set<std::vector<std::string>, ClassListHash> m_classLists;
  StyleSheet m_default;
  std::vector<ClassRule> m_classRules;
  std::string m_fontName;
  std::string m_boldFontName;
  std::string m_minusText;
  mutable bool m_sealed = false;
  mutable long m_numRuleScans = 0;
};

}  // namespace UI
