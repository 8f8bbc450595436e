// Opening models from strangers' mods whose few small files expand far beyond
// themselves, in the tool's window (the main window as the UI core's root, on the
// offscreen context of a 1024 by 768 window with 4 samples), then the sample city
// bus. One case per benchmark:
// - "shared_range": a 4 MiB blob whose mesh file lists 200 sub-meshes over the
//   same index range (about 700 bytes of Lua), into a vertex of 3 components;
// - "shared_16": 16 such sub-meshes, which read the blob 16 times, the most a
//   mesh may, and would draw 5.6 million triangles, more than a model may;
// - "drawn_64": 16 such sub-meshes into a vertex of 64 components, which would
//   expand to 4 GiB for drawing;
// - "twice_20": 20 one-line group files, each listing the next twice;
// - "ten_6": 6 group files, each listing the next ten times;
// - "chain_20000": a chain of 20,000 single groups;
// - "million_nodes": 5 group files each listing the next ten times, 9 times in a
//   level: a million nodes, 900,000 of them sub-meshes to draw;
// - "drawn_at_bound": 2 group files each listing the next 100 times, twice in a
//   level: 20,000 sub-meshes, the most the levels of a model may draw, which opens;
// - "triangles_at_bound": the same groups once in a level over a mesh of 200
//   triangles: 2,000,000 triangles, the most the levels may draw, which opens;
// - "nodes_at_bound": a chain of 50 single groups over the triangle, 19,600 times
//   in a level: 999,601 nodes (the most a model may expand to is a million) and
//   19,600 sub-meshes, which opens;
// - "covering_at_bound": "drawn_at_bound" with a triangle of 200 m a side, which
//   covers the window: what a frame costs when every sub-mesh fills it.
// - "busy_people": the sample bus with the reference object and the 17 person
//   models of its crew and passengers overridden, each busy for 9 s of script time;
// - "strings_people": the same, each person model's metadata holding 2,000,000
//   short strings;
// - "linked_blobs": 300 mesh files whose blobs are links to one file of 3 MiB;
// - "four_names": four materials whose maps name one sparse TGA of 16384 by 16384
//   RGB texels under four names.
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
// - "click_s", for a model that opened: the time from a press on Close, pushed
//   into the window's queue 20 ms into a frame and released 80 ms later, until
//   the model is closed (the rest of that frame, and the next one, which handles
//   the click);
// - "peak_mb": the largest resident memory above the empty tool's during the open
//   and those frames (MB, 10^6 bytes); "cache_mb" what the texture cache holds
//   after them;
// - "opened": 1 when the model opened, "reported" 1 when the open ended with the
//   failed open's report (printed), "bus_opened" 1 when the sample bus (with the
//   overridden files put back) opened right after it.
//
//   build/release/bench/hostile_open_bench
//   SDL_VIDEODRIVER=x11 xvfb-run -a -s "-screen 0 1280x1024x24" build/release/bench/hostile_open_bench
//
// (the second in a window of a virtual X server).
// Runs in a copy of the built game folder in the system's temporary folder.

#include "process_memory.h"
#include "ui_bench_support.h"

#include "data/editor.h"
#include "game/register_metadata.h"
#include "lib/core/exception.h"
#include "lib/renderer/tex_load.h"
#include "lib/util/message_box.h"
#include "ui/editorui.h"
#include "ui/startup.h"
#include "sdl_input.h"
#include "widget_search.h"

#include <benchmark/benchmark.h>
#include <boost/filesystem.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include <memory>
#include <numeric>
#include <stdexcept>
#include <string>
#include <thread>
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

