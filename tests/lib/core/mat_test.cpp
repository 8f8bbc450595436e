/*
 * Checks the matrix, vector, box, camera and intersection code against results worked out by hand.
 * Matrices are written row by row through FromRows and compared with the column-major storage,
 * exactly where the arithmetic is exact and with a tolerance elsewhere. The camera tests share one
 * viewport camera and express positions as distances along its view direction, so that plane
 * distances and depths can be read off directly. The culling tests build on the planes that camera
 * holds, and the last group covers segments and polylines in the plane.
 */
#include "lib/core/mat.h"

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// A matrix written the way it reads on paper, row by row.
CMat4f FromRows(std::initializer_list<float> rows) {
  CMat4f r;
  int n = 0;
  for (float e : rows) {
    // Entry n belongs to row n / 4 and column n % 4, and storage runs down the columns: n = 3 goes
    // to m[12], n = 4 to m[1].
    r.m[(n % 4) * 4 + n / 4] = e;
    ++n;
  }
  return r;
}

void ExpectNear(const CMat4f& actual, const CMat4f& expected, float tolerance = 1e-5f) {
  // The index reported is the storage index, so m[12] means row 0, column 3.
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(actual.m[i], expected.m[i], tolerance) << "element m[" << i << "]";
}

void ExpectNear(const CVec3f& actual, const CVec3f& expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// A shear with a translation, and a rotation by 90 degrees about z with a translation.
const CMat4f kShear = FromRows({1, 2, 0, 0,  //
                                0, 1, 0, 3,  //
                                0, 0, 2, 0,  //
                                0, 0, 0, 1});
const CMat4f kRotZ = FromRows({0, -1, 0, 5,  //
                               1, 0, 0, 0,   //
                               0, 0, 1, 0,   //
                               0, 0, 0, 1});

TEST(MatTest, StorageIsColumnMajorWithTheTranslationInElementsTwelveToFourteen) {
  const CMat4f t = FromRows({1, 0, 0, 7,  //
                             0, 1, 0, 8,  //
                             0, 0, 1, 9,  //
                             0, 0, 0, 1});
  EXPECT_EQ(t.m[12], 7.0f);
  EXPECT_EQ(t.m[13], 8.0f);
  EXPECT_EQ(t.m[14], 9.0f);
  EXPECT_EQ(t.m[3], 0.0f);
  const CVec4f p = t * CVec4f(1, 2, 3, 1);
  EXPECT_EQ(p, CVec4f(8, 10, 12, 1));
  // With w = 0 the vector is a direction: the translation column is multiplied by 0 and drops out.
  EXPECT_EQ(t * CVec4f(1, 2, 3, 0), CVec4f(1, 2, 3, 0));
}

TEST(MatTest, IdentityLeavesVectorsAndMatricesUnchanged) {
  const CMat4f id = CMat4f::Identity();
  EXPECT_EQ(id, FromRows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));
  EXPECT_EQ(id * CVec4f(1.5f, -2, 3, 4), CVec4f(1.5f, -2, 3, 4));
  EXPECT_EQ(id * kShear, kShear);
  EXPECT_EQ(kShear * id, kShear);
}

TEST(MatTest, ProductIsTheOrdinaryOneAndAppliesTheRightOperandFirst) {
  // Row 0 is (0, -1, 0, 5) + 2 * (1, 0, 0, 0) = (2, -1, 0, 5).
  EXPECT_EQ(kShear * kRotZ, FromRows({2, -1, 0, 5,  //
                                      1, 0, 0, 3,   //
                                      0, 0, 2, 0,   //
                                      0, 0, 0, 1}));
  // Here the shear acts first: its move of 3 along y is turned into -3 along x, and adding 5 gives
  // 2.
  EXPECT_EQ(kRotZ * kShear, FromRows({0, -1, 0, 2,  //
                                      1, 2, 0, 0,   //
                                      0, 0, 2, 0,   //
                                      0, 0, 0, 1}));
  // (A * B) v = A (B v)
  const CVec4f v(1, 2, 3, 1);
  EXPECT_EQ((kShear * kRotZ) * v, kShear * (kRotZ * v));
}

TEST(MatTest, TransposeSwapsRowsAndColumns) {
  EXPECT_EQ(CMat4f::Transpose(kShear), FromRows({1, 0, 0, 0,  //
                                                 2, 1, 0, 0,  //
                                                 0, 0, 2, 0,  //
                                                 0, 3, 0, 1}));
}

TEST(MatTest, RotationsAreRightHandedAboutTheirAxis) {
  const float quarter = 1.5707964f;
  // Compared with a tolerance because the cosine of a rounded quarter turn is not exactly zero.
  ExpectNear(RotationZ(quarter), FromRows({0, -1, 0, 0,  //
                                           1, 0, 0, 0,   //
                                           0, 0, 1, 0,   //
                                           0, 0, 0, 1}));
  ExpectNear(RotationAxis(0.7f, CVec3f(0, 0, 1)), RotationZ(0.7f));
  // Right-handed means that a quarter turn about x takes y to z.
  ExpectNear(TransformPoint(RotationAxis(quarter, CVec3f(1, 0, 0)), CVec3f(0, 1, 0)), CVec3f(0, 0, 1));
  // About the diagonal a third of a turn cycles the axes.
  const CVec3f diagonal = CVec3f(1, 1, 1).Normalized();
  ExpectNear(TransformPoint(RotationAxis(2.0943952f, diagonal), CVec3f(1, 0, 0)), CVec3f(0, 1, 0));
}

