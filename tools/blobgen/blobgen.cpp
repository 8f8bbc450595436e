// Writes the binary vertex and index data (".blob") of a sample mesh, for the
// meshes of the sample game folder, whose Lua mesh files are written by hand.
//
//   blobgen <output.blob> <attributes> <part>...
//
// <attributes> is a comma list of vertex attributes (floats per vertex):
//   position (3)         the vertex position
//   uv0 (2)              texture coordinates
//   normal (3)
//   tangent (4)          (u direction, handedness 1)
//   tangent3 (3)         the same without the handedness, written as "tangent"
//   positionAmbient (4)  the position and its ambient light (1 on boxes and
//                        cylinders; leaf cards: less inside and below the crown)
//   jointWeights (4)     (joint a, weight a, joint b, weight b) = (0, 1 - t, 1, t),
//                        t running from 0 at the bottom of the part to 1 at its
//                        top, so a skin part follows the skinned group at its foot
//                        and the first joint below it at its head
//   positionIdx (4)      the position and the billboard index of a point (0 for
//                        the other parts)
//   offset (3)           a leaf-card corner's offset in view space (0 for the
//                        other parts)
//   uv1 (2)              second texture coordinates, equal to the first (the
//                        logo layer's)
// Each part is one sub-mesh of one or more shapes joined by "+" (box:...+box:...):
//   box:cx,cy,cz,hx,hy,hz                 a box by centre and half extents
//                                         (24 vertices, 36 indices)
//   cylinder:cx,cy,cz,radius,halfWidth,n  a closed cylinder along y with n sides
//                                         (4 (n + 1) vertices, 12 n indices)
//   cards:cx,cy,cz,rx,ry,rz,n,size        n square leaf cards of the given side
//                                         spread through an ellipsoid crown by
//                                         centre and radii (4 n vertices, 6 n
//                                         indices); the corners of a card share
//                                         its centre and differ in offset
//   point:x,y,z,index                     one billboard point, normal up
//                                         (1 vertex, 1 index)
// The vertices of all parts share the attribute arrays, part after part; every
// sub-mesh has one index list per attribute, all equal, indexing those arrays.
//
// The layout is the one the mesh writer produces, so that saving a sample mesh
// gives its blob back byte for byte: the attributes in ascending attribute id
// (position 0, uv0 1, normal 2, tangent 3, positionAmbient 4, jointWeights 9,
// positionIdx 10, offset 11, uv1 12), then sub-mesh by sub-mesh its index lists in the
// same order; little-endian float32 and int32, packed from offset 0. The Lua mesh
// file states these offsets and byte counts.
//
// Triangles wind counter-clockwise seen from outside (a leaf card: seen from the
// camera, its offsets lying in the view plane).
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

Vec3 Normalized(Vec3 a) {
  const float length = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
  return length > 0 ? a * (1.0f / length) : a;
}

struct Vertex {
  Vec3 position;
  float u, v;
  Vec3 normal;
  Vec3 tangent;
  float ambient = 1.0f;
  Vec3 offset{0, 0, 0};
  float index = 0.0f;
};

// What an attribute writes of a vertex; t is the vertex's height in its part, from
// 0 at the bottom to 1 at the top.
typedef std::vector<float> Floats;
typedef Floats (*AttributeValues)(const Vertex& vertex, float t);

struct AttributeKind {
  const char* name;  // on the command line
  int id;            // the mesh attribute it fills; the blob holds them by id
  AttributeValues values;
};

