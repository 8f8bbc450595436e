// Opening a model whose level of detail plays an animation file of many keys, in
// the editor document, then a small model right after it. One case per key count
// (100,000 and 400,000); each key is a time and a 16-number matrix, the file in the
// layout that the game's serialisation script writes (a rotation-free transform
// whose translation moves, one number a line).
// Figures:
// - "file_mb": the size of the animation file (MB, 10^6 bytes);
// - "open_s": the time the open takes;
// - "peak_mb": the largest resident memory above the process's before the open,
//   during it (MB);
// - "opened": 1 when the model opened, "next_opened" 1 when the small model opened
//   right after it.
//
//   build/release/bench/animation_open_bench --benchmark_filter=OpenAnimation/100000
//
// Run one case a process: memory that the first case frees stays with the process
// and would hide part of the second's peak. Runs in a copy of the game's scripts in
// the system's temporary folder.

#include "process_memory.h"

#include "data/editor.h"

#include "../tests/data/document_fixture.h"

#include <benchmark/benchmark.h>
#include <boost/filesystem/operations.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

constexpr double kMb = 1e6;

// The animation file of `keys` keys, 40 ms apart.
void WriteAnimationFile(const std::string& path, int keys) {
  std::string text = "function data()\nreturn {\n\ttimes = {\n";
  for (int i = 0; i < keys; ++i) text += "\t\t" + std::to_string(i * 40) + ",\n";
  text += "\t},\n\ttransfs = {\n";
  char translation[64];
  for (int i = 0; i < keys; ++i) {
    text +=
        "\t\t{\n\t\t\t1,\n\t\t\t0,\n\t\t\t0,\n\t\t\t0,\n\t\t\t0,\n\t\t\t1,\n\t\t\t0,\n\t\t\t0,\n"
        "\t\t\t0,\n\t\t\t0,\n\t\t\t1,\n\t\t\t0,\n";
    std::snprintf(translation, sizeof translation, "\t\t\t%g,\n\t\t\t%g,\n\t\t\t%g,\n", i * 0.25, (i % 100) * 0.5,
                  (i % 7) * 0.125);
    text += translation;
    text += "\t\t\t1,\n\t\t},\n";
  }
  text += "\t},\n}\nend\n";
  test_support::WriteFile(path, text);
}

void OpenAnimation(benchmark::State& state) {
  const int keys = static_cast<int>(state.range(0));
  setenv("VANDRELLE_GAME_DIR", VANDRELLE_GAME_DIR, 0);
  const document_test::GameCopy game({"res/scripts"});
  document_test::WriteSmallModel(game);
  test_support::WriteFile(game / "res/models/model/a.mdl",
                          "function data() return { lods = { { children = { { type = 'MESH', id = 't.msh' } }, "
                          "matConfigs = { { 0 } }, animations = { drive = { type = 'FILE_REF', params = { id = "
                          "'keys.ani' } } } } } } end");
  WriteAnimationFile(game / "res/models/animation/keys.ani", keys);
  state.counters["file_mb"] = boost::filesystem::file_size(game / "res/models/animation/keys.ani") / kMb;
  for (auto _ : state) {
    Editor editor(document_test::Folders(), {});
    const double before = bench_support::StatusBytes("VmRSS");
    bench_support::ResetPeak();
    const auto begin = std::chrono::steady_clock::now();
    editor.Open("a.mdl");
    state.counters["open_s"] = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    state.counters["peak_mb"] = (bench_support::StatusBytes("VmHWM") - before) / kMb;
    state.counters["opened"] = editor.GetModelId() >= 0 ? 1 : 0;
    if (editor.GetModelId() >= 0) editor.Close();
    editor.Open("x.mdl");
    state.counters["next_opened"] = editor.GetModelId() >= 0 ? 1 : 0;
  }
}

}  // namespace

BENCHMARK(OpenAnimation)->Arg(100000)->Arg(400000)->Iterations(1)->Unit(benchmark::kMillisecond);
