// Importing and exporting a model of 1,000,000 triangles in 50 meshes, against a
// plain read and a plain write of the same blob bytes.
//
// Each mesh is a grid of 100 x 100 quads (20,000 triangles, 10,201 vertices) with
// position, uv0, normal and tangent, every attribute indexed: about 1.45 MB of blob
// data per mesh, 72 MB in all. The rates are bytes of blob data per second, and
// "s_per_MB" the wall time per MB (10^6 bytes) of them; the goal is an import within
// 2x of the plain read and an export within 2x of the plain write. The plain read
// comes twice: into a new buffer per blob, all kept for the round (the memory the
// import must fill too), and into one reused buffer (the bytes alone). The plain
// write comes twice too: as it is, and with each file flushed to disk, as the
// export flushes every file it writes (the cost of the flushes alone).
//
// Runs in a copy of the game's scripts in the system's temporary folder.

#include "lib/lua/loader.h"
#include "lib/model/io/exporter.h"
#include "lib/model/io/importer.h"
#include "lib/model/mat_lib.h"
#include "lib/model/mesh.h"
#include "lib/model/metadatamap.h"
#include "lib/model/model.h"
#include "lib/model/model_util.h"
#include "lib/model/modeldata.h"
#include "lib/util/filesystem.h"

#include <benchmark/benchmark.h>
#include <boost/filesystem.hpp>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

namespace fs = boost::filesystem;

const int kMeshes = 50;
const int kQuads = 100;  // per side

const ModelFolders kFolders = {{ModelType::MODEL, "res/models/model/"},
                               {ModelType::GROUP, "res/models/group/"},
                               {ModelType::MESH, "res/models/mesh/"},
                               {ModelType::ANIMATION, "res/models/animation/"},
                               {ModelType::MATERIAL, "res/models/material/"}};

struct OwnedModelData : ModelData {
  ~OwnedModelData() { Clear(); }
};

Mesh* MakeGrid(float offset) {
  const int side = kQuads + 1;
  Mesh* mesh = new Mesh();
  // Creating an attribute may move the others: take them once all exist.
  const int numComps[] = {3, 2, 3, 4};
  for (int va = 0; va < 4; ++va) mesh->CreateVertexAttr(va, side * side, numComps[va]);
  FloatBuffer::Buffer& position = mesh->va2vertexAttr[0];
  FloatBuffer::Buffer& uv = mesh->va2vertexAttr[1];
  FloatBuffer::Buffer& normal = mesh->va2vertexAttr[2];
  FloatBuffer::Buffer& tangent = mesh->va2vertexAttr[3];
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      const int v = y * side + x;
      const float u = static_cast<float>(x) / kQuads, w = static_cast<float>(y) / kQuads;
      for (int c = 0; c < 3; ++c) position.data[v * 3 + c] = c == 0 ? u + offset : c == 1 ? w : u * w;
      uv.data[v * 2] = u;
      uv.data[v * 2 + 1] = w;
      normal.data[v * 3 + 2] = 1;
      tangent.data[v * 4] = 1;
      tangent.data[v * 4 + 3] = 1;
    }
  }
  MeshGroup& group = mesh->AddGroup();
  std::vector<int> indices;
  for (int y = 0; y < kQuads; ++y) {
    for (int x = 0; x < kQuads; ++x) {
      const int a = y * side + x, b = a + 1, c = a + side + 1, d = a + side;
      for (int i : {a, b, c, a, c, d}) indices.push_back(i);
    }
  }
  for (int va = 0; va < 4; ++va) group.CreateIndices(va, static_cast<int>(indices.size())) = indices;
  group.materials = {0};
  mesh->matConfigs = {{0}};
  return mesh;
}

