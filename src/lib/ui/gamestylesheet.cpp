/*
 * Holds the game's style rules as a compile-time table and copies them into a style store. In a
 * row each slot object, such as color or padding, is called like a function and yields a
 * SlotValue, which pairs the value with a pointer to the function that writes it. Two static
 * assertions walk the table, one for repeated selectors and one for nine-patch positions.
 * BuildGameStyleSheet then takes the rows in table order, turns each selector into a class list,
 * has the store add a record for it and lets every SlotValue write itself into that record.
 */
#include "lib/ui/gamestylesheet.h"

#include "lib/ui/style/classrule.h"
#include "lib/ui/style/stylesheet.h"
#include "lib/ui/style/stylesheetrep.h"
#include "lib/ui/widgettypes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

using UI::StyleSheet;
using W = UI::WidgetClass;

// A colour as the rules write it: four channels on 0..255, made with MakeColor; then
// scaled, alpha included, where a rule writes 0.9f * kAccent, or given another alpha
// where it writes kAccent.WithAlpha(0.25f).
struct Rgba {
  // Not explicit, so a rule can write a bare {95, 108, 117, 255} where a colour is expected. The
  // braces also make the compiler refuse a constant outside 0..255, because narrowing to eight
  // bits is an error in list initialisation.
  constexpr Rgba(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t alpha)
      : r(red), g(green), b(blue), a(alpha) {}
  // Returns a changed copy, so kAccent itself stays as it is. The argument is on the scale of the
  // finished colour's w component, not on 0..255; 0.0f counts as a replacement too, since only
  // negative values mean none.
  constexpr Rgba WithAlpha(float replaced) const {
    Rgba c = *this;
    c.alphaOverride = replaced;
    return c;
  }
  // Conversion waits until a rule is written into its record; until then the table holds the
  // channels and the two modifiers as written.
  CVec4f Make() const {
    CVec4f c = scale * UI::MakeColor(r, g, b, a);
    // Comes after the scaling, so a replaced alpha is not scaled: 0.9f * kAccent.WithAlpha(0.25f)
    // scales red, green and blue by 0.9 and still ends with w at 0.25.
    if (alphaOverride >= 0.0f) c.w = alphaOverride;
    return c;
  }

  std::uint8_t r, g, b, a;
  // Starts at 1, so a colour without a factor passes through the multiplication in Make unchanged.
  float scale = 1.0f;
  float alphaOverride = -1.0f;  // none while negative
};
// Multiplies into the scale already there instead of replacing it, so 0.5f * (0.9f * kAccent)
// carries 0.45. The colour comes by value, which leaves the named constant untouched. The factor
// goes on the left.
constexpr Rgba operator*(float s, Rgba c) {
  c.scale *= s;
  return c;
}

constexpr Rgba kWhite = {255, 255, 255, 255};
// All four channels are zero. Some rows write {255, 255, 255, 0} instead: that has zero alpha as
// well but keeps white channels, so the two are different values and replacing one by the other
// changes the record.
constexpr Rgba kClear = {0, 0, 0, 0};
constexpr Rgba kLightGrey = {214, 214, 214, 255};  // ordinary text
// Many rows repeat these three channels with another alpha, such as {130, 155, 175, 200}. Those
// are written out in full, so a new accent colour has to be entered there as well as here.
constexpr Rgba kAccent = {130, 155, 175, 255};     // active backgrounds, hovered text
constexpr Rgba kGrey = {102, 102, 102, 255};       // disabled text
constexpr Rgba kMutedBlue = {119, 144, 161, 255};  // disabled text on dark buttons

// Stands for a choice between the store's two fonts, not for a font file; the real name is looked
// up in FontSlot::Set, which has the store at hand when the rule is applied.
enum FontName { kRegularFont, kBoldFont };

// One slot that a rule sets, with its value; set() writes it into the rule's record.
// Only the fields of the slot's kind are used.
struct SlotValue {
  // A plain function pointer is a constant, so a SlotValue fits into the constexpr table. The
  // kinds of slot share this signature, which lets the loop in BuildGameStyleSheet call it without
  // knowing the kind. It must not be null, because that loop does not test it.
  void (*set)(const SlotValue& value, const UI::StyleSheetRep& rep, StyleSheet& sheet);
  // Needs an initialiser, because Rgba has no default constructor and the slot kinds create a
  // SlotValue from the function pointer alone. That is also why kClear has to be declared above
  // this struct.
  Rgba color = kClear;
  std::array<int, 4> ints{};  // four-int values; spacing uses the first two, fontSize the first
  // Null for every kind but the nine-patch, and NinePatchesAreOrdered relies on that to tell which
  // values have positions to check. Only the pointer is kept, so the name must be a string that
  // outlives the table, as a literal does.
  const char* image = nullptr;
  // Columns from left to right, with the rows in y built the same way: four values bound three
  // bands. {0, 8, 24, 32} gives the bands 0 to 8, 8 to 24 and 24 to 32.
  std::array<int, 4> x{};  // nine-patch positions
  std::array<int, 4> y{};
  FontName font = kRegularFont;
};
using Slots = std::initializer_list<SlotValue>;

// The kinds of slot, over the record member they write.
template <auto member>
struct ColorSlot {
  // Runs at compile time when a row of the table is built. color(kWhite), for example, gives a
  // SlotValue whose set points at ColorSlot<&StyleSheet::color>::Set and whose colour is kWhite;
  // the other fields keep their defaults and are not read by this Set.
  constexpr SlotValue operator()(Rgba c) const {
    SlotValue v{&Set};
    v.color = c;
    return v;
  }
  // The member is a template argument, so each slot has a Set of its own and the address alone
  // says which field to write. The store parameter is unnamed because a colour needs nothing from
  // it; it is there to match the shared signature.
  static void Set(const SlotValue& v, const UI::StyleSheetRep&, StyleSheet& s) { s.*member = v.color.Make(); }
};
// Covers the slots made of four side values, in the order top, right, bottom, left.
// borderWidths(0, 0, 2, 0) therefore gives a width to the bottom side only, and padding(2, 3, 3,
// 20) puts 20 on the left. Swapped arguments still compile, since all four are plain ints, so the
// order needs care.
template <auto member>
struct Int4Slot {
  constexpr SlotValue operator()(int top, int right, int bottom, int left) const {
    SlotValue v{&Set};
    v.ints = {top, right, bottom, left};
    return v;
  }
  static void Set(const SlotValue& v, const UI::StyleSheetRep&, StyleSheet& s) {
    s.*member = UI::MakeInt4(v.ints[0], v.ints[1], v.ints[2], v.ints[3]);
  }
};
// Describes an image cut into three columns and three rows by four positions on each axis. Equal
// neighbours make an empty band: {0, 8, 16, 16} has no third band, and window-shadow-top-left uses
// it on both axes to leave out the right column and the bottom row of the shadow image. Positions
// must not decrease, and a static assertion below enforces that for the table.
template <auto member>
struct NinePatchSlot {
  constexpr SlotValue operator()(const char* image, std::array<int, 4> x, std::array<int, 4> y) const {
    SlotValue v{&Set};
    v.image = image;
    v.x = x;
    v.y = y;
    return v;
  }
  static void Set(const SlotValue& v, const UI::StyleSheetRep&, StyleSheet& s) {
    s.*member = UI::NinePatch(v.image, v.x, v.y);
  }
};
// The one kind of slot whose final value depends on the store. The row can hold only a FontName,
// and Set asks the store for the matching name when the rule is applied.
struct FontSlot {
  constexpr SlotValue operator()(FontName name) const {
    SlotValue v{&Set};
    v.font = name;
    return v;
  }
  static void Set(const SlotValue& v, const UI::StyleSheetRep& rep, StyleSheet& s) {
    // Read at this moment, so the store's two font names have to be set before BuildGameStyleSheet
    // runs. Any value other than kBoldFont falls to the regular name, so a third FontName would
    // silently be regular until a case is added here.
    s.font = v.font == kBoldFont ? rep.GetBoldFontName() : rep.GetRegularFontName();
  }
};
// Uses only ints[0]; the other three stay 0 and are not read back. The number goes into the record
// as written, without scaling at this point.
struct FontSizeSlot {
  constexpr SlotValue operator()(int size) const {
    SlotValue v{&Set};
    v.ints[0] = size;
    return v;
  }
  static void Set(const SlotValue& v, const UI::StyleSheetRep&, StyleSheet& s) { s.fontSize = v.ints[0]; }
};
// Takes horizontal before vertical and keeps them in ints[0] and ints[1]. The W::Table rule with
// spacing(20, 2) thus hands MakeInt2 the pair 20, 2.
struct SpacingSlot {
  constexpr SlotValue operator()(int horizontal, int vertical) const {
    SlotValue v{&Set};
    v.ints[0] = horizontal;
    v.ints[1] = vertical;
    return v;
  }
  static void Set(const SlotValue& v, const UI::StyleSheetRep&, StyleSheet& s) {
    s.spacing = UI::MakeInt2(v.ints[0], v.ints[1]);
  }
};

