// Writes the binary vertex and index data (".blob") of a sample mesh, for the
// meshes of the sample game folder, whose Lua mesh files are written by hand.
//
//   blobgen <output.blob> <attributes> <part>...
//
// <attributes> is a comma list of vertex attributes taken from position, uv0,
// normal, tangent and jointWeights; each part is one sub-mesh:
//   box:cx,cy,cz,hx,hy,hz                 a box by centre and half extents
//                                         (24 vertices, 36 indices)
//   cylinder:cx,cy,cz,radius,halfWidth,n  a closed cylinder along y with n sides
//                                         (4 (n + 1) vertices, 12 n indices)
// The vertices of all parts share the attribute arrays, part after part; every
// sub-mesh has one index list per attribute, all equal, indexing those arrays.
//
// The layout is the one the mesh writer produces, so that saving a sample mesh
// gives its blob back byte for byte: the attributes in ascending attribute id
// (position 0, uv0 1, normal 2, tangent 3, jointWeights 9), then sub-mesh by
// sub-mesh its index lists in the same order; little-endian float32 and int32,
// packed from offset 0. The Lua mesh file states these offsets and byte counts.
//
// Triangles wind counter-clockwise seen from outside. Tangents are (u direction,
// handedness 1). jointWeights are (joint a, weight a, joint b, weight b) = (0, 1 - t,
// 1, t), t running from 0 at the bottom of the part to 1 at its top, so a skin part
// follows the skinned group at its foot and the first joint below it at its head.
//
// Parent folders are created; the file is written beside its target and renamed
// into place, so a reader never sees half a file.

#include "replace_file.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Vec3 {
  float x, y, z;
};

Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }

// The attributes this tool can write, in attribute-id order.
enum Attribute { POSITION, UV0, NORMAL, TANGENT, JOINT_WEIGHTS, NUM_ATTRIBUTES };
const char* const kAttributeNames[NUM_ATTRIBUTES] = {"position", "uv0", "normal", "tangent", "jointWeights"};

struct Vertex {
  Vec3 position;
  float u, v;
  Vec3 normal;
  Vec3 tangent;
};

struct Part {
  std::vector<Vertex> vertices;
  std::vector<int> indices;  // into the part's own vertices
};

Part MakeBox(const std::vector<float>& p) {
  const Vec3 centre{p[0], p[1], p[2]};
  const Vec3 half{p[3], p[4], p[5]};
  // Per face: normal, u axis, v axis, with u x v = normal.
  const std::array<std::array<Vec3, 3>, 6> faces = {{
      {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
      {{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}},
      {{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}},
      {{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}},
      {{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}},
      {{{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}}},
  }};
  const auto scaled = [&](Vec3 axis) { return Vec3{axis.x * half.x, axis.y * half.y, axis.z * half.z}; };
  const int corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  Part part;
  for (const auto& face : faces) {
    const int base = static_cast<int>(part.vertices.size());
    for (const auto& c : corners) {
      Vertex vertex;
      vertex.position = centre + scaled(face[0]) + scaled(face[1]) * float(c[0]) + scaled(face[2]) * float(c[1]);
      vertex.u = (c[0] + 1) * 0.5f;
      vertex.v = (c[1] + 1) * 0.5f;
      vertex.normal = face[0];
      vertex.tangent = face[1];
      part.vertices.push_back(vertex);
    }
    for (int i : {0, 1, 2, 0, 2, 3}) part.indices.push_back(base + i);
  }
  return part;
}

Part MakeCylinder(const std::vector<float>& p) {
  const Vec3 centre{p[0], p[1], p[2]};
  const float radius = p[3], halfWidth = p[4];
  const int n = static_cast<int>(p[5]);
  const double pi = 3.14159265358979323846;
  const auto ring = [&](int k, float y) {
    const double a = 2 * pi * k / n;
    return centre + Vec3{float(radius * std::cos(a)), y, float(radius * std::sin(a))};
  };
  Part part;
  // Side: per ring position k a vertex on the +y rim, then one on the -y rim.
  for (int k = 0; k <= n; ++k) {
    const double a = 2 * pi * k / n;
    const Vec3 normal{float(std::cos(a)), 0, float(std::sin(a))};
    const Vec3 tangent{float(-std::sin(a)), 0, float(std::cos(a))};
    for (int rim = 0; rim < 2; ++rim) {
      part.vertices.push_back({ring(k, rim == 0 ? halfWidth : -halfWidth), float(k) / n, float(rim), normal, tangent});
    }
  }
  for (int k = 0; k < n; ++k) {
    const int a = 2 * k, b = 2 * (k + 1), c = 2 * (k + 1) + 1, d = 2 * k + 1;
    for (int i : {a, b, c, a, c, d}) part.indices.push_back(i);
  }
  // Caps: a centre vertex, then n rim vertices.
  for (int cap = 0; cap < 2; ++cap) {
    const float y = cap == 0 ? halfWidth : -halfWidth;
    const Vec3 normal{0, cap == 0 ? 1.0f : -1.0f, 0};
    const int base = static_cast<int>(part.vertices.size());
    part.vertices.push_back({centre + Vec3{0, y, 0}, 0.5f, 0.5f, normal, {1, 0, 0}});
    for (int k = 0; k < n; ++k) {
      const double a = 2 * pi * k / n;
      part.vertices.push_back(
          {ring(k, y), float(0.5 + 0.5 * std::cos(a)), float(0.5 + 0.5 * std::sin(a)), normal, {1, 0, 0}});
    }
    for (int k = 0; k < n; ++k) {
      const int r0 = base + 1 + k, r1 = base + 1 + (k + 1) % n;
      if (cap == 0) {
        for (int i : {base, r1, r0}) part.indices.push_back(i);
      } else {
        for (int i : {base, r0, r1}) part.indices.push_back(i);
      }
    }
  }
  return part;
}

void PutFloat(std::string& out, float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, 4);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
}

