// Opening models from strangers' mods whose few small files expand far beyond
// themselves, in the tool's window (the main window as the UI core's root, on the
// offscreen context of a 1024 by 768 window with 4 samples), then the sample city
// bus. One case per benchmark:
// - "shared_range": a 4 MiB blob whose mesh file lists 200 sub-meshes over the
//   same index range (about 700 bytes of Lua), into a vertex of 3 components;
// - "shared_16": 16 such sub-meshes, which read the blob 16 times, the most a
//   mesh may, and open;
// - "drawn_64": 16 such sub-meshes into a vertex of 64 components, which would
//   expand to 4 GiB for drawing;
// - "twice_20": 20 one-line group files, each listing the next twice;
// - "ten_6": 6 group files, each listing the next ten times;
// - "chain_20000": a chain of 20,000 single groups;
// - "at_bound": 5 group files each listing the next ten times, 9 times in a level:
//   a million nodes, the most a model may expand to, which opens.
// Figures:
// - "open_s": the time the open takes (until the refusal is printed, or until the
//   model is shown), and "frame_ms" the mean of the 3 frames after it;
// - "peak_mb": the largest resident memory above the empty tool's during the open
//   and those frames (MB, 10^6 bytes);
// - "opened": 1 when the model opened, "bus_opened" 1 when the sample bus opened
//   right after it.
//
//   build/release/bench/hostile_open_bench
//
// Runs in a copy of the built game folder in the system's temporary folder.

#include "process_memory.h"
#include "ui_bench_support.h"

#include "data/editor.h"
#include "lib/util/message_box.h"
#include "ui/editorui.h"
#include "ui/startup.h"

#include <benchmark/benchmark.h>
#include <boost/filesystem.hpp>

#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

namespace fs = boost::filesystem;

constexpr double kMb = 1e6;
const char kMaterial[] = "ref_obj/scale_staff_white.mtl";

using bench_support::ResetPeak;
using bench_support::StatusBytes;

void WriteText(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path.string(), std::ios::binary) << text;
}

// A triangle mesh hostile/t.msh with normals and texture coordinates, and its blob.
void WriteTriangle() {
  const float floats[24] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
  const int indices[9] = {0, 1, 2, 0, 1, 2, 0, 1, 2};
  std::string blob(132, '\0');
  std::memcpy(&blob[0], floats, 96);
  std::memcpy(&blob[96], indices, 36);
  WriteText("res/models/mesh/hostile/t.msh.blob", blob);
  WriteText("res/models/mesh/hostile/t.msh",
            std::string("function data() return { vertexAttr = { position = { numComp = 3, offset = 0, count = 36 }, "
                        "normal = { numComp = 3, offset = 36, count = 36 }, uv0 = { numComp = 2, offset = 72, count = "
                        "24 } }, subMeshes = { { indices = { position = { offset = 96, count = 12 }, normal = { "
                        "offset = 108, count = 12 }, uv0 = { offset = 120, count = 12 } }, materials = { '") +
                kMaterial + "' } } }, matConfigs = { { 0 } } } end\n");
}

// The children table of `times` children of the type and name.
std::string Children(const std::string& type, const std::string& id, int times) {
  return "children = (function() local c = {} for i = 1, " + std::to_string(times) + " do c[i] = { type = '" + type +
         "', id = '" + id + "' } end return c end)(), matConfigs = { { 0 } }";
}

// Group files hostile/g1.grp ... g<n>.grp, each listing the next `times` times, the
// last the triangle; the model hostile.mdl lists g1.grp `top` times.
void WriteSharedGroups(int n, int times, int top) {
  WriteTriangle();
  for (int i = 1; i <= n; ++i) {
    const bool last = i == n;
    WriteText("res/models/group/hostile/g" + std::to_string(i) + ".grp",
              "function data() return { " +
                  Children(last ? "MESH" : "GROUP", last ? "hostile/t.msh" : "hostile/g" + std::to_string(i + 1) + ".grp",
                           times) +
                  " } end\n");
  }
  WriteText("res/models/model/hostile.mdl",
            "function data() return { lods = { { " + Children("GROUP", "hostile/g1.grp", top) + " } } } end\n");
}

