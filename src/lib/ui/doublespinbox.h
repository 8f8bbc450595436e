#pragma once
// UI::DoubleSpinBox (named "SpinBox"): a floating-point number in a text field,
// with an up and a down arrow in a narrow column to its right.
//
// The value keeps the number of decimals that the step gives (SetStep):
// ceil(log10(1 / step)) in single precision, within a small tolerance, limited
// to 0..6. SetValue rounds half up to them (a value too large to round stays as
// it is), clamps into [minimum, maximum], and when the result differs shows it
// (fixed notation), enables each arrow while the value can still move its way,
// stores it and announces it; a value that is not finite is ignored.
//
// The field's text is applied on Return and whenever the field is not focused
// (so typed text is committed when it loses the focus): a plain decimal literal
// (sign, digits, point, exponent; no spaces) that converts to a finite number
// becomes the value, and the text then shows the value again, so anything else
// snaps back.
//
// Mouse, left button: a click on an arrow steps the value once at the release; a
// drag started on an arrow changes it by step x f for every pixel upwards (f =
// |value| / 1000 rounded, at least 1) and adds no step at its release. The arrows
// are drawn only while the spin box is hovered, dragged or its field focused; a
// component over them takes the pointer, so their events come to the spin box.
// Inverted bounds and a step that is not positive are assertion failures.

#include "lib/ui/component.h"
#include "lib/ui/widgetsignal.h"

#include <functional>
#include <string>

namespace UI {

class Button;
class CTextInputField;

// The decimals of a step.
int ComputeDecimals(double step);

class DoubleSpinBox : public CComponent {
 public:
  // The style classes, when not empty, of the text field and of both arrows.
  DoubleSpinBox(const std::string& fieldStyle, const std::string& buttonStyle);
  ~DoubleSpinBox() override;

  void SetValue(double value);
  // Within the other bound (an assertion); the value is clamped into the range.
  void SetMinimum(double minimum);
  void SetMaximum(double maximum);
  // Sets the decimals; the value and the text stay until the next SetValue.
  void SetStep(double step);

  double GetValue() const { return m_value; }
  double GetMinimum() const { return m_minimum; }
  double GetMaximum() const { return m_maximum; }
  double GetStep() const { return m_step; }
  int GetDecimals() const { return m_decimals; }
  bool IsDragging() const { return m_dragging; }
  CTextInputField* GetTextField() const { return m_pTextField; }
  Button* GetUpButton() const { return m_pUpButton; }
  Button* GetDownButton() const { return m_pDownButton; }
  boost::signals2::connection ConnectValueChanged(std::function<void(double)> slot);

  void DoMouseEvent(CMouseEvent& event) override;

 private:
  std::string Format(double value) const;
  void ApplyText();
  void UpdateButtons();
  // The per-frame update, run by the text field's step.
  void Update();
  bool InButton(const Button* button, const CMouseEvent& event) const;

  double m_minimum;
  double m_maximum;
  double m_value = 0.0;
  double m_step = 1.0;
  int m_decimals = 0;
  CTextInputField* m_pTextField;
  Button* m_pUpButton;
  Button* m_pDownButton;
  bool m_pressedOnButton = false;
  bool m_dragging = false;
  WidgetSignal<void(double)> m_onValueChanged;
};

}  // namespace UI
