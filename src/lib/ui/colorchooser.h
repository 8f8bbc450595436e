#pragma once
// UI::ColorChooser and UI::ColorChooserButton: a colour picked from a fixed
// palette.
//
// ColorChooser: rows of at most ten 16 x 16 swatch buttons on black, in palette
// order; a click on a swatch fires colour-changed with its colour exactly. It
// does not close itself.
//
// ColorChooserButton: a button showing the current colour in a sample (or a
// button the caller supplies, which then shows nothing of the colour); a click
// opens a fresh chooser as the core's popup just below it, and a pick closes the
// popup through a posted call (after the frame's events, before its drawing),
// shows the colour and fires colour-changed once. An optional small reset button
// clears the colour: (-1, -1, -1), a transparent sample. A pick that arrives
// after the button was destroyed is dropped.

#include "lib/core/mat.h"
#include "lib/ui/component.h"
#include "lib/ui/widgetsignal.h"

#include <functional>
#include <memory>
#include <vector>

namespace UI {

class Button;

class ColorChooser : public CComponent {
 public:
  explicit ColorChooser(const std::vector<CVec3f>& palette);
  ~ColorChooser() override;

  boost::signals2::connection ConnectColorChanged(std::function<void(const CVec3f&)> slot);

 private:
  WidgetSignal<void(const CVec3f&)> m_onColorChanged;
};

class ColorChooserButton : public CComponent {
 public:
  // button: null for a new button around a colour sample of sampleWidth units
  // (12 and expanding when below 1; exactly that wide, followed by a stretch,
  // otherwise). resetButton adds the reset button after it.
  ColorChooserButton(const std::vector<CVec3f>& palette, const CVec3f& color, Button* button, int sampleWidth,
                     bool resetButton);
  ~ColorChooserButton() override;

  // Shows the colour in the sample (transparent for exactly (-1, -1, -1)); fires nothing.
  void SetColor(const CVec3f& color);
  boost::signals2::connection ConnectColorChanged(std::function<void(const CVec3f&)> slot);
  // The sample, or null when the caller supplied the button.
  CComponent* GetSample() const { return m_pSample; }

 private:
  void OpenChooser(const std::vector<CVec3f>& palette, Button* button, const std::weak_ptr<int>& token);
  void ResetColor();
  void ShowSampleColor(const CVec4f& color);

  WidgetSignal<void(const CVec3f&)> m_onColorChanged;
  CComponent* m_pSample = nullptr;
};

}  // namespace UI
