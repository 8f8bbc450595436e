/*
 * Builds the game's style sheet and checks its 345 rules from two sides: a table of fixed rules
 * compared slot by slot, and totals over the whole sheet that also take in the rules the table
 * leaves out. Expected values are written as short texts, split into slots and parsed into the
 * type each slot holds. A rule is named by its order, counted from 1 after the built-in rules, so
 * inserting or moving a rule shifts the numbers used here. The fixture tests at the end go through
 * the lookup instead, and check which rule wins for a given component.
 */
#include "lib/ui/gamestylesheet.h"

#include "lib/ui/style/stylesheetrep.h"
#include "lib/ui/widgettypes.h"
#include "style/style_printers.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

using UI::ClassRule;
using UI::MakeColor;
using UI::StyleSheet;
using UI::StyleSheetRep;
using UI::WidgetClass;
using Classes = std::vector<std::string>;

// Number of rules a StyleSheetRep already holds before BuildGameStyleSheet adds its own. Order n
// sits at index 5 + n - 1, so order 1 is index 5 and order 345 is index 349. If the built-in set
// grows or shrinks, this must follow, or each order in these tests points at the wrong rule.
const int kNumBuiltInRules = 5;

// Indexed by the number ForEachStyleProperty passes to its callback, so the entries must stand in
// the same order as that function visits the properties. A swapped pair would make the tests look
// up one slot's text while reading another slot's value.
const char* const kSlotNames[] = {"backgroundColor", "secondaryColor", "tertiaryColor", "backgroundImage",
                                  "borderColor",     "borderWidths",   "color",         "font",
                                  "fontSize",        "spacing",        "margin",        "padding",
                                  "frameImage",      "frameExtents"};

// Used backwards, from a rule's type to a readable name, and also as the list of widget classes
// whose types are checked to be distinct. A new widget class needs an entry here, or its rules
// come out as "unknown" and the comparison with kNumWidgetClasses fails.
const std::map<std::string, WidgetClass> kWidgetNames = {
    {"CComponent", WidgetClass::CComponent},
    {"TextView", WidgetClass::TextView},
    {"CLabel", WidgetClass::CLabel},
    {"GradientLegend", WidgetClass::GradientLegend},
    {"ImageView", WidgetClass::ImageView},
    {"LayeredImageView", WidgetClass::LayeredImageView},
    {"Button", WidgetClass::Button},
    {"ToggleButton", WidgetClass::ToggleButton},
    {"CheckBox", WidgetClass::CheckBox},
    {"Slider", WidgetClass::Slider},
    {"SpinBox", WidgetClass::SpinBox},
    {"DoubleSpinBox", WidgetClass::DoubleSpinBox},
    {"CTextInputField", WidgetClass::CTextInputField},
    {"List", WidgetClass::List},
    {"ScrollArea", WidgetClass::ScrollArea},
    {"ScrollBar", WidgetClass::ScrollBar},
    {"Table", WidgetClass::Table},
    {"Window", WidgetClass::Window},
};

// The widget class name of a rule's level, or "any".
std::string WidgetName(const ClassRule::Level& level) {
  // A null type marks a rule that applies to every widget class. It has to be handled before the
  // loop, which dereferences the pointer.
  if (level.widgetType == nullptr) return "any";
  for (const auto& entry : kWidgetNames) {
    // Compares the type_info objects by value, not by address. The first match is returned, which
    // gives one clear answer because each widget class has its own type.
    if (UI::GetWidgetType(entry.second) == *level.widgetType) return entry.first;
  }
  // No expected value in these tests uses this name, so a rule with a type outside the table shows
  // up as a plain mismatch in the output.
  return "unknown";
}

// One freshly built sheet together with access to its rules by order. Rule() does not check its
// argument: order must lie between 1 and the number of game rules, and the reference it returns
// lives no longer than this object.
struct GameSheet {
  // The region is fixed to Latin, and it decides the font names the sheet receives. The test that
  // compares regions therefore builds its own StyleSheetRep instead of using this struct.
  GameSheet() : rep(UI::FONT_REGION_LATIN) { BuildGameStyleSheet(rep); }
  // Rule 1 of the game sheet is order 1.
  const ClassRule& Rule(int order) const { return rep.GetClassRules()[kNumBuiltInRules + order - 1]; }

  // Also handed to Parse, so that an expected font name comes from the same object that supplied
  // the font names to the rules.
  StyleSheetRep rep;
};

// Values written as in the rule tables: "(35, 35, 35, 230)", "0.9 times (214, 214, 214, 255)",
// "(130, 155, 175) with alpha 0.25", "(1, 1, 1, 1)", "(20, 2)", "14", "bold font",
// "\"ui/window_mask.tga\" x (0, 3, 13, 16) y (0, 3, 13, 16)".
std::vector<int> Ints(const std::string& text) {
  std::vector<int> result;
  // Matches runs of digits only, so signs, points and letters all act as separators. "(20, 2)"
  // gives 20 and 2, but "0.25" gives 0 and 25, and a digit inside a file name would count too.
  // Callers must cut such parts away before passing the text.
  const std::regex number("\\d+");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), number); it != std::sregex_iterator(); ++it) {
    // Each match holds at least one digit, so stoi has something to convert. Numbers are kept in
    // the order of the text, which is how callers tell x from y or red from green.
    result.push_back(std::stoi(it->str()));
  }
  return result;
}

// Declared without a general body. T appears only in the return type, so callers must name it, and
// each value type that a table entry can reach needs a specialization below. A slot type without
// one fails at link time instead of being parsed wrongly.
template <class T>
T Parse(const std::string& text, const StyleSheetRep& rep);

// Colours come in three spellings. The two special forms are tried first because their extra
// numbers would spoil the plain one: "0.9 times (214, 214, 214, 255)" holds six digit runs and
// "(130, 155, 175) with alpha 0.25" holds five, where the plain form expects four.
template <>
CVec4f Parse(const std::string& text, const StyleSheetRep&) {
  std::smatch m;
  // regex_match must cover the whole text, so a plain colour cannot slip into this branch. The
  // match object refers into text, which stays alive for the whole call.
  if (std::regex_match(text, m, std::regex("([\\d.]+) times (\\(.*\\))"))) {
    const std::vector<int> c = Ints(m[2]);
    // The factor is applied to the finished colour and not to the integers, just as the lookup
    // test for the spin box button writes 0.8f * MakeColor(...). Scaling and rounding the channels
    // first could give a slightly different float and fail the exact comparison.
    return std::stof(m[1]) * MakeColor(c[0], c[1], c[2], c[3]);
  }
  if (std::regex_match(text, m, std::regex("(\\(.*\\)) with alpha ([\\d.]+)"))) {
    const std::vector<int> c = Ints(m[1]);
    // This form has only three numbers in its brackets, so the fourth argument of MakeColor is
    // left out and w is overwritten afterwards.
    CVec4f color = MakeColor(c[0], c[1], c[2]);
    // The alpha is stored as the float that was written, here 0.25, without passing through the
    // integer channels of MakeColor.
    color.w = std::stof(m[2]);
    return color;
  }
  const std::vector<int> c = Ints(text);
  // A non-fatal check, because the ASSERT macros return without a value and so cannot be used in a
  // function that returns a colour. The text is printed with the failure to show which table entry
  // is malformed.
  EXPECT_EQ(c.size(), 4u) << text;
  return MakeColor(c[0], c[1], c[2], c[3]);
}

// Serves the slots with four whole numbers, such as borderWidths, padding and frameExtents. The
// numbers are passed on in written order, so "(0, 2, 0, 3)" becomes MakeInt4(0, 2, 0, 3).
template <>
std::array<int, 4> Parse(const std::string& text, const StyleSheetRep&) {
  const std::vector<int> v = Ints(text);
  EXPECT_EQ(v.size(), 4u) << text;
  return UI::MakeInt4(v[0], v[1], v[2], v[3]);
}

// Serves spacing, which rule 130 writes as "(20, 2)". It is a separate specialization because the
// size of the array is part of the slot's type.
template <>
std::array<int, 2> Parse(const std::string& text, const StyleSheetRep&) {
  const std::vector<int> v = Ints(text);
  EXPECT_EQ(v.size(), 2u) << text;
  return UI::MakeInt2(v[0], v[1]);
}

// Serves fontSize. stoi throws when the text does not start with a number, so a bad entry ends the
// test with an exception and not with a wrong size.
template <>
int Parse(const std::string& text, const StyleSheetRep&) {
  return std::stoi(text);
}

// The table names a weight and not a font, since the real name depends on the region of the sheet.
// This is why Parse receives the rep at all; the other specializations ignore it.
template <>
std::string Parse(const std::string& text, const StyleSheetRep& rep) {
  EXPECT_TRUE(text == "bold font" || text == "regular font") << text;
  return text == "bold font" ? rep.GetBoldFontName() : rep.GetRegularFontName();
}

// The text is a quoted image path followed by four x and four y positions, eight numbers in all.
// For "\"ui/window_mask.tga\" x (0, 3, 13, 16) y (0, 3, 8, 8)" the patch gets {0, 3, 13, 16}
// across and {0, 3, 8, 8} down.
template <>
UI::NinePatch Parse(const std::string& text, const StyleSheetRep&) {
  std::smatch m;
  EXPECT_TRUE(std::regex_match(text, m, std::regex("\"([^\"]+)\" (x .*)"))) << text;
  // Only the part after the path is scanned. In "ui/l1_window_shadow.tga" the digit of the name
  // would otherwise become the first number and push all the positions along by one.
  const std::vector<int> v = Ints(m[2]);
  EXPECT_EQ(v.size(), 8u) << text;
  return UI::NinePatch(m[1], {v[0], v[1], v[2], v[3]}, {v[4], v[5], v[6], v[7]});
}

// "slot value; slot value" -> slot name to value text.
std::map<std::string, std::string> SplitSlots(const std::string& slots) {
  // For "font bold font; fontSize 14" the first separator is at 14, giving the item "font bold
  // font" and a new start at 16. The second search finds nothing, so the item runs to the end at
  // 27, and start becomes 29, which ends the loop. An empty text gives an empty map.
  std::map<std::string, std::string> result;
  std::size_t start = 0;
  while (start < slots.size()) {
    // Searches for semicolon and space together, so entries must be joined by exactly these two
    // characters. Commas inside a value do not split it.
    std::size_t end = slots.find("; ", start);
    // The last item has no separator after it. Without this line, the npos value would spoil both
    // the length of the item and the next start.
    if (end == std::string::npos) end = slots.size();
    const std::string item = slots.substr(start, end - start);
    // Only the first space divides name from value. In "color 0.9 times (214, 214, 214, 255)" the
    // name is "color" and everything after it, spaces included, stays in the value.
    const std::size_t space = item.find(' ');
    // emplace keeps the first value and reports false for a name that is already there, so a slot
    // written twice in one entry fails the test instead of silently replacing the earlier value.
    EXPECT_TRUE(result.emplace(item.substr(0, space), item.substr(space + 1)).second) << item;
    start = end + 2;
  }
  return result;
}

// One row of the table below. Orders missing from the table belong to rules that are checked only
// through the totals and the lookups. Changing a rule in the game sheet means changing its row
// here and often the totals as well.
struct GivenRule {
  // Counted from 1 among the game's rules; GameSheet::Rule turns it into an index.
  int order;
  // Must be a key of kWidgetNames, or "any" for a rule without a widget type, because it is
  // compared with what WidgetName returns.
  const char* widget;
  // Compared as a whole with the class list of the rule's level, so order matters: the names come
  // first and a state such as ":hover" comes last.
  Classes names;
  // Has to list every slot the rule sets, in the format SplitSlots reads. A slot left out here is
  // taken to be unset and fails if the rule does set it.
  const char* slots;
};