// The slots as the rules name them, in record order (no rule sets margin).
constexpr ColorSlot<&StyleSheet::backgroundColor> backgroundColor{};
// The slot objects carry no data; calling one is what creates a SlotValue, so a row reads like a
// list of properties. A new slot needs an object here, built on the kind that fits the type of its
// record member, and then works in the rows and in BuildGameStyleSheet without further code.
constexpr ColorSlot<&StyleSheet::secondaryColor> secondaryColor{};
constexpr ColorSlot<&StyleSheet::tertiaryColor> tertiaryColor{};
constexpr NinePatchSlot<&StyleSheet::backgroundImage> backgroundImage{};
constexpr ColorSlot<&StyleSheet::borderColor> borderColor{};
constexpr Int4Slot<&StyleSheet::borderWidths> borderWidths{};
constexpr ColorSlot<&StyleSheet::color> color{};
constexpr FontSlot font{};
constexpr FontSizeSlot fontSize{};
constexpr SpacingSlot spacing{};
constexpr Int4Slot<&StyleSheet::padding> padding{};
constexpr NinePatchSlot<&StyleSheet::frameImage> frameImage{};
// Goes with frameImage: every row that sets one of them sets the other too. The order is top,
// right, bottom, left again, so window-shadow-top-left, with (4, 0, 0, 4), has 4 on the top and
// left and 0 on the other two sides.
constexpr Int4Slot<&StyleSheet::frameExtents> frameExtents{};

// The numbers index kStateNames, so the two lists must keep the same order: kHover is 1 and finds
// ":hover". kNoState has to stay at 0 with its null name, and a new state needs an entry in both.
// A rule has room for one state.
enum State { kNoState, kHover, kActive, kDisabled };
// The names include the colon, because ClassList passes a state to the store as one more class
// name. The null is never turned into a string; ClassList skips kNoState.
const char* const kStateNames[] = {nullptr, ":hover", ":active", ":disabled"};

// An empty optional, so a row reads the same with or without a widget class. It sends
// BuildGameStyleSheet to the AddStyleSheet overload that takes only the class list.
constexpr std::optional<W> kAny = std::nullopt;

// One rule: the widget class it is limited to (kAny for every widget), its style
// class names (the unused ones null), its state and the slots it sets.
struct Rule {
  // Part of the selector: rows for W::Button and W::ToggleButton with the same names and state are
  // two rules. That is why the twins need a row each, even when they share one record.
  std::optional<W> widget;
  // A row that gives one name or none leaves the rest null through aggregate initialisation. With
  // {} the rule has no class name, as in the row {W::Table, {}, kHover, ...}. SelectorHash and
  // ClassList loop over whatever is here, but SameSelector names the two elements one by one, so a
  // longer array needs a change there.
  std::array<const char*, 2> names;
  State state;
  // Only a view of a constant array. A row that names a shared record copies the view, so the twin
  // rows point at one array and an edit to the record reaches both. The array lives as long as the
  // constant it initialises, so shared records belong at namespace scope like the table; an array
  // local to a function would be gone before the rows are read.
  Slots slots;
};

// Records that a rule for UI::Button shares with its twin for UI::ToggleButton.
constexpr Slots kTextButton = {backgroundColor(kWhite), borderColor({95, 108, 117, 255}), borderWidths(1, 1, 1, 1),
                               color({60, 77, 87, 255}), padding(1, 1, 1, 1)};
// Sets no border widths and no padding; an active rule built from this record says nothing about
// those slots and gives colours alone.
constexpr Slots kTextButtonActive = {backgroundColor({130, 155, 175, 200}), borderColor({76, 82, 80, 255}),
                                     color(kWhite)};
// Differs from kTextButton in its background and border colours and in the padding, which is 4 on
// the right and left instead of 1.
constexpr Slots kThirdLevelTextButton = {backgroundColor({240, 240, 240, 255}), borderColor({160, 170, 178, 255}),
                                         borderWidths(1, 1, 1, 1), color({60, 77, 87, 255}), padding(1, 4, 1, 4)};
// Has the same values as kTextButtonActive but is a separate array, so a change to one does not
// reach the other kind of button.
constexpr Slots kThirdLevelTextButtonActive = {backgroundColor({130, 155, 175, 200}), borderColor({76, 82, 80, 255}),
                                               color(kWhite)};
// The border colour is white at alpha 30 here and at alpha 60 in the hover record, while the
// widths appear only here and in the active record. The hover rules therefore change colours
// alone.
constexpr Slots kGameMenuOptionButton = {backgroundColor(kClear), borderColor({255, 255, 255, 30}),
                                         borderWidths(1, 1, 1, 1), color(kLightGrey), padding(2, 6, 2, 6)};
constexpr Slots kGameMenuOptionButtonHover = {backgroundColor({255, 255, 255, 20}), borderColor({255, 255, 255, 60}),
                                              color(kWhite)};
// Repeats the border widths of the normal record with the same numbers, so a change of the width
// has to be made in both places.
constexpr Slots kGameMenuOptionButtonActive = {backgroundColor({130, 155, 175, 200}), borderColor(kAccent),
                                               borderWidths(1, 1, 1, 1), color(kWhite)};
// Belongs to the Button and ToggleButton rows; the size and colour of the label come from the
// TextView rows for the same class name, main-menu-button-big.
constexpr Slots kMainMenuButtonBig = {backgroundColor(kClear), font(kRegularFont), padding(10, 20, 10, 20)};
// The bottom border is 2 wide but has alpha 0. The active record gives the same width with
// kAccent, so a button that becomes active changes the colour of a line whose width was already
// set, and not the width.
constexpr Slots kMainMenuOptionButton = {backgroundColor(kClear), borderColor({255, 255, 255, 0}),
                                         borderWidths(0, 0, 2, 0), padding(4, 10, 4, 10)};
// Sets the background alone, at alpha 15; the label's hover colour comes from the TextView row for
// main-menu-option-button.
constexpr Slots kMainMenuOptionButtonHover = {backgroundColor({255, 255, 255, 15})};
// Unlike the other active records in this group, the background stays clear and the accent colour
// goes to the bottom line.
constexpr Slots kMainMenuOptionButtonActive = {backgroundColor(kClear), borderColor(kAccent), borderWidths(0, 0, 2, 0)};
// Repeats the clear background of the normal record; the grey of a disabled label comes from the
// TextView row for main-menu-option-button.
constexpr Slots kMainMenuOptionButtonDisabled = {backgroundColor(kClear)};

