// The automatic reload of the open sample bus after one of its textures got a
// newer time, in the tool's frame loop (the main window as the UI core's root) on
// the offscreen context of a 1024 by 768 window with 4 samples, frames at the
// wall clock:
// - "reload_ms": from the new time to the end of the first frame that draws the
//   reopened bus (waited for); it holds the wait for the watcher's next timer
//   pass (0 to 100 ms), the frame that posts the reopening, and the frame that
//   closes, opens and draws the bus again;
// - "reopen_frame_ms": that last frame alone (Close, Open, AfterOpen and the
//   first frame of the reopened bus);
// - "frame_ms": the median frame while nothing changes, for comparison;
// - BM_CloseAndOpen: the reopening's own work (Close, then the document's Open
//   and AfterOpen) outside any frame.
//
//   build/release/bench/file_watch_bench
//
// Runs in a copy of the built game folder in the system's temporary folder.

#include "ui_bench_support.h"

#include "data/editor.h"
#include "renderer/scene.h"
#include "ui/editorui.h"
#include "ui/filechangetracker.h"
#include "ui/startup.h"

#include <benchmark/benchmark.h>
#include <boost/filesystem.hpp>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = boost::filesystem;
using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

class ReloadBench {
 public:
  ReloadBench() : m_app("file watch bench"), m_start(Clock::now()) {
    for (const char* part : {"res/models", "res/scripts", "mods"}) {
      bench_support::CopyTree(fs::path(VANDRELLE_GAME_DIR) / part, part);
      bench_support::CopyTree(fs::path(VANDRELLE_GENERATED_GAME_DIR) / part, part);
    }
    m_editor = std::make_unique<Editor>(MakeModelFolders(), Editor::ImportPlugins());
    m_ui = new UI::EditorUI(m_editor.get(), "userdata/import/");
    m_app.SetRoot(m_ui);
    Frame();
    m_ui->OpenModelFile("vehicle/bus/city_bus.mdl");
    for (int i = 0; i < 3; ++i) Frame();
  }
  // One frame at the wall clock, waited for.
  void Frame() {
    m_app.Core().RunFrame(std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - m_start).count(),
                          &m_app.Renderer());
    glFinish();
  }

  // A newer time on the bus's first texture, then frames until the reopened bus
  // is drawn; the reopening replaces the marked main instance by a fresh one.
  void Reload(double& total, double& reopenFrame) {
    const std::vector<std::string>& names = m_ui->GetFileChangeTracker()->GetFileNames();
    const std::string texture = *std::find_if(names.begin(), names.end(),
                                              [](const std::string& n) { return n.rfind("res/textures/", 0) == 0; });
    m_ui->GetScene().mainInstance.loop = true;
    const Clock::time_point changed = Clock::now();
    fs::last_write_time(texture, std::time(nullptr) + ++m_ahead);
    Clock::time_point frameStart;
    do {
      frameStart = Clock::now();
      Frame();
    } while (m_ui->GetScene().mainInstance.loop);
    const Clock::time_point drawn = Clock::now();
    total = Milliseconds(changed, drawn);
    reopenFrame = Milliseconds(frameStart, drawn);
  }

  // The work of the posted reopening.
  void CloseAndOpen() {
    m_ui->Close();
    m_ui->OpenModelFile("vehicle/bus/city_bus.mdl");
  }

  double SteadyFrame() {
    const Clock::time_point start = Clock::now();
    Frame();
    return Milliseconds(start, Clock::now());
  }

 private:
  // Made after the window and released after it: the core deletes the main
  // window, which closes the bus in the document.
  std::unique_ptr<Editor> m_editor;
  bench_support::UiBenchApp m_app;
  Clock::time_point m_start;
  UI::EditorUI* m_ui = nullptr;
  int m_ahead = 1;
};

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void BM_ReloadAfterATextureChange(benchmark::State& state) {
  ReloadBench bench;
  std::vector<double> totals;
  std::vector<double> reopenFrames;
  std::vector<double> frames;
  for (auto _ : state) {
    double total = 0.0;
    double reopenFrame = 0.0;
    bench.Reload(total, reopenFrame);
    totals.push_back(total);
    reopenFrames.push_back(reopenFrame);
    frames.push_back(bench.SteadyFrame());
    state.SetIterationTime(total / 1000.0);
  }
  state.counters["reload_ms"] = Median(totals);
  state.counters["reopen_frame_ms"] = Median(reopenFrames);
  state.counters["frame_ms"] = Median(frames);
}
BENCHMARK(BM_ReloadAfterATextureChange)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_CloseAndOpen(benchmark::State& state) {
  ReloadBench bench;
  for (auto _ : state) bench.CloseAndOpen();
}
BENCHMARK(BM_CloseAndOpen)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace
