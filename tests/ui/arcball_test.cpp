/*
 * Checks an arcball from the bottom up: window points mapped onto a unit sphere, the quaternion
 * made from two such points, the matrix made from a quaternion, and finally whole drags that chain
 * all three. Expected values are exact cases worked by hand or rotations built by the separate
 * matrix functions, compared within small tolerances.
 */
#include "ui/arcball.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

void ExpectNear(const CVec3f& actual, const CVec3f& expected, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
  EXPECT_NEAR(actual.z, expected.z, 1e-5f) << what;
}

// Components are compared with their signs, so a quaternion and its negative count as different
// here although they stand for the same rotation.
void ExpectNear(const Quat& actual, const Quat& expected, const char* what) {
  EXPECT_NEAR(actual.w, expected.w, 1e-6f) << what;
  EXPECT_NEAR(actual.x, expected.x, 1e-6f) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-6f) << what;
  EXPECT_NEAR(actual.z, expected.z, 1e-6f) << what;
}

void ExpectNear(const CMat4f& actual, const CMat4f& expected, const char* what) {
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(actual.m[i], expected.m[i], 1e-5f) << what << ", element " << i;
}

// The offset from the centre is divided by the radius and z completes it to unit length: (10, 14)
// gives y = -6 / 10 = -0.6 and z = sqrt(1 - 0.36) = 0.8. Outside the circle z is 0 and the offset
// is scaled to length 1: (-30, -40) has length 50 and gives (-0.6, -0.8).
TEST(ArcballTest, PointsMapOntoTheFrontOfTheSphereOrItsOutline) {
  struct Case {
    const char* what;
    CVec2f point;
    CVec3f onSphere;
  };
  // Centre (10, 20), radius 10.
  const Case cases[] = {
      {"centre", {10, 20}, {0, 0, 1}},
      {"inside", {10, 14}, {0, -0.6f, 0.8f}},
      {"on the outline", {16, 28}, {0.6f, 0.8f, 0}},
      {"outside, pulled onto the outline", {40, 20}, {1, 0, 0}},
      {"outside on a diagonal", {-20, -20}, {-0.6f, -0.8f, 0}},
  };
  for (const Case& c : cases) ExpectNear(Arcball::MapToSphere(c.point, CVec2f(10, 20), 10), c.onSphere, c.what);
}

TEST(ArcballTest, QuaternionsMultiplyInHamiltonsOrderAndComeFromTwoVectors) {
  const Quat one{1, 0, 0, 0}, i{0, 1, 0, 0}, j{0, 0, 1, 0}, k{0, 0, 0, 1};
  struct Case {
    const char* what;
    Quat p, q, product;
  };
  // Swapping i and j flips the sign of k, which pins the order of the factors. In the general case
  // w is 1*5 - 2*6 - 3*7 - 4*8 = -60.
  const Case cases[] = {
      {"i j", i, j, k},
      {"j i", j, i, {0, 0, 0, -1}},
      {"j k", j, k, i},
      {"i i", i, i, {-1, 0, 0, 0}},
      {"1 q", one, {0.5f, -1, 2, 3}, {0.5f, -1, 2, 3}},
      {"general", {1, 2, 3, 4}, {5, 6, 7, 8}, {-60, 12, 30, 24}},
  };
  for (const Case& c : cases) ExpectNear(QuatMul(c.p, c.q), c.product, c.what);

  // The result holds the dot product in w and the cross product in x, y, z. No half angle is
  // taken, so as a rotation it turns by twice the angle between the vectors.
  ExpectNear(QuatFromVectors(CVec3f(1, 0, 0), CVec3f(0, 1, 0)), k, "x to y");
  ExpectNear(QuatFromVectors(CVec3f(2, 0, 0), CVec3f(3, 0, 0)), Quat{6, 0, 0, 0}, "parallel, not normalised");
}

// Length must not matter because QuatFromVectors does not normalise. A zero quaternion has no
// direction and gives the identity. For the third of a turn, the half angle is 60 degrees: w is
// cos 60 = 0.5, and each axis part is sin 60 / sqrt(3) = 0.5.
TEST(ArcballTest, AQuaternionsMatrixIsTheRotationOfItsDirectionWhateverItsLength) {
  const float h = std::sqrt(0.5f);
  struct Case {
    const char* what;
    Quat q;
    CMat4f rotation;
  };
  const Case cases[] = {
      {"identity", {1, 0, 0, 0}, CMat4f::Identity()},
      {"zero", {0, 0, 0, 0}, CMat4f::Identity()},
      {"a quarter turn about z", {h, 0, 0, h}, RotationZ(DegToRad(90))},
      {"the same, three times as long", {3 * h, 0, 0, 3 * h}, RotationZ(DegToRad(90))},
      {"a half turn about x", {0, 1, 0, 0}, RotationAxis(DegToRad(180), CVec3f(1, 0, 0))},
      {"a third of a turn about (1, 1, 1)",
       {0.5f, 0.5f, 0.5f, 0.5f},
       RotationAxis(DegToRad(120), CVec3f(1, 1, 1).Normalized())},
  };
  for (const Case& c : cases) ExpectNear(QuatToMatrix(c.q), c.rotation, c.what);
}

// From the centre to a point 30 degrees round the sphere: the first point
// mapped is the drag's end, so the rotation turns by twice that angle about
// end x start, which points along -y; a second such drag adds to the first.
TEST(ArcballTest, ADragTurnsFromTheStartRotationByTwiceTheAngleBetweenItsPoints) {
  Arcball ball(CVec2f(100, 100), 50);
  ExpectNear(ball.GetMatrix(), CMat4f::Identity(), "before any drag");
  const CVec3f minusY(0, -1, 0);
  ball.Click(CVec2f(100, 100));
  // The point lies 25 from the centre of a ball of radius 50, and 25 / 50 is the sine of 30
  // degrees.
  ball.Drag(CVec2f(125, 100));
  ExpectNear(ball.GetMatrix(), RotationAxis(DegToRad(60), minusY), "one drag");
  // A drag is measured from the clicked point, not from the previous drag, so returning to that
  // point undoes the turn entirely.
  ball.Drag(CVec2f(100, 100));
  ExpectNear(ball.GetMatrix(), CMat4f::Identity(), "dragged back to where it started");
  ball.Drag(CVec2f(125, 100));
  // Clicking again takes the rotation reached so far as the new start, so the next 60 degrees come
  // on top and give 120.
  ball.Click(CVec2f(100, 100));
  ball.Drag(CVec2f(125, 100));
  ExpectNear(ball.GetMatrix(), RotationAxis(DegToRad(120), minusY), "a second drag from the first's end");
  ball.Update();
  ExpectNear(ball.GetMatrix(), RotationAxis(DegToRad(120), minusY), "Update again changes nothing");
}

}  // namespace