TEST(MatTest, PerspectiveOfAQuarterTurn) {
  // For 90 degrees and a square view the scale 1 / tan(45 degrees) is 1. The depth row is -(100 +
  // 1) / (100 - 1) and -2 * 100 * 1 / (100 - 1).
  const CMat4f p = CMat4f::Perspective(1.5707964f, 1.0f, 1.0f, 100.0f);
  ExpectNear(p, FromRows({1, 0, 0, 0,                        //
                          0, 1, 0, 0,                        //
                          0, 0, -101.0f / 99, -200.0f / 99,  //
                          0, 0, -1, 0}));
  // This element copies -z into w, and dividing by w is what makes distant things smaller.
  EXPECT_EQ(p.m[11], -1.0f);
  EXPECT_EQ(p.m[15], 0.0f);
  // Depth runs from -1 at the near plane to 1 at the far plane.
  EXPECT_NEAR(TransformPoint(p, CVec3f(0, 0, -1)).z, -1.0f, 1e-6f);
  // At z = -100: (101 * 100 - 200) / 99 = 100, divided by w = 100 gives 1.
  EXPECT_NEAR(TransformPoint(p, CVec3f(0, 0, -100)).z, 1.0f, 1e-5f);
}

TEST(MatTest, OrthoMapsThePixelRectangleOntoTheUnitSquare) {
  // x runs from 0 to 640 and maps by 2 * x / 640 - 1, so the left edge gives -1 and the right edge
  // 1.
  const CMat4f o = CMat4f::Ortho(0, 640, 0, 480, -1, 1);
  ExpectNear(o, FromRows({2.0f / 640, 0, 0, -1,  //
                          0, 2.0f / 480, 0, -1,  //
                          0, 0, -1, 0,           //
                          0, 0, 0, 1}));
  ExpectNear(TransformPoint(o, CVec3f(0, 0, 0)), CVec3f(-1, -1, 0));
  ExpectNear(TransformPoint(o, CVec3f(640, 480, 0)), CVec3f(1, 1, 0));
}

TEST(MatTest, LookAtMovesTheEyeToTheOriginAndTheTargetDownNegativeZ) {
  const CMat4f straight = CMat4f::LookAt(CVec3f(0, 0, 5), CVec3f(0, 0, 0), CVec3f(0, 1, 0));
  // Seen straight down negative z with y up, the camera's axes are the world's, so only the move
  // by -5 remains and exact comparison works.
  EXPECT_EQ(straight, FromRows({1, 0, 0, 0,   //
                                0, 1, 0, 0,   //
                                0, 0, 1, -5,  //
                                0, 0, 0, 1}));

  const CMat4f v = CMat4f::LookAt(CVec3f(-50, -50, 50), CVec3f(0, 0, 0), CVec3f(0, 0, 1));
  ExpectNear(TransformPoint(v, CVec3f(-50, -50, 50)), CVec3f(0, 0, 0));
  // The eye is 50 * sqrt(3), about 86.6, away from the target.
  ExpectNear(TransformPoint(v, CVec3f(0, 0, 0)), CVec3f(0, 0, -86.60254f));
  // The world's up stays up on screen: a point above the target has positive y.
  EXPECT_GT(TransformPoint(v, CVec3f(0, 0, 10)).y, 0.0f);
  // A view matrix is affine, so its bottom row stays 0 0 0 1.
  EXPECT_EQ(v.m[3], 0.0f);
  EXPECT_EQ(v.m[15], 1.0f);
}

TEST(MatTest, InverseUndoesTheTransform) {
  // Solved by hand: y = y' - 3, and x = x' - 2 * y = x' - 2 * y' + 6.
  ExpectNear(CMat4f::Inverse(kShear), FromRows({1, -2, 0, 6,    //
                                                0, 1, 0, -3,    //
                                                0, 0, 0.5f, 0,  //
                                                0, 0, 0, 1}));
  const CMat4f scaleMove = FromRows({2, 0, 0, 1,  //
                                     0, 4, 0, 2,  //
                                     0, 0, 8, 3,  //
                                     0, 0, 0, 1});
  // The inverse translation is the negated move divided by the scale: -1/2, -2/4, -3/8.
  ExpectNear(CMat4f::Inverse(scaleMove), FromRows({0.5f, 0, 0, -0.5f,      //
                                                   0, 0.25f, 0, -0.5f,     //
                                                   0, 0, 0.125f, -0.375f,  //
                                                   0, 0, 0, 1}));
  // A projective matrix (bottom row not 0 0 0 1).
  const CMat4f p = CMat4f::Perspective(0.8f, 1.5f, 2.0f, 50.0f);
  ExpectNear(p * CMat4f::Inverse(p), CMat4f::Identity());
}