// The rules whose values are fixed, with every slot they set.
// clang-format off
const GivenRule kGivenRules[] = {
    {1, "GradientLegend", {}, "tertiaryColor (0, 0, 0, 255)"},
    {2, "Button", {"debug-special-button"}, "backgroundColor (0, 0, 0, 10); borderWidths (0, 0, 0, 0); "
     "color (255, 255, 255, 10)"},
    {3, "Button", {"debug-special-button", ":hover"}, "color (255, 255, 255, 20)"},
    {4, "Button", {"debug-special-button", ":active"}, "backgroundColor (0, 0, 0, 20); color (255, 255, 255, 20)"},
    {5, "TextView", {"debug-special-button"}, "backgroundColor (0, 0, 0, 0); color (255, 255, 255, 10)"},
    {6, "TextView", {"debug-special-button", ":hover"}, "color (255, 255, 255, 20)"},
    {7, "TextView", {"debug-special-button", ":active"}, "color (255, 255, 255, 20)"},
    {8, "any", {"transparent"}, "backgroundColor (0, 0, 0, 0)"},
    {9, "Button", {"text-button"}, "backgroundColor (255, 255, 255, 255); borderColor (95, 108, 117, 255); "
     "borderWidths (1, 1, 1, 1); color (60, 77, 87, 255); padding (1, 1, 1, 1)"},
    {10, "ToggleButton", {"text-button"}, "backgroundColor (255, 255, 255, 255); borderColor (95, 108, 117, 255); "
     "borderWidths (1, 1, 1, 1); color (60, 77, 87, 255); padding (1, 1, 1, 1)"},
    {11, "Button", {"text-button", ":active"}, "backgroundColor (130, 155, 175, 200); "
     "borderColor (76, 82, 80, 255); color (255, 255, 255, 255)"},
    {12, "ToggleButton", {"text-button", ":active"}, "backgroundColor (130, 155, 175, 200); "
     "borderColor (76, 82, 80, 255); color (255, 255, 255, 255)"},
    {17, "CheckBox", {}, "backgroundColor (255, 255, 255, 0); secondaryColor (58, 58, 58, 255); "
     "color (63, 77, 86, 255); padding (1, 1, 1, 1)"},
    {18, "CheckBox", {":active"}, "backgroundColor (255, 255, 255, 0); secondaryColor (130, 155, 175, 255); "
     "color (63, 77, 86, 255)"},
    {19, "CheckBox", {"check-box"}, "backgroundColor (255, 255, 255, 0); secondaryColor (173, 173, 173, 255); "
     "color (214, 214, 214, 255); padding (1, 1, 1, 1)"},
    {20, "CheckBox", {"check-box", ":disabled"}, "secondaryColor (127, 127, 127, 255)"},
    {21, "CheckBox", {"check-box", ":hover"}, "secondaryColor (130, 155, 175, 255)"},
    {22, "CheckBox", {"check-box", ":active"}, "backgroundColor (255, 255, 255, 0); "
     "secondaryColor (130, 155, 175, 255); color (214, 214, 214, 255)"},
    {23, "any", {"check-box"}, "color (214, 214, 214, 255)"},
    {24, "any", {"check-box", ":hover"}, "color (130, 155, 175, 255)"},
    {25, "any", {"check-box", ":active"}, "color (255, 255, 255, 255)"},
    {29, "ImageView", {"color-image"}, "color (255, 255, 255, 255)"},
    {30, "ImageView", {"color-image", ":disabled"}, "color (199, 198, 200, 127)"},
    {31, "ImageView", {"color-image", ":hover"}, "color (191, 191, 191, 255)"},
    {32, "ImageView", {"color-image", ":active"}, "color (255, 255, 255, 255)"},
    {42, "any", {"special-opaque-50"}, "frameImage \"ui/special_opaque.tga\" x (0, 16, 48, 64) y (0, 16, 48, 64); "
     "frameExtents (16, 16, 16, 16)"},
    {44, "any", {"button-dark"}, "backgroundColor (0, 0, 0, 0); secondaryColor (255, 255, 255, 0); "
     "tertiaryColor (255, 255, 255, 30); color (214, 214, 214, 255)"},
    {50, "any", {"button-dark", ":disabled"}, "color (119, 144, 161, 255)"},
    {56, "any", {"button-dark", ":hover"}, "backgroundColor (255, 255, 255, 20); "
     "secondaryColor (255, 255, 255, 100); color (214, 214, 214, 255)"},
    {63, "any", {"button-dark", ":active"}, "backgroundColor (130, 155, 175, 255); "
     "secondaryColor (255, 255, 255, 50); tertiaryColor (255, 255, 255, 0); color (255, 255, 255, 255)"},
    {96, "TextView", {"button-dark"}, "backgroundColor (0, 0, 0, 0); color (255, 255, 255, 255); "
     "padding (0, 2, 0, 3)"},
    {101, "TextView", {"button-dark", ":disabled"}, "color (128, 128, 128, 255)"},
    {106, "TextView", {"button-dark", ":hover"}, "backgroundColor (0, 0, 0, 0); color (255, 255, 255, 255)"},
    {111, "TextView", {"button-dark", ":active"}, "backgroundColor (0, 0, 0, 0); color (255, 255, 255, 255)"},
    {115, "any", {"color-sample"}, "borderColor (0, 0, 0, 150); borderWidths (1, 1, 1, 1)"},
    {121, "any", {"vehicle-list-item"}, "backgroundColor (126, 127, 128, 200); "
     "backgroundImage \"ui/vehicle_list_background.tga\" x (0, 0, 100, 100) y (0, 0, 10, 10)"},
    {123, "any", {"main-menu-list-item", ":active"}, "backgroundColor (130, 155, 175, 255); "
     "color (255, 255, 255, 255)"},
    {124, "any", {"combo-box-list-item", ":active"}, "backgroundColor (130, 155, 175, 255); "
     "color (255, 255, 255, 255)"},
    {130, "Table", {}, "spacing (20, 2)"},
    {131, "CTextInputField", {}, "backgroundColor (255, 255, 255, 255); borderWidths (1, 1, 1, 1); "
     "padding (1, 1, 1, 1)"},
    {132, "DoubleSpinBox", {}, "backgroundColor (255, 255, 255, 255); borderWidths (1, 1, 1, 1); "
     "padding (0, 1, 0, 1)"},
    {139, "TextView", {"hint-message"}, "backgroundColor (190, 202, 214, 255); "
     "backgroundImage \"ui/campaign/hint-icon.tga\" x (0, 11, 11, 11) y (0, 18, 18, 18); "
     "color (190, 202, 214, 255); fontSize 12; padding (2, 3, 3, 20)"},
    {144, "any", {"tab-widget-indicator"}, "borderColor (130, 155, 175, 0); borderWidths (0, 0, 2, 0); "
     "color (214, 214, 214, 255); padding (3, 3, 3, 3)"},
    {145, "any", {"tab-widget-indicator", ":hover"}, "color (130, 155, 175, 255)"},
    {146, "any", {"tab-widget-indicator", ":active"}, "backgroundColor (255, 255, 255, 0); "
     "borderColor (130, 155, 175, 255); borderWidths (0, 0, 2, 0); color (255, 255, 255, 255)"},
    {147, "any", {"tab-widget-content"}, "backgroundColor (255, 255, 255, 0); padding (10, 0, 0, 0)"},
    {148, "Window", {}, "frameImage \"ui/l1_window_shadow.tga\" x (0, 16, 48, 64) y (0, 16, 48, 64); "
     "frameExtents (16, 16, 16, 16)"},
    {149, "Window", {":active"}, "backgroundColor (255, 255, 255, 150)"},
    {150, "any", {"window-shadow"}, "frameImage \"ui/window_shadow.tga\" x (0, 8, 24, 32) y (0, 8, 24, 32); "
     "frameExtents (4, 4, 4, 4)"},
    {151, "any", {"window-shadow-top-left"}, "frameImage \"ui/window_shadow.tga\" x (0, 8, 16, 16) y (0, 8, 16, 16); "
     "frameExtents (4, 0, 0, 4)"},
    {152, "any", {"window-shadow-top-right"}, "frameImage \"ui/window_shadow.tga\" x (16, 16, 24, 32) y (0, 8, 16, 16); "
     "frameExtents (4, 4, 0, 0)"},
    {153, "any", {"window-shadow-top"}, "frameImage \"ui/window_shadow.tga\" x (16, 16, 16, 16) y (0, 8, 16, 16); "
     "frameExtents (4, 0, 0, 0)"},
    {154, "any", {"window-shadow-bottom-left"}, "frameImage \"ui/window_shadow.tga\" x (0, 8, 16, 16) y (16, 16, 24, 32); "
     "frameExtents (0, 0, 4, 4)"},
    {155, "any", {"window-shadow-bottom-right"}, "frameImage \"ui/window_shadow.tga\" x (16, 16, 24, 32) y (16, 16, 24, 32); "
     "frameExtents (0, 4, 4, 0)"},
    {156, "any", {"window-shadow-right-bottom-left"}, "frameImage \"ui/window_shadow.tga\" x (0, 8, 24, 32) y (16, 16, 24, 32); "
     "frameExtents (0, 4, 4, 4)"},
    {157, "any", {"window-title-bar"}, "color 0.9 times (214, 214, 214, 255)"},
    {158, "any", {"window-title-bar-focus"}, "color (255, 255, 255, 255)"},
    {159, "TextView", {"window-title"}, "font bold font; fontSize 14"},
    {160, "any", {"window-title-input"}, "backgroundColor (255, 255, 255, 255); color (85, 85, 85, 255)"},
    {161, "ImageView", {"window-close"}, "color (255, 255, 255, 255)"},
    {162, "ImageView", {"window-close", ":hover"}, "backgroundColor (190, 5, 5, 255); color (255, 255, 255, 255)"},
    {163, "ImageView", {"window-close", ":active"}, "backgroundColor (190, 75, 75, 255); color (255, 255, 255, 255)"},
    {164, "any", {"window-content"}, "backgroundColor (0, 0, 0, 0); color (214, 214, 214, 255); "
     "padding (5, 5, 5, 5)"},
    {165, "any", {"window-mask"}, "backgroundImage \"ui/window_mask.tga\" x (0, 3, 13, 16) y (0, 3, 13, 16)"},
    {166, "any", {"window-mask-top"}, "backgroundImage \"ui/window_mask.tga\" x (0, 3, 13, 16) y (0, 3, 8, 8)"},
    {167, "any", {"window-mask-right"}, "backgroundImage \"ui/window_mask.tga\" x (8, 8, 13, 16) y (0, 3, 13, 16)"},
    {168, "any", {"window-mask-bottom"}, "backgroundImage \"ui/window_mask.tga\" x (0, 3, 13, 16) y (8, 8, 13, 16)"},
    {169, "any", {"window-mask-left"}, "backgroundImage \"ui/window_mask.tga\" x (0, 3, 8, 8) y (0, 3, 13, 16)"},
    {170, "any", {"window-mask-top-left"}, "backgroundImage \"ui/window_mask.tga\" x (0, 3, 8, 8) y (0, 3, 8, 8)"},
    {171, "any", {"window-mask-top-right"}, "backgroundImage \"ui/window_mask.tga\" x (8, 8, 13, 16) y (0, 3, 8, 8)"},
    {172, "any", {"window-mask-bottom-left"}, "backgroundImage \"ui/window_mask.tga\" x (0, 3, 8, 8) y (8, 8, 13, 16)"},
    {173, "any", {"window-mask-bottom-right"}, "backgroundImage \"ui/window_mask.tga\" x (8, 8, 13, 16) y (8, 8, 13, 16)"},
    {174, "any", {"bulldozer-bar"}, "backgroundColor (241, 229, 50, 255); "
     "backgroundImage \"ui/bulldozer_bar.tga\" x (0, 5, 1115, 1120) y (0, 10, 20, 40)"},
    {177, "any", {"popup"}, "backgroundColor (35, 35, 35, 230); borderColor (60, 60, 60, 250); "
     "borderWidths (1, 1, 1, 1); color (214, 214, 214, 255); padding (3, 3, 3, 3); "
     "frameImage \"ui/l1_window_shadow.tga\" x (0, 16, 48, 64) y (0, 16, 48, 64); frameExtents (16, 16, 16, 16)"},
    {180, "any", {"third-level-background"}, "backgroundColor (255, 255, 255, 255); "
     "backgroundImage \"ui/menu_bar.tga\" x (0, 23, 27, 50) y (0, 10, 20, 80)"},
    {181, "any", {"third-level-params"}, "backgroundColor (255, 255, 255, 0); "
     "frameImage \"ui/l1_settings_window_shadow.tga\" x (0, 16, 48, 64) y (0, 16, 48, 64); "
     "frameExtents (16, 16, 16, 16)"},
    {209, "any", {"simple-button"}, "backgroundColor (0, 0, 0, 0); color (214, 214, 214, 255)"},
    {210, "any", {"simple-button", ":disabled"}, "backgroundColor (0, 0, 0, 0); color (150, 150, 150, 255)"},
    {211, "any", {"simple-button", ":hover"}, "backgroundColor (0, 0, 0, 0); color (130, 155, 175, 255)"},
    {212, "any", {"simple-button", ":active"}, "backgroundColor (0, 0, 0, 0); color (255, 255, 255, 255)"},
    {214, "any", {"invisible"}, "backgroundColor (0, 0, 0, 0); color (0, 0, 0, 0)"},
    {215, "any", {"invisible", ":active"}, "backgroundColor (0, 0, 0, 0); color (0, 0, 0, 0)"},
    {218, "ImageView", {"construction", ":hover"}, "backgroundColor (217, 237, 253, 230); "
     "backgroundImage \"ui/l3_construction_edge.tga\" x (0, 50, 50, 100) y (0, 50, 50, 100); "
     "color (255, 255, 255, 255)"},
    {219, "ImageView", {"construction", ":active"}, "backgroundColor (217, 237, 253, 230); "
     "backgroundImage \"ui/l3_construction_active.tga\" x (0, 50, 50, 100) y (0, 50, 50, 100); "
     "color (255, 255, 255, 255)"},
    {228, "any", {"construction-info"}, "backgroundColor (235, 235, 255, 200); "
     "backgroundImage \"ui/construction_tooltip.tga\" x (0, 50, 50, 100) y (0, 1, 18, 19); "
     "color (214, 214, 214, 255); padding (5, 5, 5, 5)"},
    {229, "any", {"construction-tooltip"}, "backgroundColor (235, 235, 255, 200); "
     "backgroundImage \"ui/construction_tooltip.tga\" x (0, 50, 50, 100) y (0, 1, 18, 19); "
     "color (214, 214, 214, 255); padding (5, 8, 5, 10)"},
    {259, "CTextInputField", {"game-menu"}, "backgroundColor (34, 34, 34, 255); color (214, 214, 214, 255)"},
    {260, "CTextInputField", {"game-menu", ":disabled"}, "color (102, 102, 102, 255)"},
    {261, "CTextInputField", {"editor-menu", ":active"}, "borderColor (130, 155, 175, 255)"},
    {262, "DoubleSpinBox", {"game-menu"}, "backgroundColor (34, 34, 34, 255); color (214, 214, 214, 255)"},
    {263, "DoubleSpinBox", {"game-menu", ":disabled"}, "color (102, 102, 102, 255)"},
    {264, "DoubleSpinBox", {"editor-menu", ":active"}, "borderColor (130, 155, 175, 255)"},
    {265, "Slider", {"slider"}, "backgroundColor (0, 0, 0, 0)"},
    {266, "Slider", {"slider", ":disabled"}, "color (102, 102, 102, 255)"},
    {267, "Slider", {"editor-menu", ":active"}, "backgroundColor (130, 155, 175) with alpha 0.25"},
    {289, "CLabel", {"main-menu-label"}, "color (255, 255, 255, 255)"},
    {290, "CLabel", {"main-menu-label", ":disabled"}, "color (102, 102, 102, 255)"},
    {295, "TextView", {"main-menu"}, "color (214, 214, 214, 255)"},
    {296, "TextView", {"main-menu", ":disabled"}, "color (102, 102, 102, 255)"},
    {297, "TextView", {"main-menu", ":hover"}, "color (130, 155, 175, 255)"},
    {298, "TextView", {"main-menu", ":active"}, "color (255, 255, 255, 255)"},
    {303, "CTextInputField", {"main-menu"}, "backgroundColor (34, 34, 34, 255); borderColor (255, 255, 255, 20); "
     "color (214, 214, 214, 255)"},
    {304, "CTextInputField", {"main-menu", ":disabled"}, "color (102, 102, 102, 255)"},
    {305, "ScrollArea", {"main-menu"}, "backgroundColor (0, 0, 0, 25); color (214, 214, 214, 255)"},
    {306, "List", {"main-menu"}, "backgroundColor (0, 0, 0, 25); borderColor (0, 0, 0, 50); "
     "borderWidths (1, 1, 1, 1); color (214, 214, 214, 255); padding (1, 1, 1, 1)"},
    {307, "Table", {"main-menu"}, "backgroundColor (0, 0, 0, 25); borderColor (0, 0, 0, 50); "
     "borderWidths (1, 1, 1, 1); color (214, 214, 214, 255); padding (1, 1, 1, 1)"},
    {308, "Table", {":hover"}, "secondaryColor (255, 255, 255, 20); tertiaryColor (255, 255, 255, 20)"},
    {309, "Table", {":active"}, "secondaryColor (206, 233, 255, 75); tertiaryColor (206, 233, 255, 75)"},
    {311, "ScrollBar", {}, "backgroundColor (50, 50, 50, 255); secondaryColor (100, 100, 100, 255)"},
    {312, "ScrollBar", {":disabled"}, "backgroundColor (50, 50, 50, 255); secondaryColor (75, 75, 75, 255)"},
    {313, "ScrollBar", {":hover"}, "backgroundColor (50, 50, 50, 255); secondaryColor (100, 100, 100, 255)"},
    {314, "ScrollBar", {":active"}, "backgroundColor (50, 50, 50, 255); secondaryColor (100, 100, 100, 255)"},
    {315, "ImageView", {"scroll-bar-button"}, "backgroundColor (50, 50, 50, 255)"},
    {316, "ImageView", {"scroll-bar-button", ":disabled"}, "backgroundColor (50, 50, 50, 255)"},
    {317, "ImageView", {"scroll-bar-button", ":hover"}, "backgroundColor (65, 65, 65, 255)"},
    {318, "ImageView", {"scroll-bar-button", ":active"}, "backgroundColor (65, 65, 65, 255)"},
    {319, "SpinBox", {"spin-box"}, "backgroundColor (132, 132, 132, 100); color (214, 214, 214, 255)"},
    {320, "Button", {"spin-box"}, "borderColor 0.8 times (214, 214, 214, 255); color (214, 214, 214, 255)"},
    {321, "Button", {"spin-box", ":disabled"}, "borderColor (102, 102, 102, 255); color (102, 102, 102, 255)"},
    {322, "Button", {"spin-box", ":hover"}, "borderColor 0.9 times (255, 255, 255, 255); color (255, 255, 255, 255)"},
    {323, "Button", {"spin-box", ":active"}, "backgroundColor (130, 155, 175, 255); "
     "borderColor (255, 255, 255, 255); color (255, 255, 255, 255)"},
    {324, "TextView", {"spin-box"}, "color (214, 214, 214, 255); padding (0, 5, 0, 6)"},
    {329, "any", {"main-menu", "tab-widget-indicator"}, "borderColor (63, 77, 86, 0); borderWidths (0, 0, 2, 0); "
     "fontSize 16; padding (5, 5, 5, 5)"},
    {330, "any", {"main-menu", "tab-widget-indicator", ":hover"}, "color (200, 200, 200, 255)"},
    {331, "any", {"main-menu", "tab-widget-indicator", ":active"}, "backgroundColor (58, 58, 58, 0); "
     "borderColor (63, 77, 86, 150); borderWidths (0, 0, 2, 0); color (255, 255, 255, 255)"},
    {332, "any", {"main-menu", "tab-widget-content"}, "backgroundColor (58, 58, 58, 0); padding (15, 3, 3, 3)"},
};
// clang-format on

