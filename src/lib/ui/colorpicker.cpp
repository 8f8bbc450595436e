/*
 * Edits one RGB colour through a saturation and value field, a hue slider and three number inputs.
 * Changes from them all end in UpdateColor, which stores m_color, rewrites the inputs and fires
 * the signal. Moving a slider gets there directly, while a typed number goes through SetColor,
 * which converts it to HSV and moves the sliders, whose handlers then work the colour out again.
 * m_hueColor is the fully saturated colour of the current hue and must be up to date before
 * FieldColor is used. The gradients are drawn from that same state.
 */
#include "lib/ui/colorpicker.h"

#include "lib/core/assert.h"
#include "lib/renderer/uirenderer/uirenderer.h"
#include "lib/ui/boxlayout.h"
#include "lib/ui/button.h"
#include "lib/ui/buttonfactory.h"
#include "lib/ui/imageview.h"
#include "lib/ui/slider.h"
#include "lib/ui/textinputfield.h"
#include "lib/ui/textview.h"
#include "lib/ui/ui_util.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace UI {

namespace {

// Slider steps over a full range: saturation and value each run over 510 steps and the hue circle
// over 5760. The conversions in both directions divide or multiply by these, so a change here
// carries through.
constexpr int kFieldMax = 510;
constexpr int kHueMax = 5760;
constexpr float kFieldMaxF = static_cast<float>(kFieldMax);
constexpr float kHueMaxF = static_cast<float>(kHueMax);
const char* const kHandleImage = "ui/color_handle.tga";
const char* const kNoErrorIcon = "ui/empty15.tga";
const char* const kErrorIcon = "ui/mod_unavailable.tga";
const char* const kChannelLabels[] = {"R:", "G:", "B:"};

// The non-const overload returns a reference so that OnChannelTextChanged can assign one channel.
// An index other than 0 or 1 means z.
float& Channel(CVec3f& c, int channel) { return channel == 0 ? c.x : channel == 1 ? c.y : c.z; }
float Channel(const CVec3f& c, int channel) { return channel == 0 ? c.x : channel == 1 ? c.y : c.z; }

// One byte: a digit, or a code from 45 (the minus sign) to 127.
bool IsChannelInput(const std::string& text) {
  if (text.size() != 1) return false;
  const auto c = static_cast<unsigned char>(text[0]);
  // Letters pass this test; it is ParseChannel that turns them down, with an error icon.
  return std::isdigit(c) != 0 || (c >= 45 && c <= 127);
}

enum class Parse { OK, NOT_A_NUMBER, OUT_OF_RANGE };

// The whole text as a decimal integer with an optional sign. A number too long
// for any channel is out of range, however many digits it has.
Parse ParseChannel(const std::string& text, int& value) {
  std::size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) ++i;
  // Catches an empty text as well as a lone sign.
  if (i == text.size()) return Parse::NOT_A_NUMBER;
  long long magnitude = 0;
  for (; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (std::isdigit(c) == 0) return Parse::NOT_A_NUMBER;
    // Capping at 1000 keeps a long number from overflowing and still leaves it out of range: 99999
    // goes 9, 99, 999, 1000, 1000. The loop reads on to the end, so a letter after many digits is
    // still reported as not a number.
    magnitude = std::min(magnitude * 10 + (c - '0'), 1000LL);
  }
  const long long number = negative ? -magnitude : magnitude;
  // -1 is let through as the mark of an unset channel. value is written only on success, so the
  // caller's number is unchanged otherwise.
  if (number < -1 || number > 255) return Parse::OUT_OF_RANGE;
  value = static_cast<int>(number);
  return Parse::OK;
}

void AddVertex(std::vector<ColorVertex>& out, float x, float y, const CVec3f& c) {
  ColorVertex v;
  v.x = x;
  v.y = y;
  v.r = c.x;
  v.g = c.y;
  v.b = c.z;
  v.a = 1.0f;
  out.push_back(v);
}

}  // namespace

