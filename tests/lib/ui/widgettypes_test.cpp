#include "lib/ui/widgettypes.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using UI::WidgetClass;

// Every widget class of the style sheet exists now: no placeholder is left.
TEST(WidgetTypes, EveryClassHasATypeOfItsOwnAndNoneIsAPlaceholder) {
  std::set<const std::type_info*> types;
  for (int i = 0; i < UI::kNumWidgetClasses; ++i) {
    const WidgetClass widget = static_cast<WidgetClass>(i);
    EXPECT_TRUE(types.insert(&UI::GetWidgetType(widget)).second) << i;
    EXPECT_FALSE(UI::IsWidgetTypePlaceholder(widget)) << i;
  }
}

}  // namespace