void PutInt(std::string& out, std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
}

void PutAttribute(std::string& out, Attribute attribute, const Vertex& vertex, float t) {
  switch (attribute) {
    case POSITION:
      for (float f : {vertex.position.x, vertex.position.y, vertex.position.z}) PutFloat(out, f);
      break;
    case UV0:
      for (float f : {vertex.u, vertex.v}) PutFloat(out, f);
      break;
    case NORMAL:
      for (float f : {vertex.normal.x, vertex.normal.y, vertex.normal.z}) PutFloat(out, f);
      break;
    case TANGENT:
      for (float f : {vertex.tangent.x, vertex.tangent.y, vertex.tangent.z, 1.0f}) PutFloat(out, f);
      break;
    case JOINT_WEIGHTS:
      for (float f : {0.0f, 1.0f - t, 1.0f, t}) PutFloat(out, f);
      break;
    case NUM_ATTRIBUTES:
      break;
  }
}

std::string MakeBlob(const std::vector<bool>& attributes, const std::vector<Part>& parts) {
  std::string out;
  for (int a = 0; a < NUM_ATTRIBUTES; ++a) {
    if (!attributes[a]) continue;
    for (const Part& part : parts) {
      float zMin = part.vertices.front().position.z, zMax = zMin;
      for (const Vertex& v : part.vertices) {
        zMin = std::min(zMin, v.position.z);
        zMax = std::max(zMax, v.position.z);
      }
      for (const Vertex& v : part.vertices) {
        const float t = zMax > zMin ? (v.position.z - zMin) / (zMax - zMin) : 0.0f;
        PutAttribute(out, static_cast<Attribute>(a), v, t);
      }
    }
  }
  int base = 0;
  for (const Part& part : parts) {
    for (int a = 0; a < NUM_ATTRIBUTES; ++a) {
      if (!attributes[a]) continue;
      for (int i : part.indices) PutInt(out, base + i);
    }
    base += static_cast<int>(part.vertices.size());
  }
  return out;
}

bool ParseAttributes(const std::string& text, std::vector<bool>& out) {
  out.assign(NUM_ATTRIBUTES, false);
  std::stringstream list(text);
  std::string name;
  while (std::getline(list, name, ',')) {
    const auto it = std::find_if(std::begin(kAttributeNames), std::end(kAttributeNames),
                                 [&](const char* n) { return name == n; });
    if (it == std::end(kAttributeNames)) return false;
    out[it - std::begin(kAttributeNames)] = true;
  }
  return out[POSITION];
}

bool ParsePart(const std::string& text, Part& out) {
  const auto colon = text.find(':');
  if (colon == std::string::npos) return false;
  const std::string shape = text.substr(0, colon);
  std::vector<float> numbers;
  std::stringstream list(text.substr(colon + 1));
  std::string field;
  while (std::getline(list, field, ',')) {
    char* end = nullptr;
    const double value = std::strtod(field.c_str(), &end);
    if (field.empty() || *end != '\0' || !std::isfinite(value)) return false;
    numbers.push_back(static_cast<float>(value));
  }
  if (shape == "box" && numbers.size() == 6) {
    out = MakeBox(numbers);
    return true;
  }
  if (shape == "cylinder" && numbers.size() == 6 && numbers[5] >= 3 && numbers[5] <= 1024 &&
      numbers[5] == std::floor(numbers[5])) {
    out = MakeCylinder(numbers);
    return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<bool> attributes;
  std::vector<Part> parts(argc > 3 ? argc - 3 : 0);
  bool valid = argc >= 4 && ParseAttributes(argv[2], attributes);
  for (int i = 3; valid && i < argc; ++i) valid = ParsePart(argv[i], parts[i - 3]);
  if (!valid) {
    std::cerr << "usage: blobgen <output.blob> <attribute>[,<attribute>...] <part>...\n"
                 "  attributes: position (required), uv0, normal, tangent, jointWeights\n"
                 "  parts: box:cx,cy,cz,hx,hy,hz  cylinder:cx,cy,cz,radius,halfWidth,sides(3-1024)\n";
    return 2;
  }
  return tools::ReplaceFile(argv[1], MakeBlob(attributes, parts), "blobgen") ? 0 : 1;
}
