#pragma once
// UI::Slider and UI::Slider2: a handle image moved along a groove, or over a
// field, by the mouse; the groove is a nine-patch drawn only when asked for.
//
// Geometry (GetGeometry), from the content rectangle R and the image sizes at
// the UI scale, halves truncated toward zero. Slider, horizontal: the groove is
// the groove image's height, centred across R (never above it), and runs from
// R.x + handle width / 2 over R.width - 2 x (handle width / 2); the handle's
// centre is the value mapped (MapRange) from [minimum, maximum] onto the
// groove's first to last pixel. Vertical alike with the axes exchanged, the
// minimum at the top. Slider2: the track is R less half the handle on every
// side; the minimum maps to its top-left pixel and the maximum to its
// bottom-right one.
//
// Mouse, left button: a press on the handle starts a drag from where it is; a
// press elsewhere on the groove (track) moves the value there, announced, and
// starts a drag from there; while dragging every move sets the value that puts
// the handle's centre under the pointer's offset, announced; any left release
// ends the drag; a double click on the handle resets the value to the default.
// The slider's wheel lowers its value by the single step for each step up. The
// slider's keys are the slider base's; Slider2 takes the focus but no key.
//
// Both hold a texture reference on the handle and the groove images while they
// show them (MakeUiTextureDesc); the handle is drawn untinted, the groove white.

#include "lib/renderer/tex_util.h"
#include "lib/ui/abstractslider.h"
#include "lib/ui/style/stylesheet.h"

#include <functional>
#include <string>

namespace UI {

struct SliderGeometry {
  CRect handle;
  CRect groove;
};

// The images of a slider: its handle and its groove, each with a reference.
class SliderImages {
 public:
  SliderImages(const CComponent* owner, std::string handle, NinePatch groove);
  ~SliderImages();
  SliderImages(const SliderImages&) = delete;
  SliderImages& operator=(const SliderImages&) = delete;

  // false when the file is the current one.
  bool SetHandle(const std::string& file);
  const std::string& GetHandle() const { return m_handle; }
  const Texture& GetHandleTexture() const { return m_handleTexture; }
  const Texture& GetGrooveTexture() const { return m_grooveTexture; }
  // The sizes at the owner's UI scale.
  CVec2i ScaledHandleSize() const;
  CVec2i ScaledGrooveSize() const;
  void Draw(UIRenderer* renderer, const SliderGeometry& geometry, bool drawGroove) const;

 private:
  const CComponent* m_owner;
  std::string m_handle;
  NinePatch m_groove;
  Texture m_handleTexture;
  Texture m_grooveTexture;
};

// The handle dragging that both sliders share, in window points (a one-axis
// slider reads only its own coordinate of them).
class SliderDrag {
 public:
  // Handles the left button's presses, releases, moves and double clicks on
  // owner, whose geometry is g; false for every other event. setValueAt(p) sets,
  // announced, the value that puts the handle's centre at point p; reset resets
  // the value.
  bool Handle(const CComponent& owner, CMouseEvent& event, const SliderGeometry& g,
              const std::function<void(const CVec2i&)>& setValueAt, const std::function<void()>& reset);
  bool IsDragging() const { return m_dragging; }

 private:
  bool m_dragging = false;
  CVec2i m_press{0, 0};   // the pointer at the press
  CVec2i m_centre{0, 0};  // the handle's centre then
};

class Slider : public AbstractSlider {
 public:
  // Expands along its axis. Handle "ui/slider_handle.tga"; groove
  // "ui/slider_groove.tga" cut at 0, 4, 5, 9 along and 0, 3, 4, 7 across
  // ("ui/slider_v_groove.tga" for a vertical one).
  Slider(bool horizontal, bool drawGroove);
  ~Slider() override;

  // Moves the handle reference; the slider is laid out again.
  void SetHandleImage(const std::string& file);
  SliderGeometry GetGeometry() const;
  bool IsHorizontal() const { return m_horizontal; }
  bool IsDragging() const { return m_drag.IsDragging(); }

  void DoMouseEvent(CMouseEvent& event) override;
  void DoRender(UIRenderer* renderer) override;
  // Size hint in texture pixels: horizontal (2 x handle width, the larger
  // height), vertical (the larger width, 2 x handle height).
  void DoValidate() override;

 private:
  int Along(const CVec2i& p) const { return m_horizontal ? p.x : p.y; }

  bool m_horizontal;
  SliderImages m_images;
  SliderDrag m_drag;
  bool m_drawGroove;
};

// A two-axis slider (named "Slider"): value (0, 0) in [(0, 0), (100, 100)],
// default (0, 0), single step (10, 10). x grows to the right, y downwards.
class Slider2 : public CComponent {
 public:
  // Handle "ui/slider_handle.tga"; groove "ui/slider_groove.tga" cut at 0, 3, 4, 7
  // across and 0, 2, 3, 5 down.
  explicit Slider2(bool drawGroove);
  ~Slider2() override;

  // Each axis clamped into [minimum, maximum]; nothing when unchanged.
  void SetValue(const CVec2i& value, bool notify);
  // Per axis at most the maximum (at least the minimum), then the value clamped
  // again, announced.
  void SetMinimum(const CVec2i& minimum);
  void SetMaximum(const CVec2i& maximum);
  // Stored clamped to the range.
  void SetDefaultValue(const CVec2i& value);
  // SetValue(default, true).
  void ResetValue();
  // Per axis 1 when not positive, else at most maximum - minimum + 1.
  void SetSingleStep(const CVec2i& step);
  void SetHandleImage(const std::string& file);
  SliderGeometry GetGeometry() const;

  const CVec2i& GetValue() const { return m_value; }
  const CVec2i& GetDefaultValue() const { return m_default; }
  const CVec2i& GetSingleStep() const { return m_singleStep; }
  const CVec2i& GetMinimum() const { return m_minimum; }
  const CVec2i& GetMaximum() const { return m_maximum; }
  bool IsDragging() const { return m_drag.IsDragging(); }
  boost::signals2::connection ConnectValueChanged(std::function<void(const CVec2i&)> slot);

  void DoMouseEvent(CMouseEvent& event) override;
  void DoRender(UIRenderer* renderer) override;
  // Size hint: twice the handle texture's width both ways.
  void DoValidate() override;

 private:
  CVec2i m_value{0, 0};
  CVec2i m_default{0, 0};
  CVec2i m_singleStep{10, 10};
  CVec2i m_minimum{0, 0};
  CVec2i m_maximum{100, 100};
  SliderImages m_images;
  SliderDrag m_drag;
  bool m_drawGroove;
  WidgetSignal<void(const CVec2i&)> m_onValueChanged;
};

}  // namespace UI
