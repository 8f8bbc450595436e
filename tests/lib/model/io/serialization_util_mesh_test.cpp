/*
 * Checks how a mesh table and its binary blob become a Mesh and are written back. MeshFiles
 * supplies the material names, attribute ids and blob path that both directions need. Most tests
 * read a literal with bytes built in memory, then compare the Mesh, or write it and compare table
 * and blob. Others check that broken ranges raise with the right key path, and that limits on
 * repeated reading and memory hold to the byte. Written blobs are expected without gaps, whatever
 * the layout of the source.
 */
#include "lib/model/io/serialization_util.h"

#include "lib/lua/state.h"
#include "lib/model/mesh.h"
#include "lib/util/io/fileio.h"

#include "mesh_layouts.h"
#include "model_io_fixture.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <memory>

namespace {

using model_io_test::Bytes;
using model_io_test::Capture;
using model_io_test::LuaTable;

// Reads and writes meshes whose sub-meshes may name "m.mtl" and "n.mtl".
struct MeshFiles {
  // The order of the two Add calls matters: the tests expect "m.mtl" at index 0 and "n.mtl" at
  // index 1. The entries hold no material, as only the names are needed to resolve a sub-mesh.
  MeshFiles() : names(model_util::MakeDefaultVertexAttrRep()) {
    data.materials.Add("m.mtl", nullptr);
    data.materials.Add("n.mtl", nullptr);
  }

  // The blob path given here is the one that the tests expect as the file name of an IOException.
  std::unique_ptr<Mesh> Read(const lua::Table& table, const std::string& blob) {
    return model_io_test::ReadMeshFile(table, blob, data, names, dir / "x.msh.blob");
  }
  std::unique_ptr<Mesh> Read(const std::string& literal, const std::string& blob) {
    return Read(LuaTable(literal), blob);
  }

  // The mesh table, with the blob's bytes in *blob.
  lua::Table Write(const Mesh& mesh, std::string* blob) {
    const std::string path = dir / "written.msh.blob";
    std::FILE* file = io::FOpen(path.c_str(), "wb");
    lua::Table table;
    CFileWriter writer(file, path);
    // The writer fills the table and the blob together, since the ranges in the table are offsets
    // into the bytes written here.
    serialization_util::WriteMesh(&mesh, data.animations, data.materials, &names, table, writer);
    // Closing flushes the buffered bytes, so it has to come before the file is read back;
    // otherwise the end of the blob could be missing.
    std::fclose(file);
    *blob = test_support::ReadFile(path);
    return table;
  }

