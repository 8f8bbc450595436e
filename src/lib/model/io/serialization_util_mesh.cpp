// Mesh files and their blobs.

#include "lib/model/io/serialization_util.h"

#include "lib/core/assert.h"
#include "lib/core/exception.h"
#include "lib/lua/state.h"
#include "lib/model/io/converter_model.h"
#include "lib/model/io/serialization_util_detail.h"
#include "lib/model/mesh.h"
#include "lib/util/io/fileio.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

static_assert(sizeof(float) == 4 && std::is_same_v<int, std::int32_t>, "blob values are 32-bit");
constexpr bool kLittleEndianHost = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;

void SwapBytes(void* data, std::size_t count) {
  unsigned char* p = static_cast<unsigned char*>(data);
  for (std::size_t i = 0; i < count; ++i, p += 4) {
    std::swap(p[0], p[3]);
    std::swap(p[1], p[2]);
  }
}

[[noreturn]] void FailIO(const std::string& fileName, const std::string& message) {
  BOOST_THROW_EXCEPTION(io::IOException() << error_infos::ErrorMessage(message) << error_infos::io::FileName(fileName));
}

std::string SystemError() { return std::strerror(errno); }

// Raises unless bytes from offset lie inside the blob.
void CheckInBlob(const CFileReader& blob, std::int64_t offset, std::int64_t bytes) {
  if (offset < 0 || offset > blob.GetSize() || bytes > blob.GetSize() - offset) {
    FailIO(blob.GetFileName(), "the blob is too short: bytes " + std::to_string(offset) + " to " +
                                   std::to_string(offset + bytes) + " are asked for, it has " +
                                   std::to_string(blob.GetSize()));
  }
}

}  // namespace

BlobFile::BlobFile(const std::string& path, const char* mode, std::string name) : m_name(std::move(name)) {
  std::string reason;
  m_file = io::OpenFile(path, mode, &reason).release();
  if (m_file == nullptr) {
    BOOST_THROW_EXCEPTION(io::OpenException() << error_infos::ErrorMessage("cannot open the blob: " + reason)
                                              << error_infos::io::FileName(m_name));
  }
}

BlobFile::~BlobFile() {
  if (m_file != nullptr) std::fclose(m_file);
}

void BlobFile::Close() {
  std::FILE* file = m_file;
  m_file = nullptr;
  if (file != nullptr && std::fclose(file) != 0) FailIO(m_name, "cannot close the blob: " + SystemError());
}

CFileReader::CFileReader(std::FILE* file, std::string fileName)
    : m_file(file), m_fileName(std::move(fileName)), m_size(0) {
  VANDRELLE_ASSERT(m_file != nullptr);
  if (fseeko(m_file, 0, SEEK_END) != 0 || (m_size = ftello(m_file)) < 0) {
    FailIO(m_fileName, "cannot measure the blob: " + SystemError());
  }
}

void CFileReader::ReadFloats(std::int64_t offset, float* out, std::size_t count) const { Read(offset, out, count); }

void CFileReader::ReadInts(std::int64_t offset, std::int32_t* out, std::size_t count) const {
  Read(offset, out, count);
}

void CFileReader::Read(std::int64_t offset, void* out, std::size_t count) const {
  CheckInBlob(*this, offset, static_cast<std::int64_t>(count) * 4);
  if (count == 0) return;
  if (fseeko(m_file, offset, SEEK_SET) != 0) FailIO(m_fileName, "cannot seek in the blob: " + SystemError());
  if (std::fread(out, 4, count, m_file) != count) {
    FailIO(m_fileName, std::ferror(m_file) ? "cannot read the blob: " + SystemError() : "the blob ended early");
  }
  if (!kLittleEndianHost) SwapBytes(out, count);
}

CFileWriter::CFileWriter(std::FILE* file, std::string fileName) : m_file(file), m_fileName(std::move(fileName)) {
  VANDRELLE_ASSERT(m_file != nullptr);
}

void CFileWriter::WriteFloats(const float* values, std::size_t count) { Write(values, count); }

