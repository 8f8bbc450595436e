#pragma once
// UI::CheckBox: a self-drawn on/off control, the image of its state followed by
// an optional label, toggled by a left click.
//
// It loads its two images (unchecked, checked) through the core's texture
// manager and holds a reference on each for its life; both are drawn at the
// unchecked image's size, centred vertically at the left of the content
// rectangle, tinted with the style's secondary colour (an image of one byte per
// pixel as a mask of that colour, any other multiplied by it); the label follows
// 5 pixels to the right in the style's font and text colour. It prefers the
// image's size, or with a label (text width + image width + 5, the larger of the
// image height and the line height).
//
// ACTIVE shows the checked state. A left press on it presses it; the left
// release that ends that press toggles it (announced) when it lands on it, and
// leaves ACTIVE showing the state; while the press is held, leaving shows the
// state and coming back the state a release would give. A release whose press
// was elsewhere
// does nothing. Left presses, the releases that end them and left double clicks
// on it are consumed; clicks travel on.

#include "lib/renderer/tex_util.h"
#include "lib/ui/component.h"
#include "lib/ui/widgetsignal.h"

#include <array>
#include <functional>
#include <string>

namespace UI {

class CheckBox : public CComponent {
 public:
  // Texture names of the two states, as the texture manager takes them.
  CheckBox(std::string label, std::string uncheckedImage, std::string checkedImage);
  ~CheckBox() override;

  // Nothing when unchanged; else stores it, shows it (ACTIVE) and, with notify,
  // fires toggled.
  void SetChecked(bool checked, bool notify);
  bool IsChecked() const { return m_checked; }
  bool IsPressed() const { return m_pressed; }
  // A new label lays the check box out again.
  void SetText(const std::string& label);
  const std::string& GetText() const { return m_label; }
  const Texture& GetTexture(int index) const { return m_textures[static_cast<std::size_t>(index)]; }
  boost::signals2::connection ConnectToggled(std::function<void(bool)> slot);

  void DoMouseEvent(CMouseEvent& event) override;
  void DoRender(UIRenderer* renderer) override;
  void DoValidate() override;

 private:
  CVec2i ImageSize() const;

  std::string m_label;
  std::array<std::string, 2> m_images;
  std::array<Texture, 2> m_textures;
  bool m_checked = false;
  bool m_pressed = false;
  int m_textWidth = 0;
  int m_lineHeight = 0;
  WidgetSignal<void(bool)> m_onToggled;
};

}  // namespace UI