// clang-format off
const AttributeKind kAttributes[] = {
    {"position", 0, [](const Vertex& v, float) { return Floats{v.position.x, v.position.y, v.position.z}; }},
    {"uv0", 1, [](const Vertex& v, float) { return Floats{v.u, v.v}; }},
    {"normal", 2, [](const Vertex& v, float) { return Floats{v.normal.x, v.normal.y, v.normal.z}; }},
    {"tangent", 3, [](const Vertex& v, float) { return Floats{v.tangent.x, v.tangent.y, v.tangent.z, 1.0f}; }},
    {"tangent3", 3, [](const Vertex& v, float) { return Floats{v.tangent.x, v.tangent.y, v.tangent.z}; }},
    {"positionAmbient", 4,
     [](const Vertex& v, float) { return Floats{v.position.x, v.position.y, v.position.z, v.ambient}; }},
    {"jointWeights", 9, [](const Vertex&, float t) { return Floats{0.0f, 1.0f - t, 1.0f, t}; }},
    {"positionIdx", 10,
     [](const Vertex& v, float) { return Floats{v.position.x, v.position.y, v.position.z, v.index}; }},
    {"offset", 11, [](const Vertex& v, float) { return Floats{v.offset.x, v.offset.y, v.offset.z}; }},
    {"uv1", 12, [](const Vertex& v, float) { return Floats{v.u, v.v}; }},
};
// clang-format on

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

// Leaf cards through an ellipsoid crown: card k lies on the golden-angle spiral
// from top to bottom, every third one on a shell halfway in. The ambient light
// falls from 1 at the top of the outer shell to 0.5 at its bottom, and is 0.8 of
// that on the inner shell; the normal points out of the crown, the tangent along
// its horizontal circle.
Part MakeCards(const std::vector<float>& p) {
  const Vec3 centre{p[0], p[1], p[2]};
  const Vec3 radii{p[3], p[4], p[5]};
  const int n = static_cast<int>(p[6]);
  const float half = p[7] * 0.5f;
  const double goldenAngle = 2.39996322972865332;
  const int corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  Part part;
  for (int k = 0; k < n; ++k) {
    const double z = 1.0 - 2.0 * (k + 0.5) / n;
    const double r = std::sqrt(1.0 - z * z);
    const double a = goldenAngle * k;
    const Vec3 direction{float(r * std::cos(a)), float(r * std::sin(a)), float(z)};
    const float shell = k % 3 == 2 ? 0.5f : 1.0f;
    const Vec3 position = centre + Vec3{direction.x * radii.x, direction.y * radii.y, direction.z * radii.z} * shell;
    const Vec3 normal = Normalized({direction.x / radii.x, direction.y / radii.y, direction.z / radii.z});
    const Vec3 tangent = r > 1e-6 ? Vec3{float(-std::sin(a)), float(std::cos(a)), 0} : Vec3{1, 0, 0};
    const float ambient = float(0.75 + 0.25 * z) * (shell < 1.0f ? 0.8f : 1.0f);
    const int base = static_cast<int>(part.vertices.size());
    for (const auto& c : corners) {
      Vertex vertex{position, (c[0] + 1) * 0.5f, (c[1] + 1) * 0.5f, normal, tangent};
      vertex.ambient = ambient;
      vertex.offset = {c[0] * half, c[1] * half, 0};
      part.vertices.push_back(vertex);
    }
    for (int i : {0, 1, 2, 0, 2, 3}) part.indices.push_back(base + i);
  }
  return part;
}

