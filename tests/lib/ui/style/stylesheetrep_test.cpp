/*
 * Tests the store of style rules: a default record chosen by font region, five built-in class
 * rules, and rules added by selector. A test adds rules and fills the records it gets back, then
 * asks GetBestClassRuleValue for one property. The first lookup seals the store, after which
 * adding a rule asserts. Answers, including the answer that no rule applies, are cached by class
 * list, widget type and property.
 */
#include "lib/ui/style/stylesheetrep.h"

#include "style_printers.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

using UI::ClassRule;
using UI::MakeColor;
using UI::StyleSheet;
using UI::StyleSheetRep;
using Classes = std::vector<std::string>;

// Stand-ins for widget classes.
struct Button {};
struct ToggleButton {};
struct Base {
  virtual ~Base() = default;
};
// Paired with Base to check that a rule matches the exact type and ignores inheritance; only the
// typeid of these structs is used.
struct Derived : Base {};

// An empty class list, for a selector that rests on the widget type alone.
const std::vector<std::string> kNone;

TEST(StyleSheetRep, TheDefaultRecordSetsEverySlot) {
  const StyleSheetRep rep(UI::FONT_REGION_LATIN);
  // Get asserts on an unset slot, so each line below checks that the slot is set as well as what
  // it holds.
  const StyleSheet& d = rep.GetDefault();
  const UI::NinePatch none("", {0, 0, 0, 0}, {0, 0, 0, 0});
  EXPECT_EQ(d.backgroundColor.Get(), MakeColor(30, 30, 30, 0));
  EXPECT_EQ(d.secondaryColor.Get(), MakeColor(255, 255, 255, 10));
  EXPECT_EQ(d.tertiaryColor.Get(), MakeColor(0, 0, 0, 5));
  EXPECT_EQ(d.backgroundImage.Get(), none);
  EXPECT_EQ(d.borderColor.Get(), MakeColor(0, 0, 0, 25));
  EXPECT_EQ(d.borderWidths.Get(), UI::MakeInt4(0, 0, 0, 0));
  EXPECT_EQ(d.color.Get(), MakeColor(58, 58, 58, 255));
  EXPECT_EQ(d.font.Get(), "Lato-Regular.ttf");
  EXPECT_EQ(d.fontSize.Get(), 12);
  EXPECT_EQ(d.spacing.Get(), UI::MakeInt2(0, 0));
  EXPECT_EQ(d.margin.Get(), UI::MakeInt2(0, 0));
  EXPECT_EQ(d.padding.Get(), UI::MakeInt4(0, 0, 0, 0));
  EXPECT_EQ(d.frameImage.Get(), none);
  EXPECT_EQ(d.frameExtents.Get(), UI::MakeInt4(0, 0, 0, 0));
}

TEST(StyleSheetRep, FiveBuiltInRulesComeFirst) {
  const StyleSheetRep rep(UI::FONT_REGION_LATIN);
  const std::vector<ClassRule>& rules = rep.GetClassRules();
  // Added rules start at index 5, behind these. The order matters because a later rule wins a tie.
  ASSERT_EQ(rules.size(), 5u);
  const std::vector<Classes> selectors = {{"opaque"}, {"opaque-50"}, {":disabled"}, {":hover"}, {":active"}};
  // Slot indexes per rule: 0 is backgroundColor, 1 secondaryColor, 2 tertiaryColor and 6 color.
  // The loop below checks all slots, so a rule that set one more would fail too.
  const std::vector<std::vector<int>> slotsSet = {{0}, {0}, {6}, {6}, {1, 2, 6}};
  for (std::size_t i = 0; i < rules.size(); ++i) {
    ASSERT_EQ(rules[i].levels.size(), 1u);
    EXPECT_EQ(rules[i].levels[0].classes, selectors[i]);
    EXPECT_EQ(rules[i].levels[0].widgetType, nullptr);
    for (int slot = 0; slot < UI::kNumStyleProperties; ++slot) {
      const bool expected = std::find(slotsSet[i].begin(), slotsSet[i].end(), slot) != slotsSet[i].end();
      EXPECT_EQ(UI::IsStylePropertySet(*rules[i].sheet, slot), expected) << "rule " << i << " slot " << slot;
    }
  }
  const CVec4f accent = MakeColor(130, 155, 175, 255);
  EXPECT_EQ(rules[0].sheet->backgroundColor.Get(), CVec4f(0, 0, 0, 1));
  // The alpha is byte 127 times the single-precision step, about 0.498 and not 0.5; the comparison
  // is exact, so the expected value is built with the same product.
  EXPECT_EQ(rules[1].sheet->backgroundColor.Get(), CVec4f(0, 0, 0, 127.0f * (1.0f / 255.0f)));
  EXPECT_EQ(rules[2].sheet->color.Get(), MakeColor(150, 150, 150, 255));
  EXPECT_EQ(rules[3].sheet->color.Get(), accent);
  EXPECT_EQ(rules[4].sheet->color.Get(), CVec4f(1, 1, 1, 1));
  EXPECT_EQ(rules[4].sheet->secondaryColor.Get(), accent);
  EXPECT_EQ(rules[4].sheet->tertiaryColor.Get(), accent);
}

