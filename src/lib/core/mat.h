#pragma once
// The engine's math: 2D to 5D vectors, a column-major 4x4 float matrix with the
// OpenGL-style projection and view constructors, an axis-aligned box, the camera
// with its frustum planes, and the geometric tests built on them.
//
// Everything is single precision, passed by value or by const reference, and never
// allocates (the polyline tests return vectors). The value types are plain records
// without invariants; they copy bitwise and default to zeros.
//
// CMat4f stores element (row i, column j) at m[j*4 + i], the layout OpenGL takes
// without transposition; the translation is m[12], m[13], m[14]. A product of
// transforms applies its right operand first.
//
// Nothing here raises. Division by zero (a zero-length vector, w = 0, near = far)
// yields infinities or not-a-number values. CMat4f::Inverse of a singular matrix
// writes "<source file>:<line>: could not invert matrix!" to the error stream and
// returns the identity.

#include <cmath>
#include <utility>
#include <vector>

struct CVec2i {
  int x = 0;
  int y = 0;

  CVec2i() = default;
  CVec2i(int x_, int y_) : x(x_), y(y_) {}

  // 0 is x, 1 is y.
  int& operator[](int i) { return i == 0 ? x : y; }
  int operator[](int i) const { return i == 0 ? x : y; }
};

inline bool operator==(const CVec2i& a, const CVec2i& b) { return a.x == b.x && a.y == b.y; }
inline bool operator!=(const CVec2i& a, const CVec2i& b) { return !(a == b); }
inline CVec2i operator+(const CVec2i& a, const CVec2i& b) { return CVec2i(a.x + b.x, a.y + b.y); }
inline CVec2i operator-(const CVec2i& a, const CVec2i& b) { return CVec2i(a.x - b.x, a.y - b.y); }

struct CVec2f {
  float x = 0.0f;
  float y = 0.0f;

  CVec2f() = default;
  CVec2f(float x_, float y_) : x(x_), y(y_) {}

  // 0 is x, 1 is y.
  float& operator[](int i) { return i == 0 ? x : y; }
  float operator[](int i) const { return i == 0 ? x : y; }
};

inline bool operator==(const CVec2f& a, const CVec2f& b) { return a.x == b.x && a.y == b.y; }
inline bool operator!=(const CVec2f& a, const CVec2f& b) { return !(a == b); }
inline CVec2f operator+(const CVec2f& a, const CVec2f& b) { return CVec2f(a.x + b.x, a.y + b.y); }
inline CVec2f operator-(const CVec2f& a, const CVec2f& b) { return CVec2f(a.x - b.x, a.y - b.y); }
inline CVec2f operator*(float s, const CVec2f& v) { return CVec2f(s * v.x, s * v.y); }
inline CVec2f operator*(const CVec2f& v, float s) { return s * v; }

