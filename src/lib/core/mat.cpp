/*
 * Inverts matrices, derives a camera's matrices and frustum planes, tests shapes against such
 * planes and intersects polylines in x-y. The planes are read from the rows of viewProj and scaled
 * to unit normals, and the visibility tests rely on that: they compare signed distances, positive
 * outside, with 0 or a radius. The two polyline functions share one loop over segment pairs, whose
 * callback decides whether the search goes on.
 */
#include "lib/core/mat.h"

#include <algorithm>
#include <cmath>
#include <iostream>

namespace {

// The determinant of the 3x3 matrix left of a when row `row` and column `col` are
// struck out.
float Minor(const CMat4f& a, int row, int col) {
  float e[9];
  int n = 0;
  for (int j = 0; j < 4; ++j) {
    if (j == col) continue;
    for (int i = 0; i < 4; ++i) {
      if (i == row) continue;
      e[n++] = a.m[j * 4 + i];
    }
  }
  // The elements were gathered column by column, so e[2], e[5] and e[8] form the last row, along
  // which this expands.
  return (e[0] * e[4] - e[1] * e[3]) * e[8] - (e[0] * e[7] - e[1] * e[6]) * e[5] + (e[3] * e[7] - e[4] * e[6]) * e[2];
}

// Signed distance of p outside plane.
float Distance(const CVec4f& plane, const CVec3f& p) { return plane.x * p.x + plane.y * p.y + plane.z * p.z + plane.w; }

CVec4f Row(const CMat4f& a, int i) { return CVec4f(a.m[i], a.m[4 + i], a.m[8 + i], a.m[12 + i]); }

// Scaling w along with the normal keeps the plane in place and turns Distance into a true length:
// (0, 0, 2, -6) becomes (0, 0, 1, -3), so a point at z = 5 is 2 outside.
CVec4f NormalizedPlane(const CVec4f& plane) { return (1.0f / plane.Xyz().Length()) * plane; }

bool AllOutside(const CVec4f& plane, const CVec3f& p0, const CVec3f& p1, const CVec3f& p2) {
  return Distance(plane, p0) > 0.0f && Distance(plane, p1) > 0.0f && Distance(plane, p2) > 0.0f;
}

// Runs visit(indexA, indexB, crossing) over the crossing segment pairs of a and b
// in order until it returns false.
template <class Visit>
void ForEachCrossing(const std::vector<CVec3f>& a, const std::vector<CVec3f>& b, Visit visit) {
  // The sum i + 1 avoids subtracting from an unsigned size, which would wrap for an empty
  // polyline.
  for (size_t i = 0; i + 1 < a.size(); ++i) {
    const CVec2f a0(a[i].x, a[i].y);
    const CVec2f a1(a[i + 1].x, a[i + 1].y);
    for (size_t j = 0; j + 1 < b.size(); ++j) {
      const SegmentIntersection s = IntersectSegments(a0, a1, CVec2f(b[j].x, b[j].y), CVec2f(b[j + 1].x, b[j + 1].y));
      if (s.code == SegmentIntersection::CROSSING && !visit(static_cast<int>(i), static_cast<int>(j), s)) return;
    }
  }
}

}  // namespace

CMat4f CMat4f::Inverse(const CMat4f& a) {
  // The adjugate in the same layout: element (i, j) is the cofactor (j, i).
  CMat4f adj;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      const float sign = (i + j) % 2 == 0 ? 1.0f : -1.0f;
      adj.m[j * 4 + i] = sign * Minor(a, j, i);
    }
  }
  // Expands down column 0 of a, reusing the cofactors in row 0 of adj.
  const float det = a.m[0] * adj.m[0] + a.m[1] * adj.m[4] + a.m[2] * adj.m[8] + a.m[3] * adj.m[12];
  if (det == 0.0f) {
    std::cerr << __FILE__ << ":" << __LINE__ << ": could not invert matrix!\n";
    return Identity();
  }
  const float inv = 1.0f / det;
  for (float& e : adj.m) e *= inv;
  return adj;
}

// ---------------------------------------------------------------------------