void CFileWriter::WriteInts(const std::int32_t* values, std::size_t count) { Write(values, count); }

void CFileWriter::Write(const void* data, std::size_t count) {
  if (count == 0) return;
  std::vector<unsigned char> swapped;
  if (!kLittleEndianHost) {
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    swapped.assign(bytes, bytes + count * 4);
    SwapBytes(swapped.data(), count);
    data = swapped.data();
  }
  if (std::fwrite(data, 4, count, m_file) != count) FailIO(m_fileName, "cannot write the blob: " + SystemError());
}

namespace serialization_util {
namespace {

using namespace detail;

// The most components a vertex attribute may have: four vectors of four (the
// widest attribute a shader takes is a matrix), with room to spare.
constexpr int kMaxNumComp = 64;

// A byte range of the blob as the mesh table gives it.
struct Range {
  int offset;
  int count;  // bytes
};

Range ReadRange(const lua::Table& table) {
  Range range{GetTableKey<int>(table, "offset"), GetTableKey<int>(table, "count")};
  if (range.offset < 0) ReadAtKey("offset", [&] { Fail("negative offset: " + std::to_string(range.offset)); });
  if (range.count < 0) ReadAtKey("count", [&] { Fail("negative byte count: " + std::to_string(range.count)); });
  if (range.count % 4 != 0) {
    ReadAtKey("count", [&] { Fail("byte count not a multiple of 4: " + std::to_string(range.count)); });
  }
  return range;
}

// How often a mesh may read its blob over: the writer lays each range out once,
// so a mesh it writes reads its blob exactly once; another exporter may let
// sub-meshes share an index list or attributes share a range.
constexpr std::int64_t kMaxReadsPerBlob = 16;

// What a mesh takes, range by range before anything is read for the range: the
// bytes it reads, at most kMaxReadsPerBlob times its blob together and, with what
// the other meshes of the open read, at most kMaxOperationBlobBytes; and those
// bytes with the vertices that an index list expands to for drawing (numComp
// floats per index) from the open's memory budget. So a small file over one
// range, however many sub-meshes name it, is refused before it holds more than a
// few blobs, meshes whose blobs are one file cannot multiply it, and no mesh
// holds and draws more than the open may take.
class MeshBudget {
 public:
  explicit MeshBudget(const CFileReader& blob) : m_maxReads(kMaxReadsPerBlob * blob.GetSize()) {}

  // The range of an attribute (numComp 0) or of an index list into an attribute
  // of numComp components (0 when the mesh has no such attribute).
  void Take(const Range& range, int numComp) {
    static lua::OperationAllowance openReads(kMaxOperationBlobBytes);
    m_read += range.count;
    if (m_read > m_maxReads) {
      Fail("the mesh reads its blob more than " + std::to_string(kMaxReadsPerBlob) +
           " times over: its ranges come to more than " + std::to_string(m_maxReads) + " bytes");
    }
    if (!openReads.Take(static_cast<std::uint64_t>(range.count))) {
      Fail("the meshes of the open read more than " + std::to_string(kMaxOperationBlobBytes >> 20) +
           " MiB of blob data (this one " + std::to_string(m_read) + " bytes so far)");
    }
    const std::int64_t bytes = range.count + std::int64_t(range.count) * numComp;
    m_taken += bytes;
    if (!lua::OperationBudget::Take(static_cast<std::size_t>(bytes))) {
      Fail("not enough memory for the mesh: its data and its vertices for drawing come to " + std::to_string(m_taken) +
           " bytes, more than the open has left");
    }
  }