TEST(GameStyleSheet, RulesGivenInFullCarryExactlyTheirValues) {
  const GameSheet sheet;
  // Guards the table itself: a row lost in an edit would otherwise just mean one rule fewer being
  // checked. Adding or removing a row means changing this number too.
  ASSERT_EQ(std::size(kGivenRules), 126u);
  for (const GivenRule& given : kGivenRules) {
    // Puts the rule's order into each failure message inside the loop, since the checks alone do
    // not say which row they belong to.
    SCOPED_TRACE(given.order);
    const ClassRule& rule = sheet.Rule(given.order);
    // Fatal, because the next lines read levels[0]. A single level also means that the rule looks
    // only at the component itself.
    ASSERT_EQ(rule.levels.size(), 1u);
    EXPECT_EQ(WidgetName(rule.levels[0]), given.widget);
    EXPECT_EQ(rule.levels[0].classes, given.names);
    const std::map<std::string, std::string> slots = SplitSlots(given.slots);
    // Visits every property, not just those in the row, and this is what makes the comparison
    // exact: extra slots are found as well as missing ones. The callback takes member as auto
    // because each property type has its own pointer-to-member type.
    UI::ForEachStyleProperty([&](int index, auto member) {
      // member is a pointer to member, so it is applied to the plain pointer from get(). The slot
      // is taken by reference and nothing is copied.
      const auto& slot = rule.sheet.get()->*member;
      using Value = typename std::decay_t<decltype(slot)>::ValueType;
      const auto it = slots.find(kSlotNames[index]);
      if (it == slots.end()) {
        // The row does not mention this slot, so the rule must leave it alone. Rule 3, for
        // instance, may set color and nothing else.
        EXPECT_FALSE(slot.IsSet()) << kSlotNames[index];
      } else if (slot.IsSet()) {
        // Get() is reached only after IsSet() has said yes. The expected text is parsed into the
        // slot's own value type, so both sides compare as colours, arrays, numbers, names or
        // patches and not as strings.
        EXPECT_EQ(slot.Get(), Parse<Value>(it->second, sheet.rep)) << kSlotNames[index];
      } else {
        // The row promises a value that the rule lacks. The failure is recorded without reading
        // the slot, and the remaining slots are still visited.
        ADD_FAILURE() << kSlotNames[index] << " is unset";
      }
    });
  }
}

