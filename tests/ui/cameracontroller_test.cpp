#include "ui/cameracontroller.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

void ExpectNear(const CVec3f& actual, const CVec3f& expected, float tolerance = 1e-3f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// A controller over a camera at eye looking at target, for a viewport of width x height.
CameraController MakeController(const CVec3f& eye, const CVec3f& target, int width = 640, int height = 480) {
  const engine::View camera(width, height, 0.5235988f, 1.0f, 5000.0f, eye, target, CVec3f(0, 0, 1));
  CameraController controller(camera);
  controller.pixelScale = CVec2f(1.0f / width, 1.0f / height);
  return controller;
}

float Elevation(const CameraController& c) {
  const CVec3f dir = c.goalEye - c.target;
  return std::asin(dir.z / dir.Length());
}

TEST(CameraControllerTest, StartsAtTheCameraPoseWithTheGoalAtTheEye) {
  const CameraController c = MakeController(CVec3f(-50, -50, 50), CVec3f(1, 2, 3));
  EXPECT_EQ(c.eye, CVec3f(-50, -50, 50));
  EXPECT_EQ(c.goalEye, c.eye);
  EXPECT_EQ(c.target, CVec3f(1, 2, 3));
  EXPECT_EQ(c.up, CVec3f(0, 0, 1));
}

struct ZoomCase {
  const char* name;
  float distance;
  std::vector<float> wheels;
  float goalDistance;
};

class CameraControllerZoomTest : public testing::TestWithParam<ZoomCase> {};

TEST_P(CameraControllerZoomTest, MovesOnlyTheGoalAlongTheViewLine) {
  const ZoomCase& z = GetParam();
  CameraController c = MakeController(CVec3f(0, -z.distance, 0), CVec3f(0, 0, 0));
  for (float wheel : z.wheels) c.Zoom(5, 7, wheel);
  ExpectNear(c.goalEye, CVec3f(0, -z.goalDistance, 0), 1e-3f * z.goalDistance);
  EXPECT_EQ(c.eye, CVec3f(0, -z.distance, 0));
}

INSTANTIATE_TEST_SUITE_P(Notches, CameraControllerZoomTest,
                         testing::Values(ZoomCase{"OneIn", 10.0f, {1.0f}, 10.0f / 1.15f},
                                         ZoomCase{"OneOut", 10.0f, {-1.0f}, 11.5f},
                                         // Each notch works from the goal of the one before.
                                         ZoomCase{"TwoInOneFrame", 10.0f, {1.0f, 1.0f}, 10.0f / 1.15f / 1.15f},
                                         ZoomCase{"ThreeUnitsIn", 10.0f, {3.0f}, 10.0f / 1.45f},
                                         ZoomCase{"InStopsAtFour", 4.5f, {1.0f}, 4.0f},
                                         ZoomCase{"OutStopsAtThousand", 900.0f, {-1.0f}, 1000.0f}),
                         [](const testing::TestParamInfo<ZoomCase>& info) { return std::string(info.param.name); });

TEST(CameraControllerTest, StepGlidesTheEyeToTheGoalAndThenReportsNoMove) {
  CameraController c = MakeController(CVec3f(0, -100, 0), CVec3f(0, 0, 0));
  c.Zoom(0, 0, -1.0f);  // goal at 115
  ASSERT_TRUE(c.Step(16667));
  // A sixth of the remaining way at 60 frames per second.
  EXPECT_NEAR(c.eye.y, -100.0f - 15.0f * 0.16667f, 1e-3f);
  int steps = 1;
  while (c.Step(16667)) ++steps;
  EXPECT_EQ(c.eye, c.goalEye);
  EXPECT_LT(steps, 40);
  EXPECT_FALSE(c.Step(16667));
}

TEST(CameraControllerTest, AFrameOfAtLeastATenthOfASecondLandsOnTheGoal) {
  // Unbounded, the step factor would be 1.5, 2.5 and 10: overshooting, then diverging.
  for (std::int64_t dt : {100000, 150000, 250000, 1000000}) {
    CameraController c = MakeController(CVec3f(0, -100, 0), CVec3f(0, 0, 0));
    c.Zoom(0, 0, 2.0f);
    const CVec3f goal = c.goalEye;
    EXPECT_TRUE(c.Step(dt)) << dt;
    EXPECT_EQ(c.eye, goal) << dt;
    EXPECT_FALSE(c.Step(dt)) << dt;
  }
}

TEST(CameraControllerTest, AHorizontalDragOrbitsAboutZByThreeRadiansPerViewportWidth) {
  // The same drag in pixels turns further in a smaller viewport.
  for (int width : {640, 320}) {
    CameraController c = MakeController(CVec3f(10, 0, 0), CVec3f(0, 0, 0), width, 480);
    c.BeginRotate(100, 200);
    c.Rotate(164, 200, nullptr);
    const float angle = 64.0f / width * 3.0f;
    // Dragging right turns the eye clockwise seen from above.
    ExpectNear(c.eye, CVec3f(10 * std::cos(angle), -10 * std::sin(angle), 0));
    EXPECT_EQ(c.goalEye, c.eye);
    EXPECT_EQ(c.target, CVec3f(0, 0, 0));
  }
}

TEST(CameraControllerTest, AVerticalStepThatWouldReachAPoleIsDroppedAndOneAwayFromItApplied) {
  const float e = 1.3962634f;  // 80 degrees
  CameraController c = MakeController(CVec3f(10 * std::cos(e), 0, 10 * std::sin(e)), CVec3f(0, 0, 0), 640, 480);
  // Dragging down raises the eye: 0.3 rad would carry it past the top.
  c.BeginRotate(0, 240);
  c.Rotate(0, 192, nullptr);
  EXPECT_NEAR(Elevation(c), e, 1e-4f);
  // Dragging up lowers it.
  c.Rotate(0, 240, nullptr);
  EXPECT_NEAR(Elevation(c), e - 0.3f, 1e-4f);
  EXPECT_NEAR((c.eye - c.target).Length(), 10.0f, 1e-4f);

  // Below the horizon the bottom pole is guarded the same way.
  CameraController low = MakeController(CVec3f(10 * std::cos(e), 0, -10 * std::sin(e)), CVec3f(0, 0, 0), 640, 480);
  low.BeginRotate(0, 192);
  low.Rotate(0, 240, nullptr);
  EXPECT_NEAR(Elevation(low), -e, 1e-4f);
  low.Rotate(0, 192, nullptr);
  EXPECT_NEAR(Elevation(low), -e + 0.3f, 1e-4f);
}

TEST(CameraControllerTest, TurningAModelLeavesTheCameraAndTurnsTheMatrixAboutWorldZ) {
  CameraController c = MakeController(CVec3f(-50, -50, 50), CVec3f(0, 0, 0), 600, 400);
  CMat4f model = CMat4f::Identity();
  model.m[12] = 7.0f;  // the turn applies on the left, so it carries the translation too
  // The viewport hands in -x and y 0.
  c.BeginRotate(-100, 0);
  c.Rotate(-300, 0, &model);
  const float angle = 200.0f / 600.0f * 3.0f;
  const CMat4f expected = RotationZ(angle) * [] {
    CMat4f m = CMat4f::Identity();
    m.m[12] = 7.0f;
    return m;
  }();
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(model.m[i], expected.m[i], 1e-5f) << i;
  EXPECT_EQ(c.eye, CVec3f(-50, -50, 50));
  EXPECT_EQ(c.goalEye, CVec3f(-50, -50, 50));
}

TEST(CameraControllerTest, PanningAcrossTheWholeWidthMovesEyeAndTargetByTheirDistance) {
  CameraController c = MakeController(CVec3f(0, -20, 0), CVec3f(0, 0, 0), 640, 480);
  c.BeginPan(0, 100);
  c.Pan(640, 100);
  // Looking along +y the screen's right is +x: the scene follows the cursor.
  ExpectNear(c.target, CVec3f(-20, 0, 0));
  ExpectNear(c.eye, CVec3f(-20, -20, 0));
  EXPECT_EQ(c.goalEye, c.eye);
  // Half the height upwards moves down by half the distance.
  c.Pan(640, 340);
  ExpectNear(c.target, CVec3f(-20, 0, -10));
}

TEST(CameraControllerTest, OrbitingOrPanningEndsAZoomGlideAtOnce) {
  for (bool pan : {false, true}) {
    CameraController c = MakeController(CVec3f(0, -100, 0), CVec3f(0, 0, 0));
    c.Zoom(0, 0, 1.0f);
    ASSERT_NE(c.eye, c.goalEye);
    if (pan) {
      c.BeginPan(10, 10);
      c.Pan(10, 10);
    } else {
      c.BeginRotate(10, 10);
      c.Rotate(10, 10, nullptr);
    }
    EXPECT_EQ(c.eye, c.goalEye) << pan;
    EXPECT_NEAR((c.eye - c.target).Length(), 100.0f / 1.15f, 1e-3f) << pan;
    EXPECT_FALSE(c.Step(16667)) << pan;
  }
}

}  // namespace