 private:
  std::int64_t m_maxReads;
  std::int64_t m_read = 0;
  std::int64_t m_taken = 0;
};

int GetVertexAttrId(const IdRep<std::string>& names, const lua::Value& key) {
  const std::string* name = boost::get<std::string>(&key);
  if (name == nullptr) Fail("a vertex attribute name must be a string");
  const int id = names.FindId(*name);
  if (id < 0) ReadAtKey(*name, [&] { Fail("unknown vertex attribute: " + *name); });
  return id;
}

void ReadVertexAttrs(const lua::Table& table, const IdRep<std::string>& names, const CFileReader& blob,
                     MeshBudget& budget, Mesh& mesh) {
  const lua::Table& vertexAttr = GetTableKeyTable(table, "vertexAttr");
  ReadAtKey("vertexAttr", [&] {
    for (const auto& entry : vertexAttr.entries) {
      const int id = GetVertexAttrId(names, entry.first);
      ReadAtKey(boost::get<std::string>(entry.first), [&] {
        const lua::Table& attr = ToTable(entry.second);
        const int numComp = GetTableKey<int>(attr, "numComp");
        if (numComp < 1 || numComp > kMaxNumComp) {
          ReadAtKey("numComp", [&] {
            Fail("numComp out of range: " + std::to_string(numComp) + " (1 to " + std::to_string(kMaxNumComp) + ")");
          });
        }
        const Range range = ReadRange(attr);
        if (range.count % (4 * numComp) != 0) {
          ReadAtKey("count", [&] {
            Fail("byte count " + std::to_string(range.count) + " is not a whole number of vertices of " +
                 std::to_string(numComp) + " components");
          });
        }
        CheckInBlob(blob, range.offset, range.count);  // before the buffer is made
        budget.Take(range, 0);
        FloatBuffer::Buffer& buffer = mesh.CreateVertexAttr(id, range.count / (4 * numComp), numComp);
        blob.ReadFloats(range.offset, buffer.data.data(), buffer.data.size());
      });
    }
  });
}

void CheckIndices(const std::vector<int>& indices, int vertexCount, const std::string& attrName) {
  // One pass without branches first (it vectorises); the message needs the index.
  const unsigned limit = static_cast<unsigned>(vertexCount);
  bool outside = false;
  for (int index : indices) outside |= static_cast<unsigned>(index) >= limit;
  if (!outside) return;
  for (int index : indices) {
    if (index < 0 || index >= vertexCount) {
      Fail("index " + std::to_string(index) + " out of range: " + attrName + " has " + std::to_string(vertexCount) +
           " vertices");
    }
  }
}

void ReadSubMesh(const lua::Table& table, const IdRep<Material*>& materials, const IdRep<std::string>& names,
                 const CFileReader& blob, const std::string& modPrefix, MeshBudget& budget, Mesh& mesh) {
  MeshGroup& group = mesh.AddGroup();
  const lua::Table& indexRanges = GetTableKeyTable(table, "indices");
  ReadAtKey("indices", [&] {
    for (const auto& entry : indexRanges.entries) {
      const int id = GetVertexAttrId(names, entry.first);
      const std::string& name = boost::get<std::string>(entry.first);
      ReadAtKey(name, [&] {
        const Range range = ReadRange(ToTable(entry.second));
        CheckInBlob(blob, range.offset, range.count);  // before the list is made
        const FloatBuffer::Buffer* attr =
            id < static_cast<int>(mesh.va2vertexAttr.size()) ? &mesh.va2vertexAttr[id] : nullptr;
        budget.Take(range, attr != nullptr ? attr->numComp : 0);
        std::vector<int>& indices = group.CreateIndices(id, range.count / 4);
        blob.ReadInts(range.offset, indices.data(), indices.size());
        CheckIndices(indices, attr != nullptr ? attr->GetSize() : 0, name);
      });
    }
  });
  ForEachElementAt(table, "materials", [&](const lua::Value& value) {
    const std::string name = ReferenceName(modPrefix, Read<std::string>(value));
    const int id = materials.FindId(name);
    if (id < 0) Fail("material not loaded: " + name);
    group.materials.push_back(id);
  });
  if (group.materials.empty()) ReadAtKey("materials", [] { Fail("a sub-mesh without materials"); });
}

}  // namespace

Mesh* ReadMesh(const lua::Table& table, const IdRep<AnimationFile*>& animations, const IdRep<Material*>& materials,
               const IdRep<std::string>* vertexAttrNames, const CFileReader& blob, const std::string& modPrefix) {
  s_currentAnimations = &animations;
  std::unique_ptr<Mesh> mesh(new Mesh());
  MeshBudget budget(blob);
  ReadVertexAttrs(table, *vertexAttrNames, blob, budget, *mesh);
  ForEachElementAt(table, "subMeshes", [&](const lua::Value& value) {
    ReadSubMesh(ToTable(value), materials, *vertexAttrNames, blob, modPrefix, budget, *mesh);
  });
  if (mesh->groups.empty()) ReadAtKey("subMeshes", [] { Fail("a mesh without sub-meshes"); });
  Get(mesh->matConfigs, table, "matConfigs");
  std::vector<int> sizes;
  for (const MeshGroup& group : mesh->groups) sizes.push_back(static_cast<int>(group.materials.size()));
  FixMatConfigs(mesh->matConfigs, sizes);
  mesh->animations = ReadAnimations(table, modPrefix);
  return mesh.release();
}

namespace {

// The running offset of the blob; its offsets and counts are 32-bit in the table.
class BlobLayout {
 public:
  explicit BlobLayout(CFileWriter& blob) : m_blob(blob) {}