// Hue, saturation and value all run from 0 to 1. The hue is scaled to six sectors, i being the
// sector and f the position within it. For (0.5, 1, 1), a is 3, so i = 3, f = 0, p = 0 and q = 1,
// which gives (0, 1, 1).
CVec3f Hsv2rgb(const CVec3f& hsv) {
  const float h = hsv.x;
  const float s = hsv.y;
  const float v = hsv.z;
  const float a = h * 6.0f;
  const int i = static_cast<int>(std::floor(a));
  const float f = a - static_cast<float>(i);
  const float p = (1.0f - s) * v;
  const float q = (1.0f - s * f) * v;
  const float t = (1.0f - (1.0f - f) * s) * v;
  // clang-format off
  switch (i) {
    // A hue of exactly 1 lands in sector 6 with f = 0 and yields the same red as hue 0. Slider
    // value 0 and the first step of MakeHueGradient both produce it, so without this case they
    // would reach the assertion.
    case 0:
    case 6: return CVec3f(v, t, p);
    case 1: return CVec3f(q, v, p);
    case 2: return CVec3f(p, v, t);
    case 3: return CVec3f(p, q, v);
    case 4: return CVec3f(t, p, v);
    case 5: return CVec3f(v, p, q);
    default: VANDRELLE_ASSERT(false);
  }
  // clang-format on
}

CVec3f Rgb2hsv(const CVec3f& rgb) {
  const float r = rgb.x;
  const float g = rgb.y;
  const float b = rgb.z;
  const float max = std::max({r, g, b});
  const float min = std::min({r, g, b});
  const float delta = max - min;
  float h = 0.0f;
  // Grey has no hue and keeps 0, which also avoids dividing by a zero delta. Otherwise the largest
  // channel picks the 120 degree third and the other two the offset in it. For (1, 0, 0.5) that is
  // 60 * -0.5 = -30, wrapped to 330 and returned as about 0.917.
  if (max != min) {
    if (max == r) {
      h = 60.0f * (g - b) / delta;
    } else if (max == g) {
      h = 60.0f * ((b - r) / delta + 2.0f);
    } else {
      h = 60.0f * ((r - g) / delta + 4.0f);
    }
    if (h < 0.0f) h += 360.0f;
  }
  // Black has a maximum of 0, so its saturation is set to 0 instead of dividing by it.
  const float s = max != 0.0f ? delta / max : 0.0f;
  return CVec3f(h / 360.0f, s, max);
}

// Blends from white to the hue by s, then darkens by v. A hue channel of 0 with s = 0.5 and v = 1
// gives 0.5; s = 0 gives v on all channels, a grey.
CVec3f MixFieldColor(const CVec3f& hue, float s, float v) {
  return CVec3f(v * (1.0f + s * (hue.x - 1.0f)), v * (1.0f + s * (hue.y - 1.0f)), v * (1.0f + s * (hue.z - 1.0f)));
}

std::vector<ColorVertex> MakeFieldGradient(const CVec3f& hueColor, const CRect& track) {
  std::vector<ColorVertex> out;
  const auto x = static_cast<float>(track.x);
  const auto y = static_cast<float>(track.y);
  const auto w = static_cast<float>(track.width);
  const auto h = static_cast<float>(track.height);
  // The colour depends on the product of s and v, which interpolation across one big triangle pair
  // would not reproduce, so the track is cut into a 9 by 9 grid. Each band adds 22 vertices, two
  // for each of its 10 columns plus the two repeats, 198 in all. The repeats make triangles
  // without area, so the jump back to the left edge is not seen.
  for (int l = 0; l < 9; ++l) {
    const float m0 = static_cast<float>(l) / 9.0f;
    const float m1 = static_cast<float>(l + 1) / 9.0f;
    const float y0 = y + h * m0;
    const float y1 = y + h * m1;
    for (int i = 0; i <= 9; ++i) {
      const float t = static_cast<float>(i) / 9.0f;
      const float px = x + w * t;
      const CVec3f top = MixFieldColor(hueColor, t, 1.0f - m0);
      const CVec3f bottom = MixFieldColor(hueColor, t, 1.0f - m1);
      // The repeated first and last vertices join the bands into one strip.
      if (i == 0) AddVertex(out, px, y0, top);
      AddVertex(out, px, y0, top);
      AddVertex(out, px, y1, bottom);
      if (i == 9) AddVertex(out, px, y1, bottom);
    }
  }
  return out;
}

