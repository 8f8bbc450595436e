#pragma once
// UI::ComputedStyle: the resolved values of the fourteen style properties for one
// state of one component.
//
// Each property is resolved in this order: the component's best instance rule (of
// those whose sheet sets it and whose classes all occur in the component's class
// list, the one with the most classes, then the one added last); the store's best
// class rule; for the inherited properties (color, font, fontSize, spacing,
// margin) the parent's value in state 0, whatever state is resolved; the store's
// default record, which sets every property.
//
// The images and the font point into the record that supplied them: a class
// rule's or the default record of the store (which live as long as the UI core),
// or a component's instance record (which lives as long as that component). A
// ComputedStyle is a plain value; copying it copies the pointers.

#include "lib/core/mat.h"
#include "lib/ui/style/stylesheet.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace UI {

class CComponent;
class StyleSheetRep;

// The style states, by index; while a state is resolved, its name follows the
// component's classes.
enum StyleState : int {
  STATE_ENABLED = 0,   // ":enabled": enabled, neither active nor hovered
  STATE_HOVER = 1,     // ":hover"
  STATE_ACTIVE = 2,    // ":active"
  STATE_DISABLED = 3,  // ":disabled": the component or an ancestor is disabled
};
inline constexpr int kNumStyleStates = 4;
const char* GetStyleStateName(int state);

// A component's own style rule: it applies when all its classes occur in the
// component's class list (no classes: always).
struct InstanceRule {
  std::vector<std::string> classes;
  std::unique_ptr<StyleSheet> sheet;
};

struct ComputedStyle {
  ComputedStyle() = default;
  // Resolves every field for the component's current class list (which the caller
  // has extended by the state name) from its instance rules, the store and its parent.
  ComputedStyle(const CComponent* component, const StyleSheetRep& store);

  CVec4f backgroundColor;
  CVec4f secondaryColor;
  CVec4f tertiaryColor;
  const NinePatch* backgroundImage = nullptr;  // none when its image name is empty
  CVec4f borderColor;
  std::array<int, 4> borderWidths{};  // top, right, bottom, left; unscaled
  CVec4f color;                       // text colour and image tint
  const std::string* font = nullptr;  // font file name
  int fontSize = 0;
  std::array<int, 2> spacing{};           // unscaled
  std::array<int, 2> margin{};            // unscaled
  std::array<int, 4> padding{};           // top, right, bottom, left; unscaled
  const NinePatch* frameImage = nullptr;  // drawn around the component
  std::array<int, 4> frameExtents{};      // how far the frame reaches out; unscaled
};

// The four states of one component, by StyleState.
using StyleSet = std::array<ComputedStyle, kNumStyleStates>;

// The same record with borderWidths, padding, spacing, margin and frameExtents
// scaled to pixels by the pixel rule of the component sizes (ScaleToPixels).
ComputedStyle ScaleComputedStyle(const ComputedStyle& style, float scale);

namespace detail {

// Among the rules whose sheet sets the property and whose classes all occur in the
// class list, the value of the one with the most classes, the later on a tie; null
// when there is none.
template <class T, bool inherit>
const T* GetValueFromBestInstanceRule(const std::vector<InstanceRule>& rules, const std::vector<std::string>& classes,
                                      StyleProperty<T, inherit> StyleSheet::*property) {
  const T* best = nullptr;
  std::size_t bestCount = 0;
  for (const InstanceRule& rule : rules) {
    const StyleProperty<T, inherit>& slot = rule.sheet.get()->*property;
    if (!slot.IsSet() || (best != nullptr && rule.classes.size() < bestCount)) continue;
    const bool matches = std::all_of(rule.classes.begin(), rule.classes.end(), [&](const std::string& name) {
      return std::find(classes.begin(), classes.end(), name) != classes.end();
    });
    if (!matches) continue;
    best = &slot.Get();
    bestCount = rule.classes.size();
  }
  return best;
}

}  // namespace detail

}  // namespace UI