// subMeshes sub-meshes over one index range of 4 MiB into one vertex of numComp
// components.
void WriteSharedRange(int subMeshes, int numComp) {
  constexpr int kBytes = 4 << 20;
  WriteText("res/models/mesh/hostile/wide.msh.blob", std::string(kBytes + 4 * numComp, '\0'));
  WriteText("res/models/mesh/hostile/wide.msh",
            "function data() local s = {} for i = 1, " + std::to_string(subMeshes) +
                " do s[i] = { indices = { position = { offset = 0, count = " + std::to_string(kBytes) +
                " } }, materials = { '" + kMaterial + "' } } end return { vertexAttr = { position = { numComp = " +
                std::to_string(numComp) + ", offset = " + std::to_string(kBytes) + ", count = " +
                std::to_string(4 * numComp) + " } }, subMeshes = s, matConfigs = {} } end\n");
  WriteText("res/models/model/hostile.mdl",
            "function data() return { lods = { { " + Children("MESH", "hostile/wide.msh", 1) + " } } } end\n");
}

class HostileWindow {
 public:
  HostileWindow() : m_app("hostile open bench"), m_start(std::chrono::steady_clock::now()) {
    message_box::SetPresenter([](const message_box::Request&) { return message_box::Answer{0, 0}; });
    for (const char* part : {"res/models", "res/scripts"}) {
      bench_support::CopyTree(fs::path(VANDRELLE_GAME_DIR) / part, part);
      bench_support::CopyTree(fs::path(VANDRELLE_GENERATED_GAME_DIR) / part, part);
    }
    m_editor = std::make_unique<Editor>(MakeModelFolders(), Editor::ImportPlugins());
    m_ui = new UI::EditorUI(m_editor.get(), "userdata/import/");
    m_app.SetRoot(m_ui);
  }
  ~HostileWindow() { message_box::SetPresenter(nullptr); }

  // The mean time of count frames, in seconds.
  double Frames(int count) {
    const auto begin = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) {
      const auto now = std::chrono::steady_clock::now();
      m_app.Core().RunFrame(std::chrono::duration_cast<std::chrono::microseconds>(now - m_start).count(),
                            &m_app.Renderer());
      glFinish();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count() / count;
  }
  void Close() { m_ui->Close(); }
  bool Open(const std::string& name) {
    m_ui->OpenModelFile(name);
    return m_editor->GetModelId() >= 0;
  }

 private:
  // Made after the window and released after it: the core deletes the main
  // window, which closes the model in the document.
  std::unique_ptr<Editor> m_editor;
  bench_support::UiBenchApp m_app;
  std::chrono::steady_clock::time_point m_start;
  UI::EditorUI* m_ui = nullptr;
};

void OpenHostile(benchmark::State& state, const std::function<void()>& write) {
  for (auto _ : state) {
    HostileWindow window;
    window.Frames(3);
    write();
    const double empty = StatusBytes("VmRSS");
    ResetPeak();
    const auto begin = std::chrono::steady_clock::now();
    const bool opened = window.Open("hostile.mdl");
    state.counters["open_s"] = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    state.counters["frame_ms"] = window.Frames(3) * 1000.0;
    state.counters["peak_mb"] = (StatusBytes("VmHWM") - empty) / kMb;
    state.counters["opened"] = opened ? 1 : 0;
    if (opened) window.Close();
    state.counters["bus_opened"] = window.Open("vehicle/bus/city_bus.mdl") ? 1 : 0;
    window.Frames(1);
  }
}

}  // namespace

BENCHMARK_CAPTURE(OpenHostile, shared_range, [] { WriteSharedRange(200, 3); })
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OpenHostile, shared_16, [] { WriteSharedRange(16, 3); })->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OpenHostile, drawn_64, [] { WriteSharedRange(16, 64); })->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OpenHostile, twice_20, [] { WriteSharedGroups(20, 2, 1); })
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OpenHostile, ten_6, [] { WriteSharedGroups(6, 10, 1); })->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OpenHostile, chain_20000, [] { WriteSharedGroups(20000, 1, 1); })
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OpenHostile, at_bound, [] { WriteSharedGroups(5, 10, 9); })->Iterations(1)->Unit(benchmark::kMillisecond);
