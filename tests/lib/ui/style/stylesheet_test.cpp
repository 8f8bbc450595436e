/*
 * Tests the building blocks of the style system one by one: colour conversion, a property slot
 * with its set flag, the record of fourteen slots, class lists and the level of a rule's selector.
 * A slot's index is shared by ForEachStyleProperty, StylePropertyIndex and IsStylePropertySet,
 * which lets a test check a whole record by number.
 */
#include "lib/ui/style/stylesheet.h"

#include "lib/ui/style/classrule.h"
#include "style_printers.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

using UI::MakeColor;
using UI::StyleSheet;

TEST(MakeColor, MultipliesEachChannelByTheSinglePrecisionStep) {
  const float step = 1.0f / 255.0f;
  EXPECT_EQ(MakeColor(255, 255, 255), CVec4f(1.0f, 1.0f, 1.0f, 1.0f));
  EXPECT_EQ(MakeColor(255, 255, 255, 255), CVec4f(1.0f, 1.0f, 1.0f, 1.0f));
  EXPECT_EQ(MakeColor(0, 30, 58, 200), CVec4f(0.0f, 30.0f * step, 58.0f * step, 200.0f * step));
  // The channel times the step, not the channel divided by 255.
  int differ = 0;
  // Multiplying by the rounded step can differ in the last bit from dividing by 255. The count of
  // such channels must not be zero, or the exact comparison could not tell the two formulas apart.
  for (int v = 0; v < 256; ++v) {
    const float channel = MakeColor(static_cast<std::uint8_t>(v), 0, 0).x;
    EXPECT_EQ(channel, static_cast<float>(v) * step);
    if (channel != static_cast<float>(v) / 255.0f) ++differ;
  }
  EXPECT_GT(differ, 0);
}

TEST(StyleProperty, AssigningCopiesTheFlagAndTheValue) {
  UI::StyleProperty<int, false> slot;
  EXPECT_FALSE(slot.IsSet());
  slot = 7;
  ASSERT_TRUE(slot.IsSet());
  EXPECT_EQ(slot.Get(), 7);

  UI::StyleProperty<int, false> other;
  other = slot;
  EXPECT_EQ(other.Get(), 7);
  // Assigning an unset slot clears the target instead of leaving its old value.
  slot = UI::StyleProperty<int, false>();
  EXPECT_FALSE(slot.IsSet());
}

TEST(StylePropertyDeathTest, ReadingAnUnsetSlotIsAnAssertion) {
  const UI::StyleProperty<int, true> slot;
  // The pattern is a regular expression, hence the escaped parentheses.
  EXPECT_DEATH((dup2(2, 1), slot.Get()), "Assertion `this->is_initialized\\(\\)' failed.");
}

TEST(StyleSheet, SlotsInRecordOrderWithTheirInheritance) {
  // Indexed by slot: 6 to 10 are inherited, the others not. A new property needs an entry at its
  // own index and a higher count below.
  const std::vector<bool> inherited = {false, false, false, false, false, false, true,
                                       true,  true,  true,  true,  false, false, false};
  ASSERT_EQ(UI::kNumStyleProperties, 14);
  const StyleSheet sheet;
  UI::ForEachStyleProperty([&](int index, auto member) {
    using Slot = std::decay_t<decltype(sheet.*member)>;
    EXPECT_EQ(Slot::kInherited, inherited[static_cast<std::size_t>(index)]) << "slot " << index;
    EXPECT_FALSE((sheet.*member).IsSet()) << "slot " << index;
    EXPECT_EQ(UI::StylePropertyIndex(member), index);
  });
}

TEST(StyleSheet, AssigningAPreparedRecordCopiesSetAndUnsetSlots) {
  StyleSheet prepared;
  prepared.color = MakeColor(1, 2, 3);
  prepared.font = "Lato-Bold.ttf";
  prepared.frameImage = UI::NinePatch("ui/window_shadow.tga", {0, 8, 24, 32}, {0, 8, 16, 16});

  StyleSheet rule;
  rule.padding = UI::MakeInt4(1, 2, 3, 4);
  rule.color = MakeColor(9, 9, 9);
  // Assignment replaces the whole record and does not merge: padding, set here but unset in
  // prepared, ends up unset.
  rule = prepared;

  EXPECT_FALSE(rule.padding.IsSet());
  EXPECT_EQ(rule.color.Get(), MakeColor(1, 2, 3));
  EXPECT_EQ(rule.font.Get(), "Lato-Bold.ttf");
  EXPECT_EQ(rule.frameImage.Get(), UI::NinePatch("ui/window_shadow.tga", {0, 8, 24, 32}, {0, 8, 16, 16}));
  // The copy is independent of the record it came from.
  prepared.font = "other.ttf";
  EXPECT_EQ(rule.font.Get(), "Lato-Bold.ttf");

  // Slots 6, 7 and 12 are color, font and frameImage, the three that prepared sets.
  for (int i = 0; i < UI::kNumStyleProperties; ++i) {
    EXPECT_EQ(UI::IsStylePropertySet(rule, i), i == 6 || i == 7 || i == 12) << "slot " << i;
  }
}

TEST(MakeClassList, KeepsTheOrderAndReservesExactly) {
  const std::vector<std::string> one = UI::MakeClassList("popup");
  const std::vector<std::string> three = UI::MakeClassList("main-menu", "tab-widget-indicator", ":active");
  EXPECT_EQ(one, std::vector<std::string>({"popup"}));
  // Capacity equal to size means the list holds no spare room.
  EXPECT_EQ(one.capacity(), 1u);
  EXPECT_EQ(three, std::vector<std::string>({"main-menu", "tab-widget-indicator", ":active"}));
  EXPECT_EQ(three.capacity(), 3u);
}

struct A {};
struct B {};

TEST(ClassRuleLevel, EqualWithEqualNamesInOrderAndTheSameType) {
  using Level = UI::ClassRule::Level;
  // A null type stands for a rule that is not tied to a widget class; it differs from a level with
  // a type, whichever side it is on.
  const Level plain({"x", "y"}, nullptr);
  EXPECT_EQ(plain, Level({"x", "y"}, nullptr));
  EXPECT_NE(plain, Level({"y", "x"}, nullptr));
  EXPECT_NE(plain, Level({"x"}, nullptr));
  EXPECT_NE(plain, Level({"x", "y"}, &typeid(A)));
  EXPECT_NE(Level({"x", "y"}, &typeid(A)), plain);
  EXPECT_EQ(Level({"x", "y"}, &typeid(A)), Level({"x", "y"}, &typeid(A)));
  EXPECT_NE(Level({"x", "y"}, &typeid(A)), Level({"x", "y"}, &typeid(B)));
  EXPECT_EQ(Level({}, &typeid(B)), Level({}, &typeid(B)));
}

}  // namespace