TEST(MatTest, InverseOfASingularMatrixReportsOnceAndGivesTheIdentity) {
  CMat4f singular = kShear;
  singular.m[1] = 2.0f;
  singular.m[5] = 4.0f;  // column 1 = 2 * column 0
  testing::internal::CaptureStderr();
  const CMat4f r = CMat4f::Inverse(singular);
  EXPECT_THAT(testing::internal::GetCapturedStderr(),
              testing::MatchesRegex(".*src/lib/core/mat\\.cpp:[0-9]+: could not invert matrix!\n"));
  EXPECT_EQ(r, CMat4f::Identity());

  testing::internal::CaptureStderr();
  // A default-constructed matrix cannot be inverted either. Each failing call prints its own line,
  // so two calls give two; nothing is suppressed after the first.
  CMat4f::Inverse(CMat4f());
  CMat4f::Inverse(CMat4f());
  const std::string twice = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(twice.begin(), twice.end(), '\n'), 2);
}

TEST(MatTest, InverseOfATinyButNonZeroDeterminantIsComputed) {
  CMat4f tiny = CMat4f::Identity();
  // The determinant is 1e-20. A test against a small threshold instead of zero would reject this
  // matrix although its inverse fits in a float.
  tiny.m[0] = 1e-20f;
  testing::internal::CaptureStderr();
  const CMat4f r = CMat4f::Inverse(tiny);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_FLOAT_EQ(r.m[0], 1e20f);
  EXPECT_EQ(r.m[5], 1.0f);
}

TEST(MatTest, TransformPointAndProjectPointDivideByW) {
  CMat4f m = CMat4f::Identity();
  m.m[15] = 2.0f;
  m.m[12] = 4.0f;
  // x = 2 + 4 = 6 and w = 2, so the division gives 3; y and z become 4 / 2 and 6 / 2.
  EXPECT_EQ(TransformPoint(m, CVec3f(2, 4, 6)), CVec3f(3, 2, 3));
  // Here the point brings its own w of 0.5: x = 2 + 4 * 0.5 = 4, and w = 2 * 0.5 = 1 leaves the
  // result undivided.
  EXPECT_EQ(ProjectPoint(m, CVec4f(2, 4, 6, 0.5f)), CVec3f(4, 4, 6));
}

TEST(MatTest, BoxTransformBoundsTheRotatedBox) {
  const Box3 unit(CVec3f(0, 0, 0), CVec3f(1, 1, 1));
  const Box3 r = kRotZ * unit;
  // The rotated x is 5 - y, which runs from 4 to 5, so the old maximum of y yields the new minimum
  // of x.
  EXPECT_EQ(r.min, CVec3f(4, 0, 0));
  EXPECT_EQ(r.max, CVec3f(5, 1, 1));

  // Elements of both signs and a box around the origin.
  const Box3 s = kShear * Box3(CVec3f(-1, -2, -3), CVec3f(1, 2, 3));
  // x' = x + 2 * y reaches -1 - 4 = -5, and y' = y + 3 starts at -2 + 3 = 1. Negative and positive
  // elements draw on different ends of the box.
  EXPECT_EQ(s.min, CVec3f(-5, 1, -6));
  EXPECT_EQ(s.max, CVec3f(5, 5, 6));

  CVec3f lo, hi;
  TransformBox(CVec3f(-1, -2, -3), CVec3f(1, 2, 3), kShear, lo, hi);
  EXPECT_EQ(lo, s.min);
  EXPECT_EQ(hi, s.max);
}

TEST(MatTest, BoxVerticesAlongANormal) {
  const Box3 box(CVec3f(-1, -2, -3), CVec3f(1, 2, 3));
  // The N vertex is the corner lying farthest against the normal: the minimum where the component
  // is positive, the maximum where it is negative. A zero component counts as positive, hence z =
  // -3.
  EXPECT_EQ(box.GetNVertex(CVec3f(1, -1, 0)), CVec3f(-1, 2, -3));
  EXPECT_EQ(box.GetPVertex(CVec3f(1, -1, 0)), CVec3f(1, -2, 3));
}

TEST(MatTest, VectorBasics) {
  EXPECT_EQ(CVec3f(2.5f), CVec3f(2.5f, 2.5f, 2.5f));
  EXPECT_EQ(CVec3f(CVec2f(1, 2), 3), CVec3f(1, 2, 3));
  EXPECT_EQ(CVec3f(3, 4, 12).LengthSquared(), 169.0f);
  EXPECT_EQ(CVec3f(3, 4, 12).Length(), 13.0f);
  ExpectNear(CVec3f(0, 3, 4).Normalized(), CVec3f(0, 0.6f, 0.8f), 1e-6f);
  // A zero vector is divided by its length of 0 and becomes NaN, so a caller that may hold one has
  // to test the length first.
  EXPECT_TRUE(std::isnan(CVec3f(0, 0, 0).Normalized().x));
  EXPECT_EQ(Cross(CVec3f(1, 0, 0), CVec3f(0, 1, 0)), CVec3f(0, 0, 1));

  EXPECT_EQ(CVec4f(5, 6, 7, 8) - CVec4f(1, 2, 3, 4), CVec4f(4, 4, 4, 4));
  EXPECT_EQ(CVec4f(2, 4, 6, 8) / 2.0f, CVec4f(1, 2, 3, 4));
  EXPECT_EQ(2.0f * CVec4f(1, 2, 3, 4), CVec4f(2, 4, 6, 8));
}