TEST(GameStyleSheet, CountsOfRulesNamesSlotsAndValues) {
  const GameSheet sheet;
  const std::vector<ClassRule>& rules = sheet.rep.GetClassRules();
  // Fatal, because the loop below reads orders 1 to 345 without a bounds check.
  ASSERT_EQ(rules.size(), kNumBuiltInRules + 345u);

  // Totals over all the rules. They catch a change in a rule that has no row in the table, though
  // they only tell that something moved and not which rule it was.
  std::set<std::string> names;
  std::map<std::string, int> byWidget, byState, byShape, slotsSet, colors, textures;
  std::set<int> fontSizes;
  // Six colours that occur often in the sheet, counted by exact equality. Since they differ from
  // each other, a slot adds to one of them at most; colours outside this list are not counted.
  const std::map<std::string, CVec4f> recurring = {
      {"white", MakeColor(255, 255, 255, 255)},      {"clear", MakeColor(0, 0, 0, 0)},
      {"light grey", MakeColor(214, 214, 214, 255)}, {"accent", MakeColor(130, 155, 175, 255)},
      {"grey", MakeColor(102, 102, 102, 255)},       {"muted blue", MakeColor(119, 144, 161, 255)}};
  for (int order = 1; order <= 345; ++order) {
    const ClassRule& rule = sheet.Rule(order);
    // The totals describe the first level only, so a rule with more levels has to stop the test
    // here.
    ASSERT_EQ(rule.levels.size(), 1u);
    const ClassRule::Level& level = rule.levels[0];
    ++byWidget[WidgetName(level)];
    // The empty check must come first, as back() may not be called on an empty list. Rule 1, which
    // has no classes at all, takes that path.
    const bool hasState = !level.classes.empty() && level.classes.back()[0] == ':';
    ++byState[hasState ? level.classes.back() : "none"];
    const std::size_t numNames = level.classes.size() - (hasState ? 1 : 0);
    // Describes the rule by number of names and presence of a state. {"button-dark", ":hover"}
    // counts as "1 and a state", {":active"} as "0 and a state", and an empty list as "0".
    ++byShape[std::to_string(numNames) + (hasState ? " and a state" : "")];
    for (std::size_t i = 0; i < numNames; ++i) {
      // A state is recognised only in the last place. One standing earlier would be counted as a
      // name and distort both the shapes and the set of names.
      EXPECT_NE(level.classes[i][0], ':') << order;
      names.insert(level.classes[i]);
    }
    UI::ForEachStyleProperty([&](int index, auto member) {
      const auto& slot = rule.sheet.get()->*member;
      // Returns from the callback only, so the walk goes on with the next property. Get() is
      // therefore not called on an unset slot.
      if (!slot.IsSet()) return;
      ++slotsSet[kSlotNames[index]];
      using Value = typename std::decay_t<decltype(slot)>::ValueType;
      // if constexpr is needed here because the callback is compiled once for each property type.
      // A plain if would also have to compile the colour comparison for fonts and the image access
      // for colours.
      if constexpr (std::is_same_v<Value, CVec4f>) {
        for (const auto& entry : recurring) {
          // Counts slots and not rules. Rule 214 has both backgroundColor and color at (0, 0, 0,
          // 0) and so adds two to "clear".
          if (slot.Get() == entry.second) ++colors[entry.first];
        }
      } else if constexpr (std::is_same_v<Value, UI::NinePatch>) {
        // Background and frame images share this type and are counted together, which is why the
        // texture totals add up to 28: 17 backgroundImage slots and 11 frameImage slots.
        ++textures[slot.Get().image];
      }
    });
    // A set, so it records which sizes occur and not how often; the number of uses is in slotsSet.
    if (rule.sheet->fontSize.IsSet()) fontSizes.insert(rule.sheet->fontSize.Get());
  }

  EXPECT_EQ(names.size(), 132u);
  // The numbers add up to 345, one for each rule. A change that only moves a rule from one widget
  // class to another alters two of them and leaves the sum as it is.
  EXPECT_EQ(byWidget, (std::map<std::string, int>{{"any", 159},
                                                  {"TextView", 75},
                                                  {"ImageView", 27},
                                                  {"Button", 22},
                                                  {"ToggleButton", 12},
                                                  {"CheckBox", 9},
                                                  {"Table", 8},
                                                  {"CTextInputField", 6},
                                                  {"List", 4},
                                                  {"DoubleSpinBox", 4},
                                                  {"ScrollBar", 4},
                                                  {"LayeredImageView", 3},
                                                  {"Slider", 3},
                                                  {"ScrollArea", 2},
                                                  {"Window", 2},
                                                  {"CLabel", 2},
                                                  {"GradientLegend", 1},
                                                  {"SpinBox", 1},
                                                  {"CComponent", 1}}));
  // The three states add up to 184, the same as the three "and a state" shapes below (173 + 4 +
  // 7). The key ":enabled" is absent: components in that state are served by the rules without a
  // state.
  EXPECT_EQ(byState, (std::map<std::string, int>{{":active", 77}, {":hover", 61}, {":disabled", 46}, {"none", 161}}));
  EXPECT_EQ(byShape, (std::map<std::string, int>{{"1", 141},
                                                 {"1 and a state", 173},
                                                 {"2", 13},
                                                 {"2 and a state", 4},
                                                 {"0", 7},
                                                 {"0 and a state", 7}}));
  // margin has no entry, because a key is created only when a set slot is counted. The first rule
  // to set a margin will make this comparison fail.
  EXPECT_EQ(slotsSet, (std::map<std::string, int>{{"color", 243},
                                                  {"backgroundColor", 190},
                                                  {"secondaryColor", 72},
                                                  {"padding", 55},
                                                  {"borderColor", 48},
                                                  {"tertiaryColor", 36},
                                                  {"borderWidths", 36},
                                                  {"fontSize", 20},
                                                  {"backgroundImage", 17},
                                                  {"frameImage", 11},
                                                  {"frameExtents", 11},
                                                  {"font", 6},
                                                  {"spacing", 1}}));
  EXPECT_EQ(fontSizes, (std::set<int>{12, 14, 16, 20, 22, 26}));
  EXPECT_EQ(colors, (std::map<std::string, int>{{"white", 114},
                                                {"clear", 67},
                                                {"light grey", 46},
                                                {"accent", 37},
                                                {"grey", 18},
                                                {"muted blue", 15}}));
  // The nine uses of the window mask are rules 165 to 173 and the seven of the window shadow are
  // rules 150 to 156, so adding a corner or edge rule changes these totals.
  EXPECT_EQ(textures, (std::map<std::string, int>{{"ui/window_mask.tga", 9},
                                                  {"ui/window_shadow.tga", 7},
                                                  {"ui/l1_window_shadow.tga", 2},
                                                  {"ui/construction_tooltip.tga", 2},
                                                  {"ui/special_opaque.tga", 1},
                                                  {"ui/vehicle_list_background.tga", 1},
                                                  {"ui/campaign/hint-icon.tga", 1},
                                                  {"ui/bulldozer_bar.tga", 1},
                                                  {"ui/menu_bar.tga", 1},
                                                  {"ui/l1_settings_window_shadow.tga", 1},
                                                  {"ui/l3_construction_edge.tga", 1},
                                                  {"ui/l3_construction_active.tga", 1}}));
}