// The game's scripts in a temporary working directory, the model written there
// once, and the names of its blobs.
struct Setup {
  Setup() : root(fs::temp_directory_path() / fs::unique_path("model-io-bench-%%%%")) {
    fs::create_directories(root / "res");
    fs::copy(fs::path(VANDRELLE_GAME_DIR) / "res/scripts", root / "res/scripts", fs::copy_options::recursive);
    fs::current_path(root);
    data.materials.Add("bench/grid.mtl", mat_lib::CreateMaterial(MaterialType::PHYSICAL_NRML_MAP, 0));
    ModelLod lod;
    for (int i = 0; i < kMeshes; ++i) {
      const std::string name = "bench/grid_" + std::to_string(i) + ".msh";
      lod.children.emplace_back(Child::Type::MESH, data.meshes.Add(name, MakeGrid(i * 1.5f)), CMat4f::Identity(), -1);
      blobs.push_back(kFolders.at(ModelType::MESH) + name + ".blob");
    }
    lod.matConfigs = {std::vector<int>(kMeshes, 0)};
    modelId = data.models.Add(kModel, new Model({lod}, new MetadataMap(), new BoundingInfo(), Collider()));
    Exporter(&data, &vertexAttrNames, &kFolders).Export(modelId, false);
    for (const std::string& blob : blobs) bytes += fs::file_size(blob);
  }
  ~Setup() {
    boost::system::error_code ignored;
    fs::remove_all(root, ignored);
  }

  static constexpr const char* kModel = "bench/grid.mdl";
  fs::path root;
  IdRep<std::string> vertexAttrNames = model_util::MakeDefaultVertexAttrRep();
  OwnedModelData data;
  int modelId = -1;
  std::vector<std::string> blobs;
  std::uintmax_t bytes = 0;
};

Setup& TheSetup() {
  static Setup setup;
  return setup;
}

void Report(benchmark::State& state, std::uintmax_t bytes) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.counters["s_per_MB"] = benchmark::Counter(
      static_cast<double>(bytes) / 1e6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Import(benchmark::State& state) {
  Setup& setup = TheSetup();
  const FileSystem fileSystem(nullptr, {}, {}, {});
  const lua::Loader loader;
  for (auto _ : state) {
    OwnedModelData data;
    Importer(&fileSystem, &loader, &data, &setup.vertexAttrNames, &kFolders).Import(Setup::kModel, "", -1);
  }
  Report(state, setup.bytes);
}

// Every blob read into a buffer of its own, all kept until the round ends, as the
// import keeps the data it reads.
void BM_PlainRead(benchmark::State& state) {
  Setup& setup = TheSetup();
  for (auto _ : state) {
    std::vector<std::vector<char>> buffers;
    for (const std::string& blob : setup.blobs) {
      buffers.emplace_back(fs::file_size(blob));
      std::FILE* file = std::fopen(blob.c_str(), "rb");
      benchmark::DoNotOptimize(std::fread(buffers.back().data(), 1, buffers.back().size(), file));
      std::fclose(file);
    }
  }
  Report(state, setup.bytes);
}

// The same into one buffer reused for every blob: the cost of the bytes alone.
void BM_PlainReadReused(benchmark::State& state) {
  Setup& setup = TheSetup();
  std::vector<char> buffer;
  for (auto _ : state) {
    for (const std::string& blob : setup.blobs) {
      buffer.resize(fs::file_size(blob));
      std::FILE* file = std::fopen(blob.c_str(), "rb");
      benchmark::DoNotOptimize(std::fread(buffer.data(), 1, buffer.size(), file));
      std::fclose(file);
    }
  }
  Report(state, setup.bytes);
}

void BM_Export(benchmark::State& state) {
  Setup& setup = TheSetup();
  Exporter exporter(&setup.data, &setup.vertexAttrNames, &kFolders);
  for (auto _ : state) exporter.Export(setup.modelId, false);
  Report(state, setup.bytes);
}

// Every blob's bytes written into a file beside it; with flush, each file is
// flushed to disk before it is closed, as a save does with its files.
void PlainWrite(benchmark::State& state, bool flush) {
  Setup& setup = TheSetup();
  std::vector<char> buffer(setup.bytes / setup.blobs.size());
  for (auto _ : state) {
    for (const std::string& blob : setup.blobs) {
      const std::string path = blob + ".plain";
      std::FILE* file = std::fopen(path.c_str(), "wb");
      std::fwrite(buffer.data(), 1, buffer.size(), file);
      if (flush) {
        std::fflush(file);
        fsync(fileno(file));
      }
      std::fclose(file);
    }
  }
  Report(state, setup.bytes);
}

void BM_PlainWrite(benchmark::State& state) { PlainWrite(state, false); }
void BM_PlainWriteFlushed(benchmark::State& state) { PlainWrite(state, true); }

BENCHMARK(BM_Import)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainReadReused)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Export)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainWrite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainWriteFlushed)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