// A mesh hostile/t.msh of one sub-mesh with normals and texture coordinates, and
// its blob: `triangles` times the triangle of the corners (size, 0, 0), (0, size, 0)
// and (0, 0, size).
void WriteTriangles(float size, int triangles) {
  const float s = size;
  const float floats[24] = {s, 0, 0, 0, s, 0, 0, 0, s, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
  std::vector<int> corners;
  for (int i = 0; i < triangles; ++i) corners.insert(corners.end(), {0, 1, 2});
  const std::size_t list = corners.size() * sizeof(int);
  std::string blob(sizeof floats + 3 * list, '\0');
  std::memcpy(&blob[0], floats, sizeof floats);
  for (std::size_t k = 0; k < 3; ++k) std::memcpy(&blob[sizeof floats + k * list], corners.data(), list);
  WriteText("res/models/mesh/hostile/t.msh.blob", blob);
  const auto range = [&](std::size_t k) {
    return "{ offset = " + std::to_string(sizeof floats + k * list) + ", count = " + std::to_string(list) + " }";
  };
  WriteText("res/models/mesh/hostile/t.msh",
            "function data() return { vertexAttr = { position = { numComp = 3, offset = 0, count = 36 }, normal = { "
            "numComp = 3, offset = 36, count = 36 }, uv0 = { numComp = 2, offset = 72, count = 24 } }, subMeshes = { "
            "{ indices = { position = " +
                range(0) + ", normal = " + range(1) + ", uv0 = " + range(2) + " }, materials = { '" + kMaterial +
                "' } } }, matConfigs = { { 0 } } } end\n");
}

// The children table of `times` children of the type and name.
std::string Children(const std::string& type, const std::string& id, int times) {
  return "children = (function() local c = {} for i = 1, " + std::to_string(times) + " do c[i] = { type = '" + type +
         "', id = '" + id + "' } end return c end)(), matConfigs = { { 0 } }";
}

// Group files hostile/g1.grp ... g<n>.grp, each listing the next `times` times, the
// last the mesh of WriteTriangles(size, triangles); the model hostile.mdl lists
// g1.grp `top` times.
void WriteSharedGroups(int n, int times, int top, float size = 1, int triangles = 1) {
  WriteTriangles(size, triangles);
  for (int i = 1; i <= n; ++i) {
    const bool last = i == n;
    WriteText("res/models/group/hostile/g" + std::to_string(i) + ".grp",
              "function data() return { " +
                  Children(last ? "MESH" : "GROUP",
                           last ? "hostile/t.msh" : "hostile/g" + std::to_string(i + 1) + ".grp", times) +
                  " } end\n");
  }
  WriteText("res/models/model/hostile.mdl",
            "function data() return { lods = { { " + Children("GROUP", "hostile/g1.grp", top) + " } } } end\n");
}

// The person models of the crew and passengers, and the reference object.
const char* const kPeople[] = {"_ref_obj.mdl",    "cman0016.mdl",     "cman0017.mdl",          "cman0021.mdl",
                               "cman0022.mdl",    "cwom0018.mdl",     "cwom0019.mdl",          "cwom0023.mdl",
                               "cwom0024.mdl",    "kvman0001.mdl",    "kvman0001_02.mdl",      "kvwom0001.mdl",
                               "kvwom0002.mdl",   "urban_driver.mdl", "urban_driver_1850.mdl", "wman0001.mdl",
                               "wman0001_02.mdl", "wman0002.mdl"};

std::string ReadText(const fs::path& path) {
  std::ifstream in(path.string(), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The files overridden by a case, as they were.
std::map<std::string, std::string> g_overridden;

// Each person model (and the reference object) as before, with before in front of it
// and after behind it.
void OverridePeople(const std::string& before, const std::string& after) {
  for (const char* name : kPeople) {
    const std::string path = std::string("res/models/model/") + name;
    g_overridden[path] = ReadText(path);
    WriteText(path, before + "\n" + g_overridden[path] + "\n" + after);
  }
}

void PutBackPeople() {
  for (const auto& file : g_overridden) WriteText(file.first, file.second);
  g_overridden.clear();
}

void WriteBusyPeople() { OverridePeople("local t0 = os.clock() while os.clock() - t0 < 9 do end", ""); }

void WriteStringPeople() {
  OverridePeople("local strings = {} for i = 1, 2000000 do strings[i] = 's' .. i end",
                 "local original = data function data() local t = original() t.metadata = t.metadata or {} "
                 "t.metadata.strings = strings return t end");
}

void WriteLinkedBlobs() {
  constexpr int kBytes = 3 << 20;
  WriteText("res/models/mesh/hostile/shared.blob", std::string(kBytes, '\0'));
  const std::string floats = std::to_string(kBytes - 12);
  for (int i = 0; i < 300; ++i) {
    const std::string mesh = "res/models/mesh/hostile/m" + std::to_string(i) + ".msh";
    WriteText(mesh, "function data() return { vertexAttr = { position = { numComp = 3, offset = 0, count = " + floats +
                        " } }, subMeshes = { { indices = { position = { offset = " + floats +
                        ", count = 12 } }, materials = { '" + kMaterial + "' } } }, matConfigs = { { 0 } } } end\n");
    fs::create_symlink("shared.blob", mesh + ".blob");
  }
  WriteText("res/models/model/hostile.mdl",
            "function data() local c, m = {}, {} for i = 1, 300 do "
            "c[i] = { type = 'MESH', id = 'hostile/m' .. (i - 1) .. '.msh' } m[i] = 0 end "
            "return { lods = { { children = c, matConfigs = { m } } } } end\n");
}

// Four triangles, each with a material whose albedo map is one of four names of
// one sparse TGA.
void WriteFourNames() {
  WriteTriangles(1, 1);
  std::string tga(18, '\0');
  tga[2] = 2;
  tga[13] = tga[15] = 0x40;  // 16384 by 16384
  tga[16] = 24;
  WriteText("res/textures/hostile/huge.tga", tga);
  fs::resize_file("res/textures/hostile/huge.tga", 18 + std::uintmax_t(16384) * 16384 * 3);
  const std::string triangle = ReadText("res/models/mesh/hostile/t.msh");
  std::string children;
  for (const std::string name : {"a", "b", "c", "d"}) {
    fs::create_symlink("huge.tga", "res/textures/hostile/" + name + ".tga");
    WriteText("res/models/material/hostile/" + name + ".mtl",
              "function data() return { type = 'PHYSICAL', params = { map_albedo = { fileName = 'hostile/" + name +
                  ".tga', magFilter = 'LINEAR', minFilter = 'LINEAR_MIPMAP_LINEAR' } } } end\n");
    std::string mesh = triangle;
    mesh.replace(mesh.find(kMaterial), std::strlen(kMaterial), "hostile/" + name + ".mtl");
    WriteText("res/models/mesh/hostile/" + name + ".msh", mesh);
    fs::copy_file("res/models/mesh/hostile/t.msh.blob", "res/models/mesh/hostile/" + name + ".msh.blob");
    children += "{ type = 'MESH', id = 'hostile/" + name + ".msh' }, ";
  }
  WriteText("res/models/model/hostile.mdl", "function data() return { lods = { { children = { " + children +
                                                "}, matConfigs = { { 0, 0, 0, 0 } } } } } end\n");
}

// The bytes of the files below the folder.
double FolderBytes(const fs::path& folder) {
  double bytes = 0;
  if (!fs::exists(folder)) return 0;
  for (fs::recursive_directory_iterator it(folder), end; it != end; ++it) {
    if (fs::is_regular_file(it->path())) bytes += static_cast<double>(fs::file_size(it->path()));
  }
  return bytes;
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
                std::to_string(numComp) + ", offset = " + std::to_string(kBytes) +
                ", count = " + std::to_string(4 * numComp) + " } }, subMeshes = s, matConfigs = {} } end\n");
  WriteText("res/models/model/hostile.mdl",
            "function data() return { lods = { { " + Children("MESH", "hostile/wide.msh", 1) + " } } } end\n");
}

// The model hostile.mdl: the script, then a data function that it never reaches.
void WriteBusyModel(const std::string& script) {
  WriteText("res/models/model/hostile.mdl",
            script + "\nfunction data() return { lods = { { " + Children("MESH", "hostile/t.msh", 1) + " } } } end\n");
  WriteTriangles(1, 1);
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
    // As at start-up, once per process: the metadata records (a vehicle's seats)
    // are known before any model is read.
    static const bool registered = (RegisterMetadata(), true);
    (void)registered;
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
  // The seconds from a press on Close, pushed 20 ms into a frame and released 80 ms
  // later, until the model is closed.
  double ClickClose() {
    const test_support::Point close = test_support::CentreOf(test_support::FindByText(m_ui, "Close"));
    std::atomic<bool> framing{false};
    std::chrono::steady_clock::time_point pressed;
    std::thread hand([&] {
      while (!framing) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      test_support::SdlInput input;
      input.MoveMouse(close.x, close.y);
      pressed = std::chrono::steady_clock::now();
      input.PressButton(close.x, close.y);
      std::this_thread::sleep_for(std::chrono::milliseconds(80));
      input.ReleaseButton(close.x, close.y);
    });
    while (m_editor->GetModelId() >= 0) {
      framing = true;
      Frames(1);
    }
    const auto closed = std::chrono::steady_clock::now();
    hand.join();
    return std::chrono::duration<double>(closed - pressed).count();
  }
  // As the open dialog opens: an error is reported and closes what opened.
  bool Open(const std::string& name, bool* reported = nullptr) {
    try {
      m_ui->OpenModelFile(name);
    } catch (const std::exception&) {
      std::cerr << "Could not open the model: " << CurrentExceptionDiagnosticText() << std::endl;
      if (reported != nullptr) *reported = true;
      if (m_editor->GetModelId() >= 0) m_ui->Close();
    }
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

// Writes the case's files, opens model and then, with the overridden files put
// back, the sample bus.
void OpenHostile(benchmark::State& state, const std::function<void()>& write,
                 const std::string& model = "hostile.mdl") {
  for (auto _ : state) {
    HostileWindow window;
    window.Frames(3);
    write();
    const double empty = StatusBytes("VmRSS");
    ResetPeak();
    const auto begin = std::chrono::steady_clock::now();
    bool reported = false;
    const bool opened = window.Open(model, &reported);
    state.counters["open_s"] = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    state.counters["frame_ms"] = window.Frames(3) * 1000.0;
    state.counters["peak_mb"] = (StatusBytes("VmHWM") - empty) / kMb;
    state.counters["cache_mb"] = FolderBytes(tex_load::GetCachePath()) / kMb;
    state.counters["opened"] = opened ? 1 : 0;
    state.counters["reported"] = reported ? 1 : 0;
    if (opened) state.counters["click_s"] = window.ClickClose();
    PutBackPeople();
    state.counters["bus_opened"] = window.Open("vehicle/bus/city_bus.mdl") ? 1 : 0;
    window.Frames(1);
  }
}

const char kBus[] = "vehicle/bus/city_bus.mdl";

// A case: what it writes, and the model it opens.
struct HostileCase {
  const char* name;
  std::function<void()> write;
  const char* model = "hostile.mdl";
};

const HostileCase kCases[] = {
    {"shared_range", [] { WriteSharedRange(200, 3); }},
    {"shared_16", [] { WriteSharedRange(16, 3); }},
    {"drawn_64", [] { WriteSharedRange(16, 64); }},
    {"twice_20", [] { WriteSharedGroups(20, 2, 1); }},
    {"ten_6", [] { WriteSharedGroups(6, 10, 1); }},
    {"chain_20000", [] { WriteSharedGroups(20000, 1, 1); }},
    {"million_nodes", [] { WriteSharedGroups(5, 10, 9); }},
    {"drawn_at_bound", [] { WriteSharedGroups(2, 100, 2); }},
    {"triangles_at_bound", [] { WriteSharedGroups(2, 100, 1, 1, 200); }},
    {"nodes_at_bound", [] { WriteSharedGroups(50, 1, 19600); }},
    {"covering_at_bound", [] { WriteSharedGroups(2, 100, 2, 200); }},
    {"busy_people", WriteBusyPeople, kBus},
    {"strings_people", WriteStringPeople, kBus},
    {"linked_blobs", WriteLinkedBlobs},
    {"four_names", WriteFourNames},
    {"sort_30m", [] { WriteBusyModel("local t = {} for i = 1, 3e7 do t[i] = math.random() end table.sort(t)"); }},
    {"sort_quadratic", WriteQuadraticSort},
    {"upper_64mib", [] { WriteBusyModel("local s = ('x'):rep(64 * 2^20) while true do local upper = s:upper() end"); }},
    {"insert_remove_2p24",
     [] {
       WriteBusyModel(
           "local t = {} for i = 1, 2^24 do t[i] = i end "
           "while true do table.insert(t, 1, 0) table.remove(t, 1) end");
     }},
};

// Each case once, as OpenHostile/<name>.
const bool s_registered = [] {
  for (const HostileCase& c : kCases) {
    benchmark::RegisterBenchmark((std::string("OpenHostile/") + c.name).c_str(), OpenHostile, c.write,
                                 std::string(c.model))
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}();

}  // namespace