Part MakePoint(const std::vector<float>& p) {
  Vertex vertex{{p[0], p[1], p[2]}, 0, 0, {0, 0, 1}, {1, 0, 0}};
  vertex.index = p[3];
  Part part;
  part.vertices.push_back(vertex);
  part.indices.push_back(0);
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

// attributes: the chosen kinds, in ascending attribute id.
std::string MakeBlob(const std::vector<const AttributeKind*>& attributes, const std::vector<Part>& parts) {
  std::string out;
  for (const AttributeKind* attribute : attributes) {
    for (const Part& part : parts) {
      float zMin = part.vertices.front().position.z, zMax = zMin;
      for (const Vertex& v : part.vertices) {
        zMin = std::min(zMin, v.position.z);
        zMax = std::max(zMax, v.position.z);
      }
      for (const Vertex& v : part.vertices) {
        const float t = zMax > zMin ? (v.position.z - zMin) / (zMax - zMin) : 0.0f;
        for (float f : attribute->values(v, t)) PutFloat(out, f);
      }
    }
  }
  int base = 0;
  for (const Part& part : parts) {
    for (std::size_t a = 0; a < attributes.size(); ++a) {
      for (int i : part.indices) PutInt(out, base + i);
    }
    base += static_cast<int>(part.vertices.size());
  }
  return out;
}

// The named kinds in ascending attribute id; false for an unknown name, a mesh
// attribute named twice (tangent and tangent3) or a list without a position
// (position, positionAmbient or positionIdx).
bool ParseAttributes(const std::string& text, std::vector<const AttributeKind*>& out) {
  out.clear();
  std::stringstream list(text);
  std::string name;
  while (std::getline(list, name, ',')) {
    const auto it = std::find_if(std::begin(kAttributes), std::end(kAttributes),
                                 [&](const AttributeKind& kind) { return name == kind.name; });
    if (it == std::end(kAttributes)) return false;
    for (const AttributeKind* chosen : out) {
      if (chosen->id == it->id) return false;
    }
    out.push_back(&*it);
  }
  std::sort(out.begin(), out.end(), [](const AttributeKind* a, const AttributeKind* b) { return a->id < b->id; });
  return std::any_of(out.begin(), out.end(),
                     [](const AttributeKind* a) { return a->id == 0 || a->id == 4 || a->id == 10; });
}

bool IsCount(float value, float min) { return value >= min && value <= 1024 && value == std::floor(value); }

bool ParseShape(const std::string& text, Part& out) {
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
  if (shape == "cylinder" && numbers.size() == 6 && IsCount(numbers[5], 3)) {
    out = MakeCylinder(numbers);
    return true;
  }
  if (shape == "cards" && numbers.size() == 8 && numbers[3] > 0 && numbers[4] > 0 && numbers[5] > 0 &&
      IsCount(numbers[6], 1) && numbers[7] > 0) {
    out = MakeCards(numbers);
    return true;
  }
  if (shape == "point" && numbers.size() == 4 && IsCount(numbers[3], 0)) {
    out = MakePoint(numbers);
    return true;
  }
  return false;
}

// One sub-mesh of one or more shapes joined by "+".
bool ParsePart(const std::string& text, Part& out) {
  std::stringstream list(text);
  std::string shape;
  while (std::getline(list, shape, '+')) {
    Part part;
    if (!ParseShape(shape, part)) return false;
    const int base = static_cast<int>(out.vertices.size());
    out.vertices.insert(out.vertices.end(), part.vertices.begin(), part.vertices.end());
    for (int i : part.indices) out.indices.push_back(base + i);
  }
  return !out.vertices.empty() && text.back() != '+';
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<const AttributeKind*> attributes;
  std::vector<Part> parts(argc > 3 ? argc - 3 : 0);
  bool valid = argc >= 4 && ParseAttributes(argv[2], attributes);
  for (int i = 3; valid && i < argc; ++i) valid = ParsePart(argv[i], parts[i - 3]);
  if (!valid) {
    std::cerr << "usage: blobgen <output.blob> <attribute>[,<attribute>...] <part>...\n"
                 "  attributes: position, uv0, normal, tangent | tangent3, positionAmbient, jointWeights,\n"
                 "              positionIdx, offset, uv1 (one of position, positionAmbient, positionIdx required)\n"
                 "  parts: box:cx,cy,cz,hx,hy,hz  cylinder:cx,cy,cz,radius,halfWidth,sides(3-1024)\n"
                 "         cards:cx,cy,cz,rx,ry,rz,count(1-1024),size  point:x,y,z,index(0-1024)\n"
                 "         several shapes joined by \"+\" make one sub-mesh\n";
    return 2;
  }
  return tools::ReplaceFile(argv[1], MakeBlob(attributes, parts), "blobgen") ? 0 : 1;
}