std::vector<ColorVertex> MakeHueGradient(const CRect& groove) {
  std::vector<ColorVertex> out;
  // Between neighbouring sixths of the hue circle a single channel changes, and linearly, so seven
  // vertex pairs are enough. The hue falls from 1 at the top to 0 at the bottom, by the same 1 -
  // fraction rule as in OnHueChanged.
  for (int i = 0; i <= 6; ++i) {
    const CVec3f c = Hsv2rgb(CVec3f(1.0f - static_cast<float>(i) / 6.0f, 1.0f, 1.0f));
    const float y = static_cast<float>(groove.y) + static_cast<float>(i * groove.height) / 6.0f;
    AddVertex(out, static_cast<float>(groove.x), y, c);
    AddVertex(out, static_cast<float>(groove.x + groove.width), y, c);
  }
  return out;
}

ColorPicker::ColorPicker(const std::string& styleClass) : CComponent("ColorPicker", "") {
  if (!styleClass.empty()) AddStyleClass(styleClass);

  m_pField = new Slider2(false);
  m_pField->SetHandleImage(kHandleImage);
  m_pField->SetMaximum(CVec2i(kFieldMax, kFieldMax));
  m_pField->SetMinimumSize(CVec2i(272, 272));
  m_pField->ConnectValueChanged([this](const CVec2i& p) { OnFieldChanged(p); });

  m_pHueSlider = new Slider(false, false);
  m_pHueSlider->SetHandleImage(kHandleImage);
  m_pHueSlider->SetMaximum(kHueMax);
  m_pHueSlider->SetMinimumSize(CVec2i(20, 272));
  m_pHueSlider->ConnectValueChanged([this](int value) { OnHueChanged(value); });

  // The order matters: FieldColor mixes with m_hueColor, and BuildSideColumn below writes m_color
  // into the new inputs.
  m_hueColor = Hsv2rgb(CVec3f(1.0f - static_cast<float>(m_pHueSlider->GetValue()) / kHueMaxF, 1.0f, 1.0f));
  m_color = FieldColor(m_pField->GetValue());

  auto* layout = new CBoxLayout(0);
  layout->SetSpacing(10, 0);
  layout->AddItem(m_pField, true);
  layout->AddItem(m_pHueSlider, true);
  layout->AddItem(BuildSideColumn(), true);
  SetLayout(layout);
}

ColorPicker::~ColorPicker() = default;

CComponent* ColorPicker::BuildChannelColumn() {
  auto* sample = new CComponent("ColorSample", "");
  sample->AddStyleClass("color-sample");
  sample->SetMinimumSize(CVec2i(60, 66));
  // The sample follows m_color by comparing on each step instead of listening to the signal. The
  // early return avoids a style update while the colour stands still, and IsSet is asked first
  // because the slot may have no value yet.
  sample->AddStepCallback([this, sample](std::int64_t, std::int64_t) {
    const CVec4f wanted = ToColor4(m_color);
    StyleProperty<CVec4f, false>& slot = sample->GetInstanceStyle().backgroundColor;
    if (slot.IsSet() && slot.Get() == wanted) return;
    slot = wanted;
    sample->UpdateStyle();
  });

  auto* column = new CBoxLayout(1);
  column->AddItem(sample, true);
  for (int channel = 0; channel < 3; ++channel) {
    auto* input = new CTextInputField(ColorComponentToString(Channel(m_color, channel)));
    input->AddStyleClass("game-menu");
    input->SetInputFilter(IsChannelInput);
    input->ConnectTextChanged([this, channel](const std::string& text) { OnChannelTextChanged(channel, text); });
    auto* icon = new ImageView(kNoErrorIcon, false, false, false);
    m_inputs[static_cast<std::size_t>(channel)] = input;
    m_icons[static_cast<std::size_t>(channel)] = icon;

    auto* row = new CBoxLayout(0);
    row->AddItem(new TextView(kChannelLabels[channel]), true);
    row->AddItem(input, true);
    row->AddItem(icon, true);
    column->AddItem(row, true);
  }
  column->AddSpace();
  CComponent* wrapped = WrapLayout(column);
  wrapped->GetInstanceStyle().padding = MakeInt4(8, 8, 8, 8);
  return wrapped;
}

CComponent* ColorPicker::BuildSideColumn() {
  Button* clear = CreateTextButton("Clear", "button-dark", false, false, "");
  clear->SetTooltipText("Clear color");
  clear->ConnectClicked([this] { SetColor(CVec3f(-1.0f, -1.0f, -1.0f)); });

  auto* side = new CBoxLayout(1);
  side->AddItem(BuildChannelColumn(), true);
  side->AddItem(clear, true);
  side->AddSpace();
  return WrapLayout(side);
}