// Every rule, in the order the store takes them (later rules win ties between equally
// specific ones). A row reads as its rule: widget class, class names, state, slots;
// {W::CheckBox, {"check-box"}, kHover, {secondaryColor(kAccent)}} limits the rule to
// check boxes with the class "check-box" while hovered and sets one slot.
// clang-format off
constexpr Rule kRules[] = {
    // Legends.
    {W::GradientLegend, {}, kNoState, {tertiaryColor({0, 0, 0, 255})}},

    // The debug button and plain transparency.
    {W::Button, {"debug-special-button"}, kNoState,
     {backgroundColor({0, 0, 0, 10}), borderWidths(0, 0, 0, 0), color({255, 255, 255, 10})}},
    {W::Button, {"debug-special-button"}, kHover, {color({255, 255, 255, 20})}},
    {W::Button, {"debug-special-button"}, kActive, {backgroundColor({0, 0, 0, 20}), color({255, 255, 255, 20})}},
    {W::TextView, {"debug-special-button"}, kNoState, {backgroundColor(kClear), color({255, 255, 255, 10})}},
    {W::TextView, {"debug-special-button"}, kHover, {color({255, 255, 255, 20})}},
    {W::TextView, {"debug-special-button"}, kActive, {color({255, 255, 255, 20})}},
    {kAny, {"transparent"}, kNoState, {backgroundColor(kClear)}},

    // Bordered text buttons.
    {W::Button, {"text-button"}, kNoState, kTextButton},
    {W::ToggleButton, {"text-button"}, kNoState, kTextButton},
    {W::Button, {"text-button"}, kActive, kTextButtonActive},
    {W::ToggleButton, {"text-button"}, kActive, kTextButtonActive},
    {W::Button, {"third-level-text-button"}, kNoState, kThirdLevelTextButton},
    {W::ToggleButton, {"third-level-text-button"}, kNoState, kThirdLevelTextButton},
    {W::Button, {"third-level-text-button"}, kActive, kThirdLevelTextButtonActive},
    {W::ToggleButton, {"third-level-text-button"}, kActive, kThirdLevelTextButtonActive},

    // Check boxes.
    {W::CheckBox, {}, kNoState,
     {backgroundColor({255, 255, 255, 0}), secondaryColor({58, 58, 58, 255}), color({63, 77, 86, 255}),
      padding(1, 1, 1, 1)}},
    {W::CheckBox, {}, kActive,
     {backgroundColor({255, 255, 255, 0}), secondaryColor(kAccent), color({63, 77, 86, 255})}},
    {W::CheckBox, {"check-box"}, kNoState,
     {backgroundColor({255, 255, 255, 0}), secondaryColor({173, 173, 173, 255}), color(kLightGrey),
      padding(1, 1, 1, 1)}},
    {W::CheckBox, {"check-box"}, kDisabled, {secondaryColor({127, 127, 127, 255})}},
    {W::CheckBox, {"check-box"}, kHover, {secondaryColor(kAccent)}},
    {W::CheckBox, {"check-box"}, kActive,
     {backgroundColor({255, 255, 255, 0}), secondaryColor(kAccent), color(kLightGrey)}},
    {kAny, {"check-box"}, kNoState, {color(kLightGrey)}},
    {kAny, {"check-box"}, kHover, {color(kAccent)}},
    {kAny, {"check-box"}, kActive, {color(kWhite)}},
    {W::CheckBox, {"on-off"}, kNoState,
     {backgroundColor({255, 255, 255, 0}), secondaryColor({173, 173, 173, 255}), color(kLightGrey),
      padding(1, 1, 1, 1)}},
    {W::CheckBox, {"on-off"}, kHover, {secondaryColor(kAccent), color(kWhite)}},
    {W::CheckBox, {"on-off"}, kActive, {secondaryColor(kAccent), color(kWhite)}},

    // Tinted and masked images.
    {W::ImageView, {"color-image"}, kNoState, {color(kWhite)}},
    {W::ImageView, {"color-image"}, kDisabled, {color({199, 198, 200, 127})}},
    {W::ImageView, {"color-image"}, kHover, {color({191, 191, 191, 255})}},
    {W::ImageView, {"color-image"}, kActive, {color(kWhite)}},
    {W::ImageView, {"color-mask-image"}, kDisabled, {color({199, 198, 200, 127})}},
    {W::ImageView, {"color-mask-image"}, kActive, {color(kWhite)}},
    {W::ImageView, {"accept-mask-image"}, kNoState, {color({96, 176, 76, 255})}},
    {W::ImageView, {"accept-mask-image"}, kHover, {color({136, 206, 106, 255})}},
    {W::ImageView, {"cancel-mask-image"}, kNoState, {color({200, 64, 64, 255})}},
    {W::ImageView, {"cancel-mask-image"}, kHover, {color({235, 104, 104, 255})}},
    {W::LayeredImageView, {"scroll-mask-image"}, kNoState,
     {secondaryColor(kClear), tertiaryColor(kClear), color({255, 255, 255, 150})}},
    {W::LayeredImageView, {"scroll-mask-image"}, kHover,
     {secondaryColor({255, 255, 255, 100}), tertiaryColor(kClear), color(kWhite)}},
    {W::LayeredImageView, {"scroll-mask-image"}, kActive,
     {secondaryColor(kAccent), tertiaryColor({255, 255, 255, 50}), color(kWhite)}},

    // Buttons on dark backgrounds.
    {kAny, {"special-opaque-50"}, kNoState,
     {frameImage("ui/special_opaque.tga", {0, 16, 48, 64}, {0, 16, 48, 64}), frameExtents(16, 16, 16, 16)}},
    {kAny, {"button-light"}, kNoState,
     {backgroundColor({255, 255, 255, 30}), secondaryColor({255, 255, 255, 20}), tertiaryColor({255, 255, 255, 50}),
      color(kWhite)}},
    {kAny, {"button-dark"}, kNoState,
     {backgroundColor(kClear), secondaryColor({255, 255, 255, 0}), tertiaryColor({255, 255, 255, 30}),
      color(kLightGrey)}},
    {kAny, {"finances-button"}, kNoState,
     {backgroundColor(kClear), secondaryColor({255, 255, 255, 0}), tertiaryColor({255, 255, 255, 30}),
      borderColor({255, 255, 255, 30}), borderWidths(0, 0, 1, 0), color(kLightGrey), padding(2, 5, 2, 5)}},
    {kAny, {"main-big-button-dark"}, kNoState,
     {backgroundColor(kClear), secondaryColor({255, 255, 255, 0}), tertiaryColor({255, 255, 255, 30}),
      color(kLightGrey), padding(8, 12, 8, 12)}},
    {kAny, {"main-medium-button-dark"}, kNoState,
     {backgroundColor(kClear), secondaryColor({255, 255, 255, 0}), tertiaryColor({255, 255, 255, 30}),
      color(kLightGrey), padding(5, 8, 5, 8)}},
    {kAny, {"main-button-dark"}, kNoState,
     {backgroundColor(kClear), secondaryColor({255, 255, 255, 0}), tertiaryColor({255, 255, 255, 30}),
      color(kLightGrey), padding(3, 5, 3, 5)}},
    {kAny, {"button-light"}, kDisabled, {color(kMutedBlue)}},
    {kAny, {"button-dark"}, kDisabled, {color(kMutedBlue)}},
    {kAny, {"finances-button"}, kDisabled, {color(kGrey)}},
    {kAny, {"main-button-dark"}, kDisabled, {color(kMutedBlue)}},
    {kAny, {"main-big-button-dark"}, kDisabled, {color(kMutedBlue)}},
    {kAny, {"main-medium-button-dark"}, kDisabled, {color(kMutedBlue)}},
    {kAny, {"button-light"}, kHover,
     {backgroundColor({255, 255, 255, 60}), secondaryColor({255, 255, 255, 100}), color(kWhite)}},
    {kAny, {"button-dark"}, kHover,
     {backgroundColor({255, 255, 255, 20}), secondaryColor({255, 255, 255, 100}), color(kLightGrey)}},
    {kAny, {"finances-button"}, kHover,
     {backgroundColor({255, 255, 255, 20}), secondaryColor({255, 255, 255, 100}), color(kWhite)}},
    {kAny, {"main-big-button-dark"}, kHover,
     {backgroundColor({255, 255, 255, 20}), secondaryColor({255, 255, 255, 100}), color(kLightGrey)}},
    {kAny, {"main-medium-button-dark"}, kHover,
     {backgroundColor({255, 255, 255, 20}), secondaryColor({255, 255, 255, 100}), color(kLightGrey)}},
    {kAny, {"main-button-dark"}, kHover,
     {backgroundColor({255, 255, 255, 20}), secondaryColor({255, 255, 255, 100}), color(kLightGrey)}},
    {kAny, {"finances-button"}, kActive,
     {backgroundColor({130, 155, 175, 200}), secondaryColor({255, 255, 255, 50}), tertiaryColor(kClear),
      color(kWhite)}},
    {kAny, {"button-light"}, kActive,
     {backgroundColor(kAccent), secondaryColor({255, 255, 255, 50}), tertiaryColor(kClear), color(kWhite)}},
    {kAny, {"button-dark"}, kActive,
     {backgroundColor(kAccent), secondaryColor({255, 255, 255, 50}), tertiaryColor({255, 255, 255, 0}), color(kWhite)}},
    {kAny, {"main-big-button-dark"}, kActive,
     {backgroundColor(0.9f * kAccent), secondaryColor({255, 255, 255, 50}), tertiaryColor({255, 255, 255, 0}),
      color(kWhite)}},
    {kAny, {"main-medium-button-dark"}, kActive,
     {backgroundColor(0.9f * kAccent), secondaryColor({255, 255, 255, 50}), tertiaryColor({255, 255, 255, 0}),
      color(kWhite)}},
    {kAny, {"main-button-dark"}, kActive,
     {backgroundColor(0.9f * kAccent), secondaryColor({255, 255, 255, 50}), tertiaryColor({255, 255, 255, 0}),
      color(kWhite)}},
    {kAny, {"main-component-dark"}, kNoState,
     {backgroundColor({0, 0, 0, 100}), secondaryColor({255, 255, 255, 0}), tertiaryColor({255, 255, 255, 30}),
      borderColor({255, 255, 255, 20}), borderWidths(1, 1, 1, 1), color(kLightGrey)}},
    {kAny, {"main-component-dark"}, kDisabled, {color(kGrey)}},
    {kAny, {"main-component-dark"}, kHover,
     {backgroundColor({255, 255, 255, 20}), secondaryColor({255, 255, 255, 100})}},
    {kAny, {"main-component-dark"}, kActive,
     {backgroundColor({130, 155, 175, 200}), secondaryColor({255, 255, 255, 50}), tertiaryColor(kClear),
      borderColor(kAccent), color(kWhite)}},
    {kAny, {"build-button"}, kNoState,
     {backgroundColor({255, 255, 255, 0}), secondaryColor({255, 255, 255, 0}), tertiaryColor({255, 255, 255, 30})}},
    {kAny, {"build-accept-button"}, kNoState,
     {backgroundColor({96, 176, 76, 255}), secondaryColor({255, 255, 255, 0}), tertiaryColor({255, 255, 255, 30})}},
    {kAny, {"bulldoze-confirm-button"}, kNoState,
     {backgroundColor({96, 176, 76, 255}), secondaryColor({255, 255, 255, 0}), tertiaryColor({255, 255, 255, 30})}},
    {kAny, {"bulldoze-cancel-button"}, kNoState,
     {backgroundColor({200, 64, 64, 255}), secondaryColor({255, 255, 255, 0}), tertiaryColor({255, 255, 255, 30})}},
    {kAny, {"build-cancel-button"}, kNoState,
     {backgroundColor({200, 64, 64, 255}), secondaryColor({255, 255, 255, 0}), tertiaryColor({255, 255, 255, 30})}},
    {kAny, {"build-button"}, kDisabled,
     {backgroundColor({255, 255, 255, 20}), secondaryColor({255, 255, 255, 0}), color(kMutedBlue)}},
    {kAny, {"build-accept-button"}, kDisabled,
     {backgroundColor({96, 176, 76, 100}), secondaryColor({255, 255, 255, 0}), color(kMutedBlue)}},
    {kAny, {"bulldoze-confirm-button"}, kDisabled,
     {backgroundColor({96, 176, 76, 100}), secondaryColor({255, 255, 255, 0}), color(kMutedBlue)}},
    {kAny, {"bulldoze-cancel-button"}, kDisabled,
     {backgroundColor({200, 64, 64, 100}), secondaryColor({255, 255, 255, 0}), color(kMutedBlue)}},
    {kAny, {"build-cancel-button"}, kDisabled,
     {backgroundColor({200, 64, 64, 100}), secondaryColor({255, 255, 255, 0}), color(kMutedBlue)}},
    {kAny, {"build-button"}, kHover, {backgroundColor({255, 255, 255, 30}), secondaryColor({255, 255, 255, 60})}},
    {kAny, {"build-accept-button"}, kHover,
     {backgroundColor({136, 206, 106, 255}), secondaryColor({255, 255, 255, 60})}},
    {kAny, {"bulldoze-confirm-button"}, kHover,
     {backgroundColor({136, 206, 106, 255}), secondaryColor({255, 255, 255, 60})}},
    {kAny, {"bulldoze-cancel-button"}, kHover,
     {backgroundColor({235, 104, 104, 255}), secondaryColor({255, 255, 255, 60})}},
    {kAny, {"build-cancel-button"}, kHover,
     {backgroundColor({235, 104, 104, 255}), secondaryColor({255, 255, 255, 60})}},
    {kAny, {"build-button"}, kActive,
     {backgroundColor({130, 155, 175, 200}), secondaryColor({255, 255, 255, 100}), tertiaryColor(kClear),
      color(kWhite)}},
    {kAny, {"build-accept-button"}, kActive,
     {backgroundColor({76, 146, 56, 255}), secondaryColor({255, 255, 255, 100}), tertiaryColor(kClear), color(kWhite)}},
    {kAny, {"bulldoze-confirm-button"}, kActive,
     {backgroundColor({76, 146, 56, 255}), secondaryColor({255, 255, 255, 100}), tertiaryColor(kClear), color(kWhite)}},
    {kAny, {"bulldoze-cancel-button"}, kActive,
     {backgroundColor({170, 44, 44, 255}), secondaryColor({255, 255, 255, 100}), tertiaryColor(kClear), color(kWhite)}},
    {kAny, {"build-cancel-button"}, kActive,
     {backgroundColor({170, 44, 44, 255}), secondaryColor({255, 255, 255, 100}), tertiaryColor(kClear), color(kWhite)}},
    {kAny, {"campaign-button"}, kNoState,
     {backgroundColor(kClear), secondaryColor({255, 255, 255, 0}), tertiaryColor({255, 255, 255, 30}),
      borderColor({255, 255, 255, 50}), borderWidths(1, 1, 1, 1), color(kWhite), padding(4, 10, 4, 10)}},
    {kAny, {"campaign-button"}, kDisabled, {color(kMutedBlue)}},
    {kAny, {"campaign-button"}, kHover,
     {backgroundColor({255, 255, 255, 20}), secondaryColor({255, 255, 255, 100}), borderColor(kAccent), color(kWhite)}},
    {kAny, {"campaign-button"}, kActive,
     {backgroundColor({130, 155, 175, 200}), secondaryColor({255, 255, 255, 50}), tertiaryColor(kClear),
      borderColor(kAccent), borderWidths(1, 1, 1, 1), color(kWhite)}},

    // The labels of those buttons.
    {W::TextView, {"button-light"}, kNoState, {backgroundColor(kClear), color(kWhite), padding(0, 2, 0, 3)}},
    {W::TextView, {"button-dark"}, kNoState, {backgroundColor(kClear), color(kWhite), padding(0, 2, 0, 3)}},
    {W::TextView, {"main-button-dark"}, kNoState, {backgroundColor(kClear), color(kLightGrey), padding(0, 2, 0, 3)}},
    {W::TextView, {"main-big-button-dark"}, kNoState,
     {backgroundColor(kClear), color(kLightGrey), fontSize(20), padding(0, 4, 0, 4)}},
    {W::TextView, {"main-medium-button-dark"}, kNoState,
     {backgroundColor(kClear), color(kLightGrey), fontSize(16), padding(0, 3, 0, 3)}},
    {W::TextView, {"button-light"}, kDisabled, {color({128, 128, 128, 255})}},
    {W::TextView, {"button-dark"}, kDisabled, {color({128, 128, 128, 255})}},
    {W::TextView, {"main-button-dark"}, kDisabled, {color(kMutedBlue)}},
    {W::TextView, {"main-big-button-dark"}, kDisabled, {color(kMutedBlue)}},
    {W::TextView, {"main-medium-button-dark"}, kDisabled, {color(kMutedBlue)}},
    {W::TextView, {"button-light"}, kHover, {backgroundColor(kClear)}},
    {W::TextView, {"button-dark"}, kHover, {backgroundColor(kClear), color(kWhite)}},
    {W::TextView, {"main-button-dark"}, kHover, {color(kWhite)}},
    {W::TextView, {"main-big-button-dark"}, kHover, {color(kWhite)}},
    {W::TextView, {"main-medium-button-dark"}, kHover, {color(kWhite)}},
    {W::TextView, {"button-light"}, kActive, {backgroundColor(kClear)}},
    {W::TextView, {"button-dark"}, kActive, {backgroundColor(kClear), color(kWhite)}},
    {W::TextView, {"main-button-dark"}, kActive, {color(kWhite)}},
    {W::TextView, {"main-big-button-dark"}, kActive, {color(kWhite)}},
    {W::TextView, {"main-medium-button-dark"}, kActive, {color(kWhite)}},

    // Colour samples, bordered containers, warnings, list and table items, fields.
    {kAny, {"color-sample"}, kNoState, {borderColor({0, 0, 0, 150}), borderWidths(1, 1, 1, 1)}},
    {W::List, {"list-with-border"}, kNoState,
     {secondaryColor({255, 255, 255, 10}), borderColor({0, 0, 0, 80}), borderWidths(1, 1, 1, 1), padding(1, 1, 1, 1)}},
    {W::ScrollArea, {"scroll-area-with-border"}, kNoState, {borderColor({0, 0, 0, 80}), borderWidths(1, 1, 1, 1)}},
    {W::Table, {"table-with-border"}, kNoState,
     {borderColor({0, 0, 0, 80}), borderWidths(1, 1, 1, 1), padding(1, 1, 1, 1)}},
    {W::TextView, {"vehicle-warning"}, kNoState, {color({240, 190, 60, 255}), padding(2, 2, 2, 2)}},
    {W::TextView, {"intel-hd-warning"}, kNoState, {color({240, 190, 60, 255})}},
    {kAny, {"vehicle-list-item"}, kNoState,
     {backgroundColor({126, 127, 128, 200}),
      backgroundImage("ui/vehicle_list_background.tga", {0, 0, 100, 100}, {0, 0, 10, 10})}},
    {kAny, {"game-menu-list-item"}, kActive, {backgroundColor({130, 155, 175, 200}), color(kWhite)}},
    {kAny, {"main-menu-list-item"}, kActive, {backgroundColor(kAccent), color(kWhite)}},
    {kAny, {"combo-box-list-item"}, kActive, {backgroundColor(kAccent), color(kWhite)}},
    {kAny, {"main-menu-table-item"}, kHover, {backgroundColor({255, 255, 255, 20}), color(kWhite)}},
    {W::ImageView, {"main-menu-table-item"}, kHover, {color(kAccent)}},
    {kAny, {"game-menu-table-item"}, kActive, {backgroundColor({130, 155, 175, 200}), color(kWhite)}},
    {kAny, {"main-menu-table-item"}, kActive, {backgroundColor({130, 155, 175, 200}), color(kWhite)}},
    {W::ImageView, {"main-menu-table-item"}, kActive, {color(kWhite)}},
    {W::Table, {}, kNoState, {spacing(20, 2)}},
    {W::CTextInputField, {}, kNoState, {backgroundColor(kWhite), borderWidths(1, 1, 1, 1), padding(1, 1, 1, 1)}},
    {W::DoubleSpinBox, {}, kNoState, {backgroundColor(kWhite), borderWidths(1, 1, 1, 1), padding(0, 1, 0, 1)}},

    // Overlay labels, messages and dialog titles.
    {W::TextView, {"overlay-label"}, kNoState, {backgroundColor({0, 0, 0, 150}), color(kWhite), padding(2, 4, 2, 4)}},
    {W::TextView, {"overlay-label"}, kActive, {backgroundColor(kClear), color(kWhite)}},
    {W::TextView, {"error-message"}, kNoState, {color({230, 80, 80, 255})}},
    {W::TextView, {"warning-message"}, kNoState, {color({240, 190, 60, 255})}},
    {W::TextView, {"success-message"}, kNoState, {color({120, 200, 100, 255})}},
    {W::TextView, {"task-message"}, kNoState, {color(kLightGrey), fontSize(14)}},
    {W::TextView, {"hint-message"}, kNoState,
     {backgroundColor({190, 202, 214, 255}),
      backgroundImage("ui/campaign/hint-icon.tga", {0, 11, 11, 11}, {0, 18, 18, 18}), color({190, 202, 214, 255}),
      fontSize(12), padding(2, 3, 3, 20)}},
    {kAny, {"error-list-item"}, kNoState, {backgroundColor(kClear), padding(2, 4, 2, 4)}},
    {kAny, {"error-list-item"}, kHover, {backgroundColor({255, 255, 255, 20}), color(kWhite)}},
    {kAny, {"error-list-item"}, kActive, {backgroundColor({130, 155, 175, 200}), color(kWhite)}},
    {W::TextView, {"dialog-title"}, kNoState, {color(kWhite), font(kBoldFont), fontSize(20)}},

    // Tabs and windows.
    {kAny, {"tab-widget-indicator"}, kNoState,
     {borderColor({130, 155, 175, 0}), borderWidths(0, 0, 2, 0), color(kLightGrey), padding(3, 3, 3, 3)}},
    {kAny, {"tab-widget-indicator"}, kHover, {color(kAccent)}},
    {kAny, {"tab-widget-indicator"}, kActive,
     {backgroundColor({255, 255, 255, 0}), borderColor(kAccent), borderWidths(0, 0, 2, 0), color(kWhite)}},
    {kAny, {"tab-widget-content"}, kNoState, {backgroundColor({255, 255, 255, 0}), padding(10, 0, 0, 0)}},
    {W::Window, {}, kNoState,
     {frameImage("ui/l1_window_shadow.tga", {0, 16, 48, 64}, {0, 16, 48, 64}), frameExtents(16, 16, 16, 16)}},
    {W::Window, {}, kActive, {backgroundColor({255, 255, 255, 150})}},

    // Window shadows, title bars and the close button.
    {kAny, {"window-shadow"}, kNoState,
     {frameImage("ui/window_shadow.tga", {0, 8, 24, 32}, {0, 8, 24, 32}), frameExtents(4, 4, 4, 4)}},
    {kAny, {"window-shadow-top-left"}, kNoState,
     {frameImage("ui/window_shadow.tga", {0, 8, 16, 16}, {0, 8, 16, 16}), frameExtents(4, 0, 0, 4)}},
    {kAny, {"window-shadow-top-right"}, kNoState,
     {frameImage("ui/window_shadow.tga", {16, 16, 24, 32}, {0, 8, 16, 16}), frameExtents(4, 4, 0, 0)}},
    {kAny, {"window-shadow-top"}, kNoState,
     {frameImage("ui/window_shadow.tga", {16, 16, 16, 16}, {0, 8, 16, 16}), frameExtents(4, 0, 0, 0)}},
    {kAny, {"window-shadow-bottom-left"}, kNoState,
     {frameImage("ui/window_shadow.tga", {0, 8, 16, 16}, {16, 16, 24, 32}), frameExtents(0, 0, 4, 4)}},
    {kAny, {"window-shadow-bottom-right"}, kNoState,
     {frameImage("ui/window_shadow.tga", {16, 16, 24, 32}, {16, 16, 24, 32}), frameExtents(0, 4, 4, 0)}},
    {kAny, {"window-shadow-right-bottom-left"}, kNoState,
     {frameImage("ui/window_shadow.tga", {0, 8, 24, 32}, {16, 16, 24, 32}), frameExtents(0, 4, 4, 4)}},
    {kAny, {"window-title-bar"}, kNoState, {color(0.9f * kLightGrey)}},
    {kAny, {"window-title-bar-focus"}, kNoState, {color(kWhite)}},
    {W::TextView, {"window-title"}, kNoState, {font(kBoldFont), fontSize(14)}},
    {kAny, {"window-title-input"}, kNoState, {backgroundColor(kWhite), color({85, 85, 85, 255})}},
    {W::ImageView, {"window-close"}, kNoState, {color(kWhite)}},
    {W::ImageView, {"window-close"}, kHover, {backgroundColor({190, 5, 5, 255}), color(kWhite)}},
    {W::ImageView, {"window-close"}, kActive, {backgroundColor({190, 75, 75, 255}), color(kWhite)}},

    // Window content and masks, popups, third-level panels and the in-game buttons.
    {kAny, {"window-content"}, kNoState, {backgroundColor(kClear), color(kLightGrey), padding(5, 5, 5, 5)}},
    {kAny, {"window-mask"}, kNoState, {backgroundImage("ui/window_mask.tga", {0, 3, 13, 16}, {0, 3, 13, 16})}},
    {kAny, {"window-mask-top"}, kNoState, {backgroundImage("ui/window_mask.tga", {0, 3, 13, 16}, {0, 3, 8, 8})}},
    {kAny, {"window-mask-right"}, kNoState, {backgroundImage("ui/window_mask.tga", {8, 8, 13, 16}, {0, 3, 13, 16})}},
    {kAny, {"window-mask-bottom"}, kNoState, {backgroundImage("ui/window_mask.tga", {0, 3, 13, 16}, {8, 8, 13, 16})}},
    {kAny, {"window-mask-left"}, kNoState, {backgroundImage("ui/window_mask.tga", {0, 3, 8, 8}, {0, 3, 13, 16})}},
    {kAny, {"window-mask-top-left"}, kNoState, {backgroundImage("ui/window_mask.tga", {0, 3, 8, 8}, {0, 3, 8, 8})}},
    {kAny, {"window-mask-top-right"}, kNoState, {backgroundImage("ui/window_mask.tga", {8, 8, 13, 16}, {0, 3, 8, 8})}},
    {kAny, {"window-mask-bottom-left"}, kNoState,
     {backgroundImage("ui/window_mask.tga", {0, 3, 8, 8}, {8, 8, 13, 16})}},
    {kAny, {"window-mask-bottom-right"}, kNoState,
     {backgroundImage("ui/window_mask.tga", {8, 8, 13, 16}, {8, 8, 13, 16})}},
    {kAny, {"bulldozer-bar"}, kNoState,
     {backgroundColor({241, 229, 50, 255}),
      backgroundImage("ui/bulldozer_bar.tga", {0, 5, 1115, 1120}, {0, 10, 20, 40})}},
    {kAny, {"window-title-bar", "error-dialog"}, kNoState,
     {backgroundColor({150, 40, 40, 255}), color(0.935f * kLightGrey)}},
    {kAny, {"window-title-bar-focus", "error-dialog"}, kNoState, {backgroundColor({190, 50, 50, 255}), color(kWhite)}},
    {kAny, {"popup"}, kNoState,
     {backgroundColor({35, 35, 35, 230}), borderColor({60, 60, 60, 250}), borderWidths(1, 1, 1, 1), color(kLightGrey),
      padding(3, 3, 3, 3), frameImage("ui/l1_window_shadow.tga", {0, 16, 48, 64}, {0, 16, 48, 64}),
      frameExtents(16, 16, 16, 16)}},
    {kAny, {"third-level"}, kNoState, {backgroundColor({255, 255, 255, 235}), color({58, 58, 58, 255})}},
    {kAny, {"third-level-content"}, kNoState, {backgroundColor(kClear), padding(5, 5, 5, 5)}},
    {kAny, {"third-level-background"}, kNoState,
     {backgroundColor(kWhite), backgroundImage("ui/menu_bar.tga", {0, 23, 27, 50}, {0, 10, 20, 80})}},
    {kAny, {"third-level-params"}, kNoState,
     {backgroundColor({255, 255, 255, 0}),
      frameImage("ui/l1_settings_window_shadow.tga", {0, 16, 48, 64}, {0, 16, 48, 64}), frameExtents(16, 16, 16, 16)}},
    {kAny, {"third-level-params-title-bar"}, kNoState,
     {backgroundColor({235, 235, 235, 255}), color({58, 58, 58, 255}), padding(3, 5, 3, 5)}},
    {kAny, {"third-level-params-content"}, kNoState, {backgroundColor(kWhite), padding(5, 5, 5, 5)}},
    {kAny, {"different"}, kNoState, {color({240, 190, 60, 255})}},
    {kAny, {"construction-menu-indicator"}, kNoState, {backgroundColor(kClear), padding(3, 3, 3, 3)}},
    {kAny, {"construction-menu-indicator"}, kDisabled, {color({255, 255, 255, 80})}},
    {kAny, {"construction-menu-indicator"}, kHover, {color(kWhite)}},
    {kAny, {"construction-menu-indicator"}, kActive, {backgroundColor(0.9f * kAccent), color(kWhite)}},
    {kAny, {"construction-menu-indicator-background"}, kNoState, {backgroundColor({0, 0, 0, 80})}},
    {kAny, {"construction-menu-indicator-background"}, kHover, {backgroundColor({255, 255, 255, 40})}},
    {kAny, {"construction-menu-indicator-background"}, kActive, {backgroundColor({130, 155, 175, 150})}},
    {kAny, {"stats-button"}, kNoState, {backgroundColor(kClear), secondaryColor({255, 255, 255, 0})}},
    {kAny, {"stats-button"}, kDisabled, {color(kGrey)}},
    {kAny, {"stats-button"}, kHover, {color(kWhite)}},
    {kAny, {"stats-button"}, kActive, {backgroundColor(kClear), color(kWhite)}},
    {kAny, {"stats-button", "color-image"}, kNoState, {color(kWhite)}},
    {kAny, {"gamespeed-button"}, kNoState, {backgroundColor(kClear), secondaryColor({255, 255, 255, 0})}},
    {kAny, {"gamespeed-button"}, kDisabled, {color(kGrey)}},
    {kAny, {"gamespeed-button"}, kHover, {color(kWhite)}},
    {kAny, {"gamespeed-button"}, kActive, {color(kWhite)}},
    {kAny, {"gamespeed-button-background"}, kNoState, {backgroundColor({0, 0, 0, 80})}},
    {kAny, {"gamespeed-button-background"}, kHover, {backgroundColor({255, 255, 255, 30})}},
    {kAny, {"gamespeed-button-background"}, kActive, {backgroundColor({130, 155, 175, 150})}},
    {kAny, {"message-button"}, kNoState, {backgroundColor(kClear), secondaryColor({255, 255, 255, 0})}},
    {kAny, {"message-button"}, kDisabled, {color(kGrey)}},
    {kAny, {"message-button"}, kHover, {color(kWhite)}},
    {kAny, {"message-button"}, kActive, {backgroundColor(0.9f * kAccent), color(kWhite)}},
    {kAny, {"warnings-component"}, kNoState, {backgroundColor({0, 0, 0, 120}), padding(2, 2, 2, 2)}},
    {kAny, {"simple-button"}, kNoState, {backgroundColor(kClear), color(kLightGrey)}},
    {kAny, {"simple-button"}, kDisabled, {backgroundColor(kClear), color({150, 150, 150, 255})}},
    {kAny, {"simple-button"}, kHover, {backgroundColor(kClear), color(kAccent)}},
    {kAny, {"simple-button"}, kActive, {backgroundColor(kClear), color(kWhite)}},
    {kAny, {"message-button", "color-image"}, kNoState, {color(kWhite)}},
    {kAny, {"invisible"}, kNoState, {backgroundColor(kClear), color(kClear)}},
    {kAny, {"invisible"}, kActive, {backgroundColor(kClear), color(kClear)}},

    // Construction, in-game menu, bulldozer, zone tables and loading screens.
    {W::ImageView, {"construction"}, kNoState, {backgroundColor({255, 255, 255, 0})}},
    {W::ImageView, {"construction"}, kDisabled, {color({255, 255, 255, 100})}},
    {W::ImageView, {"construction"}, kHover,
     {backgroundColor({217, 237, 253, 230}),
      backgroundImage("ui/l3_construction_edge.tga", {0, 50, 50, 100}, {0, 50, 50, 100}), color(kWhite)}},
    {W::ImageView, {"construction"}, kActive,
     {backgroundColor({217, 237, 253, 230}),
      backgroundImage("ui/l3_construction_active.tga", {0, 50, 50, 100}, {0, 50, 50, 100}), color(kWhite)}},
    {kAny, {"ingame-menu-button"}, kNoState, {backgroundColor(kClear)}},
    {kAny, {"ingame-menu-button"}, kDisabled, {color({255, 255, 255, 100})}},
    {kAny, {"ingame-menu-button"}, kHover, {backgroundColor({255, 255, 255, 30}), color(kWhite)}},
    {kAny, {"ingame-menu-button"}, kActive, {backgroundColor(0.9f * kAccent), color(kWhite)}},
    {kAny, {"bulldozer"}, kNoState, {backgroundColor(kClear)}},
    {kAny, {"bulldozer"}, kDisabled, {color({255, 255, 255, 100})}},
    {kAny, {"bulldozer"}, kHover, {backgroundColor({241, 229, 50, 100}), color(kWhite)}},
    {kAny, {"bulldozer"}, kActive, {backgroundColor({241, 229, 50, 255}), color({58, 58, 58, 255})}},
    {kAny, {"construction-info"}, kNoState,
     {backgroundColor({235, 235, 255, 200}),
      backgroundImage("ui/construction_tooltip.tga", {0, 50, 50, 100}, {0, 1, 18, 19}), color(kLightGrey),
      padding(5, 5, 5, 5)}},
    {kAny, {"construction-tooltip"}, kNoState,
     {backgroundColor({235, 235, 255, 200}),
      backgroundImage("ui/construction_tooltip.tga", {0, 50, 50, 100}, {0, 1, 18, 19}), color(kLightGrey),
      padding(5, 8, 5, 10)}},
    {W::Table, {"residential"}, kNoState, {secondaryColor({93, 170, 70, 40}), tertiaryColor({93, 170, 70, 20})}},
    {W::Table, {"commercial"}, kNoState, {secondaryColor({70, 120, 200, 40}), tertiaryColor({70, 120, 200, 20})}},
    {W::Table, {"industrial"}, kNoState, {secondaryColor({220, 180, 40, 40}), tertiaryColor({220, 180, 40, 20})}},
    {W::TextView, {"loading-screen"}, kNoState, {color(kWhite), fontSize(22)}},
    {W::TextView, {"loading-screen-mission"}, kNoState, {color(kWhite), fontSize(26)}},
    {W::TextView, {"loading-screen-tip"}, kNoState, {color(kLightGrey), fontSize(16)}},
    {W::TextView, {"campaign-finished"}, kNoState, {color(kWhite), fontSize(26)}},

    // Missions and tasks.
    {kAny, {"mission-panel"}, kNoState, {backgroundColor({0, 0, 0, 150}), padding(5, 5, 5, 5)}},
    {kAny, {"mission-panel-task"}, kNoState, {color(kLightGrey), padding(2, 5, 2, 5)}},
    {kAny, {"mission-panel-task-button"}, kNoState, {backgroundColor(kClear)}},
    {kAny, {"mission-panel-task-button"}, kHover, {backgroundColor({255, 255, 255, 20}), color(kWhite)}},
    {kAny, {"mission-panel-task-button"}, kActive, {backgroundColor({130, 155, 175, 200}), color(kWhite)}},
    {W::List, {"task-select"}, kNoState,
     {backgroundColor(kClear), secondaryColor({255, 255, 255, 10}), tertiaryColor({0, 0, 0, 5}),
      borderColor({255, 255, 255, 20}), borderWidths(0, 0, 0, 1)}},
    {W::TextView, {"task-select-button", "task-active"}, kNoState, {color(kWhite)}},
    {W::TextView, {"task-select-button", "task-active"}, kActive, {backgroundColor(kClear), color(kWhite)}},
    {W::TextView, {"task-select-button", "task-completed"}, kNoState, {color({120, 200, 100, 255})}},
    {W::TextView, {"task-select-button", "task-completed"}, kActive, {backgroundColor(kClear), color(kWhite)}},
    {W::TextView, {"task-select-button"}, kNoState, {color(kLightGrey), padding(3, 5, 3, 5)}},
    {W::TextView, {"task-select-button"}, kHover, {color(kAccent)}},
    {W::TextView, {"task-select-button"}, kActive, {backgroundColor(kClear), color(kWhite)}},
    {W::TextView, {"task-select-button"}, kDisabled, {color(kGrey)}},
    {W::TextView, {"game-menu", "achievement-title"}, kNoState, {color(kWhite), fontSize(14)}},
    {W::TextView, {"game-menu", "achievement-desc"}, kNoState, {color(kMutedBlue)}},

    // Game menu options, fields and sliders; table headers.
    {W::Button, {"game-menu-option-button"}, kNoState, kGameMenuOptionButton},
    {W::ToggleButton, {"game-menu-option-button"}, kNoState, kGameMenuOptionButton},
    {W::Button, {"game-menu-option-button"}, kHover, kGameMenuOptionButtonHover},
    {W::ToggleButton, {"game-menu-option-button"}, kHover, kGameMenuOptionButtonHover},
    {W::Button, {"game-menu-option-button"}, kActive, kGameMenuOptionButtonActive},
    {W::ToggleButton, {"game-menu-option-button"}, kActive, kGameMenuOptionButtonActive},
    {W::CTextInputField, {"game-menu"}, kNoState, {backgroundColor({34, 34, 34, 255}), color(kLightGrey)}},
    {W::CTextInputField, {"game-menu"}, kDisabled, {color(kGrey)}},
    {W::CTextInputField, {"editor-menu"}, kActive, {borderColor(kAccent)}},
    {W::DoubleSpinBox, {"game-menu"}, kNoState, {backgroundColor({34, 34, 34, 255}), color(kLightGrey)}},
    {W::DoubleSpinBox, {"game-menu"}, kDisabled, {color(kGrey)}},
    {W::DoubleSpinBox, {"editor-menu"}, kActive, {borderColor(kAccent)}},
    {W::Slider, {"slider"}, kNoState, {backgroundColor(kClear)}},
    {W::Slider, {"slider"}, kDisabled, {color(kGrey)}},
    {W::Slider, {"editor-menu"}, kActive, {backgroundColor(kAccent.WithAlpha(0.25f))}},
    {kAny, {"table-header"}, kNoState,
     {backgroundColor({0, 0, 0, 60}), secondaryColor({255, 255, 255, 10}), color(kLightGrey), padding(2, 4, 2, 4)}},
    {kAny, {"table-header"}, kHover, {backgroundColor({255, 255, 255, 20}), color(kWhite)}},
    {kAny, {"table-header"}, kActive, {backgroundColor(kAccent), color(kWhite)}},

    // The main menu.
    {W::TextView, {"main-menu-button-big"}, kNoState, {color(kWhite), fontSize(26)}},
    {W::TextView, {"main-menu-button-big"}, kHover, {color(kAccent)}},
    {W::TextView, {"main-menu-button-big"}, kActive, {color(kWhite)}},
    {W::TextView, {"main-menu-button-big"}, kDisabled, {color(kGrey)}},
    {W::Button, {"main-menu-button-big"}, kNoState, kMainMenuButtonBig},
    {W::ToggleButton, {"main-menu-button-big"}, kNoState, kMainMenuButtonBig},
    {W::TextView, {"main-menu-option-button"}, kNoState, {color(kLightGrey), fontSize(16)}},
    {W::TextView, {"main-menu-option-button"}, kHover, {color(kAccent)}},
    {W::TextView, {"main-menu-option-button"}, kActive, {color(kWhite)}},
    {W::TextView, {"main-menu-option-button"}, kDisabled, {color(kGrey)}},
    {W::Button, {"main-menu-option-button"}, kNoState, kMainMenuOptionButton},
    {W::ToggleButton, {"main-menu-option-button"}, kNoState, kMainMenuOptionButton},
    {W::Button, {"main-menu-option-button"}, kHover, kMainMenuOptionButtonHover},
    {W::ToggleButton, {"main-menu-option-button"}, kHover, kMainMenuOptionButtonHover},
    {W::Button, {"main-menu-option-button"}, kActive, kMainMenuOptionButtonActive},
    {W::ToggleButton, {"main-menu-option-button"}, kActive, kMainMenuOptionButtonActive},
    {W::Button, {"main-menu-option-button"}, kDisabled, kMainMenuOptionButtonDisabled},
    {W::ToggleButton, {"main-menu-option-button"}, kDisabled, kMainMenuOptionButtonDisabled},
    {W::CLabel, {"main-menu-label"}, kNoState, {color(kWhite)}},
    {W::CLabel, {"main-menu-label"}, kDisabled, {color(kGrey)}},
    {kAny, {"main-menu-guide"}, kNoState,
     {backgroundColor({0, 0, 0, 100}), color(kLightGrey), padding(10, 10, 10, 10)}},
    {W::Button, {"main-menu-guide"}, kNoState,
     {backgroundColor(kClear), borderColor({255, 255, 255, 40}), borderWidths(1, 1, 1, 1)}},
    {W::Button, {"main-menu-guide"}, kHover,
     {backgroundColor({255, 255, 255, 20}), borderColor(kAccent), borderWidths(1, 1, 1, 1), color(kAccent)}},
    {W::Button, {"main-menu-guide"}, kActive,
     {backgroundColor(kAccent), borderColor(kAccent), borderWidths(1, 1, 1, 1), color(kWhite)}},
    {W::TextView, {"main-menu"}, kNoState, {color(kLightGrey)}},
    {W::TextView, {"main-menu"}, kDisabled, {color(kGrey)}},
    {W::TextView, {"main-menu"}, kHover, {color(kAccent)}},
    {W::TextView, {"main-menu"}, kActive, {color(kWhite)}},
    {W::TextView, {"main-menu-link"}, kNoState, {color(kAccent)}},
    {W::TextView, {"main-menu-link"}, kDisabled, {color(kGrey)}},
    {W::TextView, {"main-menu-link"}, kHover, {color(kWhite)}},
    {W::TextView, {"main-menu-link"}, kActive, {color(0.9f * kAccent)}},
    {W::CTextInputField, {"main-menu"}, kNoState,
     {backgroundColor({34, 34, 34, 255}), borderColor({255, 255, 255, 20}), color(kLightGrey)}},
    {W::CTextInputField, {"main-menu"}, kDisabled, {color(kGrey)}},
    {W::ScrollArea, {"main-menu"}, kNoState, {backgroundColor({0, 0, 0, 25}), color(kLightGrey)}},
    {W::List, {"main-menu"}, kNoState,
     {backgroundColor({0, 0, 0, 25}), borderColor({0, 0, 0, 50}), borderWidths(1, 1, 1, 1), color(kLightGrey),
      padding(1, 1, 1, 1)}},
    {W::Table, {"main-menu"}, kNoState,
     {backgroundColor({0, 0, 0, 25}), borderColor({0, 0, 0, 50}), borderWidths(1, 1, 1, 1), color(kLightGrey),
      padding(1, 1, 1, 1)}},
    {W::Table, {}, kHover, {secondaryColor({255, 255, 255, 20}), tertiaryColor({255, 255, 255, 20})}},
    {W::Table, {}, kActive, {secondaryColor({206, 233, 255, 75}), tertiaryColor({206, 233, 255, 75})}},
    {W::TextView, {"main-subtitle"}, kNoState, {color(kLightGrey), fontSize(20)}},

    // Scroll bars, spin boxes and scenario buttons.
    {W::ScrollBar, {}, kNoState, {backgroundColor({50, 50, 50, 255}), secondaryColor({100, 100, 100, 255})}},
    {W::ScrollBar, {}, kDisabled, {backgroundColor({50, 50, 50, 255}), secondaryColor({75, 75, 75, 255})}},
    {W::ScrollBar, {}, kHover, {backgroundColor({50, 50, 50, 255}), secondaryColor({100, 100, 100, 255})}},
    {W::ScrollBar, {}, kActive, {backgroundColor({50, 50, 50, 255}), secondaryColor({100, 100, 100, 255})}},
    {W::ImageView, {"scroll-bar-button"}, kNoState, {backgroundColor({50, 50, 50, 255})}},
    {W::ImageView, {"scroll-bar-button"}, kDisabled, {backgroundColor({50, 50, 50, 255})}},
    {W::ImageView, {"scroll-bar-button"}, kHover, {backgroundColor({65, 65, 65, 255})}},
    {W::ImageView, {"scroll-bar-button"}, kActive, {backgroundColor({65, 65, 65, 255})}},
    {W::SpinBox, {"spin-box"}, kNoState, {backgroundColor({132, 132, 132, 100}), color(kLightGrey)}},
    {W::Button, {"spin-box"}, kNoState, {borderColor(0.8f * kLightGrey), color(kLightGrey)}},
    {W::Button, {"spin-box"}, kDisabled, {borderColor(kGrey), color(kGrey)}},
    {W::Button, {"spin-box"}, kHover, {borderColor(0.9f * kWhite), color(kWhite)}},
    {W::Button, {"spin-box"}, kActive, {backgroundColor(kAccent), borderColor(kWhite), color(kWhite)}},
    {W::TextView, {"spin-box"}, kNoState, {color(kLightGrey), padding(0, 5, 0, 6)}},
    {W::ImageView, {"scenario-button"}, kNoState, {color({255, 255, 255, 200})}},
    {W::ImageView, {"scenario-button"}, kDisabled, {color({255, 255, 255, 80})}},
    {W::ImageView, {"scenario-button"}, kHover, {backgroundColor({255, 255, 255, 30}), color(kWhite)}},
    {W::ImageView, {"scenario-button"}, kActive, {backgroundColor(kClear), color(kWhite)}},

    // Main menu tabs, missions, achievements and credits.
    {kAny, {"main-menu", "tab-widget-indicator"}, kNoState,
     {borderColor({63, 77, 86, 0}), borderWidths(0, 0, 2, 0), fontSize(16), padding(5, 5, 5, 5)}},
    {kAny, {"main-menu", "tab-widget-indicator"}, kHover, {color({200, 200, 200, 255})}},
    {kAny, {"main-menu", "tab-widget-indicator"}, kActive,
     {backgroundColor({58, 58, 58, 0}), borderColor({63, 77, 86, 150}), borderWidths(0, 0, 2, 0), color(kWhite)}},
    {kAny, {"main-menu", "tab-widget-content"}, kNoState, {backgroundColor({58, 58, 58, 0}), padding(15, 3, 3, 3)}},
    {W::List, {"mission-select"}, kNoState,
     {backgroundColor({0, 0, 0, 60}), secondaryColor({255, 255, 255, 10}), borderColor({0, 0, 0, 80}),
      borderWidths(1, 1, 1, 1)}},
    {W::TextView, {"mission-select-button"}, kNoState, {color(kLightGrey), padding(3, 6, 3, 6)}},
    {W::TextView, {"mission-select-button"}, kHover, {color(kAccent)}},
    {W::TextView, {"mission-select-button"}, kActive, {backgroundColor(kClear), color(kWhite)}},
    {W::TextView, {"mission-select-button"}, kDisabled, {color(kGrey)}},
    {kAny, {"mission-content-box"}, kNoState, {backgroundColor({0, 0, 0, 100}), padding(10, 10, 10, 10)}},
    {kAny, {"mission-title"}, kNoState, {color(kWhite), fontSize(20)}},
    {W::TextView, {"main-menu", "achievement-title"}, kNoState, {color(kWhite), fontSize(16)}},
    {W::TextView, {"main-menu", "achievement-desc"}, kNoState, {color(kLightGrey)}},
    {W::CComponent, {"main-menu", "achievement"}, kNoState,
     {backgroundColor({0, 0, 0, 50}), borderColor({255, 255, 255, 20}), borderWidths(0, 0, 1, 0), padding(5, 5, 5, 5)}},
    {W::TextView, {"credits-header-1"}, kNoState, {color(kWhite), font(kBoldFont), fontSize(22)}},
    {W::TextView, {"credits-header-2"}, kNoState, {color(kAccent), font(kBoldFont), fontSize(16)}},
    {W::TextView, {"credits-name"}, kNoState, {color(kLightGrey), fontSize(14)}},
};
// clang-format on