TEST(MatTest, AnglesInSinglePrecision) {
  EXPECT_EQ(DegToRad(180.0f), 3.1415927f);
  EXPECT_EQ(DirFromAngle(0.0f), CVec2f(1, 0));
  EXPECT_NEAR(DirFromAngle(DegToRad(90.0f)).x, 0.0f, 1e-7f);
  EXPECT_NEAR(DirFromAngle(DegToRad(90.0f)).y, 1.0f, 1e-7f);
}

TEST(MatTest, AffineDeterminantAndInverse) {
  // Linear part rows (2 0 1), (0 4 0), (0 0 1), stored by column; translation (1, 2, 3).
  const CMat3x4f a{{2, 0, 0, 0, 4, 0, 1, 0, 1, 1, 2, 3}};
  // The linear part is triangular, so the determinant is the product of its diagonal, 2 * 4 * 1.
  EXPECT_EQ(a.Determinant(), 8.0f);
  const CMat3x4f inv = CMat3x4f::Inverse(a, false);
  // The last three are the negated inverse applied to (1, 2, 3): x is -(0.5 * 1 - 0.5 * 3) = 1.
  const float expected[12] = {0.5f, 0, 0, 0, 0.25f, 0, -0.5f, 0, 1, 1, -0.5f, -3};
  for (int i = 0; i < 12; ++i) EXPECT_FLOAT_EQ(inv.m[i], expected[i]) << i;

  // A rotation by 90 degrees about z, moved by (5, 0, 0): the transpose and -(A t).
  const CMat3x4f rot{{0, 1, 0, -1, 0, 0, 0, 0, 1, 5, 0, 0}};
  // The transpose equals the inverse only when the linear part is a pure rotation, as here. The
  // matrix above scales by 2 and 4 and is therefore inverted with false.
  const CMat3x4f rigid = CMat3x4f::Inverse(rot, true);
  const float expectedRigid[12] = {0, -1, 0, 1, 0, 0, 0, 0, 1, 0, 5, 0};
  for (int i = 0; i < 12; ++i) EXPECT_FLOAT_EQ(rigid.m[i], expectedRigid[i]) << i;
}

// ---------------------------------------------------------------------------
// Camera

const CVec3f kEye(-50, -50, 50);

// The editor viewport's camera: 640 by 480, 30 degrees, near 1, far 5000, z up.
CCamera ViewportCamera() {
  return CCamera(640, 480, 0.5235988f, 1.0f, 5000.0f, kEye, CVec3f(0, 0, 0), CVec3f(0, 0, 1));
}

// A unit vector from the eye to the target, so kEye + d * ViewDir() lies at depth d.
CVec3f ViewDir() { return (CVec3f(0, 0, 0) - kEye).Normalized(); }

// Positive outside and negative inside, since the camera's planes point outward. It is a true
// distance only while the normal has length 1.
float PlaneDistance(const CVec4f& plane, const CVec3f& p) { return Dot(plane.Xyz(), p) + plane.w; }

TEST(CameraTest, ConstructorComputesMatricesFromItsValues) {
  const CCamera c = ViewportCamera();
  EXPECT_EQ(c.proj, CMat4f::Perspective(0.5235988f, 640.0f / 480.0f, 1.0f, 5000.0f));
  EXPECT_EQ(c.view, CMat4f::LookAt(kEye, CVec3f(0, 0, 0), CVec3f(0, 0, 1)));
  EXPECT_EQ(c.viewProj, c.proj * c.view);
  ExpectNear(c.view * c.invView, CMat4f::Identity(), 1e-4f);
  ExpectNear(c.viewProj * c.invViewProj, CMat4f::Identity(), 1e-4f);
  EXPECT_EQ(c.ortho, CMat4f::Ortho(0, 640, 0, 480, -1, 1));
}