TEST(GameStyleSheet, TitlesTakeTheBoldFontOfTheRegion) {
  // Builds the sheet once for each region, to show that the fonts are taken from the rep being
  // filled and are not fixed to the Latin names.
  for (UI::FontRegion region : {UI::FONT_REGION_LATIN, UI::FONT_REGION_KOREAN}) {
    StyleSheetRep rep(region);
    BuildGameStyleSheet(rep);
    std::map<int, std::string> fonts;
    // Starts after the built-in rules, so that a font set by one of those cannot enter the map.
    for (std::size_t i = kNumBuiltInRules; i < rep.GetClassRules().size(); ++i) {
      const StyleSheet& s = *rep.GetClassRules()[i].sheet;
      // Turns the index back into an order: index 147 becomes 147 - 5 + 1 = 143. The cast comes
      // first so that the arithmetic stays signed and fits the int key.
      if (s.font.IsSet()) fonts[static_cast<int>(i) - kNumBuiltInRules + 1] = s.font.Get();
    }
    const std::string& bold = rep.GetBoldFontName();
    const std::string& regular = rep.GetRegularFontName();
    // Comparing whole maps also proves that no other game rule sets a font. The six entries agree
    // with the count for "font" in the totals test.
    EXPECT_EQ(fonts, (std::map<int, std::string>{{143, bold},
                                                 {159, bold},
                                                 {275, regular},
                                                 {276, regular},
                                                 {343, bold},
                                                 {344, bold}}));
  }
}

