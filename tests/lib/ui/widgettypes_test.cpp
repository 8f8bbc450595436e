#include "lib/ui/widgettypes.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using UI::WidgetClass;

// The widget classes whose own type is in the table. A widget that arrives adds
// itself here when it replaces its placeholder; once every class is here, no
// placeholder is left.
const std::set<WidgetClass> kBuilt = {WidgetClass::CComponent,     WidgetClass::TextView,
                                      WidgetClass::CLabel,         WidgetClass::GradientLegend,
                                      WidgetClass::ImageView,      WidgetClass::LayeredImageView,
                                      WidgetClass::CTextInputField, WidgetClass::Button,
                                      WidgetClass::ToggleButton,   WidgetClass::CheckBox,
                                      WidgetClass::Slider,         WidgetClass::SpinBox,
                                      WidgetClass::DoubleSpinBox,
                                      WidgetClass::ScrollArea,     WidgetClass::ScrollBar,
                                      WidgetClass::List,           WidgetClass::Table};

TEST(WidgetTypes, EveryClassHasATypeOfItsOwn) {
  std::set<const std::type_info*> types;
  for (int i = 0; i < UI::kNumWidgetClasses; ++i) {
    const WidgetClass widget = static_cast<WidgetClass>(i);
    EXPECT_TRUE(types.insert(&UI::GetWidgetType(widget)).second) << i;
    EXPECT_EQ(UI::IsWidgetTypePlaceholder(widget), kBuilt.count(widget) == 0) << i;
  }
}

}  // namespace
