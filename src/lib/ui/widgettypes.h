#pragma once
// The widget classes that style rules can be limited to, and their type identities.
//
// A rule limited to a widget class matches components whose dynamic type is exactly
// that class. The game's style sheet names its classes through this table only. A
// class the toolkit does not have yet stands here as a private placeholder type that
// no component has, so its rules match nothing until the class arrives; when it
// does, its row in widgettypes.cpp names the real class instead.

#include <typeinfo>

namespace UI {

enum class WidgetClass {
  CComponent,
  TextView,
  CLabel,
  GradientLegend,
  ImageView,
  LayeredImageView,
  Button,
  ToggleButton,
  CheckBox,
  Slider,
  SpinBox,
  DoubleSpinBox,
  CTextInputField,
  List,
  ScrollArea,
  ScrollBar,
  Table,
  Window,
};
inline constexpr int kNumWidgetClasses = static_cast<int>(WidgetClass::Window) + 1;

const std::type_info& GetWidgetType(WidgetClass widget);

// True while the class is a placeholder in the table.
bool IsWidgetTypePlaceholder(WidgetClass widget);

}  // namespace UI