struct CVec3f {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  CVec3f() = default;
  CVec3f(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
  explicit CVec3f(float s) : x(s), y(s), z(s) {}
  CVec3f(const CVec2f& xy, float z_) : x(xy.x), y(xy.y), z(z_) {}

  float LengthSquared() const { return x * x + y * y + z * z; }
  float Length() const { return std::sqrt(LengthSquared()); }
  // Each component times 1/length; the zero vector gives not-a-number components.
  CVec3f Normalized() const {
    const float inv = 1.0f / Length();
    return CVec3f(x * inv, y * inv, z * inv);
  }

  float& operator[](int i) { return (&x)[i]; }
  float operator[](int i) const { return (&x)[i]; }
};

inline bool operator==(const CVec3f& a, const CVec3f& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
inline bool operator!=(const CVec3f& a, const CVec3f& b) { return !(a == b); }
inline CVec3f operator+(const CVec3f& a, const CVec3f& b) { return CVec3f(a.x + b.x, a.y + b.y, a.z + b.z); }
inline CVec3f operator-(const CVec3f& a, const CVec3f& b) { return CVec3f(a.x - b.x, a.y - b.y, a.z - b.z); }
inline CVec3f operator-(const CVec3f& v) { return CVec3f(-v.x, -v.y, -v.z); }
inline CVec3f operator*(float s, const CVec3f& v) { return CVec3f(s * v.x, s * v.y, s * v.z); }
inline CVec3f operator*(const CVec3f& v, float s) { return s * v; }
inline float Dot(const CVec3f& a, const CVec3f& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline CVec3f Cross(const CVec3f& a, const CVec3f& b) {
  return CVec3f(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

// A homogeneous point, a plane (normal x, y, z and offset w) or a colour with alpha.
struct CVec4f {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 0.0f;

  CVec4f() = default;
  CVec4f(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  CVec4f(const CVec3f& xyz, float w_) : x(xyz.x), y(xyz.y), z(xyz.z), w(w_) {}

  CVec3f Xyz() const { return CVec3f(x, y, z); }
};

inline bool operator==(const CVec4f& a, const CVec4f& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}
inline bool operator!=(const CVec4f& a, const CVec4f& b) { return !(a == b); }
inline CVec4f operator+(const CVec4f& a, const CVec4f& b) { return CVec4f(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w); }
inline CVec4f operator-(const CVec4f& a, const CVec4f& b) { return CVec4f(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w); }
inline CVec4f operator*(float s, const CVec4f& v) { return CVec4f(s * v.x, s * v.y, s * v.z, s * v.w); }
// Each component times the reciprocal of s.
inline CVec4f operator/(const CVec4f& v, float s) { return (1.0f / s) * v; }

// A stored camera position of the settings record.
struct CVec5f {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 0.0f;
  float v = 0.0f;

  CVec5f() = default;
  CVec5f(float x_, float y_, float z_, float w_, float v_) : x(x_), y(y_), z(z_), w(w_), v(v_) {}
};

inline bool operator==(const CVec5f& a, const CVec5f& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w && a.v == b.v;
}
inline bool operator!=(const CVec5f& a, const CVec5f& b) { return !(a == b); }

// pi/180 in single precision.
inline float DegToRad(float degrees) { return degrees * 0.0174532924f; }
inline CVec2f DirFromAngle(float radians) { return CVec2f(std::cos(radians), std::sin(radians)); }

// An axis-aligned box; min <= max per axis is the caller's business.
struct Box3 {
  CVec3f min;
  CVec3f max;

  Box3() = default;
  Box3(const CVec3f& min_, const CVec3f& max_) : min(min_), max(max_) {}

  // The corner with the smallest dot product with normal.
  CVec3f GetNVertex(const CVec3f& normal) const {
    return CVec3f(normal.x >= 0.0f ? min.x : max.x, normal.y >= 0.0f ? min.y : max.y, normal.z >= 0.0f ? min.z : max.z);
  }
  // The corner with the largest dot product with normal.
  CVec3f GetPVertex(const CVec3f& normal) const {
    return CVec3f(normal.x >= 0.0f ? max.x : min.x, normal.y >= 0.0f ? max.y : min.y, normal.z >= 0.0f ? max.z : min.z);
  }
};

struct CMat4f {
  float m[16] = {};

  float& operator[](int i) { return m[i]; }
  float operator[](int i) const { return m[i]; }

  static CMat4f Identity() {
    CMat4f r;
    r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1.0f;
    return r;
  }

  static CMat4f Transpose(const CMat4f& a) {
    CMat4f r;
    for (int i = 0; i < 4; ++i) {
      for (int j = 0; j < 4; ++j) r.m[j * 4 + i] = a.m[i * 4 + j];
    }
    return r;
  }

  // The OpenGL perspective projection: right-handed eye space looking down -z,
  // depth mapped to -1..1.
  static CMat4f Perspective(float fovy, float aspect, float zNear, float zFar) {
    const float t = std::tan(fovy * 0.5f);
    CMat4f r;
    r.m[0] = 1.0f / t / aspect;
    r.m[5] = 1.0f / t;
    r.m[10] = (zNear + zFar) / (zNear - zFar);
    r.m[11] = -1.0f;
    r.m[14] = 2.0f * zFar * zNear / (zNear - zFar);
    return r;
  }

  static CMat4f Ortho(float left, float right, float bottom, float top, float zNear, float zFar) {
    CMat4f r;
    r.m[0] = 2.0f / (right - left);
    r.m[5] = 2.0f / (top - bottom);
    r.m[10] = -2.0f / (zFar - zNear);
    r.m[12] = -(left + right) / (right - left);
    r.m[13] = -(bottom + top) / (top - bottom);
    r.m[14] = -(zNear + zFar) / (zFar - zNear);
    r.m[15] = 1.0f;
    return r;
  }

  // The view matrix with rows side, up', -forward, translated by -eye. An up
  // vector parallel to the view direction gives non-finite elements.
  static CMat4f LookAt(const CVec3f& eye, const CVec3f& target, const CVec3f& up) {
    const CVec3f f = (target - eye).Normalized();
    const CVec3f s = Cross(f, up).Normalized();
    const CVec3f u = Cross(s, f);
    CMat4f r;
    r.m[0] = s.x;
    r.m[1] = u.x;
    r.m[2] = -f.x;
    r.m[4] = s.y;
    r.m[5] = u.y;
    r.m[6] = -f.y;
    r.m[8] = s.z;
    r.m[9] = u.z;
    r.m[10] = -f.z;
    r.m[12] = -Dot(s, eye);
    r.m[13] = -Dot(u, eye);
    r.m[14] = Dot(f, eye);
    r.m[15] = 1.0f;
    return r;
  }

  // The general inverse by cofactors. A determinant of exactly 0 reports the
  // matrix as not invertible (see the file comment) and gives the identity.
  static CMat4f Inverse(const CMat4f& a);
};

inline bool operator==(const CMat4f& a, const CMat4f& b) {
  for (int i = 0; i < 16; ++i) {
    if (a.m[i] != b.m[i]) return false;
  }
  return true;
}
inline bool operator!=(const CMat4f& a, const CMat4f& b) { return !(a == b); }

inline CMat4f operator*(const CMat4f& a, const CMat4f& b) {
  CMat4f r;
  for (int j = 0; j < 4; ++j) {
    for (int i = 0; i < 4; ++i) {
      float sum = 0.0f;
      for (int k = 0; k < 4; ++k) sum += a.m[k * 4 + i] * b.m[j * 4 + k];
      r.m[j * 4 + i] = sum;
    }
  }
  return r;
}

inline CVec4f operator*(const CMat4f& a, const CVec4f& v) {
  const float* m = a.m;
  return CVec4f(m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12] * v.w, m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13] * v.w,
                m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14] * v.w,
                m[3] * v.x + m[7] * v.y + m[11] * v.z + m[15] * v.w);
}

// The rotation by angle (radians) about +Z.
inline CMat4f RotationZ(float angle) {
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  CMat4f r = CMat4f::Identity();
  r.m[0] = c;
  r.m[1] = s;
  r.m[4] = -s;
  r.m[5] = c;
  return r;
}

// The right-handed rotation by angle (radians) about the unit vector axis.
inline CMat4f RotationAxis(float angle, const CVec3f& axis) {
  const float k = std::cos(angle);
  const float s = std::sin(angle);
  const float t = 1.0f - k;
  const float x = axis.x;
  const float y = axis.y;
  const float z = axis.z;
  CMat4f r;
  r.m[0] = x * x * t + k;
  r.m[1] = x * y * t + z * s;
  r.m[2] = x * z * t - y * s;
  r.m[4] = x * y * t - z * s;
  r.m[5] = y * y * t + k;
  r.m[6] = y * z * t + x * s;
  r.m[8] = x * z * t + y * s;
  r.m[9] = y * z * t - x * s;
  r.m[10] = z * z * t + k;
  r.m[15] = 1.0f;
  return r;
}

// m * v, then x, y and z of the product times 1/w of the product.
inline CVec3f ProjectPoint(const CMat4f& m, const CVec4f& v) {
  const CVec4f p = m * v;
  const float inv = 1.0f / p.w;
  return CVec3f(p.x * inv, p.y * inv, p.z * inv);
}

// The point (p, 1) transformed by m with perspective division.
inline CVec3f TransformPoint(const CMat4f& m, const CVec3f& p) { return ProjectPoint(m, CVec4f(p, 1.0f)); }

// The axis-aligned box that bounds the transformed box, per axis from the upper
// 3x4 part of m (no perspective division, no corner enumeration).
inline Box3 operator*(const CMat4f& a, const Box3& box) {
  Box3 r;
  for (int i = 0; i < 3; ++i) {
    float lo = a.m[12 + i];
    float hi = lo;
    for (int j = 0; j < 3; ++j) {
      const float e = a.m[j * 4 + i] * box.min[j];
      const float f = a.m[j * 4 + i] * box.max[j];
      lo += e < f ? e : f;
      hi += e < f ? f : e;
    }
    r.min[i] = lo;
    r.max[i] = hi;
  }
  return r;
}

// An affine transform of twelve floats: the 3x3 linear part in column order,
// then the translation x, y, z.
struct CMat3x4f {
  float m[12] = {};

  // The determinant of the linear part.
  float Determinant() const {
    const float* e = m;
    return (e[0] * e[4] - e[1] * e[3]) * e[8] - (e[0] * e[7] - e[1] * e[6]) * e[5] + (e[3] * e[7] - e[4] * e[6]) * e[2];
  }

  // With A the adjugate of the linear part L, D its determinant and t the
  // translation: linear part A / D and translation -(A * t) / D, with no test of D.
  // With rigid set, L is taken as a rotation: linear part L transposed and
  // translation -(A * t), with no division.
  static CMat3x4f Inverse(const CMat3x4f& source, bool rigid) {
    const float* e = source.m;
    const CVec3f c0(e[0], e[1], e[2]);
    const CVec3f c1(e[3], e[4], e[5]);
    const CVec3f c2(e[6], e[7], e[8]);
    const CVec3f t(e[9], e[10], e[11]);
    // The rows of the adjugate.
    const CVec3f rows[3] = {Cross(c1, c2), Cross(c2, c0), Cross(c0, c1)};
    const float scale = rigid ? 1.0f : 1.0f / source.Determinant();
    CMat3x4f r;
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) {
        r.m[j * 3 + i] = rigid ? e[i * 3 + j] : rows[i][j] * scale;
      }
      r.m[9 + i] = -Dot(rows[i], t) * scale;
    }
    return r;
  }
};

// ---------------------------------------------------------------------------
// Camera

// The camera record: viewport size, look-at parameters and the matrices and
// frustum planes derived from them. Every value comes from the constructor;
// callers change the fields and call the update they need.
//
// The planes point outward and have unit normals: for a point p, d = dot(normal,
// p) + w is its distance outside the plane, and p is inside the frustum when d <= 0
// for all six.
struct CCamera {
  enum Plane { LEFT, RIGHT, BOTTOM, TOP, NEAR, FAR };

