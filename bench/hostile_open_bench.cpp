// Opening models from strangers' mods whose few small files expand far beyond
// themselves, in the tool's window (the main window as the UI core's root, on the
// offscreen context of a 1024 by 768 window with 4 samples), then the sample city
// bus. One case per benchmark:
// - "shared_range": a 4 MiB blob whose mesh file lists 200 sub-meshes over the
//   same index range (about 700 bytes of Lua);
// - "twice_20": 20 one-line group files, each listing the next twice;
// - "ten_6": 6 group files, each listing the next ten times;
// - "chain_20000": a chain of 20,000 single groups;
// - "at_bound": 5 group files each listing the next ten times, 9 times in a level:
//   a million nodes, the most a model may expand to, which opens.
// And model files whose scripts spend their time inside library calls, each of
// which fails with "script took too long" (printed with the file's name):
// - "sort_30m": a sort of 30 million random numbers;
// - "sort_quadratic": a sort of 100,000 numbers in an order that makes Lua's own
//   quicksort take about n^2 / 4 comparisons (2.5 * 10^9);
// - "upper_64mib": upper() of a 64 MiB string, in a loop;
// - "insert_remove_2p24": table.insert and table.remove at the front of a table of
//   2^24 numbers, in a loop.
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

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <numeric>
#include <stdexcept>
#include <string>
#include <vector>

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

void WriteSharedRange() {
  constexpr int kBytes = 4 << 20;
  WriteText("res/models/mesh/hostile/wide.msh.blob", std::string(kBytes + 12, '\0'));
  WriteText("res/models/mesh/hostile/wide.msh",
            "function data() local s = {} for i = 1, 200 do s[i] = { indices = { position = { offset = 0, count = " +
                std::to_string(kBytes) + " } }, materials = { '" + kMaterial +
                "' } } end return { vertexAttr = { position = { numComp = 3, offset = " + std::to_string(kBytes) +
                ", count = 12 } }, subMeshes = s, matConfigs = {} } end\n");
  WriteText("res/models/model/hostile.mdl",
            "function data() return { lods = { { " + Children("MESH", "hostile/wide.msh", 1) + " } } } end\n");
}

// The model hostile.mdl: the script, then a data function that it never reaches.
void WriteBusyModel(const std::string& script) {
  WriteText("res/models/model/hostile.mdl",
            script + "\nfunction data() return { lods = { { " + Children("MESH", "hostile/t.msh", 1) + " } } } end\n");
  WriteTriangle();
}

// Lua 5.2's own table.sort (ltablib.c's auxsort) of a[l..u], with the order less.
template <class Less>
void LuaQuicksort(std::vector<int>& a, int l, int u, Less& less) {
  while (l < u) {
    if (less(a[u], a[l])) std::swap(a[l], a[u]);
    if (u - l == 1) return;
    int i = (l + u) / 2;
    if (less(a[i], a[l])) {
      std::swap(a[i], a[l]);
    } else if (less(a[u], a[i])) {
      std::swap(a[i], a[u]);
    }
    if (u - l == 2) return;
    const int pivot = a[i];
    std::swap(a[i], a[u - 1]);
    i = l;
    int j = u - 1;
    for (;;) {
      while (less(a[++i], pivot)) {
      }
      while (less(pivot, a[--j])) {
      }
      if (j < i) break;
      std::swap(a[i], a[j]);
    }
    std::swap(a[u - 1], a[i]);
    if (i - l < u - i) {
      LuaQuicksort(a, l, i - 1, less);
      l = i + 1;
    } else {
      LuaQuicksort(a, i + 1, u, less);
      u = i - 1;
    }
  }
}

// n numbers in the order that makes Lua's own sort quadratic, found by McIlroy's
// adversary ("A killer adversary for quicksort"): every element starts without a
// value, and a comparison of two such gives the next value to the one that the
// sort seems to hold as its pivot. Sorted with <, the numbers take the sort
// through the same comparisons.
std::vector<int> QuadraticOrder(int n) {
  const int gas = n + 1;
  std::vector<int> value(n + 1, gas);
  std::vector<int> a(n + 1);
  std::iota(a.begin(), a.end(), 0);
  int solid = 0;
  int candidate = 0;
  auto less = [&](int x, int y) {
    if (value[x] == gas && value[y] == gas) value[x == candidate ? x : y] = ++solid;
    if (value[x] == gas) {
      candidate = x;
    } else if (value[y] == gas) {
      candidate = y;
    }
    return value[x] < value[y];
  };
  LuaQuicksort(a, 1, n, less);
  return std::vector<int>(value.begin() + 1, value.end());
}

void WriteQuadraticSort() {
  std::string numbers;
  for (int number : QuadraticOrder(100000)) numbers += std::to_string(number) + ",";
  WriteBusyModel("local t = { " + numbers + " } table.sort(t)");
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

BENCHMARK_CAPTURE(OpenHostile, shared_range, WriteSharedRange)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OpenHostile, twice_20, [] { WriteSharedGroups(20, 2, 1); })
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OpenHostile, ten_6, [] { WriteSharedGroups(6, 10, 1); })->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OpenHostile, chain_20000, [] { WriteSharedGroups(20000, 1, 1); })
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OpenHostile, at_bound, [] { WriteSharedGroups(5, 10, 9); })->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OpenHostile, sort_30m,
                  [] { WriteBusyModel("local t = {} for i = 1, 3e7 do t[i] = math.random() end table.sort(t)"); })
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OpenHostile, sort_quadratic, WriteQuadraticSort)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OpenHostile, upper_64mib,
                  [] { WriteBusyModel("local s = ('x'):rep(64 * 2^20) while true do local upper = s:upper() end"); })
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OpenHostile, insert_remove_2p24, [] {
  WriteBusyModel("local t = {} for i = 1, 2^24 do t[i] = i end "
                 "while true do table.insert(t, 1, 0) table.remove(t, 1) end");
})->Iterations(1)->Unit(benchmark::kMillisecond);