TEST(CameraTest, PlanesPointOutwardWithUnitNormalsAtTheClipDistances) {
  const CCamera c = ViewportCamera();
  for (const CVec4f& plane : c.planes) {
    EXPECT_NEAR(plane.Xyz().Length(), 1.0f, 1e-5f);
    // The target lies inside the whole view volume, so it is on the negative side of each plane.
    EXPECT_LT(PlaneDistance(plane, CVec3f(0, 0, 0)), 0.0f);
  }
  const CVec3f dir = ViewDir();
  EXPECT_NEAR(PlaneDistance(c.planes[CCamera::NEAR], kEye + 1.0f * dir), 0.0f, 1e-4f);
  // The near plane is at depth 1, so a point at depth 0.5 is 0.5 outside it.
  EXPECT_NEAR(PlaneDistance(c.planes[CCamera::NEAR], kEye + 0.5f * dir), 0.5f, 1e-4f);
  // The wider tolerance is still only one part in ten thousand of the 5000 units.
  EXPECT_NEAR(PlaneDistance(c.planes[CCamera::FAR], kEye + 5000.0f * dir), 0.0f, 0.5f);
  EXPECT_NEAR(PlaneDistance(c.planes[CCamera::FAR], kEye + 6000.0f * dir), 1000.0f, 0.5f);
  // The side planes pass through the eye; a point left of the view is outside the left plane only.
  for (int i = CCamera::LEFT; i <= CCamera::TOP; ++i) EXPECT_NEAR(PlaneDistance(c.planes[i], kEye), 0.0f, 1e-3f);
  // A point 100 left at depth 100. At that depth the view reaches only about 36 to either side,
  // tan(15 degrees) * 4 / 3 * 100.
  const CVec3f left = TransformPoint(c.invView, CVec3f(-100, 0, -100));
  EXPECT_GT(PlaneDistance(c.planes[CCamera::LEFT], left), 0.0f);
  EXPECT_LT(PlaneDistance(c.planes[CCamera::RIGHT], left), 0.0f);
}

TEST(CameraTest, SetMatricesKeepsPlanesAndOrtho) {
  CCamera c = ViewportCamera();
  const CCamera before = c;
  const CMat4f p = CMat4f::Ortho(-10, 10, -10, 10, 1, 100);
  const CMat4f v = CMat4f::LookAt(CVec3f(0, 0, 50), CVec3f(0, 0, 0), CVec3f(0, 1, 0));
  // Replaces the projection, the view, their product and the inverses. The planes, the ortho
  // matrix and the eye stay, so culling with c.planes still answers for the former view.
  c.SetMatrices(p, v);
  EXPECT_EQ(c.proj, p);
  EXPECT_EQ(c.view, v);
  EXPECT_EQ(c.viewProj, p * v);
  ExpectNear(c.invView * v, CMat4f::Identity());
  ExpectNear(c.invViewProj * c.viewProj, CMat4f::Identity());
  for (int i = 0; i < 6; ++i) EXPECT_EQ(c.planes[i], before.planes[i]);
  EXPECT_EQ(c.ortho, before.ortho);
  EXPECT_EQ(c.eye, before.eye);
}

TEST(CameraTest, UpdateProjectionFollowsTheSize) {
  CCamera c = ViewportCamera();
  c.width = 100;
  c.height = 200;
  // Writing width and height does not touch the matrices; this call recomputes them, here with an
  // aspect of 100 / 200 = 0.5.
  c.UpdateProjection();
  EXPECT_EQ(c.proj, CMat4f::Perspective(0.5235988f, 0.5f, 1.0f, 5000.0f));
  EXPECT_EQ(c.ortho, CMat4f::Ortho(0, 100, 0, 200, -1, 1));
}

TEST(CameraTest, ViewIsTheNameTheRenderPassesUse) {
  const engine::View v(16, 16, 1.0f, 1.0f, 10.0f, CVec3f(0, 0, 5), CVec3f(0, 0, 0), CVec3f(0, 1, 0));
  // Binding the reference compiles only if engine::View is CCamera or derives from it.
  const CCamera& c = v;
  EXPECT_EQ(c.width, 16);
}

TEST(CameraTest, FieldOfViewAcross) {
  // 2 * atan(tan(15 degrees) * 640 / 480) = 0.68627: the aspect scales the tangent, not the angle.
  EXPECT_NEAR(CalcFovX(0.5235988f, 640, 480), 0.68627f, 1e-5f);
  EXPECT_FLOAT_EQ(CalcFovX(1.0f, 300, 300), 1.0f);
}

TEST(CameraTest, ProjectAndUnprojectUseBottomLeftWindowCoordinates) {
  const CCamera c = ViewportCamera();
  // The camera looks at this point, so it lands in the middle of the window.
  const CVec2f centre = Project(CVec3f(0, 0, 0), 640, 480, c.viewProj);
  EXPECT_NEAR(centre.x, 320.0f, 1e-3f);
  EXPECT_NEAR(centre.y, 240.0f, 1e-3f);
  // Straight up in the world is up on screen.
  EXPECT_GT(Project(CVec3f(0, 0, 5), 640, 480, c.viewProj).y, 240.0f);

  // Window depth 0 is the near plane, 1 the far plane.
  ExpectNear(Unproject(CVec3f(320, 240, 0), 640, 480, c.invViewProj), kEye + 1.0f * ViewDir(), 1e-2f);
  const CVec3f farPoint = Unproject(CVec3f(320, 240, 1), 640, 480, c.invViewProj);
  EXPECT_NEAR((farPoint - kEye).Length(), 5000.0f, 5.0f);

  const CVec3f p(10, -20, 5);
  const CVec2f w = Project(p, 640, 480, c.viewProj);
  const CVec4f clip = c.viewProj * CVec4f(p, 1.0f);
  // Takes the clip depth from -1..1 to the 0..1 range that Unproject expects.
  const float depth = (clip.z / clip.w + 1.0f) * 0.5f;
  ExpectNear(Unproject(CVec3f(w.x, w.y, depth), 640, 480, c.invViewProj), p, 0.05f);
}