constexpr bool SameName(const char* a, const char* b) {
  // A null stands for an unused name. Two nulls are equal and a null never equals a string, not
  // even an empty one; the return also keeps the loop below from reading through a null pointer.
  if (a == nullptr || b == nullptr) return a == b;
  // Written out because the comparison has to run inside a static assertion, where std::strcmp
  // cannot be used. The loop stops at the first difference or at the end of a, so it cannot run
  // past either string: popup against popups stops with a terminator facing an s, and the last
  // comparison gives false.
  while (*a != '\0' && *a == *b) {
    ++a;
    ++b;
  }
  return *a == *b;
}

// Two selectors are the same when widget class, state and both names agree. Two empty optionals
// compare equal, so two kAny rules can collide, while kAny and a given class never do. Names are
// compared place by place, so the same two names in the other order count as another selector. The
// slots play no part.
constexpr bool SameSelector(const Rule& a, const Rule& b) {
  return a.widget == b.widget && a.state == b.state && SameName(a.names[0], b.names[0]) &&
         SameName(a.names[1], b.names[1]);
}

// FNV-1a over the selector, so that only rules with equal hashes need comparing.
constexpr std::uint64_t SelectorHash(const Rule& rule) {
  // Unsigned arithmetic wraps by definition, which the multiplication in mix relies on; a signed
  // overflow would not be allowed in a constant expression. Each mix depends on the result so far,
  // so the order of the calls is part of the hash.
  std::uint64_t hash = 14695981039346656037u;
  auto mix = [&hash](std::uint64_t byte) { hash = (hash ^ byte) * 1099511628211u; };
  // The shift by one keeps 0 free for kAny, so a widget class numbered 0 feeds in 1 and does not
  // hash like a rule for every widget.
  mix(rule.widget ? static_cast<std::uint64_t>(*rule.widget) + 1 : 0);
  mix(rule.state);
  for (const char* name : rule.names) {
    // The cast matters where char is signed: without it a byte above 127 would widen to a value
    // with all its upper bits set. A null name gives no turns of the loop, so a rule may leave
    // names unused.
    for (const char* c = name; c != nullptr && *c != '\0'; ++c) mix(static_cast<unsigned char>(*c));
    // Closes each name. Without it the pairs "ab", "c" and "a", "bc" would feed in the same bytes.
    // A null and an empty name still hash alike, and SameName tells them apart afterwards.
    mix(0);
  }
  return hash;
}

