#pragma once
// The readers and writers of the model files: model, group, mesh (with its binary
// ".blob"), animation and material tables, between the lua::Table a data file
// returns and the records of the model in memory.
//
// Readers take tables that the Lua loader produced and raise an Exception for
// anything a file can get wrong:
// - a key looked up directly (lods, children, a child's type and id, the mesh
//   tables' keys, a material's params) that is missing: lua::LuaException
//   "key not found: <key>";
// - a value of the wrong Lua type, wherever it sits: ConversionException
//   "Wrong data type (<type> expected)";
// - a required converter key that is missing: ConversionException
//   "Required key not found: <key>";
// - an enumeration text that is not listed: ConfigException "<prefix><text>";
// - data that cannot be meant (a vertex count that is not whole, an index outside
//   its attribute, a numComp outside 1 to 64, a mesh without sub-meshes, a
//   sub-mesh without materials, animation keys out of order, an event position
//   below 0 or above 65536, a name that is not loaded, ...): ConversionException
//   naming the fault;
// - a blob that is too short or cannot be read: io::IOException with its file name.
// Every key and array position on the way is appended to the key path, innermost
// first (array positions 1-based, as in the file). Readers return new records
// owned by the caller and add nothing to the repositories.
//
// Names of other files are relative to the folder of their kind and are used as
// written, extension included. A model opened under a prefixed name
// ("!<mod folder>!<name>") reads its references with that prefix (modPrefix) in
// front: child and skin ids, material names and animation-file references alike.
// Writers write the repository names as stored, prefix included.
//
// Writers fill an empty table and write every key, defaults included.

#include "lib/lua/value.h"
#include "lib/util/idrep.h"

#include <cstdint>
#include <cstdio>
#include <string>

struct AnimationFile;
struct Group;
class Material;
struct Mesh;
struct MetadataMap;
class Model;

// A blob file opened with io::OpenFile in mode ("rb" or "wb") and closed when it
// goes out of scope. A file that cannot be opened (for reading: that is not a
// regular file) raises io::OpenException with the reason, a failed Close
// io::IOException, both tagged with name (the file the user knows, which may
// differ from the path opened).
class BlobFile {
 public:
  BlobFile(const std::string& path, const char* mode, std::string name);
  ~BlobFile();
  BlobFile(const BlobFile&) = delete;
  BlobFile& operator=(const BlobFile&) = delete;

  std::FILE* Get() const { return m_file; }
  const std::string& GetName() const { return m_name; }
  void Close();

 private:
  std::string m_name;
  std::FILE* m_file;
};

// The blob of a mesh, open for reading. The caller opens it (io::FOpen, "rb") and
// closes it; the reader only seeks and reads. Every failure, and every range that
// reaches past the end of the file, raises io::IOException tagged with the name.
class CFileReader {
 public:
  // Measures the file; raises when that fails.
  CFileReader(std::FILE* file, std::string fileName);

  const std::string& GetFileName() const { return m_fileName; }
  std::int64_t GetSize() const { return m_size; }

  // count little-endian 32-bit values at the byte offset.
  void ReadFloats(std::int64_t offset, float* out, std::size_t count) const;
  void ReadInts(std::int64_t offset, std::int32_t* out, std::size_t count) const;

 private:
  void Read(std::int64_t offset, void* out, std::size_t count) const;

  std::FILE* m_file;
  std::string m_fileName;
  std::int64_t m_size;
};

// The blob of a mesh, open for writing at its start. The caller opens (io::FOpen,
// "wb") and closes it. A failed write raises io::IOException tagged with the name.
class CFileWriter {
 public:
  CFileWriter(std::FILE* file, std::string fileName);

  const std::string& GetFileName() const { return m_fileName; }

  // count values as little-endian 32-bit values.
  void WriteFloats(const float* values, std::size_t count);
  void WriteInts(const std::int32_t* values, std::size_t count);

 private:
  void Write(const void* data, std::size_t count);

  std::FILE* m_file;
  std::string m_fileName;
};