TEST(StyleSheetRep, FontRegionsGiveTheirFontsAndMinusText) {
  // What one region must give. Japanese and Chinese name one file for both weights, and Chinese
  // and Korean use the plain hyphen as minus text.
  struct Case {
    UI::FontRegion region;
    const char* regular;
    const char* bold;
    const char* minus;
  };
  const Case cases[] = {
      {UI::FONT_REGION_LATIN, "Lato-Regular.ttf", "Lato-Bold.ttf", "\xE2\x88\x92"},
      {UI::FONT_REGION_JAPANESE, "ipa/ipaexg.ttf", "ipa/ipaexg.ttf", "\xE2\x88\x92"},
      {UI::FONT_REGION_CHINESE, "CJKUnifonts/uming.ttc", "CJKUnifonts/uming.ttc", "-"},
      {UI::FONT_REGION_KOREAN, "Nanum/NanumGothic.ttf", "Nanum/NanumGothicBold.ttf", "-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.region);
    const StyleSheetRep rep(c.region);
    EXPECT_EQ(rep.GetRegularFontName(), c.regular);
    EXPECT_EQ(rep.GetBoldFontName(), c.bold);
    EXPECT_EQ(rep.GetMinusText(), c.minus);
    // The region's regular font is also the font of the default record, so text without a font
    // rule follows the region.
    EXPECT_EQ(rep.GetDefault().font.Get(), c.regular);
  }
}

TEST(StyleSheetRepDeathTest, AnUnknownFontRegionIsAnAssertion) {
  // The cast makes a value that is none of the four regions tested above.
  EXPECT_DEATH((dup2(2, 1), StyleSheetRep(static_cast<UI::FontRegion>(4))), "Assertion `false' failed.");
}

TEST(StyleSheetRep, AddedRecordsStartUnsetAndStayWhereTheyAre) {
  StyleSheetRep rep(UI::FONT_REGION_LATIN);
  StyleSheet& first = rep.AddStyleSheet(Classes{"x"});
  first.color = MakeColor(1, 2, 3);
  // So many additions make the vector of rules reallocate. The reference taken before must survive
  // this, which it does because a rule holds its record through a pointer and only the pointer
  // moves.
  for (int i = 0; i < 500; ++i) rep.AddStyleSheet(Classes{"y" + std::to_string(i)});
  StyleSheet& typed = rep.AddStyleSheet(typeid(Button), Classes{"x"});
  // The new record is blank although an untyped rule for the same name has a color: nothing is
  // copied between rules.
  for (int slot = 0; slot < UI::kNumStyleProperties; ++slot) EXPECT_FALSE(UI::IsStylePropertySet(typed, slot));

  // Index 5 is the first place after the five built-in rules.
  EXPECT_EQ(&first, rep.GetClassRules()[5].sheet.get());
  EXPECT_EQ(first.color.Get(), MakeColor(1, 2, 3));
  EXPECT_EQ(rep.GetClassRules().back().levels[0].widgetType, &typeid(Button));
}

TEST(StyleSheetRep, SelectorsDifferByOrderAndByWidgetClass) {
  StyleSheetRep rep(UI::FONT_REGION_LATIN);
  rep.AddStyleSheet(Classes{"x", "y"});
  rep.AddStyleSheet(Classes{"y", "x"});
  rep.AddStyleSheet(typeid(Button), Classes{"x", "y"});
  rep.AddStyleSheet(typeid(ToggleButton), Classes{"x", "y"});
  rep.AddStyleSheet(typeid(Button), kNone);
  rep.AddStyleSheet(typeid(Button), Classes{":active"});
  // Five built-in rules plus six added ones. None counts as a duplicate: name order and widget
  // type are both part of a selector, so the typed :active rule does not clash with the untyped
  // built-in one.
  EXPECT_EQ(rep.GetClassRules().size(), 11u);
}

TEST(StyleSheetRepDeathTest, BadSelectorsAreAssertions) {
  StyleSheetRep rep(UI::FONT_REGION_LATIN);
  rep.AddStyleSheet(typeid(Button), Classes{"text-button"});
  // The statement runs in a child process, so rep stays unchanged here and can serve the next
  // checks.
  EXPECT_DEATH((dup2(2, 1), rep.AddStyleSheet(typeid(Button), Classes{"text-button"})),
               "Assertion `!Contains\\(m_classRules, levels\\)' failed.");
  // Built-in selectors are taken as well: :hover exists from construction, so a test or theme
  // cannot add it again without a type.
  EXPECT_DEATH((dup2(2, 1), rep.AddStyleSheet(Classes{":hover"})), "Assertion `!Contains\\(m_classRules, levels\\)'");
  // A selector is a list of levels, but just one level is accepted; an empty list and a list of
  // two both abort.
  EXPECT_DEATH((dup2(2, 1), rep.AddStyleSheet(std::vector<ClassRule::Level>())),
               "Assertion `levels.size\\(\\) == 1' failed.");
  const std::vector<ClassRule::Level> two = {ClassRule::Level({"a"}, nullptr), ClassRule::Level({"b"}, nullptr)};
  EXPECT_DEATH((dup2(2, 1), rep.AddStyleSheet(two)), "Assertion `levels.size\\(\\) == 1' failed.");
}

TEST(StyleSheetRepDeathTest, AddingARuleAfterTheFirstLookupIsAnAssertion) {
  StyleSheetRep rep(UI::FONT_REGION_LATIN);
  rep.AddStyleSheet(Classes{"x"}).color = MakeColor(1, 1, 1);
  // This lookup seals the store. Since answers are cached, a rule added later could make an answer
  // already given wrong. The rule's color therefore has to be set before, as in the line above.
  EXPECT_NE(rep.GetBestClassRuleValue(Classes{"x", ":enabled"}, typeid(Button), &StyleSheet::color), nullptr);
  EXPECT_DEATH((dup2(2, 1), rep.AddStyleSheet(Classes{"y"})), "Assertion `!m_sealed' failed.");
}

// One rule of a lookup case; every rule that sets the property gives it a value of
// its own, so the answer tells which rule won.
struct RuleSpec {
  // Null for a rule that applies to any widget class.
  const std::type_info* type;
  Classes classes;
  // When false the rule still matches and has a color, but its padding stays unset.
  bool setsProperty = true;
};

struct LookupCase {
  const char* name;
  std::vector<RuleSpec> rules;
  Classes classes;  // the component's, state name last
  // A type_info object lives until the program ends, so keeping a reference to it here, or a
  // pointer in a rule, is valid.
  const std::type_info& type;
  int winner;  // index into rules, -1 for none
};

// The criteria apply in order. For the classes text-button and :hover, an untyped rule with both
// names beats a Button rule with one, whichever came first. With two names each, the Button rule
// wins even when added earlier. Position decides only when names and types are equal in number, as
// with x against y.
TEST(StyleSheetRep, BestClassRuleHasTheMostNamesThenTheMostTypesThenComesLast) {
  const std::type_info* any = nullptr;
  const std::type_info* button = &typeid(Button);
  // clang-format off
  const LookupCase cases[] = {
      {"typed plain rule in state 0", {{button, {"text-button"}}, {button, {"text-button", ":hover"}}},
       {"text-button", ":enabled"}, typeid(Button), 0},
      {"typed hover rule in state 1", {{button, {"text-button"}}, {button, {"text-button", ":hover"}}},
       {"text-button", ":hover"}, typeid(Button), 1},
      {"typed beats untyped added later", {{button, {"text-button", ":hover"}}, {any, {"text-button", ":hover"}}},
       {"text-button", ":hover"}, typeid(Button), 0},
      {"typed beats untyped added earlier", {{any, {"text-button", ":hover"}}, {button, {"text-button", ":hover"}}},
       {"text-button", ":hover"}, typeid(Button), 1},
      {"more names beat a type, untyped later", {{button, {"text-button"}}, {any, {"text-button", ":hover"}}},
       {"text-button", ":hover"}, typeid(Button), 1},
      {"more names beat a type, untyped earlier", {{any, {"text-button", ":hover"}}, {button, {"text-button"}}},
       {"text-button", ":hover"}, typeid(Button), 0},
      {"tie of x and y goes to the later", {{any, {"x"}}, {any, {"y"}}}, {"x", "y", ":enabled"}, typeid(Button), 1},
      {"tie of y and x goes to the later", {{any, {"y"}}, {any, {"x"}}}, {"x", "y", ":enabled"}, typeid(Button), 1},
      {"tie of x,y and y,x goes to the later", {{any, {"x", "y"}}, {any, {"y", "x"}}}, {"y", "x"}, typeid(Button), 1},
      {"a rule for the base class never matches", {{&typeid(Base), {"x"}}}, {"x"}, typeid(Derived), -1},
      {"an untyped rule matches the derived class", {{any, {"x"}}, {&typeid(Base), {"x"}}}, {"x"}, typeid(Derived), 0},
      {"a rule leaving the property unset never answers", {{any, {"x"}}, {any, {"x", "y"}, false}}, {"x", "y"},
       typeid(Button), 0},
      {"every name must be present", {{any, {"x", "z"}}}, {"x", "y"}, typeid(Button), -1},
      {"a typed rule without names matches its class", {{button, {}}}, {"any", ":active"}, typeid(Button), 0},
      {"a typed rule without names matches no other", {{button, {}}}, {"any"}, typeid(ToggleButton), -1},
  };
  // clang-format on
  for (const LookupCase& c : cases) {
    SCOPED_TRACE(c.name);
    StyleSheetRep rep(UI::FONT_REGION_LATIN);
    for (std::size_t i = 0; i < c.rules.size(); ++i) {
      const RuleSpec& rule = c.rules[i];
      StyleSheet& sheet =
          rule.type != nullptr ? rep.AddStyleSheet(*rule.type, rule.classes) : rep.AddStyleSheet(rule.classes);
      sheet.color = MakeColor(1, 1, 1);  // a slot the cases do not ask for
      // The first number carries the rule's index, so a result of {1, 0, 0, 0} says that rule 1
      // won.
      if (rule.setsProperty) sheet.padding = UI::MakeInt4(static_cast<int>(i), 0, 0, 0);
    }
    // The built-in rules take part in this lookup too, for instance :hover, but none of them sets
    // padding, so they cannot win a case.
    const std::array<int, 4>* value = rep.GetBestClassRuleValue(c.classes, c.type, &StyleSheet::padding);
    if (c.winner < 0) {
      EXPECT_EQ(value, nullptr);
    } else {
      // Stops the test before a null pointer is read.
      ASSERT_NE(value, nullptr);
      EXPECT_EQ((*value)[0], c.winner);
    }
  }
}

TEST(StyleSheetRep, TheBuiltInStateRulesRestyleText) {
  const StyleSheetRep rep(UI::FONT_REGION_LATIN);
  const CVec4f accent = MakeColor(130, 155, 175, 255);
  // The property is a generic parameter because pointers to members of different value types have
  // different types, and the result type follows from them.
  const auto lookup = [&rep](const char* state, auto property) {
    return rep.GetBestClassRuleValue(Classes{state}, typeid(Button), property);
  };
  // No built-in rule names :enabled, so a component in its normal state gets no answer for any
  // property.
  UI::ForEachStyleProperty([&](int, auto property) { EXPECT_EQ(lookup(":enabled", property), nullptr); });

  ASSERT_NE(lookup(":hover", &StyleSheet::color), nullptr);
  EXPECT_EQ(*lookup(":hover", &StyleSheet::color), accent);
  // The rule for :hover matches, but it sets color alone; for other properties the lookup returns
  // null and not a default.
  EXPECT_EQ(lookup(":hover", &StyleSheet::secondaryColor), nullptr);
  EXPECT_EQ(*lookup(":disabled", &StyleSheet::color), MakeColor(150, 150, 150, 255));
  EXPECT_EQ(*lookup(":active", &StyleSheet::color), CVec4f(1, 1, 1, 1));
  EXPECT_EQ(*lookup(":active", &StyleSheet::secondaryColor), accent);
  EXPECT_EQ(*lookup(":active", &StyleSheet::tertiaryColor), accent);
  EXPECT_EQ(lookup(":active", &StyleSheet::backgroundColor), nullptr);
}

TEST(StyleSheetRep, TheCacheAnswersWithoutAScan) {
  StyleSheetRep rep(UI::FONT_REGION_LATIN);
  rep.AddStyleSheet(Classes{"x"}).color = MakeColor(1, 2, 3);
  rep.AddStyleSheet(Classes{"x", "y"}).color = MakeColor(4, 5, 6);
  // Adding rules scans nothing; the count rises only when a lookup is not answered from the cache.
  EXPECT_EQ(rep.NumRuleScans(), 0);

  // Both rules match, and the one with two names wins. The pointer leads to the value inside the
  // rule's record, so later lookups can be compared by address.
  const CVec4f* first = rep.GetBestClassRuleValue(Classes{"x", "y"}, typeid(Button), &StyleSheet::color);
  EXPECT_EQ(rep.NumRuleScans(), 1);
  // Another list of equal content (the first one is gone) is answered from the cache.
  EXPECT_EQ(rep.GetBestClassRuleValue(Classes{"x", "y"}, typeid(Button), &StyleSheet::color), first);
  EXPECT_EQ(rep.NumRuleScans(), 1);
  EXPECT_EQ(*first, MakeColor(4, 5, 6));

  // A miss is cached too.
  EXPECT_EQ(rep.GetBestClassRuleValue(Classes{"x", "y"}, typeid(Button), &StyleSheet::padding), nullptr);
  EXPECT_EQ(rep.GetBestClassRuleValue(Classes{"x", "y"}, typeid(Button), &StyleSheet::padding), nullptr);
  // One scan for color and one for padding; the repeated padding lookup added none although its
  // answer was null.
  EXPECT_EQ(rep.NumRuleScans(), 2);

  // Another order, another type or another property is another key, with the same answer.
  EXPECT_EQ(rep.GetBestClassRuleValue(Classes{"y", "x"}, typeid(Button), &StyleSheet::color), first);
  EXPECT_EQ(rep.GetBestClassRuleValue(Classes{"x", "y"}, typeid(ToggleButton), &StyleSheet::color), first);
  // Two new keys cost two scans, 2 + 2 = 4. The order of names matters for the key but not for
  // matching, so the list y, x still finds the rule x, y and returns the same address.
  EXPECT_EQ(rep.NumRuleScans(), 4);
  EXPECT_EQ(rep.GetBestClassRuleValue(Classes{"y", "x"}, typeid(Button), &StyleSheet::color), first);
  EXPECT_EQ(rep.NumRuleScans(), 4);
}

}  // namespace
