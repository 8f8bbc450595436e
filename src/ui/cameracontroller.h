#pragma once
// CameraController: the viewport's orbiting camera around a target point, with
// +Z as the world's up axis.
//
// Mouse positions are pixels from the viewport's bottom-left corner; times
// pixelScale they become fractions of the viewport, so a drag turns or pans by
// the same share of the view whatever the viewport's size.
//   - Rotate orbits the eye about the target (or turns a model matrix instead)
//     by ROTATE_SPEED radians per full viewport width or height; a vertical
//     step that would reach or pass a pole while heading for it is dropped.
//   - Pan moves eye and target together in the view plane; a drag across the
//     whole width moves them by the eye-to-target distance.
//   - Zoom moves only the goal eye, between MIN_DISTANCE and MAX_DISTANCE from
//     the target; Step lets the eye glide there over the next frames.
// Rotate and Pan work from goalEye and set eye to their result, so they end a
// glide at once. A zero distance between goalEye and target leaves every
// direction undefined (zooming never gets there).

#include "lib/core/mat.h"

#include <cstdint>

struct CameraController {
  static constexpr float ROTATE_SPEED = 3.0f;
  static constexpr float PAN_SPEED = 1.0f;
  static constexpr float ZOOM_STEP = 0.15f;
  static constexpr float MIN_DISTANCE = 4.0f;
  static constexpr float MAX_DISTANCE = 1000.0f;
  // Share of the remaining way to the goal covered per microsecond of frame time;
  // a frame never covers more than the whole way.
  static constexpr float APPROACH_RATE = 1e-5f;
  // Closer than this the eye jumps to the goal.
  static constexpr float SNAP_DISTANCE = 0.1f;
  // The bound of the vertical orbit angle, pi/2.
  static constexpr float POLE_LIMIT = 1.5707964f;

  // Eye, target and up of the camera; the goal is the eye.
  explicit CameraController(const engine::View& camera);

  // Moves eye towards goalEye by dt (microseconds); false when it was there already.
  bool Step(std::int64_t dt);

  void BeginRotate(int x, int y);
  // Orbits the camera, or with a model matrix turns that instead (the camera
  // stays): model = RotationAxis(-dv, axis) * RotationZ(-du) * model.
  void Rotate(int x, int y, CMat4f* model);

  void BeginPan(int x, int y);
  void Pan(int x, int y);

  // wheel > 0 comes closer (the distance divided by 1 + ZOOM_STEP * wheel), wheel < 0
  // goes away (times 1 - ZOOM_STEP * wheel). x and y are not used.
  void Zoom(int x, int y, float wheel);

  CVec3f eye;
  CVec3f target;
  CVec3f up;
  CVec3f goalEye;
  CVec2f pixelScale;  // (1 / viewport width, 1 / viewport height)
  CVec2f lastRotate;  // viewport fractions
  CVec2f lastPan;     // viewport fractions
};