// The right edge is full saturation and the top is full value: (510, 0) gives m_hueColor itself,
// and any point with y = 510 gives black.
CVec3f ColorPicker::FieldColor(const CVec2i& p) const {
  return MixFieldColor(m_hueColor, static_cast<float>(p.x) / kFieldMaxF, 1.0f - static_cast<float>(p.y) / kFieldMaxF);
}

void ColorPicker::UpdateColor(const CVec3f& color) {
  m_color = color;
  for (int channel = 0; channel < 3; ++channel) {
    // The false argument keeps this rewrite from being announced as an edit, which would lead back
    // through OnChannelTextChanged and SetColor.
    m_inputs[static_cast<std::size_t>(channel)]->SetText(ColorComponentToString(Channel(color, channel)), false);
  }
  m_onColorChanged(color);
}

void ColorPicker::OnFieldChanged(const CVec2i& p) { UpdateColor(FieldColor(p)); }

// The field stays where it is; its position is mixed again with the new hue.
void ColorPicker::OnHueChanged(int value) {
  m_hueColor = Hsv2rgb(CVec3f(1.0f - static_cast<float>(value) / kHueMaxF, 1.0f, 1.0f));
  UpdateColor(FieldColor(m_pField->GetValue()));
}

void ColorPicker::SetColor(const CVec3f& rgb) {
  if (IsColorUnset(rgb)) {
    // Where black sits: no saturation, no value.
    m_pField->SetValue(CVec2i(0, kFieldMax), false);
    // Called directly because the field was moved quietly: its handler would have computed black
    // and replaced the unset colour.
    UpdateColor(rgb);
    return;
  }
  const CVec3f hsv = Rgb2hsv(rgb);
  // The hue is set first so that the field's handler mixes with the new m_hueColor. Adding 0.5
  // before floor rounds to the nearest step. (1, 0, 0.5) has hue 330 / 360, saturation 1 and value
  // 1, so the slider goes to 480 and the field to (510, 0). The stored colour is worked out from
  // these steps and can differ slightly from rgb.
  m_pHueSlider->SetValue(static_cast<int>(std::floor((1.0f - hsv.x) * kHueMaxF + 0.5f)), true);
  m_pField->SetValue(CVec2i(static_cast<int>(std::floor(hsv.y * kFieldMaxF + 0.5f)),
                            static_cast<int>(std::floor((1.0f - hsv.z) * kFieldMaxF + 0.5f))),
                     true);
}

void ColorPicker::OnChannelTextChanged(int channel, const std::string& text) {
  ImageView* icon = m_icons[static_cast<std::size_t>(channel)];
  // The error icon is taken away before parsing, so it stays up only while the latest text is bad.
  // A bad text leaves m_color and the sliders as they were.
  icon->SetImage(kNoErrorIcon);
  int number = 0;
  const Parse result = ParseChannel(text, number);
  if (result != Parse::OK) {
    icon->SetImage(kErrorIcon);
    icon->SetTooltipText(result == Parse::NOT_A_NUMBER ? "Error converting text to number!" : "Invalid range!");
    return;
  }
  CVec3f color = m_color;
  // The other two channels keep their values from m_color. 51 becomes 0.2, while -1 is stored as
  // it is and not scaled.
  Channel(color, channel) = number == -1 ? -1.0f : std::clamp(static_cast<float>(number) / 255.0f, 0.0f, 1.0f);
  SetColor(color);
}

void ColorPicker::DoRender(UIRenderer* renderer) {
  const auto draw = [renderer](const std::vector<ColorVertex>& strip) {
    renderer->BeginPrimitives();
    for (const ColorVertex& v : strip) {
      renderer->Vertex(CVec2f(v.x, v.y));
      renderer->Color(CVec4f(v.r, v.g, v.b, v.a));
    }
    renderer->DrawPrimitives(UIRenderer::TRIANGLE_STRIP);
  };
  // Both strips are rebuilt at every draw from the current grooves and hue, so a layout or hue
  // change needs no further bookkeeping.
  draw(MakeFieldGradient(m_hueColor, m_pField->GetGeometry().groove));
  draw(MakeHueGradient(m_pHueSlider->GetGeometry().groove));
}

boost::signals2::connection ColorPicker::ConnectColorChanged(std::function<void(const CVec3f&)> slot) {
  return m_onColorChanged.connect(std::move(slot));
}

}  // namespace UI
