// The resident memory of a big model in the tool's window (the main window as
// the UI core's root, on the offscreen context of a 1024 by 768 window with 4
// samples): a mesh of 814 closed cylinders of 1024 sides in one sub-mesh, drawn
// with 10 million indices (each of its three index lists, position, uv0 and
// normal, holds 10 million), written by the blob generator.
// Figures in MB (10^6 bytes):
// - "blob_mb": the size of its blob;
// - "empty_mb": the resident memory of the tool without a model, after a few
//   frames;
// - "peak_mb", "resident_mb": the largest resident memory while the model opens
//   and draws its first frames, and the resident memory after them, each above
//   the empty tool's; "peak_x_blob" and "resident_x_blob" the same in blobs;
// - "vertex_buffers_mb": what the model's vertex buffers hold (one value per
//   index and component): a software GL driver keeps a copy of every buffer in
//   the process, so this much of the figures is the driver's.
//
//   build/release/bench/big_mesh_memory_bench
//
// Runs in a copy of the built game folder in the system's temporary folder.

#include "process_memory.h"
#include "ui_bench_support.h"

#include "data/editor.h"
#include "lib/model/mesh.h"
#include "ui/editorui.h"
#include "ui/startup.h"

#include <benchmark/benchmark.h>
#include <boost/filesystem.hpp>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

namespace fs = boost::filesystem;

constexpr int kCylinders = 814;
constexpr int kSides = 1024;
// A closed cylinder of n sides: 4 (n + 1) vertices, 12 n indices.
constexpr long kVertices = kCylinders * 4L * (kSides + 1);
constexpr long kIndices = kCylinders * 12L * kSides;
constexpr double kMb = 1e6;

using bench_support::ResetPeak;
using bench_support::StatusBytes;

void WriteText(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path.string()) << text;
}

// The blob from the generator, with the mesh and model files that describe it,
// below the working directory's model folder; returns the blob's size.
double WriteBigModel() {
  std::ostringstream part;
  for (int k = 0; k < kCylinders; ++k) {
    part << (k ? "+" : "") << "cylinder:" << (k % 29) * 0.12 - 1.7 << ",0," << (k / 29) * 0.12 + 0.1 << ",0.05,0.05,"
         << kSides;
  }
  const fs::path blob = "res/models/mesh/big/cylinders.msh.blob";
  fs::create_directories(blob.parent_path());
  const std::string command =
      std::string(VANDRELLE_BLOBGEN) + " " + blob.string() + " position,uv0,normal " + part.str();
  if (std::system(command.c_str()) != 0) throw std::runtime_error("blobgen failed: " + command);

  const long positions = 0, uvs = kVertices * 12, normals = kVertices * 20, indices = kVertices * 32;
  std::ostringstream mesh;
  mesh << "function data() return {\n"
       << "  vertexAttr = {\n"
       << "    position = { numComp = 3, offset = " << positions << ", count = " << kVertices * 12 << " },\n"
       << "    uv0 = { numComp = 2, offset = " << uvs << ", count = " << kVertices * 8 << " },\n"
       << "    normal = { numComp = 3, offset = " << normals << ", count = " << kVertices * 12 << " },\n"
       << "  },\n"
       << "  subMeshes = { { indices = {\n"
       << "    position = { offset = " << indices << ", count = " << kIndices * 4 << " },\n"
       << "    uv0 = { offset = " << indices + kIndices * 4 << ", count = " << kIndices * 4 << " },\n"
       << "    normal = { offset = " << indices + kIndices * 8 << ", count = " << kIndices * 4 << " },\n"
       << "  }, materials = { 'ref_obj/scale_staff_white.mtl' } } },\n"
       << "  matConfigs = { { 0 } },\n"
       << "} end\n";
  WriteText("res/models/mesh/big/cylinders.msh", mesh.str());
  WriteText("res/models/model/big/cylinders.mdl",
            "function data() return { lods = { { children = { { type = 'MESH', id = 'big/cylinders.msh' } },"
            " matConfigs = { { 0 } }, visibleFrom = 0, visibleTo = 1000 } } } end\n");
  const double size = static_cast<double>(fs::file_size(blob));
  if (size != kVertices * 32 + kIndices * 12)
    throw std::runtime_error("the blob is not laid out as its mesh file says");
  return size;
}

// The floats the vertex buffers of every mesh group hold.
double VertexBufferBytes(const ModelData& data) {
  double bytes = 0;
  for (int id = 0; id < data.meshes.Size(); ++id) {
    const Mesh* mesh = data.meshes.Get(id);
    if (!mesh) continue;
    for (const MeshGroup& group : mesh->groups) {
      for (std::size_t va = 0; va < group.va2indices.size(); ++va) {
        bytes += 4.0 * group.va2indices[va].size() * mesh->va2vertexAttr[va].numComp;
      }
    }
  }
  return bytes;
}

class BigModelWindow {
 public:
  BigModelWindow() : m_app("big mesh memory bench"), m_start(std::chrono::steady_clock::now()) {
    for (const char* part : {"res/models", "res/scripts"}) {
      bench_support::CopyTree(fs::path(VANDRELLE_GAME_DIR) / part, part);
      bench_support::CopyTree(fs::path(VANDRELLE_GENERATED_GAME_DIR) / part, part);
    }
    m_blobBytes = WriteBigModel();
    m_editor = std::make_unique<Editor>(MakeModelFolders(), Editor::ImportPlugins());
    m_ui = new UI::EditorUI(m_editor.get(), "userdata/import/");
    m_app.SetRoot(m_ui);
  }

  void Frames(int count) {
    for (int i = 0; i < count; ++i) {
      const auto now = std::chrono::steady_clock::now();
      m_app.Core().RunFrame(std::chrono::duration_cast<std::chrono::microseconds>(now - m_start).count(),
                            &m_app.Renderer());
      glFinish();
    }
  }
  void Open() { m_ui->OpenModelFile("big/cylinders.mdl"); }
  double BlobBytes() const { return m_blobBytes; }
  double VertexBuffers() const { return VertexBufferBytes(m_editor->GetModelData()); }

 private:
  // Made after the window and released after it: the core deletes the main
  // window, which closes the model in the document.
  std::unique_ptr<Editor> m_editor;
  bench_support::UiBenchApp m_app;
  std::chrono::steady_clock::time_point m_start;
  UI::EditorUI* m_ui = nullptr;
  double m_blobBytes = 0;
};

void BM_BigMeshInTheWindow(benchmark::State& state) {
  for (auto _ : state) {
    BigModelWindow window;
    window.Frames(3);
    const double empty = StatusBytes("VmRSS");
    ResetPeak();
    window.Open();
    window.Frames(3);
    const double peak = StatusBytes("VmHWM") - empty;
    const double resident = StatusBytes("VmRSS") - empty;
    const double blob = window.BlobBytes();
    state.counters["blob_mb"] = blob / kMb;
    state.counters["empty_mb"] = empty / kMb;
    state.counters["peak_mb"] = peak / kMb;
    state.counters["resident_mb"] = resident / kMb;
    state.counters["peak_x_blob"] = peak / blob;
    state.counters["resident_x_blob"] = resident / blob;
    state.counters["vertex_buffers_mb"] = window.VertexBuffers() / kMb;
  }
}

}  // namespace

BENCHMARK(BM_BigMeshInTheWindow)->Iterations(1)->Unit(benchmark::kMillisecond);