CCamera::CCamera(int width_, int height_, float fovy_, float zNear, float zFar, const CVec3f& eye_,
                 const CVec3f& target_, const CVec3f& up_)
    : width(width_), height(height_), fovy(fovy_), near(zNear), far(zFar), eye(eye_), target(target_), up(up_) {
  // The projection comes first because UpdateView multiplies it into viewProj and takes the planes
  // from there. For the same reason a later UpdateProjection leaves viewProj, its inverse and the
  // planes on the old projection until UpdateView runs.
  UpdateProjection();
  UpdateView();
}

void CCamera::UpdateProjection() {
  proj = CMat4f::Perspective(fovy, static_cast<float>(width) / static_cast<float>(height), near, far);
  ortho = CMat4f::Ortho(0.0f, static_cast<float>(width), 0.0f, static_cast<float>(height), -1.0f, 1.0f);
}

void CCamera::UpdateView() {
  SetMatrices(proj, CMat4f::LookAt(eye, target, up));
  const CVec4f r0 = Row(viewProj, 0);
  const CVec4f r1 = Row(viewProj, 1);
  const CVec4f r2 = Row(viewProj, 2);
  const CVec4f r3 = Row(viewProj, 3);
  // A point is inside the left plane when its clip x >= -w, so its product with r3 + r0 is not
  // negative; the factor -1 turns the normal outward. The other planes follow from the remaining
  // bounds of -w <= x, y, z <= w.
  planes[LEFT] = NormalizedPlane(-1.0f * (r3 + r0));
  planes[RIGHT] = NormalizedPlane(r0 - r3);
  planes[BOTTOM] = NormalizedPlane(-1.0f * (r3 + r1));
  planes[TOP] = NormalizedPlane(r1 - r3);
  planes[NEAR] = NormalizedPlane(-1.0f * (r3 + r2));
  planes[FAR] = NormalizedPlane(r2 - r3);
}

void CCamera::SetMatrices(const CMat4f& proj_, const CMat4f& view_) {
  proj = proj_;
  view = view_;
  invView = CMat4f::Inverse(view);
  viewProj = proj * view;
  invViewProj = CMat4f::Inverse(viewProj);
}

// ---------------------------------------------------------------------------

float CalcFovX(float fovy, int width, int height) {
  // The aspect scales the tangent of the half angle, not the angle: a fovy of 90 degrees at 200 x
  // 100 gives 2 * atan(2), about 127 degrees.
  return 2.0f * std::atan(std::tan(fovy * 0.5f) * static_cast<float>(width) / static_cast<float>(height));
}

CVec2f Project(const CVec3f& p, int width, int height, const CMat4f& m) {
  const CVec4f clip = m * CVec4f(p, 1.0f);
  // Maps -1..1 to 0..size: at width 800, clip.x / clip.w = 0.5 gives 1.5 * 400 = 600. The sign of
  // w is not tested, so a point behind a perspective camera still gets coordinates, mirrored.
  return CVec2f((clip.x / clip.w + 1.0f) * (static_cast<float>(width) * 0.5f),
                (clip.y / clip.w + 1.0f) * (static_cast<float>(height) * 0.5f));
}

CVec3f Unproject(const CVec3f& w, int width, int height, const CMat4f& inverse) {
  const CVec4f ndc(w.x / static_cast<float>(width) * 2.0f - 1.0f, w.y / static_cast<float>(height) * 2.0f - 1.0f,
                   w.z * 2.0f - 1.0f, 1.0f);
  return ProjectPoint(inverse, ndc);
}

