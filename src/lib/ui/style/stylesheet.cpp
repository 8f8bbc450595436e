/*
 * Tests a style slot by its position and converts byte colours to floats; the position is found by
 * visiting every slot, as their types differ.
 */
#include "lib/ui/style/stylesheet.h"

namespace UI {

bool IsStylePropertySet(const StyleSheet& sheet, int index) {
  bool set = false;
  ForEachStyleProperty([&](int i, auto member) {
    if (i == index) set = (sheet.*member).IsSet();
  });
  return set;
}

CVec4f MakeColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t alpha) {
  const float step = 1.0f / 255.0f;
  return CVec4f(static_cast<float>(red) * step, static_cast<float>(green) * step, static_cast<float>(blue) * step,
                static_cast<float>(alpha) * step);
}

}  // namespace UI