TEST(CameraTest, FrustumCornersReachJustBeyondTheBox) {
  const CCamera c = ViewportCamera();
  CVec3f corners[8];
  // Returns the near and far depths and fills eight corners: 0 to 3 on the near side and 4 to 7 on
  // the far side.
  const CVec2f nearFar = CalcFrustumCorners(CVec3f(-50, -50, 0), CVec3f(50, 50, 50), 0.0f, c.near, c.view, c.fovy,
                                            c.width, c.height, corners);
  EXPECT_FLOAT_EQ(nearFar.x, 1.0f);
  // The box corner farthest from the eye is (50, 50, 0): (100 + 100 + 50) / sqrt(3) deep.
  EXPECT_NEAR(nearFar.y, 250.0f / std::sqrt(3.0f), 1e-3f);

  // Half the view height at depth 1; multiplied by a depth it gives the half height there.
  const float halfHeight = std::tan(c.fovy * 0.5f);
  const float halfWidth = halfHeight * 640.0f / 480.0f;
  // Each group of four runs from bottom left to bottom right, top right and top left.
  const float sx[4] = {-1, 1, 1, -1};
  const float sy[4] = {-1, -1, 1, 1};
  for (int i = 0; i < 8; ++i) {
    const float depth = i < 4 ? nearFar.x : nearFar.y;
    // The camera looks down negative z, so a depth becomes -depth in view space.
    const CVec3f expected(sx[i % 4] * halfWidth * depth, sy[i % 4] * halfHeight * depth, -depth);
    // The tolerance grows with the depth, as does the rounding error.
    ExpectNear(TransformPoint(c.view, corners[i]), expected, 2e-3f * depth);
  }
}

TEST(CameraTest, FrustumOfABoxCloserThanTheNearDistanceReachesAPartBeyondIt) {
  const CCamera c = ViewportCamera();
  CVec3f corners[8];
  const CVec2f nearFar =
      CalcFrustumCorners(CVec3f(-1, -1, -1), CVec3f(1, 1, 1), 60.0f, 40.0f, c.view, c.fovy, c.width, c.height, corners);
  // The two distances passed in add up to 60 + 40 = 100, but the box ends at about 86.6 + 1.7 =
  // 88.3. A far depth taken from the box would lie before the near one, so it is put at 110
  // instead.
  EXPECT_FLOAT_EQ(nearFar.x, 100.0f);
  EXPECT_FLOAT_EQ(nearFar.y, 110.0f);
  EXPECT_NEAR(TransformPoint(c.view, corners[0]).z, -100.0f, 0.05f);
  EXPECT_NEAR(TransformPoint(c.view, corners[6]).z, -110.0f, 0.05f);
}

// Boxes and spheres against the viewport camera: around the target (inside),
// around the eye (across the near and the side planes), beyond the far plane
// (inside the side planes only) and behind the eye (outside).
struct CullCase {
  const char* name;
  CVec3f centre;
  float halfSize;
  // Bit 1 << i is set when the box lies wholly inside plane i, so 63 means inside all six. A box
  // outside some plane gives 0, even if it is inside others.
  int boxMask;
  // Ignores the near and far planes, hence true for the box beyond the far plane.
  bool boxInSides;
  bool boxInFrustum;
};

TEST(CameraTest, BoxTests) {
  const CCamera c = ViewportCamera();
  const CVec3f beyond = kEye + 6000.0f * ViewDir();
  // The box around the eye reaches sqrt(3), about 1.73, along the view direction and so crosses
  // the near plane at 1.
  const CullCase cases[] = {
      {"around the target", CVec3f(0, 0, 0), 1.0f, 63, true, true},
      {"around the eye", kEye, 1.0f, 1 << CCamera::FAR, true, true},
      {"beyond the far plane", beyond, 1.0f, 0, true, false},
      {"behind the eye", kEye - 10.0f * ViewDir(), 1.0f, 0, false, false},
  };
  for (const CullCase& k : cases) {
    SCOPED_TRACE(k.name);
    const Box3 box(k.centre - CVec3f(k.halfSize), k.centre + CVec3f(k.halfSize));
    EXPECT_EQ(CullBox(box, 0, c.planes), k.boxMask);
    EXPECT_EQ(BoxInSidePlanes(box, c.planes), k.boxInSides);
    float nearDistance = -1.0f;
    EXPECT_EQ(BoxInFrustum(box, c.planes, &nearDistance), k.boxInFrustum);
  }
}

TEST(CameraTest, BoxInFrustumMeasuresFromTheNearPlaneToTheClosestCorner) {
  const CCamera c = ViewportCamera();
  float nearDistance = 0.0f;
  ASSERT_TRUE(BoxInFrustum(Box3(CVec3f(-1), CVec3f(1)), c.planes, &nearDistance));
  // The closest corner (-1, -1, 1) lies sqrt(3) nearer the eye than the target.
  EXPECT_NEAR(nearDistance, 86.60254f - std::sqrt(3.0f) - 1.0f, 1e-3f);
}

