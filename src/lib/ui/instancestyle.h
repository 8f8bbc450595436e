#pragma once
// SetInstanceStyleProperty: changes one slot of a component's instance style and
// brings only that field of its four resolved styles up to date, at once and
// without a layout pass (for values that change no size, such as colours).

#include "lib/ui/component.h"
#include "lib/ui/computedstyle.h"
#include "lib/ui/style/stylesheet.h"

#include <boost/optional.hpp>

namespace UI {

// value unset clears the slot. Nothing happens when the slot holds value already.
template <class T, bool inherit, class Field>
void SetInstanceStyleProperty(CComponent* comp, StyleProperty<T, inherit> StyleSheet::*slot,
                              Field ComputedStyle::*field, const boost::optional<T>& value) {
  StyleProperty<T, inherit>& current = comp->GetInstanceStyle().*slot;
  if (current.IsSet() == value.is_initialized() && (!value || current.Get() == *value)) return;
  if (value) {
    current = *value;
  } else {
    current.reset();
  }
  comp->RefreshStyleFields([field](ComputedStyle& to, const ComputedStyle& from) { to.*field = from.*field; });
}

}  // namespace UI
