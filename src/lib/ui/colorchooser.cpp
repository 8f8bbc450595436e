/*
 * Offers a palette as a grid of swatch buttons and, in ColorChooserButton, a control that opens
 * this grid as a popup and remembers the pick by showing it. A swatch click fires the chooser's
 * signal; the control's slot closes the popup, recolours its sample and passes the colour on
 * through its own signal. The current colour is held nowhere but in the sample's style, so
 * listeners must keep what they receive.
 */
#include "lib/ui/colorchooser.h"

#include "lib/core/intl.h"
#include "lib/ui/boxlayout.h"
#include "lib/ui/button.h"
#include "lib/ui/buttonfactory.h"
#include "lib/ui/core.h"
#include "lib/ui/instancestyle.h"
#include "lib/ui/ui_util.h"

namespace UI {

namespace {

constexpr std::size_t kSwatchesPerRow = 10;
const CVec3f kNoColor(-1.0f, -1.0f, -1.0f);

}  // namespace

ColorChooser::ColorChooser(const std::vector<CVec3f>& palette) : CComponent("ColorChooser", "") {
  const int n = static_cast<int>(palette.size());
  // Rounds up to whole rows: 10 colours give 9 / 10 + 1 = 1 row and 11 give 2. An empty palette
  // gives -1 / 10 + 1 = 1, a single empty row.
  std::vector<CBoxLayout*> rows(static_cast<std::size_t>((n - 1) / 10 + 1));
  for (CBoxLayout*& row : rows) {
    row = new CBoxLayout(0);
    row->SetSpacing(2, 1);
  }
  for (std::size_t i = 0; i < palette.size(); ++i) {
    const CVec3f color = palette[i];
    auto* swatch = new CComponent("colorComp", "");
    swatch->SetMinimumSize(CVec2i(16, 16));
    swatch->GetInstanceStyle().backgroundColor = CVec4f(color.x, color.y, color.z, 1.0f);
    auto* button = new Button(swatch);
    // The colour is captured by value, so the slot does not depend on the palette once the
    // constructor returns.
    button->ConnectClicked([this, color] { m_onColorChanged(color); });
    rows[i / kSwatchesPerRow]->AddItem(button, true);
  }
  GetInstanceStyle().backgroundColor = CVec4f(0.0f, 0.0f, 0.0f, 1.0f);
  auto* layout = new CBoxLayout(1);
  layout->SetSpacing(0, 0);
  for (CBoxLayout* row : rows) layout->AddItem(row, true);
  SetLayout(layout);
}

ColorChooser::~ColorChooser() = default;

boost::signals2::connection ColorChooser::ConnectColorChanged(std::function<void(const CVec3f&)> slot) {
  return m_onColorChanged.connect(std::move(slot));
}

ColorChooserButton::ColorChooserButton(const std::vector<CVec3f>& palette, const CVec3f& color, Button* button,
                                       int sampleWidth, bool resetButton)
    : CComponent("ColorChooserButton", "") {
  // With a supplied button m_pSample stays null, and ShowSampleColor then does nothing.
  if (button == nullptr) {
    m_pSample = new CComponent("vehicleColorComp", "");
    m_pSample->SetMinimumSize(CVec2i(sampleWidth >= 1 ? sampleWidth : 12, 12));
    if (sampleWidth >= 1) m_pSample->SetMaximumSize(CVec2i(sampleWidth, -1));
    m_pSample->SetExpanding(0, 2);
    m_pSample->AddStyleClass("color-sample");
    button = new Button(m_pSample);
  }
  // Shows the starting colour without firing, so no listener hears of it.
  SetColor(color);

  const std::weak_ptr<int> token = GetLifetimeToken(button);
  // The slot keeps its own copy of the palette, so the caller's vector need not outlive this
  // control.
  button->ConnectClicked([this, palette, button, token] { OpenChooser(palette, button, token); });

  auto* layout = new CBoxLayout(0);
  layout->AddItem(button, true);
  if (resetButton) {
    Button* reset = CreateImageButton("ui/button/xxsmall/cross_thin.tga", "", "");
    reset->SetTooltipText(GetText("Reset color"));
    reset->ConnectClicked([this] { ResetColor(); });
    layout->AddItem(reset, true);
  }
  if (sampleWidth >= 1) layout->AddSpace();
  SetLayout(layout);
}

ColorChooserButton::~ColorChooserButton() = default;

void ColorChooserButton::ShowSampleColor(const CVec4f& color) {
  if (m_pSample == nullptr) return;
  SetInstanceStyleProperty(m_pSample, &StyleSheet::backgroundColor, &ComputedStyle::backgroundColor,
                           boost::optional<CVec4f>(color));
}

void ColorChooserButton::SetColor(const CVec3f& color) {
  ShowSampleColor(CVec4f(color.x, color.y, color.z, color == kNoColor ? 0.0f : 1.0f));
}

void ColorChooserButton::OpenChooser(const std::vector<CVec3f>& palette, Button* button,
                                     const std::weak_ptr<int>& token) {
  auto* chooser = new ColorChooser(palette);
  chooser->ConnectColorChanged([this, chooser, token](const CVec3f& color) {
    // Closed from the frame loop, never inside the chooser's own signal.
    chooser->GetCore()->QueueClosePopup();
    // The button goes with this control (or before it): nothing of it is left to show the colour.
    if (token.expired()) return;
    // SetColor touches members, so it must stay behind the token test. It fires nothing itself,
    // which leaves the next line as the single announcement of a pick.
    SetColor(color);
    m_onColorChanged(color);
  });
  const CRect& r = button->GetRect();
  // The popup is placed from the button's bottom centre: a button at x 100, y 50, 40 wide and 20
  // high gives (120, 70).
  button->GetCore()->ShowPopup(chooser, r.x + r.width / 2, r.y + r.height, 3);
}

void ColorChooserButton::ResetColor() {
  // The zero alpha makes the sample transparent. Listeners get kNoColor and must treat it as no
  // colour, not as channel values.
  ShowSampleColor(CVec4f(-1.0f, -1.0f, -1.0f, 0.0f));
  m_onColorChanged(kNoColor);
}

boost::signals2::connection ColorChooserButton::ConnectColorChanged(std::function<void(const CVec3f&)> slot) {
  return m_onColorChanged.connect(std::move(slot));
}

}  // namespace UI