// The store refuses a second rule with a selector it has; say so when the table is built.
constexpr bool SelectorsAreDistinct() {
  // Taken from the table itself, so adding or removing a row needs no count to be updated.
  constexpr std::size_t kNumRules = std::size(kRules);
  // The braces are needed: before C++20 a constexpr function may not declare a variable without
  // initialising it.
  std::array<std::uint64_t, kNumRules> hashes{};
  // Each selector is hashed once, before the pairs are compared. The pair loop then mostly
  // compares two integers, which keeps the number of evaluation steps down; compilers limit how
  // many a constant expression may take.
  for (std::size_t i = 0; i < kNumRules; ++i) hashes[i] = SelectorHash(kRules[i]);
  for (std::size_t i = 0; i < kNumRules; ++i) {
    // Starts behind i, so each pair is met once and a rule is not compared with itself, which
    // would report a duplicate at once.
    for (std::size_t j = i + 1; j < kNumRules; ++j) {
      // Equal selectors always have equal hashes, so no duplicate slips through the first test.
      // Different selectors may share a hash by chance, and then SameSelector decides, so a
      // collision costs one longer comparison and cannot fail the build.
      if (hashes[i] == hashes[j] && SameSelector(kRules[i], kRules[j])) return false;
    }
  }
  return true;
}
// Fails the build when a new row repeats the widget class, names and state of another row; the
// slots of both then belong in one row. Rows that differ in state alone, such as the ones for
// W::ScrollBar, pass.
static_assert(SelectorsAreDistinct(), "two rules of the game style sheet have the same selector");