  int width;
  int height;
  float fovy;  // radians
  float near;
  float far;
  CVec3f eye;
  CVec3f target;
  CVec3f up;
  CMat4f proj;
  CMat4f view;
  CMat4f invView;
  CMat4f viewProj;  // proj * view
  CMat4f invViewProj;
  CVec4f planes[6];  // in the order of Plane
  CMat4f ortho;      // pixels, origin at the bottom left

  CCamera(int width, int height, float fovy, float zNear, float zFar, const CVec3f& eye, const CVec3f& target,
          const CVec3f& up);

  // proj from fovy, the aspect of the size, near and far; ortho from the size.
  void UpdateProjection();
  // view from eye, target and up; the inverses, viewProj and the planes.
  void UpdateView();
  // Stores both matrices and recomputes invView, viewProj and invViewProj; the
  // planes and ortho stay as they were.
  void SetMatrices(const CMat4f& proj, const CMat4f& view);
};

// The one camera type; the render passes and the editor's viewport know it by
// this name too.
namespace engine {
using View = CCamera;
}

// The horizontal field of view that goes with fovy at this size.
float CalcFovX(float fovy, int width, int height);

// Window coordinates of p (origin at the bottom left); depth is dropped.
CVec2f Project(const CVec3f& p, int width, int height, const CMat4f& m);
// The point at window position (w.x, w.y) and window depth w.z (0..1), through
// the inverse of the matrix that Project would use.
CVec3f Unproject(const CVec3f& w, int width, int height, const CMat4f& inverse);

// The eight world-space corners of the view frustum that reaches just beyond the
// box: near = a + b, far = the box's farthest view depth but at least 1.1 * near.
// Corners: the near rectangle counter-clockwise from the bottom left, then the far
// rectangle in the same order. Returns (near, far).
CVec2f CalcFrustumCorners(const CVec3f& boxMin, const CVec3f& boxMax, float a, float b, const CMat4f& view, float fovy,
                          int width, int height, CVec3f corners[8]);

// The axis-aligned bounds of the eight corners transformed by m (no perspective
// division).
void TransformBox(const CVec3f& min, const CVec3f& max, const CMat4f& m, CVec3f& outMin, CVec3f& outMax);

// Visibility against six planes in the camera's order. CullBox and CullSphere
// test the planes whose bit is clear in mask: 0 when the object is outside one,
// else mask with the bits of the planes the object lies wholly inside. (0 also
// means "wholly inside none": callers that need to tell them apart use the
// boolean tests first.)
int CullBox(const Box3& box, int mask, const CVec4f planes[6]);
int CullSphere(const CVec3f& center, float radius, int mask, const CVec4f planes[6]);
// False when the box lies outside one of the four side planes.
bool BoxInSidePlanes(const Box3& box, const CVec4f planes[6]);
// False when the box lies outside one of the six planes; else nearDistance is the
// distance from the near plane to the box's closest corner.
bool BoxInFrustum(const Box3& box, const CVec4f planes[6], float* nearDistance);
bool SphereInFrustum(const CVec3f& center, float radius, const CVec4f planes[6]);
// Side planes, then near (setting nearDistance to the distance from the near
// plane to the sphere), then far.
bool SphereInFrustum(const CVec3f& center, float radius, const CVec4f planes[6], float* nearDistance);
// False when all three corners lie outside the same plane.
bool TriangleInFrustum(const CVec3f& p0, const CVec3f& p1, const CVec3f& p2, const CVec4f planes[6]);
// The side planes and the near plane (not the far one); nearDistance is the
// distance from the near plane to the corner closest to it.
bool TriangleInFrustum(const CVec3f& p0, const CVec3f& p1, const CVec3f& p2, const CVec4f planes[6],
                       float* nearDistance);

// ---------------------------------------------------------------------------
// Segments and polylines in the x-y plane

struct SegmentIntersection {
  enum Code { CROSSING = 0, OUTSIDE = 1, PARALLEL = 2, COLLINEAR = 3 };

