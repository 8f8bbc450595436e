#pragma once
// A model's collision shape. All shapes are present side by side; `type` selects
// the one in use. A default collider is the one a model without a collider gets:
// DEFAULT, MESH, identity transform, zero half extents, no points.

#include "lib/core/mat.h"

#include <cstdint>
#include <vector>

struct Collider {
  enum class Mode : std::int32_t { DEFAULT = 0, NON_SELECTABLE = 1 };
  enum class Type : std::int32_t { BOX = 0, CYLINDER = 1, MESH = 2, POINT_CLOUD = 3 };

  struct Box {
    CVec3f halfExtents;
  };
  struct Cylinder {
    CVec3f halfExtents;
  };
  struct Mesh {};
  struct PointCloud {
    std::vector<CVec3f> points;
  };

  Mode mode = Mode::DEFAULT;
  Type type = Type::MESH;
  // Places the shape in model space; the box and the cylinder are centred on its origin.
  CMat4f transf = CMat4f::Identity();
  Box box;
  Cylinder cylinder;
  Mesh mesh;
  PointCloud pointCloud;
};