// Equal neighbours pass, since some pieces have empty bands: {16, 16, 24, 32} is accepted, while
// {0, 24, 8, 32} fails at 24 <= 8.
constexpr bool Ascending(const std::array<int, 4>& p) { return p[0] <= p[1] && p[1] <= p[2] && p[2] <= p[3]; }

// A nine-patch's positions never decrease.
constexpr bool NinePatchesAreOrdered() {
  // Only the rows are walked, so a shared record is checked through the rules that use it; one
  // that no row names would go unchecked.
  for (const Rule& rule : kRules) {
    for (const SlotValue& value : rule.slots) {
      // Values of the other kinds have a null image and are passed over. Their positions are all 0
      // and would pass in any case, but the test states which kind is meant.
      if (value.image != nullptr && !(Ascending(value.x) && Ascending(value.y))) return false;
    }
  }
  return true;
}
// Catches a mistyped position at compile time. It checks the order alone: whether the last
// position fits the size of the image is not known here.
static_assert(NinePatchesAreOrdered(), "a nine-patch of the game style sheet has decreasing positions");

// The names of the rule's selector level, the state name last.
std::vector<std::string> ClassList(const Rule& rule) {
  // For the row {kAny, {"main-menu", "tab-widget-indicator"}, kHover, ...} the result is
  // main-menu, tab-widget-indicator, :hover. A row with {} and kNoState, such as the first
  // W::Window row, gives an empty list, and then the widget class is all that selects.
  std::vector<std::string> classes;
  for (const char* name : rule.names) {
    if (name != nullptr) classes.emplace_back(name);
  }
  // The test is needed: kStateNames holds a null for kNoState, and building a std::string from a
  // null pointer is undefined.
  if (rule.state != kNoState) classes.emplace_back(kStateNames[rule.state]);
  return classes;
}

}  // namespace

// Meant to be called once for a store: a second call on the same one would offer it every selector
// again. The rows go in from top to bottom, so moving a row can change which of two equally
// specific rules applies.
void BuildGameStyleSheet(UI::StyleSheetRep& rep) {
  for (const Rule& rule : kRules) {
    const std::vector<std::string> classes = ClassList(rule);
    // The reference matters, because the slots have to be written into the store's own record; a
    // copy would be filled and thrown away. It is used only until the next rule is added, so the
    // code does not depend on records staying in place.
    StyleSheet& sheet =
        rule.widget ? rep.AddStyleSheet(UI::GetWidgetType(*rule.widget), classes) : rep.AddStyleSheet(classes);
    // Slots are written in the order of the row, each through its own function pointer. A slot
    // that the row does not list is not touched, so it keeps what the new record had. If a row
    // listed the same slot twice, the later value would stand.
    for (const SlotValue& value : rule.slots) value.set(value, rep, sheet);
  }
}
