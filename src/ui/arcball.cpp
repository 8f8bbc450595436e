/*
 * Turns two dragged points into sphere points, those into a quaternion, and that into a matrix.
 * Click must come before the Drags that belong to it, because each Drag rebuilds the rotation from
 * what Click stored.
 */
#include "ui/arcball.h"

#include <cmath>

// Perpendicular unit vectors x and y give (0, 0, 0, 1), a half turn about z: twice their angle of
// 90 degrees.
Quat QuatFromVectors(const CVec3f& a, const CVec3f& b) {
  const CVec3f axis = Cross(a, b);
  return Quat{Dot(a, b), axis.x, axis.y, axis.z};
}

Quat QuatMul(const Quat& p, const Quat& q) {
  return Quat{p.w * q.w - p.x * q.x - p.y * q.y - p.z * q.z, p.w * q.x + p.x * q.w + p.y * q.z - p.z * q.y,
              p.w * q.y - p.x * q.z + p.y * q.w + p.z * q.x, p.w * q.z + p.x * q.y - p.y * q.x + p.z * q.w};
}

CMat4f QuatToMatrix(const Quat& q) {
  const float norm = q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z;
  // Dividing by the squared length here means that rounding drift in a quaternion's length does
  // not scale the matrix.
  const float s = norm > 0.0f ? 2.0f / norm : 0.0f;
  const float xs = q.x * s, ys = q.y * s, zs = q.z * s;
  const float wx = q.w * xs, wy = q.w * ys, wz = q.w * zs;
  const float xx = q.x * xs, xy = q.x * ys, xz = q.x * zs;
  const float yy = q.y * ys, yz = q.y * zs, zz = q.z * zs;
  CMat4f r = CMat4f::Identity();
  // Element (row i, column j) at m[j * 4 + i].
  r.m[0] = 1.0f - (yy + zz);
  r.m[1] = xy + wz;
  r.m[2] = xz - wy;
  r.m[4] = xy - wz;
  r.m[5] = 1.0f - (xx + zz);
  r.m[6] = yz + wx;
  r.m[8] = xz + wy;
  r.m[9] = yz - wx;
  r.m[10] = 1.0f - (xx + yy);
  return r;
}

Arcball::Arcball(const CVec2f& centre, float radius) : m_centre(centre), m_radius(radius) {}

CVec3f Arcball::MapToSphere(const CVec2f& point, const CVec2f& centre, float radius) {
  CVec3f v((point.x - centre.x) / radius, (point.y - centre.y) / radius, 0.0f);
  const float length2 = v.LengthSquared();
  if (length2 > 1.0f) return (1.0f / std::sqrt(length2)) * v;
  v.z = std::sqrt(1.0f - length2);
  return v;
}

void Arcball::Click(const CVec2f& point) {
  m_first = point;
  m_start = m_rotation;
}

void Arcball::Drag(const CVec2f& point) {
  m_second = point;
  Update();
}

void Arcball::Update() {
  const CVec3f a = MapToSphere(m_second, m_centre, m_radius);
  const CVec3f b = MapToSphere(m_first, m_centre, m_radius);
  // Multiplying onto the start rotation, not the current one, keeps repeated Drags from adding up
  // the same movement.
  m_rotation = QuatMul(QuatFromVectors(a, b), m_start);
  m_matrix = QuatToMatrix(m_rotation);
}
