#pragma once
// Mesh files whose blobs are laid out as other exporters may lay them out, for the
// tests of the mesh reader and of what the renderer draws from them: sub-meshes
// sharing index lists, attributes sharing a range, ranges in any order, index
// lists that overlap. Each mesh has "position" (six vertices of a strip from
// (-1, -1, 0) to (1, 1, 0)), "uv0" and "normal", and two sub-meshes with an index
// list per attribute: sub-mesh 1 in "m.mtl" draws the triangle (-1, -1), (0, -1),
// (0, 1) and sub-mesh 2 in "n.mtl" the triangle (0, -1), (1, -1), (1, 1), which no
// other sub-mesh draws, each with one more triangle.

#include "lib/model/io/serialization_util.h"
#include "lib/model/mesh.h"
#include "lib/model/modeldata.h"
#include "lib/util/idrep.h"
#include "lib/util/io/fileio.h"

#include "model_io_fixture.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace model_io_test {

// Little-endian 32-bit values, as a blob holds them.
template <class T>
std::string Bytes(std::initializer_list<T> values) {
  std::string bytes;
  for (T value : values) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, 4);
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
  }
  return bytes;
}

// The mesh of the mesh table over the blob (written to blobPath), with the
// materials of data.
inline std::unique_ptr<Mesh> ReadMeshFile(const lua::Table& table, const std::string& blob, const ModelData& data,
                                          const IdRep<std::string>& names, const std::string& blobPath) {
  test_support::WriteFile(blobPath, blob);
  std::FILE* file = io::FOpen(blobPath.c_str(), "rb");
  std::unique_ptr<Mesh> mesh;
  try {
    const CFileReader reader(file, blobPath);
    mesh.reset(serialization_util::ReadMesh(table, data.animations, data.materials, &names, reader, ""));
  } catch (...) {
    std::fclose(file);
    throw;
  }
  std::fclose(file);
  return mesh;
}

struct MeshLayout {
  const char* what;
  std::string table;  // the mesh file's table
  std::string blob;
  // The position indices of each sub-mesh.
  std::vector<std::vector<int>> positionIndices;
};

namespace layouts {

// A range of the blob, in bytes.
struct Piece {
  std::size_t offset;
  std::size_t count;

  // The range of the count bytes from offset bytes into this one.
  Piece Part(std::size_t from, std::size_t bytes) const { return Piece{offset + from, bytes}; }
};

// A blob made piece by piece.
class Blob {
 public:
  Piece Add(const std::string& bytes) {
    const Piece piece{m_bytes.size(), bytes.size()};
    m_bytes += bytes;
    return piece;
  }
  const std::string& Bytes() const { return m_bytes; }

 private:
  std::string m_bytes;
};

inline std::string Range(Piece piece) {
  return "offset = " + std::to_string(piece.offset) + ", count = " + std::to_string(piece.count);
}

// The index lists of a sub-mesh.
struct Lists {
  Piece position, uv0, normal;
};

inline std::string MeshTable(Piece position, Piece uv0, Piece normal, const Lists& first, const Lists& second) {
  const auto subMesh = [](const Lists& lists, const char* material) {
    return "{ indices = { position = { " + Range(lists.position) + " }, uv0 = { " + Range(lists.uv0) +
           " }, normal = { " + Range(lists.normal) + " } }, materials = { '" + material + "' } }";
  };
  return "{ vertexAttr = { position = { numComp = 3, " + Range(position) + " }, uv0 = { numComp = 2, " + Range(uv0) +
         " }, normal = { numComp = 3, " + Range(normal) + " } }, subMeshes = { " + subMesh(first, "m.mtl") + ", " +
         subMesh(second, "n.mtl") + " }, matConfigs = { { 0, 0 } } }";
}

inline std::string Positions() { return Bytes<float>({-1, -1, 0, 0, -1, 0, 1, -1, 0, -1, 1, 0, 0, 1, 0, 1, 1, 0}); }

const std::vector<int> kLeft = {0, 1, 4, 0, 4, 3};
const std::vector<int> kRight = {1, 2, 5, 1, 5, 4};

inline std::string Ints(const std::vector<int>& values) {
  std::string bytes;
  for (int value : values) bytes += Bytes<std::int32_t>({value});
  return bytes;
}

}  // namespace layouts

inline std::vector<MeshLayout> SharedRangeLayouts() {
  using namespace layouts;
  const std::string zeros = Ints({0, 0, 0, 0, 0, 0});
  std::vector<MeshLayout> rows;
  {
    Blob blob;
    const Piece position = blob.Add(Positions()), uv0 = blob.Add(Bytes<float>({0.5f, 0.5f})),
                normal = blob.Add(Bytes<float>({0, 0, 1}));
    const Piece left = blob.Add(Ints(kLeft)), right = blob.Add(Ints(kRight));
    const Piece uvs = blob.Add(zeros), normals = blob.Add(zeros);
    rows.push_back({"sub-meshes sharing their uv0 and normal index lists",
                    MeshTable(position, uv0, normal, {left, uvs, normals}, {right, uvs, normals}),
                    blob.Bytes(),
                    {kLeft, kRight}});
  }
  {
    // Read as normals: two of (0, 0, 1); as texture coordinates: three.
    Blob blob;
    const Piece position = blob.Add(Positions()), shared = blob.Add(Bytes<float>({0, 0, 1, 0, 0, 1}));
    const Piece left = blob.Add(Ints(kLeft)), first = blob.Add(zeros);
    const Piece right = blob.Add(Ints(kRight)), second = blob.Add(zeros);
    rows.push_back({"attributes sharing one range, and one index range for two attributes of a sub-mesh",
                    MeshTable(position, shared, shared, {left, first, first}, {right, second, second}),
                    blob.Bytes(),
                    {kLeft, kRight}});
  }
  {
    Blob blob;
    const Piece right = blob.Add(Ints(kRight)), uvs2 = blob.Add(zeros), normals2 = blob.Add(zeros);
    const Piece normals1 = blob.Add(zeros), uvs1 = blob.Add(zeros), left = blob.Add(Ints(kLeft));
    const Piece normal = blob.Add(Bytes<float>({0, 0, 1})), uv0 = blob.Add(Bytes<float>({0.5f, 0.5f}));
    const Piece position = blob.Add(Positions());
    rows.push_back({"ranges in any order: the second sub-mesh first, the attributes last",
                    MeshTable(position, uv0, normal, {left, uvs1, normals1}, {right, uvs2, normals2}),
                    blob.Bytes(),
                    {kLeft, kRight}});
  }
  {
    // Three triangles: the first two sub-mesh 1's, the last two sub-mesh 2's.
    Blob blob;
    const Piece position = blob.Add(Positions()), uv0 = blob.Add(Bytes<float>({0.5f, 0.5f})),
                normal = blob.Add(Bytes<float>({0, 0, 1}));
    const Piece triangles = blob.Add(Ints({0, 1, 4, 0, 4, 3, 1, 2, 5}));
    const Piece uvs = blob.Add(zeros), normals = blob.Add(zeros);
    rows.push_back({"position index lists that overlap",
                    MeshTable(position, uv0, normal, {triangles.Part(0, 24), uvs, normals},
                              {triangles.Part(12, 24), uvs, normals}),
                    blob.Bytes(),
                    {kLeft, {0, 4, 3, 1, 2, 5}}});
  }
  return rows;
}

}  // namespace model_io_test
