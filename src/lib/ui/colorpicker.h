#pragma once
// UI::ColorPicker: picks an RGB colour by hue, saturation and value, by typing
// its channels as whole numbers 0 to 255, or clears it to no colour.
//
// A saturation/value field (a two-axis slider, 0..510 each way: saturation to
// the right, value downwards from 1) and a hue slider (0..5760, hue 1 at the
// top, hue 0 at the bottom) over gradients the picker paints itself, a sample of
// the colour, three channel inputs with status icons, and a Clear button. Every
// change of the colour fires colour-changed with the colour the quantised slider
// positions give; SetColor shows a colour by moving the sliders, so it reports
// what the picker can show (the hue first, then the field). A channel below 0
// means no colour: Clear reports (-1, -1, -1); a channel typed as -1 is kept with
// the others as they are.
//
// A channel text that is no integer, or lies outside -1..255, only changes its
// row's icon and tooltip. Inputs accept one byte at a time: a digit, or a code
// from 45 (the minus sign) to 127.

#include "lib/core/mat.h"
#include "lib/ui/component.h"
#include "lib/ui/widgetsignal.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

struct ColorVertex;

namespace UI {

class CTextInputField;
class ImageView;
class Slider;
class Slider2;

// (h, s, v) each in [0, 1] to RGB; a hue outside [0, 1] can fail the assertion
// "false" of the sector table.
CVec3f Hsv2rgb(const CVec3f& hsv);
// RGB to (h, s, v) each in [0, 1]; h = 0 for greys, s = 0 for black.
CVec3f Rgb2hsv(const CVec3f& rgb);
// The field's colour: per channel v x (1 + s x (hue - 1)).
CVec3f MixFieldColor(const CVec3f& hue, float s, float v);

// The painted gradients, one triangle strip each: nine bands of ten columns over
// the field's track (198 vertices), seven stops down the hue groove (14).
std::vector<ColorVertex> MakeFieldGradient(const CVec3f& hueColor, const CRect& track);
std::vector<ColorVertex> MakeHueGradient(const CRect& groove);

class ColorPicker : public CComponent {
 public:
  // styleClass, when not empty, is added to the picker.
  explicit ColorPicker(const std::string& styleClass = "");
  ~ColorPicker() override;

  void SetColor(const CVec3f& rgb);
  const CVec3f& GetColor() const { return m_color; }
  boost::signals2::connection ConnectColorChanged(std::function<void(const CVec3f&)> slot);

  Slider* GetHueSlider() const { return m_pHueSlider; }
  Slider2* GetField() const { return m_pField; }
  // Channel 0 red, 1 green, 2 blue.
  CTextInputField* GetInput(int channel) const { return m_inputs[static_cast<std::size_t>(channel)]; }
  ImageView* GetStatusIcon(int channel) const { return m_icons[static_cast<std::size_t>(channel)]; }

  void DoRender(UIRenderer* renderer) override;

 private:
  CComponent* BuildChannelColumn();
  CComponent* BuildSideColumn();
  void UpdateColor(const CVec3f& color);
  void OnFieldChanged(const CVec2i& p);
  void OnHueChanged(int value);
  void OnChannelTextChanged(int channel, const std::string& text);
  CVec3f FieldColor(const CVec2i& p) const;

  // Members go before the base: every slot is released before the children.
  WidgetSignal<void(const CVec3f&)> m_onColorChanged;
  Slider* m_pHueSlider = nullptr;
  Slider2* m_pField = nullptr;
  std::array<CTextInputField*, 3> m_inputs{};
  std::array<ImageView*, 3> m_icons{};
  CVec3f m_hueColor{1.0f, 0.0f, 0.0f};
  CVec3f m_color;
};

}  // namespace UI
