#pragma once
// Arcball: a rotation made by dragging a point over a virtual sphere, with the
// quaternion helpers it is built on. The viewport orbits with the camera
// controller instead; the arcball is the alternative for a free rotation.
//
// Points are 2D, in whatever units the sphere's centre and radius are given in
// (pixels, say). A point inside the sphere's outline lies on its front half; one
// outside it is pulled onto the outline (z = 0).
//
// A drag: Click stores its first point and keeps the rotation so far as the
// start rotation; Drag stores the second point and Updates. The rotation is
// QuatFromVectors(second, first) * start, from the points mapped to the sphere,
// and the matrix is that rotation's. Both quaternions start as the identity
// (1, 0, 0, 0), the matrix as the identity matrix.

#include "lib/core/mat.h"

// A quaternion, w first.
struct Quat {
  float w = 1.0f;
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
};

// (w = a . b, xyz = a x b): for unit vectors, the rotation by twice their angle
// about a x b.
Quat QuatFromVectors(const CVec3f& a, const CVec3f& b);
// The Hamilton product p q: q applied first, then p.
Quat QuatMul(const Quat& p, const Quat& q);
// The rotation matrix of q, with s = 2 / |q|^2 (0 for the zero quaternion, which
// gives the identity); any length of q gives the rotation of its direction.
CMat4f QuatToMatrix(const Quat& q);

class Arcball {
 public:
  Arcball(const CVec2f& centre, float radius);

  // (point - centre) / radius with z = sqrt(1 - |v|^2) inside the outline; outside
  // it (|v|^2 > 1) the direction of (x, y) with z = 0.
  static CVec3f MapToSphere(const CVec2f& point, const CVec2f& centre, float radius);

  void Click(const CVec2f& point);
  void Drag(const CVec2f& point);
  // The rotation and its matrix from the stored points and the start rotation.
  void Update();

  const Quat& GetRotation() const { return m_rotation; }
  const CMat4f& GetMatrix() const { return m_matrix; }

 private:
  CVec2f m_centre;
  float m_radius;
  CVec2f m_first;
  CVec2f m_second;
  Quat m_start;
  Quat m_rotation;
  CMat4f m_matrix = CMat4f::Identity();
};