  // Writes the values and returns the table of their range.
  template <class T>
  lua::Table Append(const std::vector<T>& values) {
    constexpr std::int64_t kMax = std::numeric_limits<int>::max();
    const std::int64_t bytes = static_cast<std::int64_t>(values.size()) * 4;
    if (bytes > kMax - m_offset) Fail("the mesh data does not fit in a 2 GiB blob");
    if constexpr (std::is_same_v<T, float>) {
      m_blob.WriteFloats(values.data(), values.size());
    } else {
      m_blob.WriteInts(values.data(), values.size());
    }
    lua::Table range;
    range.Put("offset", static_cast<int>(m_offset));
    range.Put("count", static_cast<int>(bytes));
    m_offset += bytes;
    return range;
  }

 private:
  CFileWriter& m_blob;
  std::int64_t m_offset = 0;
};

}  // namespace

void WriteMesh(const Mesh* mesh, const IdRep<AnimationFile*>& animations, const IdRep<Material*>& materials,
               const IdRep<std::string>* vertexAttrNames, lua::Table& out, CFileWriter& blob) {
  s_currentAnimations = &animations;
  BlobLayout layout(blob);
  lua::Table& vertexAttr = out.Put("vertexAttr", lua::Table());
  for (std::size_t va = 0; va < mesh->va2vertexAttr.size(); ++va) {
    const FloatBuffer::Buffer& buffer = mesh->va2vertexAttr[va];
    if (buffer.numComp == 0) continue;
    lua::Table range = layout.Append(buffer.data);
    range.Put("numComp", buffer.numComp);
    vertexAttr.Put(vertexAttrNames->GetName(static_cast<int>(va)), std::move(range));
  }
  lua::Table& subMeshes = out.Put("subMeshes", lua::Table());
  for (std::size_t j = 0; j < mesh->groups.size(); ++j) {
    const MeshGroup& group = mesh->groups[j];
    lua::Table& subMesh = subMeshes.Put(static_cast<int>(j + 1), lua::Table());
    lua::Table& indices = subMesh.Put("indices", lua::Table());
    for (std::size_t va = 0; va < group.va2indices.size(); ++va) {
      if (group.va2indices[va].empty()) continue;
      indices.Put(vertexAttrNames->GetName(static_cast<int>(va)), layout.Append(group.va2indices[va]));
    }
    lua::Table& names = subMesh.Put("materials", lua::Table());
    for (std::size_t i = 0; i < group.materials.size(); ++i) {
      names.Put(static_cast<int>(i + 1), materials.GetName(group.materials[i]));
    }
  }
  out.Put("matConfigs", Write(mesh->matConfigs));
  out.Put("animations", Write(mesh->animations));
}

}  // namespace serialization_util