CVec2f CalcFrustumCorners(const CVec3f& boxMin, const CVec3f& boxMax, float a, float b, const CMat4f& view, float fovy,
                          int width, int height, CVec3f corners[8]) {
  CVec3f viewMin;
  CVec3f viewMax;
  TransformBox(boxMin, boxMax, view, viewMin, viewMax);
  // The camera looks down -z: -viewMin.z is the depth of the box's farthest point.
  const float zNear = a + b;
  // The factor 1.1 keeps far beyond a positive near even when the box ends before the near plane
  // or lies behind the camera: near 2 and farthest depth 1 give far 2.2.
  const float zFar = std::max(-viewMin.z, 1.1f * zNear);
  const CMat4f p = CMat4f::Perspective(fovy, static_cast<float>(width) / static_cast<float>(height), zNear, zFar);
  const CMat4f inverse = CMat4f::Inverse(p * view);
  static const float ndc[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                  {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
  for (int i = 0; i < 8; ++i) corners[i] = ProjectPoint(inverse, CVec4f(ndc[i][0], ndc[i][1], ndc[i][2], 1.0f));
  return CVec2f(zNear, zFar);
}

void TransformBox(const CVec3f& min, const CVec3f& max, const CMat4f& m, CVec3f& outMin, CVec3f& outMax) {
  // Both bounds start from corner 0, so the loop can begin at 1 and a value below one bound cannot
  // also exceed the other. The outputs must not alias min or max, which later corners still read.
  outMin = (m * CVec4f(min, 1.0f)).Xyz();
  outMax = outMin;
  for (int corner = 1; corner < 8; ++corner) {
    const CVec3f p((corner & 1) ? max.x : min.x, (corner & 2) ? max.y : min.y, (corner & 4) ? max.z : min.z);
    const CVec3f q = (m * CVec4f(p, 1.0f)).Xyz();
    for (int axis = 0; axis < 3; ++axis) {
      if (q[axis] < outMin[axis]) {
        outMin[axis] = q[axis];
      } else if (q[axis] > outMax[axis]) {
        outMax[axis] = q[axis];
      }
    }
  }
}

int CullBox(const Box3& box, int mask, const CVec4f planes[6]) {
  for (int i = 0; i < 6; ++i) {
    if (mask & (1 << i)) continue;
    const CVec3f normal = planes[i].Xyz();
    // The N vertex is the corner deepest inside, so if it is outside, the whole box is. The P
    // vertex is the outermost; when it is not outside, the plane's bit is set. Whatever the box
    // contains is then inside that plane too, so the result can serve as the mask for its
    // contents.
    if (Distance(planes[i], box.GetNVertex(normal)) > 0.0f) return 0;
    if (Distance(planes[i], box.GetPVertex(normal)) <= 0.0f) mask |= 1 << i;
  }
  return mask;
}

int CullSphere(const CVec3f& center, float radius, int mask, const CVec4f planes[6]) {
  for (int i = 0; i < 6; ++i) {
    if (mask & (1 << i)) continue;
    const float d = Distance(planes[i], center);
    // Between -radius and radius the sphere touches or straddles the plane and is neither rejected
    // nor marked. With radius 2, d = 3 returns 0 and d = -3 sets the bit.
    if (d > radius) return 0;
    if (d < -radius) mask |= 1 << i;
  }
  return mask;
}

bool BoxInSidePlanes(const Box3& box, const CVec4f planes[6]) {
  for (int i = CCamera::LEFT; i <= CCamera::TOP; ++i) {
    if (Distance(planes[i], box.GetNVertex(planes[i].Xyz())) > 0.0f) return false;
  }
  return true;
}

bool BoxInFrustum(const Box3& box, const CVec4f planes[6], float* nearDistance) {
  for (int i = 0; i < 6; ++i) {
    // Only a single separating plane rejects, so a box just beyond a frustum edge can still pass.
    // On rejection nearDistance stays unwritten.
    if (Distance(planes[i], box.GetNVertex(planes[i].Xyz())) > 0.0f) return false;
  }
  const CVec4f& nearPlane = planes[CCamera::NEAR];
  *nearDistance = -Distance(nearPlane, box.GetPVertex(nearPlane.Xyz()));
  return true;
}

bool SphereInFrustum(const CVec3f& center, float radius, const CVec4f planes[6]) {
  for (int i = 0; i < 6; ++i) {
    if (Distance(planes[i], center) > radius) return false;
  }
  return true;
}

bool SphereInFrustum(const CVec3f& center, float radius, const CVec4f planes[6], float* nearDistance) {
  for (int i = CCamera::LEFT; i <= CCamera::TOP; ++i) {
    if (Distance(planes[i], center) > radius) return false;
  }
  // The near distance is stored before the near and far planes decide, so it is set even when one
  // of them rejects, but not after a side-plane rejection. It is negative when the sphere reaches
  // across the near plane.
  const float dNear = Distance(planes[CCamera::NEAR], center);
  *nearDistance = -dNear - radius;
  if (dNear > radius) return false;
  return Distance(planes[CCamera::FAR], center) <= radius;
}

bool TriangleInFrustum(const CVec3f& p0, const CVec3f& p1, const CVec3f& p2, const CVec4f planes[6]) {
  for (int i = 0; i < 6; ++i) {
    if (AllOutside(planes[i], p0, p1, p2)) return false;
  }
  return true;
}

bool TriangleInFrustum(const CVec3f& p0, const CVec3f& p1, const CVec3f& p2, const CVec4f planes[6],
                       float* nearDistance) {
  for (int i = CCamera::LEFT; i <= CCamera::TOP; ++i) {
    if (AllOutside(planes[i], p0, p1, p2)) return false;
  }
  const CVec4f& nearPlane = planes[CCamera::NEAR];
  *nearDistance = -std::max(Distance(nearPlane, p0), std::max(Distance(nearPlane, p1), Distance(nearPlane, p2)));
  return !AllOutside(nearPlane, p0, p1, p2);
}

// ---------------------------------------------------------------------------

SegmentIntersection IntersectSegments(const CVec2f& p1, const CVec2f& p2, const CVec2f& p3, const CVec2f& p4) {
  SegmentIntersection r;
  const CVec2f d1 = p2 - p1;
  const CVec2f d2 = p4 - p3;
  const float denom = d1.x * d2.y - d1.y * d2.x;
  const float numT = d2.x * (p1.y - p3.y) - d2.y * (p1.x - p3.x);
  const float numU = d1.x * (p1.y - p3.y) - d1.y * (p1.x - p3.x);
  // The cross product of the directions vanishes for parallel lines and for a zero-length segment,
  // and returning here avoids dividing by it. Neither code is CROSSING, so overlapping collinear
  // segments add nothing to the polyline results.
  if (std::fabs(denom) < 1e-6f) {
    r.code = std::fabs(numT) < 1e-6f && std::fabs(numU) < 1e-6f ? SegmentIntersection::COLLINEAR
                                                                : SegmentIntersection::PARALLEL;
    return r;
  }
  // For (0,0)-(4,0) and (1,-1)-(1,3), denom is 16 and both numerators are 4, so t = u = 0.25 and
  // the point is (1, 0).
  r.t = numT / denom;
  r.u = numU / denom;
  r.point = p1 + r.t * d1;
  const bool inside = r.t >= 0.0f && r.t <= 1.0f && r.u >= 0.0f && r.u <= 1.0f;
  r.code = inside ? SegmentIntersection::CROSSING : SegmentIntersection::OUTSIDE;
  return r;
}

std::vector<PolylineIntersection> IntersectPolylines(const std::vector<CVec3f>& a, const std::vector<CVec3f>& b) {
  std::vector<PolylineIntersection> result;
  ForEachCrossing(a, b, [&result](int i, int j, const SegmentIntersection& s) {
    // Segment ends count as crossings, so one at an inner vertex can be appended for both
    // adjoining segments.
    result.push_back(PolylineIntersection{i, s.t, j, s.u});
    return true;
  });
  return result;
}

bool FindFirstIntersection(const std::vector<CVec3f>& a, const std::vector<CVec3f>& b, std::pair<int, float>& outA,
                           std::pair<int, float>& outB) {
  bool found = false;
  ForEachCrossing(a, b, [&](int i, int j, const SegmentIntersection& s) {
    outA = std::make_pair(i, s.t);
    outB = std::make_pair(j, s.u);
    found = true;
    // Ends the search. First means segment order, not smallest t: if segment 0 of a crosses
    // segments 1 and 4 of b, the crossing with 1 wins even when its t is larger.
    return false;
  });
  return found;
}
