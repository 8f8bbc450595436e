#pragma once
// UI::AbstractSlider: the base of the integer range widgets (slider, scroll bar):
// a value within [minimum, maximum], a default value, a single and a page step,
// an inversion flag and a value-changed signal, with the keyboard control they
// share. It draws nothing and takes no mouse input; subclasses do and call its
// setters.
//
// Invariants: minimum <= maximum and the value lies between them. Every setter
// clamps (below the minimum to the minimum, else above the maximum to the
// maximum); the default is clamped when it is set and again when ResetValue uses
// it. SetMinimum and SetMaximum move one bound, never past the other, and
// announce a value they move; SetValue announces only with notify. Steps are not
// validated.
//
// Keys (presses only; being able to take keys, the slider can take the focus,
// and it shows ACTIVE while it has it): Right and Left add and subtract the
// single step; Up and Down the same, Page Up and Page Down the page step, and
// Home and End go to the maximum and the minimum, each pair reversed while
// inverted. Each is set as SetValue with notify and reported handled even when
// the value does not move; a step beyond the int range clamps like any other
// value. Releases and other keys are left to the ancestors.

#include "lib/ui/component.h"
#include "lib/ui/widgetsignal.h"

#include <functional>

namespace UI {

class AbstractSlider : public CComponent {
 public:
  AbstractSlider();
  ~AbstractSlider() override;

  void SetValue(int value, bool notify);
  void SetMinimum(int minimum);
  void SetMaximum(int maximum);
  // Nothing when unchanged; else stored clamped to the range.
  void SetDefaultValue(int value);
  // The default, clamped to the range, becomes the value, announced.
  void ResetValue();
  void SetSingleStep(int step) { m_singleStep = step; }
  void SetPageStep(int step) { m_pageStep = step; }
  void SetInverted(bool inverted) { m_inverted = inverted; }

  int GetValue() const { return m_value; }
  int GetDefaultValue() const { return m_defaultValue; }
  int GetMinimum() const { return m_minimum; }
  int GetMaximum() const { return m_maximum; }
  int GetSingleStep() const { return m_singleStep; }
  int GetPageStep() const { return m_pageStep; }
  bool IsInverted() const { return m_inverted; }

  boost::signals2::connection ConnectValueChanged(std::function<void(int)> slot);

 protected:
  // SetValue with notify of a value computed beyond the int range: clamped first.
  void SetValueClamped(long long value) { SetValue(Clamp(value), true); }

 private:
  bool HandleKey(const KeyEvent& event);
  int Clamp(long long value) const;

  int m_value = 0;
  int m_defaultValue = 0;
  int m_singleStep = 10;
  int m_pageStep = 100;
  int m_minimum = 0;
  int m_maximum = 100;
  bool m_inverted = false;
  WidgetSignal<void(int)> m_onValueChanged;
};

}  // namespace UI
