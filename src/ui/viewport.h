#pragma once
// UI::Viewport: the main window's 3D view of the scene. It owns the camera and
// its orbit controller, turns mouse drags into camera moves and into turning the
// open model, lets the editor renderer draw into its rectangle every frame with
// the frame rate and the renderer's distance lines over the picture, and makes
// the offscreen screenshots of the screenshot series.
//
// Mouse (positions from the view's bottom-left pixel): the left button orbits,
// Ctrl + left turns the model about the world Z axis (ModelRotation; the camera
// stays), the right button pans, the wheel zooms. A drag that runs ignores the
// presses of the other two, so one drag mode holds until its button is released.
// The camera takes the controller's pose at the next step after a move or a
// resize. The camera is never smaller than 16 pixels on a side.
//
// Screenshots are written under engine::screenshotFolder: a perspective shot
// from a given pose (its field of view stays afterwards), the orthographic
// picture of a box along an axis with its colour-blend mask "<name>_cblend", and
// an enlarged shot of the current view named "img_<counter>" with its depth file.

#include "lib/ui/component.h"
#include "lib/gl/util/screenshot_util.h"
#include "lib/core/mat.h"

#include <cstdint>
#include <memory>
#include <string>

class Renderer;
struct CameraController;

namespace UI {

class Viewport : public CComponent {
 public:
  // The renderer is the main window's and must outlive the viewport.
  explicit Viewport(Renderer* renderer);
  ~Viewport() override;

  void DoResize(const CVec2i& oldSize, const CVec2i& newSize) override;
  void DoMouseEvent(CMouseEvent& event) override;
  void DoStep(std::int64_t time, std::int64_t dt) override;
  void DoRender(UIRenderer* renderer) override;

  // One perspective shot of width x height pixels (multiples of 4) from eye at
  // target, cropped to its content; the camera keeps the pose and field of view.
  void TakeScreenshot(int width, int height, int samples, const CVec3f& eye, const CVec3f& target, float fovy,
                      const std::string& name);
  // The box seen along axis (one of -3 .. 3 but 0: x, y, z, negative from the
  // far side) at scale pixels per unit, as name and name + "_cblend"; pixelFunction
  // may change the picture before it is written (empty: none). Both clear to
  // transparent black; the clear colour is given back afterwards.
  void TakeOrthoScreenshots(int axis, const Box3& box, float scale, int samples, const std::string& name,
                            const screenshot_util::PixelFilter& pixelFunction);
  // The current view at factor times the view's size (each side truncated to a
  // multiple of 4), with its depth file.
  void TakeNumberedScreenshot(int factor, int samples);

  const engine::View& GetCamera() const { return *m_camera; }
  const CameraController& GetController() const { return *m_controller; }
  // The turn the user gave the model; the animation clock copies it into the
  // open model's transform every frame.
  const CMat4f& GetModelRotation() const { return m_modelRotation; }

 private:
  // Mouse position in view pixels from the bottom-left corner.
  CVec2i ToViewCoordinates(int x, int y) const;
  // The camera's size and projection and the renderer's size back to the view's.
  void RestoreCameraSize(int width, int height);

  std::unique_ptr<engine::View> m_camera;
  Renderer* m_renderer;
  std::unique_ptr<CameraController> m_controller;
  bool m_orbiting = false;
  bool m_panning = false;
  CMat4f m_modelRotation = CMat4f::Identity();
  bool m_turningModel = false;
  bool m_cameraDirty = false;
};

}  // namespace UI
