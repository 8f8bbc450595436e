#pragma once
// UI::SpinBox: an integer in a text view, with a "+" button above a minus button
// (the style store's minus text) to its right; each click moves the value by one.
// It has no text entry, keys or wheel.
//
// The value stays in [minimum, maximum]: a button is disabled at its end of the
// range, after every Init, SetRange and effective SetValue. Init is silent;
// SetValue and a SetRange that moves the value announce the new value once.
// Arguments out of range (the constructor, Init, SetValue) and an inverted range
// are assertion failures.

#include "lib/ui/component.h"
#include "lib/ui/widgetsignal.h"

#include <functional>
#include <string>

namespace UI {

class Button;
class TextView;

class SpinBox : public CComponent {
 public:
  // The style classes, when not empty, go to the text view and to both buttons.
  SpinBox(int minimum, int maximum, int value, const std::string& textStyle, const std::string& buttonStyle);
  ~SpinBox() override;

  void Init(int minimum, int maximum, int value);
  // The value is clamped into the new range.
  void SetRange(int minimum, int maximum);
  // Nothing when unchanged.
  void SetValue(int value);
  void Increment() { SetValue(m_value + 1); }
  void Decrement() { SetValue(m_value - 1); }

  int GetMinimum() const { return m_minimum; }
  int GetMaximum() const { return m_maximum; }
  int GetValue() const { return m_value; }
  TextView* GetTextView() const { return m_text; }
  Button* GetIncrementButton() const { return m_increment; }
  Button* GetDecrementButton() const { return m_decrement; }
  boost::signals2::connection ConnectValueChanged(std::function<void(int)> slot);

 private:
  // The text and the buttons for the value.
  void Show(int value);

  int m_minimum;
  int m_maximum;
  int m_value;
  TextView* m_text;
  Button* m_increment;
  Button* m_decrement;
  WidgetSignal<void(int)> m_onValueChanged;
};

}  // namespace UI
