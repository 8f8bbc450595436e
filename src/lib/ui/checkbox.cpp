/*
 * Keeps a two-state value with an image for each state, and turns mouse presses and releases into
 * toggles. DoValidate measures label and image, and DoRender relies on the line height it stored.
 * The ACTIVE flag follows m_checked, except during a press, when the hover callback lets it
 * preview the outcome.
 */
#include "lib/ui/checkbox.h"

#include "lib/renderer/uirenderer/uirenderer.h"
#include "lib/ui/event.h"
#include "lib/ui/imageview.h"
#include "lib/ui/ui_util.h"

#include <algorithm>
#include <utility>

namespace UI {

CheckBox::CheckBox(std::string label, std::string uncheckedImage, std::string checkedImage)
    : CComponent("CheckBox", ""),
      m_label(std::move(label)),
      m_images{std::move(uncheckedImage), std::move(checkedImage)} {
  SetComponentFlag(SHOW_HOVER, true);
  ConnectFlagChanged([this](ComponentFlag flag, bool value) {
    // For an unchecked box under a press, entering gives false != true, so ACTIVE turns on;
    // leaving gives false != false, so it turns off again. A checked box does the reverse.
    if (flag == HOVERED && m_pressed) SetComponentFlag(ACTIVE, m_checked != value);
  });
  for (std::size_t i = 0; i < m_images.size(); ++i) m_textures[i] = AcquireUiTexture(this, m_images[i]);
}

CheckBox::~CheckBox() {
  // Gives back one reference for each AcquireUiTexture call in the constructor, by the same names.
  for (const std::string& image : m_images) ReleaseUiTexture(this, image);
}

void CheckBox::SetChecked(bool checked, bool notify) {
  if (checked == m_checked) return;
  // State and flag are updated before the signal, so a slot that asks IsChecked gets the new
  // value.
  m_checked = checked;
  SetComponentFlag(ACTIVE, checked);
  if (notify) m_onToggled(checked);
}

void CheckBox::SetText(const std::string& label) {
  if (label == m_label) return;
  m_label = label;
  InvalidateUpward(this);
}

CVec2i CheckBox::ImageSize() const {
  return CVec2i(GetUiScaledValue(this, m_textures[0].width), GetUiScaledValue(this, m_textures[0].height));
}

void CheckBox::DoValidate() {
  TextureFont* font = GetFont(this);
  m_textWidth = GetTextWidth(m_label, font);
  m_lineHeight = GetFontHeight(font);
  const CVec2i image = ImageSize();
  // With a text 40 wide and an image 16 wide the hint is 61 wide.
  SetScaledSizeHint(m_label.empty() ? image : CVec2i(m_textWidth + image.x + 5, std::max(image.y, m_lineHeight)));
}

void CheckBox::DoRender(UIRenderer* renderer) {
  const CRect& r = GetContentRect();
  const CVec2i size = ImageSize();
  const int x = r.x;
  const int y = r.y + (r.height - size.y) / 2;
  const Texture& texture = m_textures[m_checked ? 1 : 0];
  DrawImage(renderer, texture, CRect(x, y, size.x, size.y), GetStyle().secondaryColor);
  if (!m_label.empty()) DrawComponentText(renderer, m_label, size.x + 5, (r.height - m_lineHeight) / 2, this);
}

void CheckBox::DoMouseEvent(CMouseEvent& event) {
  if (event.button != 0) return;
  switch (event.type) {
    case MOUSE_PRESS:
      if (!HitTest(event.x, event.y)) return;
      m_pressed = true;
      event.handled = true;
      return;
    case MOUSE_RELEASE:
      // Only the release of a press on the check box toggles it.
      if (!m_pressed) return;
      if (HitTest(event.x, event.y)) {
        m_checked = !m_checked;
        m_onToggled(m_checked);
      }
      m_pressed = false;
      // ACTIVE is set from m_checked after the slots have run, so a SetChecked call made by one of
      // them is still shown correctly. It also ends the preview when the release landed outside.
      SetComponentFlag(ACTIVE, m_checked);
      event.handled = true;
      return;
    case MOUSE_DOUBLE_CLICK:
      if (HitTest(event.x, event.y)) event.handled = true;
      return;
    default:
      return;
  }
}

boost::signals2::connection CheckBox::ConnectToggled(std::function<void(bool)> slot) {
  return m_onToggled.connect(std::move(slot));
}

}  // namespace UI