  // CROSSING: t and u both within [0, 1], ends included; OUTSIDE: the lines
  // cross outside at least one segment; PARALLEL: parallel, distinct lines;
  // COLLINEAR: the same line.
  int code = COLLINEAR;
  float t = 0.0f;  // along the first segment, 0 at its start, 1 at its end
  float u = 0.0f;  // along the second
  CVec2f point;
};

struct PolylineIntersection {
  int indexA;  // segment of the first polyline: points indexA and indexA + 1
  float tA;
  int indexB;
  float tB;
};

// Segments p1-p2 and p3-p4. For parallel and collinear lines t, u and point stay 0.
SegmentIntersection IntersectSegments(const CVec2f& p1, const CVec2f& p2, const CVec2f& p3, const CVec2f& p4);

// Every crossing of a segment of a with a segment of b (x and y of the points),
// ordered by the segment of a, then the segment of b.
std::vector<PolylineIntersection> IntersectPolylines(const std::vector<CVec3f>& a, const std::vector<CVec3f>& b);

// The first crossing in the order of IntersectPolylines: outA = (segment of a, t),
// outB = (segment of b, u). False, with the outputs untouched, when there is none.
bool FindFirstIntersection(const std::vector<CVec3f>& a, const std::vector<CVec3f>& b, std::pair<int, float>& outA,
                           std::pair<int, float>& outB);
