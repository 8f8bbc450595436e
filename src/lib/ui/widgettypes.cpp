#include "lib/ui/widgettypes.h"

#include "lib/core/assert.h"
#include "lib/ui/button.h"
#include "lib/ui/checkbox.h"
#include "lib/ui/component.h"
#include "lib/ui/doublespinbox.h"
#include "lib/ui/gradientlegend.h"
#include "lib/ui/imageview.h"
#include "lib/ui/label.h"
#include "lib/ui/list.h"
#include "lib/ui/scrollarea.h"
#include "lib/ui/scrollbar.h"
#include "lib/ui/slider.h"
#include "lib/ui/spinbox.h"
#include "lib/ui/table.h"
#include "lib/ui/textinputfield.h"
#include "lib/ui/textview.h"
#include "lib/ui/togglebutton.h"
#include "lib/ui/window.h"

#include <cstddef>
#include <utility>

namespace UI {

namespace {

// The type of no component: stands for a widget class the toolkit does not have yet.
template <WidgetClass>
struct NotBuiltYet {};

template <std::size_t... I>
const std::type_info& Placeholder(WidgetClass widget, std::index_sequence<I...>) {
  static const std::type_info* const placeholders[] = {&typeid(NotBuiltYet<static_cast<WidgetClass>(I)>)...};
  return *placeholders[static_cast<int>(widget)];
}

}  // namespace

// One row per class. A widget that arrives replaces its placeholder with its own
// class, for example
//     case WidgetClass::Button: return typeid(Button);
// after including its header.
const std::type_info& GetWidgetType(WidgetClass widget) {
  // clang-format off
  switch (widget) {
    case WidgetClass::CComponent: return typeid(CComponent);
    case WidgetClass::TextView: return typeid(TextView);
    case WidgetClass::CLabel: return typeid(CLabel);
    case WidgetClass::GradientLegend: return typeid(GradientLegend);
    case WidgetClass::ImageView: return typeid(ImageView);
    case WidgetClass::LayeredImageView: return typeid(LayeredImageView);
    case WidgetClass::Button: return typeid(Button);
    case WidgetClass::ToggleButton: return typeid(ToggleButton);
    case WidgetClass::CheckBox: return typeid(CheckBox);
    case WidgetClass::Slider: return typeid(Slider);
    case WidgetClass::SpinBox: return typeid(SpinBox);
    case WidgetClass::DoubleSpinBox: return typeid(DoubleSpinBox);
    case WidgetClass::CTextInputField: return typeid(CTextInputField);
    case WidgetClass::List: return typeid(List);
    case WidgetClass::ScrollArea: return typeid(ScrollArea);
    case WidgetClass::ScrollBar: return typeid(ScrollBar);
    case WidgetClass::Table: return typeid(Table);
    case WidgetClass::Window: return typeid(Window);
  }
  // clang-format on
  VANDRELLE_ASSERT(false);
}

bool IsWidgetTypePlaceholder(WidgetClass widget) {
  return GetWidgetType(widget) == Placeholder(widget, std::make_index_sequence<kNumWidgetClasses>());
}

}  // namespace UI