// Two sheets are built side by side in one process, so anything the first build left behind in
// shared state would show up as a difference in the second.
TEST(GameStyleSheet, ASecondBuildGivesEqualRules) {
  const GameSheet first;
  const GameSheet second;
  const std::vector<ClassRule>& a = first.rep.GetClassRules();
  const std::vector<ClassRule>& b = second.rep.GetClassRules();
  // Fatal, because the loop indexes both lists with the length of the first. The loop starts at 0
  // and so compares the built-in rules as well.
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(a[i].levels, b[i].levels);
    // The values must be equal but the objects separate: if two sheets shared a StyleSheet,
    // changing one would change the other.
    EXPECT_NE(a[i].sheet.get(), b[i].sheet.get());
    UI::ForEachStyleProperty([&](int index, auto member) {
      // Compares the properties themselves and not their values, so no IsSet() check is needed
      // before it.
      EXPECT_TRUE(a[i].sheet.get()->*member == b[i].sheet.get()->*member) << kSlotNames[index];
    });
  }
}

// The game sheet's answers for one component (class list with the state last, widget class).
class GameSheetLookup : public testing::Test {
 protected:
  // Both template arguments are deduced from the property pointer, so tests just name a member of
  // StyleSheet. The result is null when no matching rule sets that property; tests dereference it
  // where they expect a value and compare with nullptr where they do not.
  template <class T, bool inherit>
  const T* Get(const Classes& classes, WidgetClass widget, UI::StyleProperty<T, inherit> StyleSheet::*property) {
    return m_sheet.rep.GetBestClassRuleValue(classes, UI::GetWidgetType(widget), property);
  }

  // googletest creates a new fixture object for each test, so each one gets a sheet of its own.
  // The pointers from Get are used while this member is alive.
  GameSheet m_sheet;
};