TEST(CameraTest, CullBoxTestsOnlyThePlanesNotYetInMask) {
  const CCamera c = ViewportCamera();
  const Box3 behind(kEye - 11.0f * ViewDir(), kEye - 9.0f * ViewDir());
  // With all six bits given there is no plane left to test, so even a box behind the eye comes
  // back as 63. The caller vouches for the bits it passes.
  EXPECT_EQ(CullBox(behind, 63, c.planes), 63);
  // Left of the view: outside the left plane only.
  const CVec3f left = TransformPoint(c.invView, CVec3f(-500, 0, -100));
  const Box3 leftBox(left - CVec3f(1), left + CVec3f(1));
  EXPECT_EQ(CullBox(leftBox, 0, c.planes), 0);
  // The left plane is the only one this box fails. With its bit already set the test is skipped
  // and the other five are added.
  EXPECT_EQ(CullBox(leftBox, 1 << CCamera::LEFT, c.planes), 63);
}

TEST(CameraTest, SphereTests) {
  const CCamera c = ViewportCamera();
  const CVec3f beyond = kEye + 6000.0f * ViewDir();
  float nearDistance = 0.0f;

  EXPECT_EQ(CullSphere(CVec3f(0, 0, 0), 1.0f, 0, c.planes), 63);
  // The eye is 1 outside the near plane and on the side planes, so a radius of 2 crosses all of
  // those; only the far plane has the sphere wholly inside.
  EXPECT_EQ(CullSphere(kEye, 2.0f, 0, c.planes), 1 << CCamera::FAR);
  EXPECT_EQ(CullSphere(kEye, 0.5f, 0, c.planes), 0);  // wholly in front of the near plane
  // The preset near bit skips the plane that rejected this sphere above and is kept in the result.
  EXPECT_EQ(CullSphere(kEye, 0.5f, 1 << CCamera::NEAR, c.planes), 1 << CCamera::NEAR | 1 << CCamera::FAR);

  EXPECT_TRUE(SphereInFrustum(CVec3f(0, 0, 0), 1.0f, c.planes));
  EXPECT_FALSE(SphereInFrustum(beyond, 1.0f, c.planes));
  // The centre is 1000 beyond the far plane, so a radius of 1001 just reaches back inside.
  EXPECT_TRUE(SphereInFrustum(beyond, 1001.0f, c.planes));

  EXPECT_TRUE(SphereInFrustum(CVec3f(0, 0, 0), 1.0f, c.planes, &nearDistance));
  // The depth of 86.6 less the near distance of 1 and the radius of 1.
  EXPECT_NEAR(nearDistance, 86.60254f - 1.0f - 1.0f, 1e-3f);
  EXPECT_FALSE(SphereInFrustum(beyond, 1.0f, c.planes, &nearDistance));
  EXPECT_NEAR(nearDistance, 6000.0f - 1.0f - 1.0f, 0.5f);  // set before the far plane fails
  EXPECT_FALSE(SphereInFrustum(kEye, 0.5f, c.planes, &nearDistance));
}

TEST(CameraTest, TriangleTests) {
  const CCamera c = ViewportCamera();
  const CVec3f dir = ViewDir();
  // Far to the left, far to the right and behind: outside three different planes.
  const CVec3f l = TransformPoint(c.invView, CVec3f(-500, 0, -100));
  const CVec3f r = TransformPoint(c.invView, CVec3f(500, 0, -100));
  const CVec3f b = kEye - 10.0f * dir;
  // A triangle is rejected only when its three corners lie outside the same plane. This is a
  // conservative test: true means that it may be visible.
  EXPECT_TRUE(TriangleInFrustum(l, r, b, c.planes));
  EXPECT_FALSE(TriangleInFrustum(b, b - dir, b + CVec3f(0, 0, 1), c.planes));
  const CVec3f beyond = kEye + 6000.0f * dir;
  EXPECT_FALSE(TriangleInFrustum(beyond, beyond + CVec3f(1, 0, 0), beyond + CVec3f(0, 1, 0), c.planes));

  float nearDistance = 0.0f;
  // The far plane is not tested by the form that measures.
  EXPECT_TRUE(TriangleInFrustum(beyond, beyond + CVec3f(1, 0, 0), beyond + CVec3f(0, 1, 0), c.planes, &nearDistance));
  EXPECT_TRUE(TriangleInFrustum(kEye + 10.0f * dir, kEye + 20.0f * dir, CVec3f(0, 0, 0), c.planes, &nearDistance));
  // Measured from the near plane to the closest corner: 10 - 1 = 9.
  EXPECT_NEAR(nearDistance, 9.0f, 1e-3f);
  EXPECT_FALSE(TriangleInFrustum(b, b - dir, b + CVec3f(0, 0, 1), c.planes, &nearDistance));
  // On the view axis but short of the near plane.
  EXPECT_FALSE(TriangleInFrustum(kEye + 0.2f * dir, kEye + 0.3f * dir, kEye + 0.5f * dir, c.planes, &nearDistance));
  // The smallest of the three distances, 0.2 - 1, is stored even though the answer is false.
  EXPECT_NEAR(nearDistance, -0.8f, 1e-3f);
  EXPECT_FALSE(TriangleInFrustum(l, l + CVec3f(0, 0, 1), l - dir, c.planes, &nearDistance));
}

