#pragma once
// The style record: the fourteen optional properties a style rule sets, and the
// small value functions in which style sheets are written.
//
// A StyleSheet is a plain record of independent slots; a new one has every slot
// unset. Copying or assigning a record copies every slot, set or unset, so a
// prepared record assigned to a rule's record leaves unset what it leaves unset.
// Reading the value of an unset slot is a precondition failure.
//
// Colours are red, green, blue and alpha in 0..1. Lengths are pixels at UI scale 1
// (whoever reads them scales them). Four-int values run top, right, bottom, left;
// two-int values run horizontal, vertical.

#include "lib/core/assert.h"
#include "lib/core/mat.h"

#include <boost/optional.hpp>

#include <array>
#include <cstdint>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

namespace UI {

// One slot: unset, or set with a value. Inherited slots (inherit true) fall back to
// the parent component's value before the store's default record.
template <class T, bool inherit>
class StyleProperty : public boost::optional<T> {
 public:
  using ValueType = T;
  static constexpr bool kInherited = inherit;

  StyleProperty() = default;
  // A plain value sets the slot; another slot's flag and value are copied as they are.
  StyleProperty& operator=(const T& value) {
    boost::optional<T>::operator=(value);
    return *this;
  }

  bool IsSet() const { return this->is_initialized(); }
  const T& Get() const {
    VANDRELLE_ASSERT(this->is_initialized());
    return **this;
  }
};

// An image cut into three columns (x0..x1 kept at the left edge, x2..x3 at the right
// edge, x1..x2 stretched) and three rows alike, in texture pixels. The positions do
// not decrease and need not start at 0. An empty image name means no image.
struct NinePatch {
  NinePatch(std::string image_, const std::array<int, 4>& x_, const std::array<int, 4>& y_)
      : image(std::move(image_)), x(x_), y(y_) {}

  std::string image;  // a texture name as the texture manager takes it
  std::array<int, 4> x;
  std::array<int, 4> y;
};

inline bool operator==(const NinePatch& a, const NinePatch& b) {
  return a.image == b.image && a.x == b.x && a.y == b.y;
}
inline bool operator!=(const NinePatch& a, const NinePatch& b) { return !(a == b); }

struct StyleSheet {
  StyleProperty<CVec4f, false> backgroundColor;  // fill inside the borders; tints backgroundImage
  StyleProperty<CVec4f, false> secondaryColor;   // widget-specific (check box image, even rows, ...)
  StyleProperty<CVec4f, false> tertiaryColor;    // widget-specific (legend lines, odd rows, ...)
  StyleProperty<NinePatch, false> backgroundImage;
  StyleProperty<CVec4f, false> borderColor;
  StyleProperty<std::array<int, 4>, false> borderWidths;
  StyleProperty<CVec4f, true> color;      // text colour and image tint
  StyleProperty<std::string, true> font;  // font file name under "res/fonts/"
  StyleProperty<int, true> fontSize;
  StyleProperty<std::array<int, 2>, true> spacing;  // between the cells of a table layout
  StyleProperty<std::array<int, 2>, true> margin;   // around the cells of a table layout
  StyleProperty<std::array<int, 4>, false> padding;
  StyleProperty<NinePatch, false> frameImage;  // drawn untinted, grown by frameExtents
  StyleProperty<std::array<int, 4>, false> frameExtents;
};

// The slots in record order; a slot's position here is its identity wherever one
// is needed (the store's lookup cache).
inline constexpr auto kStyleProperties =
    std::make_tuple(&StyleSheet::backgroundColor, &StyleSheet::secondaryColor, &StyleSheet::tertiaryColor,
                    &StyleSheet::backgroundImage, &StyleSheet::borderColor, &StyleSheet::borderWidths,
                    &StyleSheet::color, &StyleSheet::font, &StyleSheet::fontSize, &StyleSheet::spacing,
                    &StyleSheet::margin, &StyleSheet::padding, &StyleSheet::frameImage, &StyleSheet::frameExtents);
inline constexpr int kNumStyleProperties = static_cast<int>(std::tuple_size_v<decltype(kStyleProperties)>);

// Calls f(index, member pointer) for every slot in record order.
template <class F>
void ForEachStyleProperty(F&& f) {
  std::apply(
      [&f](auto... members) {
        int index = 0;
        (f(index++, members), ...);
      },
      kStyleProperties);
}

// The position of a slot in record order.
template <class P>
int StylePropertyIndex(P StyleSheet::*property) {
  int found = -1;
  ForEachStyleProperty([&](int index, auto member) {
    if constexpr (std::is_same_v<decltype(member), P StyleSheet::*>) {
      if (member == property) found = index;
    }
  });
  return found;
}

// Whether the slot at that position is set in the record.
bool IsStylePropertySet(const StyleSheet& sheet, int index);

// Each channel converted to single precision and multiplied by the single-precision
// number nearest to 1/255, so 255 gives exactly 1.
CVec4f MakeColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t alpha = 255);

inline std::array<int, 2> MakeInt2(int a, int b) { return {a, b}; }
inline std::array<int, 4> MakeInt4(int a, int b, int c, int d) { return {a, b, c, d}; }

}  // namespace UI