  test_support::TempDir dir;
  test_model::OwnedModelData data;
  // The ids decide the order in which attributes are written: position is 0 and uv0 is 1.
  IdRep<std::string> names;
};

// Three vertices of three 4-byte floats fill bytes 0 to 36, and three 4-byte indices fill bytes 36
// to 48. Several tests below depend on these sizes.
const char kTriangle[] =
    "{ vertexAttr = { position = { numComp = 3, offset = 0, count = 36 } },"
    "  subMeshes = { { indices = { position = { offset = 36, count = 12 } }, materials = { 'm.mtl' } } },"
    "  matConfigs = {} }";

std::string TriangleBlob() { return Bytes<float>({0, 0, 0, 1, 0, 0, 0, 1, 0}) + Bytes<std::int32_t>({0, 1, 2}); }

TEST(MeshReaderTest, ReadsAttributesAndIndicesAndWritesTheSameLayout) {
  MeshFiles files;
  std::unique_ptr<Mesh> mesh = files.Read(kTriangle, TriangleBlob());
  ASSERT_EQ(mesh->va2vertexAttr.size(), 1u);
  EXPECT_EQ(mesh->va2vertexAttr[0].numComp, 3);
  EXPECT_EQ(mesh->va2vertexAttr[0].data, (std::vector<float>{0, 0, 0, 1, 0, 0, 0, 1, 0}));
  ASSERT_EQ(mesh->groups.size(), 1u);
  EXPECT_EQ(mesh->groups[0].va2indices[0], (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(mesh->groups[0].materials, (std::vector<int>{0}));
  // An empty matConfigs reads as one configuration that picks material 0 for the only sub-mesh. It
  // is therefore written as { { 0 } } below, not as the empty table of the source.
  EXPECT_EQ(mesh->matConfigs, (std::vector<std::vector<int>>{{0}}));

  std::string blob;
  EXPECT_EQ(files.Write(*mesh, &blob),
            LuaTable(
                "{ vertexAttr = { position = { numComp = 3, offset = 0, count = 36 } },"
                "  subMeshes = { { indices = { position = { offset = 36, count = 12 } }, materials = { 'm.mtl' } } },"
                "  matConfigs = { { 0 } }, animations = {} }"));
  EXPECT_EQ(blob, TriangleBlob());
}

TEST(MeshReaderTest, WritesAttributesByIdWhateverTheFileOrder) {
  // uv0 (id 1) first in the blob, position (id 0) after it, both indexed.
  MeshFiles files;
  // The source blob holds uv0 in bytes 0 to 8, position in 8 to 20, the position index in 20 to 24
  // and the uv0 index in 24 to 28.
  std::unique_ptr<Mesh> mesh = files.Read(
      "{ vertexAttr = { uv0 = { numComp = 2, offset = 0, count = 8 }, position = { numComp = 3, offset = 8, count = 12 } },"
      "  subMeshes = { { indices = { uv0 = { offset = 24, count = 4 }, position = { offset = 20, count = 4 } },"
      "                  materials = { 'm.mtl', 'n.mtl' } } },"
      "  matConfigs = { { 3 } } }",
      Bytes<float>({0.5f, 0.25f, 1, 2, 3}) + Bytes<std::int32_t>({0, 0}));
  // The file asks for material 3 of a sub-mesh that has two; the reader turns it into the valid
  // index 1 instead of raising.
  EXPECT_EQ(mesh->matConfigs, (std::vector<std::vector<int>>{{1}}));

  std::string blob;
  const lua::Table table = files.Write(*mesh, &blob);
  // Position now comes first with 12 bytes, which moves uv0 from offset 0 to 12. The index lists
  // still start at 20, because the attributes take 20 bytes in either order.
  EXPECT_EQ(
      table.GetTable("vertexAttr"),
      LuaTable(
          "{ position = { numComp = 3, offset = 0, count = 12 }, uv0 = { numComp = 2, offset = 12, count = 8 } }"));
  EXPECT_EQ(table.GetTable("subMeshes").GetTable(1).GetTable("indices"),
            LuaTable("{ position = { offset = 20, count = 4 }, uv0 = { offset = 24, count = 4 } }"));
  EXPECT_EQ(blob, Bytes<float>({1, 2, 3, 0.5f, 0.25f}) + Bytes<std::int32_t>({0, 0}));
}

TEST(MeshReaderTest, BrokenTablesAndBlobsRaise) {
  const std::string triangleBlob = TriangleBlob();
  // Puts one attribute description into an otherwise plain mesh. The indices are left empty so
  // that the error comes from the attribute.
  const auto position = [](const char* attr) {
    return std::string("{ vertexAttr = { position = ") + attr +
           " }, subMeshes = { { indices = {}, materials = { 'm.mtl' } } }, matConfigs = {} }";
  };
  // Keeps the attribute valid and varies the index range or the materials, so reading gets as far
  // as the sub-mesh before it fails.
  const auto indices = [](const char* range, const char* materials = "{ 'm.mtl' }") {
    return std::string(
               "{ vertexAttr = { position = { numComp = 3, offset = 0, count = 36 } },"
               "  subMeshes = { { indices = { position = ") +
           range + " }, materials = " + materials + " } }, matConfigs = {} }";
  };
  // clang-format off
  const struct {
    std::string table;
    std::string blob;
    const char* kind;
    const char* message;
    // The path runs from the innermost key outward, and list positions are Lua's, counted from 1:
    // the first sub-mesh appears as "1" just before "subMeshes".
    std::vector<std::string> keyPath;
  } cases[] = {
      {position("{ numComp = 3, offset = 0, count = 34 }"), triangleBlob, "ConversionException",
       "byte count not a multiple of 4: 34", {"count", "position", "vertexAttr"}},
      {position("{ numComp = 3, offset = 0, count = 32 }"), triangleBlob, "ConversionException",
       "byte count 32 is not a whole number of vertices of 3 components", {"count", "position", "vertexAttr"}},
      {position("{ numComp = 0, offset = 0, count = 36 }"), triangleBlob, "ConversionException",
       "numComp out of range: 0 (1 to 64)", {"numComp", "position", "vertexAttr"}},
      // 4 x 2^30 is 0 in 32 bits, 4 x (2^31 - 1) negative.
      {position("{ numComp = 1073741824, offset = 0, count = 36 }"), triangleBlob, "ConversionException",
       "numComp out of range: 1073741824 (1 to 64)", {"numComp", "position", "vertexAttr"}},
      {position("{ numComp = 2147483647, offset = 0, count = 36 }"), triangleBlob, "ConversionException",
       "numComp out of range: 2147483647 (1 to 64)", {"numComp", "position", "vertexAttr"}},
      {position("{ numComp = 65, offset = 0, count = 0 }"), triangleBlob, "ConversionException",
       "numComp out of range: 65 (1 to 64)", {"numComp", "position", "vertexAttr"}},
      {position("{ numComp = 3, offset = -4, count = 36 }"), triangleBlob, "ConversionException",
       "negative offset: -4", {"offset", "position", "vertexAttr"}},
      {position("{ numComp = 3, count = 36 }"), triangleBlob, "LuaException", "key not found: offset",
       {"offset", "position", "vertexAttr"}},
      {"{ vertexAttr = { colour = { numComp = 3, offset = 0, count = 36 } }, subMeshes = {}, matConfigs = {} }",
       triangleBlob, "ConversionException", "unknown vertex attribute: colour", {"colour", "vertexAttr"}},
      {position("{ numComp = 3, offset = 16, count = 36 }"), triangleBlob, "IOException",
       "the blob is too short: bytes 16 to 52 are asked for, it has 48", {"position", "vertexAttr"}},
      {position("{ numComp = 3, offset = 0, count = 36 }"), triangleBlob.substr(0, 20), "IOException",
       "the blob is too short: bytes 0 to 36 are asked for, it has 20", {"position", "vertexAttr"}},
      {indices("{ offset = 36, count = 12 }"), Bytes<float>({0, 0, 0, 1, 0, 0, 0, 1, 0}) + Bytes<std::int32_t>({0, 3, 1}),
       "ConversionException", "index 3 out of range: position has 3 vertices",
       {"position", "indices", "1", "subMeshes"}},
      {indices("{ offset = 36, count = 12 }"), Bytes<float>({0, 0, 0, 1, 0, 0, 0, 1, 0}) + Bytes<std::int32_t>({0, -1, 1}),
       "ConversionException", "index -1 out of range: position has 3 vertices",
       {"position", "indices", "1", "subMeshes"}},
      {indices("{ offset = 36, count = 12 }", "{}"), triangleBlob, "ConversionException",
       "a sub-mesh without materials", {"materials", "1", "subMeshes"}},
      {indices("{ offset = 36, count = 12 }", "{ 'x.mtl' }"), triangleBlob, "ConversionException",
       "material not loaded: x.mtl", {"1", "materials", "1", "subMeshes"}},
      {"{ vertexAttr = {}, subMeshes = { { indices = {}, materials = { 'm.mtl' } } } }", triangleBlob,
       "ConversionException", "Required key not found: matConfigs", {"matConfigs"}},
      // The texture walk of every save would end the program on it.
      {"{ vertexAttr = {}, subMeshes = {}, matConfigs = {} }", triangleBlob, "ConversionException",
       "a mesh without sub-meshes", {"subMeshes"}},
      {"{ subMeshes = {}, matConfigs = {} }", triangleBlob, "LuaException", "key not found: vertexAttr",
       {"vertexAttr"}},
  };
  // clang-format on
  for (const auto& c : cases) {
    // A new instance for each case keeps the blob file and the model data of one case out of the
    // next.
    MeshFiles files;
    const auto raised = Capture([&] { files.Read(c.table, c.blob); });
    EXPECT_EQ(raised.kind, c.kind) << c.table;
    EXPECT_EQ(raised.message, c.message) << c.table;
    EXPECT_EQ(raised.keyPath, c.keyPath) << c.table;
    // Only a blob that is too short is an error of the blob file, so only then is the file name
    // compared.
    if (raised.kind == std::string("IOException")) {
      EXPECT_EQ(raised.fileName, files.dir / "x.msh.blob");
    }
  }
}

// The range tables of the written mesh follow each other from offset 0 to the end
// of the blob: the attributes in ascending id, then each sub-mesh's index lists.
void ExpectBackToBack(const lua::Table& table, const IdRep<std::string>& names, std::size_t blobSize) {
  // The offset at which the next range has to start. It is shared by the attributes and all index
  // lists, so the order of the calls to follow below is part of the check.
  std::int64_t next = 0;
  const auto follow = [&](const lua::Table& ranges) {
    for (int va = 0; va < names.Size(); ++va) {
      const lua::Value* range = ranges.Find(names.GetName(va));
      // The names cover every known attribute, while a mesh uses only some of them; one that is
      // absent takes no bytes.
      if (range == nullptr) continue;
      const lua::Table& piece = boost::get<lua::Table>(*range);
      EXPECT_EQ(piece.GetNumber("offset"), next) << names.GetName(va);
      // For the written triangle, the positions move the offset from 0 to 36 and the indices move
      // it to 48, the size of the blob.
      next += static_cast<std::int64_t>(piece.GetNumber("count"));
    }
  };
  follow(table.GetTable("vertexAttr"));
  const lua::Table& subMeshes = table.GetTable("subMeshes");
  // Lua lists count from 1, and the first missing number ends the walk.
  for (int j = 1; subMeshes.Find(j) != nullptr; ++j) follow(subMeshes.GetTable(j).GetTable("indices"));
  EXPECT_EQ(next, static_cast<std::int64_t>(blobSize));
}

void ExpectSameContent(const Mesh& actual, const Mesh& expected) {
  // The sizes are asserted before the loop so that the indexing stays in range. A failed assertion
  // leaves only this helper, and the calling test goes on.
  ASSERT_EQ(actual.va2vertexAttr.size(), expected.va2vertexAttr.size());
  for (std::size_t va = 0; va < expected.va2vertexAttr.size(); ++va) {
    EXPECT_EQ(actual.va2vertexAttr[va].numComp, expected.va2vertexAttr[va].numComp) << va;
    // The floats are compared exactly, which is right here because reading and writing copy them
    // without arithmetic.
    EXPECT_EQ(actual.va2vertexAttr[va].data, expected.va2vertexAttr[va].data) << va;
  }
  ASSERT_EQ(actual.groups.size(), expected.groups.size());
  for (std::size_t j = 0; j < expected.groups.size(); ++j) {
    EXPECT_EQ(actual.groups[j].va2indices, expected.groups[j].va2indices) << j;
    EXPECT_EQ(actual.groups[j].materials, expected.groups[j].materials) << j;
  }
  EXPECT_EQ(actual.matConfigs, expected.matConfigs);
}

TEST(MeshReaderTest, SharedOverlappingAndUnorderedRangesReadAndSaveBackToBack) {
  for (const model_io_test::MeshLayout& layout : model_io_test::SharedRangeLayouts()) {
    SCOPED_TRACE(layout.what);
    MeshFiles files;
    std::unique_ptr<Mesh> mesh = files.Read(layout.table, layout.blob);
    // Stops the test on a wrong count, because the loop indexes the expected lists by the
    // sub-meshes that were read.
    ASSERT_EQ(mesh->groups.size(), layout.positionIndices.size());
    for (std::size_t j = 0; j < mesh->groups.size(); ++j) {
      EXPECT_EQ(mesh->groups[j].va2indices[0], layout.positionIndices[j]) << j;
      // Sub-mesh j is expected to use material j, which relies on the order in which MeshFiles
      // adds the names.
      EXPECT_EQ(mesh->groups[j].materials, std::vector<int>{static_cast<int>(j)}) << j;
    }
    EXPECT_EQ(mesh->va2vertexAttr[0].data,
              (std::vector<float>{-1, -1, 0, 0, -1, 0, 1, -1, 0, -1, 1, 0, 0, 1, 0, 1, 1, 0}));

    std::string blob;
    const lua::Table written = files.Write(*mesh, &blob);
    // The source ranges may share bytes, but the written ones may not: each list gets a range of
    // its own, and the last has to end exactly at the end of the blob.
    ExpectBackToBack(written, files.names, blob.size());
    std::unique_ptr<Mesh> reopened = files.Read(written, blob);
    // Reading the new layout has to give the same mesh, so the change of offsets loses nothing.
    ExpectSameContent(*reopened, *mesh);
  }
}

// The triangle's 36 bytes of positions and subMeshes sub-meshes, each of them over
// the same 12 bytes of indices.
std::string SubMeshesOverOneRange(int subMeshes) {
  // LuaTable puts its text after "return", where a loop cannot stand, so the loop sits in a
  // function that is called on the spot.
  return "(function() local s = {} for i = 1, " + std::to_string(subMeshes) +
         " do s[i] = { indices = { position = { offset = 36, count = 12 } }, materials = { 'm.mtl' } } end "
         "return { vertexAttr = { position = { numComp = 3, offset = 0, count = 36 } }, subMeshes = s, "
         "matConfigs = {} } end)()";
}

TEST(MeshReaderTest, SubMeshesOverOneRangeReadTheBlobAtMostSixteenTimesOver) {
  // 16 x 48 bytes: the positions and 61 index lists.
  MeshFiles files;
  // The positions take 36 bytes and 61 index lists take 61 x 12 = 732, together 768 = 16 x 48,
  // which is exactly the limit and still allowed.
  EXPECT_EQ(files.Read(SubMeshesOverOneRange(61), TriangleBlob())->groups.size(), 61u);
  // One more list makes 780 bytes. The error names sub-mesh 62, the one whose range goes over the
  // limit.
  const auto raised = Capture([&] { files.Read(SubMeshesOverOneRange(62), TriangleBlob()); });
  EXPECT_EQ(raised.kind, std::string("ConversionException"));
  EXPECT_EQ(raised.message, "the mesh reads its blob more than 16 times over: its ranges come to more than 768 bytes");
  EXPECT_EQ(raised.keyPath, (std::vector<std::string>{"position", "indices", "62", "subMeshes"}));
}

// The triangle holds 36 + 12 bytes and draws its three indices with three floats
// each: 84 bytes of the operation's budget.
TEST(MeshReaderTest, WhatAMeshHoldsAndDrawsIsTakenFromTheOperationsBudget) {
  // The table is parsed before a budget is opened, so only the reading of the mesh is taken from
  // it.
  const lua::Table triangle = LuaTable(kTriangle);
  MeshFiles files;
  {
    const lua::OperationBudget budget;
    // Leaves exactly 84 bytes: 36 for positions, 12 for indices, and 3 indices x 3 floats x 4
    // bytes = 36 for drawing.
    ASSERT_TRUE(lua::OperationBudget::Take(lua::kMemoryBudget - 84));
    files.Read(triangle, TriangleBlob());
    // Even a single byte is refused now, which proves that the mesh took all 84 and not less.
    EXPECT_FALSE(lua::OperationBudget::Take(1));
  }
  {
    // The first budget ended with its block, so this one starts full again.
    const lua::OperationBudget budget;
    // Leaves 83 bytes, one too few. The data alone would fit in them, so the failure shows that
    // the vertices for drawing are counted as well.
    ASSERT_TRUE(lua::OperationBudget::Take(lua::kMemoryBudget - 83));
    const auto raised = Capture([&] { files.Read(triangle, TriangleBlob()); });
    EXPECT_EQ(raised.kind, std::string("ConversionException"));
    EXPECT_EQ(raised.message,
              "not enough memory for the mesh: its data and its vertices for drawing come to 84 bytes, more than the "
              "open has left");
    EXPECT_EQ(raised.keyPath, (std::vector<std::string>{"position", "indices", "1", "subMeshes"}));
  }
}

// The largest resident size the process has had, in kB.
long PeakResidentKb() {
  // On Linux ru_maxrss is in kB. It is a high-water mark that does not fall when memory is freed,
  // so a short-lived large allocation still shows once its pages have been touched.
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

TEST(MeshReaderTest, ARangeFarPastTheBlobIsRejectedBeforeItsMemoryIsTaken) {
  // A broken file may name up to 2 GB; the range is checked against the blob first.
  const char* const tables[] = {
      "{ vertexAttr = { uv0 = { numComp = 1, offset = 0, count = 2147483644 } }, subMeshes = {}, matConfigs = {} }",
      "{ vertexAttr = { position = { numComp = 3, offset = 0, count = 36 } },"
      "  subMeshes = { { indices = { position = { offset = 0, count = 2147483644 } }, materials = { 'm.mtl' } } },"
      "  matConfigs = {} }",
  };
  for (const char* table : tables) {
    MeshFiles files;
    // Taken just before the read, so that the difference below is the growth of the peak during
    // it.
    const long before = PeakResidentKb();
    const auto raised = Capture([&] { files.Read(table, TriangleBlob()); });
    EXPECT_EQ(raised.kind, std::string("IOException")) << table;
    // The count 2147483644 is 2^31 - 4, the largest multiple of 4 that fits in 32 signed bits. It
    // passes the check for whole 4-byte values and so reaches the check against the blob's 48
    // bytes.
    EXPECT_EQ(raised.message, "the blob is too short: bytes 0 to 2147483644 are asked for, it has 48") << table;
    // The limit is 256 MB, in kB like the measured value: wide enough for other allocations, yet
    // far below the 2 GB that the range asks for.
    EXPECT_LT(PeakResidentKb() - before, 256 * 1024) << table;
  }
}

TEST(MeshReaderTest, AnAttributeWithoutVerticesIsWrittenBack) {
  MeshFiles files;
  // The normals have components but no bytes. They must survive as an attribute of the mesh
  // instead of being dropped as empty.
  std::unique_ptr<Mesh> mesh = files.Read(
      "{ vertexAttr = { position = { numComp = 3, offset = 0, count = 36 }, normal = { numComp = 3, offset = 0, count = 0 } },"
      "  subMeshes = { { indices = { position = { offset = 36, count = 12 } }, materials = { 'm.mtl' } } },"
      "  matConfigs = {} }",
      TriangleBlob());
  std::string blob;
  // The empty range is written at offset 36, right after the positions. The indices start there
  // too, so the blob stays the same.
  EXPECT_EQ(files.Write(*mesh, &blob).GetTable("vertexAttr").GetTable("normal"),
            LuaTable("{ numComp = 3, offset = 36, count = 0 }"));
  EXPECT_EQ(blob, TriangleBlob());
}

}  // namespace