// ---------------------------------------------------------------------------
// Segments and polylines

TEST(IntersectionTest, SegmentCases) {
  struct Case {
    const char* name;
    CVec2f p1, p2, p3, p4;
    int code;
    // Fractions along the first and the second segment. In the second case the lines meet at x = 2
    // while the first segment ends at x = 1, so t is 2 and the code OUTSIDE; ends at exactly 0 or
    // 1 still count as crossing.
    float t, u;
    CVec2f point;
  };
  // clang-format off
  const Case cases[] = {
      {"crossing", {0, 0}, {2, 0}, {1, -1}, {1, 1}, SegmentIntersection::CROSSING, 0.5f, 0.5f, {1, 0}},
      {"lines cross beyond the first", {0, 0}, {1, 0}, {2, -1}, {2, 1}, SegmentIntersection::OUTSIDE, 2, 0.5f, {2, 0}},
      {"parallel", {0, 0}, {1, 0}, {0, 1}, {1, 1}, SegmentIntersection::PARALLEL, 0, 0, {0, 0}},
      {"collinear", {0, 0}, {1, 0}, {2, 0}, {3, 0}, SegmentIntersection::COLLINEAR, 0, 0, {0, 0}},
      {"touch at the end of the first", {0, 0}, {1, 0}, {1, -1}, {1, 1}, SegmentIntersection::CROSSING, 1, 0.5f, {1, 0}},
      {"touch at the start of the second", {0, 0}, {2, 0}, {1, 0}, {1, 1}, SegmentIntersection::CROSSING, 0.5f, 0,
       {1, 0}},
  };
  // clang-format on
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const SegmentIntersection s = IntersectSegments(k.p1, k.p2, k.p3, k.p4);
    EXPECT_EQ(s.code, k.code);
    EXPECT_FLOAT_EQ(s.t, k.t);
    EXPECT_FLOAT_EQ(s.u, k.u);
    EXPECT_EQ(s.point, k.point);
  }
}

TEST(IntersectionTest, PolylineCrossingsComeInSegmentOrder) {
  // This line lies at height 7 and the other at 0, yet they cross: only x and y count.
  const std::vector<CVec3f> a = {{0, 0, 7}, {4, 0, 7}, {4, 4, 7}};
  // Down through a's first segment at x = 1, across, up through it at x = 3, then through its second segment.
  const std::vector<CVec3f> b = {{1, 1, 0}, {1, -1, 0}, {3, -1, 0}, {3, 1, 0}, {5, 1, 0}};
  const std::vector<PolylineIntersection> r = IntersectPolylines(a, b);
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].indexA, 0);
  // The crossing at x = 1 is a quarter of the way along the segment from 0 to 4.
  EXPECT_FLOAT_EQ(r[0].tA, 0.25f);
  EXPECT_EQ(r[0].indexB, 0);
  EXPECT_FLOAT_EQ(r[0].tB, 0.5f);
  EXPECT_EQ(r[1].indexA, 0);
  EXPECT_FLOAT_EQ(r[1].tA, 0.75f);
  EXPECT_EQ(r[1].indexB, 2);
  // The second segment of a climbs from y = 0 to 4 and is met at y = 1. Results are ordered by the
  // segment of a first.
  EXPECT_EQ(r[2].indexA, 1);
  EXPECT_FLOAT_EQ(r[2].tA, 0.25f);
  EXPECT_EQ(r[2].indexB, 3);
  EXPECT_FLOAT_EQ(r[2].tB, 0.5f);

  std::pair<int, float> outA(-1, -1.0f), outB(-1, -1.0f);
  ASSERT_TRUE(FindFirstIntersection(a, b, outA, outB));
  EXPECT_EQ(outA, std::make_pair(0, 0.25f));
  EXPECT_EQ(outB, std::make_pair(0, 0.5f));
}

TEST(IntersectionTest, PolylinesWithoutSegmentsOrCrossings) {
  const std::vector<CVec3f> line = {{0, 0, 0}, {2, 0, 0}};
  // A single point makes no segment, so there is nothing to cross.
  EXPECT_TRUE(IntersectPolylines({{1, -1, 0}}, line).empty());
  EXPECT_TRUE(IntersectPolylines(line, {}).empty());

  std::pair<int, float> outA(7, 7.0f), outB(8, 8.0f);
  EXPECT_FALSE(FindFirstIntersection(line, {{0, 1, 0}, {2, 1, 0}}, outA, outB));
  // Without a crossing both outputs keep the values they came with, so the return value has to be
  // checked first.
  EXPECT_EQ(outA, std::make_pair(7, 7.0f));
  EXPECT_EQ(outB, std::make_pair(8, 8.0f));
}

}  // namespace