TEST_F(GameSheetLookup, ACheckBoxTakesItsTypedNamedRulesFirst) {
  const Classes enabled = {"check-box", ":enabled"};
  // Rules 17 and 19 both fit and set this slot, to (58, 58, 58) and (173, 173, 173). Rule 19 wins
  // because it also names the class.
  EXPECT_EQ(*Get(enabled, WidgetClass::CheckBox, &StyleSheet::secondaryColor), MakeColor(173, 173, 173, 255));
  EXPECT_EQ(*Get(enabled, WidgetClass::CheckBox, &StyleSheet::color), MakeColor(214, 214, 214, 255));
  EXPECT_EQ(*Get(enabled, WidgetClass::CheckBox, &StyleSheet::padding), UI::MakeInt4(1, 1, 1, 1));
  EXPECT_EQ(Get(enabled, WidgetClass::CheckBox, &StyleSheet::font), nullptr);

  const Classes active = {"check-box", ":active"};
  EXPECT_EQ(*Get(active, WidgetClass::CheckBox, &StyleSheet::secondaryColor), MakeColor(130, 155, 175, 255));
  // Rule 22 for check boxes and the untyped rule 25 fit equally well by class and state, with
  // (214, 214, 214) against white. The typed rule is preferred.
  EXPECT_EQ(*Get(active, WidgetClass::CheckBox, &StyleSheet::color), MakeColor(214, 214, 214, 255));
  // No check-box rule sets it: the built-in ":active" rule does.
  EXPECT_EQ(*Get(active, WidgetClass::CheckBox, &StyleSheet::tertiaryColor), MakeColor(130, 155, 175, 255));
  // Another widget with the class takes the untyped rule.
  EXPECT_EQ(*Get(active, WidgetClass::TextView, &StyleSheet::color), MakeColor(255, 255, 255, 255));
  // The padding of "check-box" comes from rule 19, which is bound to the CheckBox type, so a text
  // view with the same class gets none.
  EXPECT_EQ(Get(active, WidgetClass::TextView, &StyleSheet::padding), nullptr);

  // Without the class, the rules for the widget class alone.
  EXPECT_EQ(*Get({":enabled"}, WidgetClass::CheckBox, &StyleSheet::color), MakeColor(63, 77, 86, 255));
  // Rule 17 fits too and sets (58, 58, 58), but rule 18 also matches the state and takes
  // precedence.
  EXPECT_EQ(*Get({":active"}, WidgetClass::CheckBox, &StyleSheet::secondaryColor), MakeColor(130, 155, 175, 255));
}

TEST_F(GameSheetLookup, TablesSpaceTheirCellsAndStripeTheirRowsInTheirState) {
  EXPECT_EQ(*Get({":enabled"}, WidgetClass::Table, &StyleSheet::spacing), UI::MakeInt2(20, 2));
  // The winner is chosen for each property separately. Rules 307 and 308 also match this table but
  // set no spacing, so the search still arrives at rule 130, the one rule in the game sheet that
  // sets it.
  EXPECT_EQ(*Get({"main-menu", ":hover"}, WidgetClass::Table, &StyleSheet::spacing), UI::MakeInt2(20, 2));
  // Rule 308 asks for ":hover" alone. The component's additional class "main-menu" does not stop
  // it from matching.
  EXPECT_EQ(*Get({"main-menu", ":hover"}, WidgetClass::Table, &StyleSheet::secondaryColor),
            MakeColor(255, 255, 255, 20));
  EXPECT_EQ(*Get({":active"}, WidgetClass::Table, &StyleSheet::tertiaryColor), MakeColor(206, 233, 255, 75));
  EXPECT_EQ(Get({":enabled"}, WidgetClass::Table, &StyleSheet::margin), nullptr);
}

TEST_F(GameSheetLookup, InvisibleIsTransparentInEveryState) {
  for (const char* state : {":enabled", ":hover", ":active", ":disabled"}) {
    SCOPED_TRACE(state);
    // Rules 214 and 215 write (0, 0, 0, 0), which must equal a default-constructed CVec4f. Only
    // ":active" has a rule of its own in the table, with the same clear values; the states without
    // one rely on rule 214.
    EXPECT_EQ(*Get({"invisible", state}, WidgetClass::Button, &StyleSheet::backgroundColor), CVec4f());
    EXPECT_EQ(*Get({"invisible", state}, WidgetClass::Button, &StyleSheet::color), CVec4f());
  }
}

TEST_F(GameSheetLookup, TypedRulesApplyToTheirExactClassOnly) {
  const Classes achievement = {"main-menu", "achievement", ":enabled"};
  // The game sheet has a single rule typed CComponent. The pair of checks shows that it serves
  // plain components and is not a fallback for other widget classes.
  EXPECT_NE(Get(achievement, WidgetClass::CComponent, &StyleSheet::padding), nullptr);
  EXPECT_EQ(Get(achievement, WidgetClass::TextView, &StyleSheet::padding), nullptr);

  const Classes spinBox = {"spin-box", ":enabled"};
  EXPECT_EQ(*Get(spinBox, WidgetClass::Button, &StyleSheet::borderColor), 0.8f * MakeColor(214, 214, 214, 255));
  // Rule 320 gives the border to Button. A toggle button with the same class gets nothing from it,
  // so styles meant for both kinds need a rule for each, as rules 9 and 10 do for "text-button".
  EXPECT_EQ(Get(spinBox, WidgetClass::ToggleButton, &StyleSheet::borderColor), nullptr);

  // Every widget class has a type of its own, so no class's rules reach another.
  std::set<const std::type_info*> types;
  // Stores addresses, which remain valid because GetWidgetType returns a reference. The set drops
  // repeats, so it reaches full size only if no two widget classes share a type.
  for (const auto& entry : kWidgetNames) types.insert(&UI::GetWidgetType(entry.second));
  // Checks two things at once: the types are all different, and kWidgetNames leaves out no widget
  // class.
  EXPECT_EQ(types.size(), static_cast<std::size_t>(UI::kNumWidgetClasses));
}

TEST_F(GameSheetLookup, TwoNameRulesNeedBothNames) {
  EXPECT_EQ(*Get({"main-menu", "tab-widget-indicator", ":enabled"}, WidgetClass::CComponent, &StyleSheet::fontSize),
            16);
  // Rule 144 still matches a component with this one name but sets no fontSize. The 16 above comes
  // from rule 329, which needs "main-menu" as well.
  EXPECT_EQ(Get({"tab-widget-indicator", ":enabled"}, WidgetClass::CComponent, &StyleSheet::fontSize), nullptr);
  // The component lists its names in the opposite order to rule 331 and still matches, so the
  // order of names in a component does not matter. Rule 146 fits too, but with one name fewer it
  // loses.
  EXPECT_EQ(*Get({"tab-widget-indicator", "main-menu", ":active"}, WidgetClass::CComponent, &StyleSheet::borderColor),
            MakeColor(63, 77, 86, 150));
  // Without "main-menu" the two-name rules drop out and rule 146 supplies the colour. It also
  // beats rule 144, which sets the same border with alpha 0 but has no state.
  EXPECT_EQ(*Get({"tab-widget-indicator", ":active"}, WidgetClass::CComponent, &StyleSheet::borderColor),
            MakeColor(130, 155, 175, 255));
}

}  // namespace