namespace serialization_util {

// ---------------------------------------------------------------------------
// Model and group files.

// The model of a model table. Every group and mesh its levels name (with modPrefix
// in front) must be loaded, and so must the animation files it refers to. Levels
// come out ordered by visibleTo, the bounding box and the colliders' missing
// extents are computed where the file leaves them out, and the animation-duration
// caches are filled. Each level is bounded (NodeCounter: the nodes it expands to, how
// deep its groups nest) before anything walks it.
Model* ReadModel(const lua::Table& table, const IdRep<Group*>& groups, const IdRep<Mesh*>& meshes,
                 const IdRep<AnimationFile*>& animations, const std::string& modPrefix);

// The group of a group table; the same requirements as ReadModel.
Group* ReadGroup(const lua::Table& table, const IdRep<Group*>& groups, const IdRep<Mesh*>& meshes,
                 const IdRep<AnimationFile*>& animations, const std::string& modPrefix);

// The metadata of a model's "metadata" section (null: empty metadata). Keys that a
// metadata kind registered are read into that kind's record, other string keys kept
// as their raw values, other keys dropped. A kind's error gets its key and then
// "metadata" on its key path. The values are read as they are, with or without a
// mod prefix: metadata names no file that the importer loads.
MetadataMap* ReadModelMetadata(const lua::Table* metadata, const std::string& modPrefix);

void WriteModel(const Model* model, const IdRep<Group*>& groups, const IdRep<Mesh*>& meshes,
                const IdRep<AnimationFile*>& animations, lua::Table& out);
void WriteGroup(const Group* group, const IdRep<Group*>& groups, const IdRep<Mesh*>& meshes,
                const IdRep<AnimationFile*>& animations, lua::Table& out);
lua::Table WriteModelMetadata(const MetadataMap& metadata);

// ---------------------------------------------------------------------------
// Mesh files. The blob holds every number: little-endian float32 vertex data,
// vertex-major, and int32 index lists, each indexing the attribute of its name, at
// the byte offsets and lengths the mesh table gives.

// The mesh of a mesh table and its blob. The materials its sub-meshes name (with
// modPrefix in front) and the animation files it refers to must be loaded. The
// ranges of the attributes and index lists may come in any order and overlap; they
// may together read at most 16 times the blob's size, and what they read with what
// the index lists expand to for drawing (numComp floats per index) is taken from
// the open's memory budget (lua::OperationBudget). Past either bound,
// ConversionException before more is read.
Mesh* ReadMesh(const lua::Table& table, const IdRep<AnimationFile*>& animations, const IdRep<Material*>& materials,
               const IdRep<std::string>* vertexAttrNames, const CFileReader& blob, const std::string& modPrefix);

// Fills the mesh table and writes the blob: the attributes present in ascending id,
// then sub-mesh by sub-mesh its non-empty index lists in ascending id, packed from
// offset 0. A blob larger than 2 GiB raises ConversionException.
void WriteMesh(const Mesh* mesh, const IdRep<AnimationFile*>& animations, const IdRep<Material*>& materials,
               const IdRep<std::string>* vertexAttrNames, lua::Table& out, CFileWriter& blob);

// ---------------------------------------------------------------------------
// Animation files: key times in milliseconds (microseconds in memory, rounded half
// up) and one 16-number transform per key. Both lists must have the same length and
// the times must not decrease.

AnimationFile* ReadAnimation(const lua::Table& table);
void WriteAnimation(const AnimationFile* animation, lua::Table& out);

// ---------------------------------------------------------------------------
// Material files: the type's complete default set (mat_lib::CreateMaterial) with
// the properties the file names replaced. Normal maps of the physically based types
// get the red-green flag and compressible ".tga"/".dds" maps the scale-down flag
// unless the file states them; a "map_env" of "c.tga" becomes envMap when envMap is
// not empty; every texture file name that is neither empty nor a program-made
// texture ("?" + name) gets prefix in front.

Material* ReadMaterial(const lua::Table& table, const std::string& prefix, const std::string& envMap);
void WriteMaterial(const Material& material, lua::Table& out);

}  // namespace serialization_util
