/*
 * Stores style rules and picks, for one property of one component, the rule that supplies it. The
 * constructor fills the default record and the basic rules; later rules come through
 * AddStyleSheet, whose returned record the caller fills in. The first lookup seals the store,
 * because answers are cached and a rule added afterwards could make them stale. Different
 * properties of one component may be answered by different rules.
 */
#include "lib/ui/style/stylesheetrep.h"

#include "lib/core/assert.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>

namespace UI {

namespace {

// The Japanese and Chinese fonts have a single file each, so bold makes no difference there.
std::string GetFontName(FontRegion region, bool bold) {
  switch (region) {
    case FONT_REGION_LATIN:
      return bold ? "Lato-Bold.ttf" : "Lato-Regular.ttf";
    case FONT_REGION_JAPANESE:
      return "ipa/ipaexg.ttf";
    case FONT_REGION_CHINESE:
      return "CJKUnifonts/uming.ttc";
    case FONT_REGION_KOREAN:
      return bold ? "Nanum/NanumGothicBold.ttf" : "Nanum/NanumGothic.ttf";
  }
  VANDRELLE_ASSERT(false);
}

std::string MinusTextOf(FontRegion region) {
  if (region == FONT_REGION_CHINESE || region == FONT_REGION_KOREAN) return "-";
  return "\xE2\x88\x92";  // U+2212 MINUS SIGN
}

// seed XOR (h + 2654435769 + seed * 64 + seed / 4), modulo 2^64.
std::uint64_t HashStep(std::uint64_t seed, std::uint64_t h) {
  return seed ^ (h + 2654435769u + (seed << 6) + (seed >> 2));
}

bool Contains(const std::vector<ClassRule>& rules, const std::vector<ClassRule::Level>& levels) {
  return std::any_of(rules.begin(), rules.end(), [&](const ClassRule& rule) { return rule.levels == levels; });
}

// An empty class list passes the second test for any component, leaving the widget type as the
// only condition.
bool Matches(const ClassRule::Level& level, const std::vector<std::string>& classes, const std::type_info& widgetType) {
  if (level.widgetType != nullptr && *level.widgetType != widgetType) return false;
  return std::all_of(level.classes.begin(), level.classes.end(), [&](const std::string& name) {
    return std::find(classes.begin(), classes.end(), name) != classes.end();
  });
}

}  // namespace

StyleSheetRep::StyleSheetRep(FontRegion region)
    : m_fontName(GetFontName(region, false)),
      m_boldFontName(GetFontName(region, true)),
      m_minusText(MinusTextOf(region)) {
  // Every slot of the default record is set here, so a property that no rule supplies still has a
  // value to fall back on.
  m_default.backgroundColor = MakeColor(30, 30, 30, 0);
  m_default.secondaryColor = MakeColor(255, 255, 255, 10);
  m_default.tertiaryColor = MakeColor(0, 0, 0, 5);
  m_default.backgroundImage = NinePatch("", {0, 0, 0, 0}, {0, 0, 0, 0});
  m_default.borderColor = MakeColor(0, 0, 0, 25);
  m_default.borderWidths = MakeInt4(0, 0, 0, 0);
  m_default.color = MakeColor(58, 58, 58, 255);
  m_default.font = m_fontName;
  m_default.fontSize = 12;
  m_default.spacing = MakeInt2(0, 0);
  m_default.margin = MakeInt2(0, 0);
  m_default.padding = MakeInt4(0, 0, 0, 0);
  m_default.frameImage = NinePatch("", {0, 0, 0, 0}, {0, 0, 0, 0});
  m_default.frameExtents = MakeInt4(0, 0, 0, 0);

  const CVec4f accent = MakeColor(130, 155, 175, 255);
  AddStyleSheet(MakeClassList("opaque")).backgroundColor = MakeColor(0, 0, 0, 255);
  AddStyleSheet(MakeClassList("opaque-50")).backgroundColor = MakeColor(0, 0, 0, 127);
  AddStyleSheet(MakeClassList(":disabled")).color = MakeColor(150, 150, 150, 255);
  AddStyleSheet(MakeClassList(":hover")).color = accent;
  StyleSheet& active = AddStyleSheet(MakeClassList(":active"));
  active.color = MakeColor(255, 255, 255, 255);
  active.secondaryColor = accent;
  active.tertiaryColor = accent;
}

StyleSheetRep::~StyleSheetRep() = default;

StyleSheet& StyleSheetRep::AddStyleSheet(std::vector<ClassRule::Level> levels) {
  VANDRELLE_ASSERT(!m_sealed);
  VANDRELLE_ASSERT(levels.size() == 1);
  VANDRELLE_ASSERT(!Contains(m_classRules, levels));
  // Each record has its own allocation, so the returned reference stays valid when the vector
  // grows and moves its rules.
  m_classRules.push_back(ClassRule{std::move(levels), std::make_unique<StyleSheet>()});
  return *m_classRules.back().sheet;
}

StyleSheet& StyleSheetRep::AddStyleSheet(const std::vector<std::string>& classes) {
  return AddStyleSheet(std::vector<ClassRule::Level>{ClassRule::Level(classes, nullptr)});
}

StyleSheet& StyleSheetRep::AddStyleSheet(const std::type_info& widgetType, const std::vector<std::string>& classes) {
  return AddStyleSheet(std::vector<ClassRule::Level>{ClassRule::Level(classes, &widgetType)});
}

// The rule with the most classes wins, then one limited to a widget type, then the one added last.
// For classes "button" and ":hover", a rule naming both beats a rule naming either; between two
// one-class rules without a type the later wins. The result is an index into m_classRules, or -1
// when no matching rule sets the property.
int StyleSheetRep::FindBestClassRule(int property, const std::vector<std::string>& classes,
                                     const std::type_info& widgetType) const {
  m_sealed = true;
  const auto cached = m_cache.find(CacheKey{property, &classes, &widgetType});
  if (cached != m_cache.end()) return cached->second;

  ++m_numRuleScans;
  // Starting below zero lets a rule with no classes win when nothing better matches.
  int bestClasses = -1;
  int bestTyped = 0;
  int best = -1;
  for (std::size_t i = 0; i < m_classRules.size(); ++i) {
    const ClassRule& rule = m_classRules[i];
    int numClasses = 0;
    int numTyped = 0;
    for (const ClassRule::Level& level : rule.levels) {
      numClasses += static_cast<int>(level.classes.size());
      if (level.widgetType != nullptr) ++numTyped;
    }
    // Weaker rules are skipped before the costlier matching; a tie goes on, which lets the later
    // rule replace the earlier.
    if (numClasses < bestClasses || (numClasses == bestClasses && numTyped < bestTyped)) continue;
    // The store holds one-level rules only, so the component alone decides the match.
    if (IsStylePropertySet(*rule.sheet, property) && Matches(rule.levels.front(), classes, widgetType)) {
      bestClasses = numClasses;
      bestTyped = numTyped;
      best = static_cast<int>(i);
    }
  }

  // The key holds a pointer to the class list, so the cache entry must point at the store's own
  // copy rather than at the caller's list, which may change or go away.
  const std::vector<std::string>& interned = *m_classLists.insert(classes).first;
  // A result of -1 is cached too, so a property without a rule is not scanned for again.
  m_cache.emplace(CacheKey{property, &interned, &widgetType}, best);
  return best;
}

// The order of the names enters the hash, in keeping with vector equality: the same classes in
// another order form a separate key.
std::size_t ClassListHash::operator()(const std::vector<std::string>& classes) const {
  std::uint64_t seed = 0;
  for (const std::string& name : classes) seed = HashStep(seed, std::hash<std::string>()(name));
  return static_cast<std::size_t>(seed);
}

// Hashes the names, not the list's address, because CacheKeyEqual treats equal lists at different
// addresses as one key.
std::size_t StyleSheetRep::CacheKeyHash::operator()(const CacheKey& key) const {
  std::uint64_t seed = 0;
  seed = HashStep(seed, key.widgetType->hash_code());
  seed = HashStep(seed, ClassListHash()(*key.classes));
  seed = HashStep(seed, std::hash<int>()(key.property));
  return static_cast<std::size_t>(seed);
}

// Equal addresses settle the comparison at once; otherwise the names are compared, as when a
// caller's list meets the stored copy.
bool StyleSheetRep::CacheKeyEqual::operator()(const CacheKey& a, const CacheKey& b) const {
  return a.property == b.property && *a.widgetType == *b.widgetType &&
         (a.classes == b.classes || *a.classes == *b.classes);
}

}  // namespace UI
