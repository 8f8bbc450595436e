/*
 * Keeps two eye positions: goalEye, which the input methods change, and eye, which is what the
 * camera shows. Rotate and Pan set both, while Zoom sets only the goal and relies on repeated Step
 * calls to bring the eye there. BeginRotate and BeginPan must start a drag, since each later call
 * measures from the last stored position.
 */
#include "ui/cameracontroller.h"

#include <algorithm>
#include <cmath>

namespace {

// With w = 0 the matrix's translation has no effect on a direction.
CVec3f TransformDir(const CMat4f& m, const CVec3f& v) { return (m * CVec4f(v, 0.0f)).Xyz(); }

}  // namespace

CameraController::CameraController(const engine::View& camera)
    : eye(camera.eye), target(camera.target), up(camera.up), goalEye(camera.eye) {}

bool CameraController::Step(std::int64_t dt) {
  // The exact comparison works because the snap below assigns the goal itself.
  if (eye == goalEye) return false;
  // Bounded by 1: a long frame (usual on a software renderer) lands on the goal
  // instead of overshooting it.
  const float k = std::min(static_cast<float>(dt) * APPROACH_RATE, 1.0f);
  // A frame of 16000 microseconds covers 0.16 of the remaining way.
  eye = eye + k * (goalEye - eye);
  if ((eye - goalEye).Length() < SNAP_DISTANCE) eye = goalEye;
  return true;
}

void CameraController::BeginRotate(int x, int y) {
  lastRotate = CVec2f(static_cast<float>(x) * pixelScale.x, static_cast<float>(y) * pixelScale.y);
}

void CameraController::Rotate(int x, int y, CMat4f* model) {
  const CVec2f p(static_cast<float>(x) * pixelScale.x, static_cast<float>(y) * pixelScale.y);
  const float du = (p.x - lastRotate.x) * ROTATE_SPEED;
  float dv = (p.y - lastRotate.y) * ROTATE_SPEED;

  const CVec3f dir = goalEye - target;
  const float elevation = std::asin(dir.z / dir.Length());
  // The turn by -dv takes the elevation to elevation - dv: drop it when that
  // reaches a pole while heading for it.
  if (std::fabs(dv - elevation) >= POLE_LIMIT &&
      ((elevation > 0.0f && dv < 0.0f) || (elevation <= 0.0f && dv > 0.0f))) {
    // At elevation 1.2, dv = -0.5 would reach 1.7, past the limit of about 1.571, and is dropped;
    // dv = -0.3 reaches 1.5 and stays.
    dv = 0.0f;
  }

  const CMat4f turn = RotationZ(-du);
  const CVec3f turned = TransformDir(turn, dir);
  // The axis comes from the direction after the horizontal turn, so the tilt stays level with the
  // new view.
  const CVec3f axis = Cross(turned, up).Normalized();
  const CMat4f tilt = RotationAxis(-dv, axis);
  if (model == nullptr) {
    goalEye = target + TransformDir(tilt, turned);
    eye = goalEye;
  } else {
    *model = tilt * turn * *model;
  }
  lastRotate = p;
}

void CameraController::BeginPan(int x, int y) {
  lastPan = CVec2f(static_cast<float>(x) * pixelScale.x, static_cast<float>(y) * pixelScale.y);
}

void CameraController::Pan(int x, int y) {
  CVec3f forward = target - goalEye;
  const float distance = forward.Length();
  forward = (1.0f / distance) * forward;
  const CVec3f side = Cross(forward, up).Normalized();
  const CVec3f screenUp = Cross(side, forward);

  const CVec2f p(static_cast<float>(x) * pixelScale.x, static_cast<float>(y) * pixelScale.y);
  const CVec2f d = (p - lastPan) * PAN_SPEED;
  const CVec3f move = (side * d.x + screenUp * d.y) * distance;
  // Subtracting moves the camera against the drag, so the scene follows the mouse. At distance 50,
  // a drag over a tenth of the width moves it 5 units.
  goalEye = goalEye - move;
  target = target - move;
  eye = goalEye;
  lastPan = p;
}

void CameraController::Zoom(int x, int y, float wheel) {
  (void)x;
  (void)y;
  const CVec3f dir = goalEye - target;
  const float distance = dir.Length();
  // From distance 100, wheel -1 gives 115 and wheel 1 about 87.
  const float goal = wheel < 0.0f ? std::min(distance * (1.0f - ZOOM_STEP * wheel), MAX_DISTANCE)
                                  : std::max(distance / (ZOOM_STEP * wheel + 1.0f), MIN_DISTANCE);
  goalEye = target + (goal / distance) * dir;
}
