// Opening the sample bus in the editor document, with and without filling its
// seats: argument 0 opens and closes the bus alone; argument 1 also computes its
// crew and passengers at a share of 1, which loads the 17 person models (the
// close drops them again, so every open pays for them as the tool's does).
//
//   build/release/bench/crew_bench
//
// Runs in a copy of the sample game (with its generated blobs) in the system's
// temporary folder.

#include "ui/crew.h"

#include "data/editor.h"
#include "lib/model/modelinstance.h"

#include "../tests/data/document_fixture.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

// The copy of the game as the working directory, made on first use.
struct Game {
  Game() {
    setenv("VANDRELLE_GAME_DIR", VANDRELLE_GAME_DIR, 0);
    test_support::CopyFromGame(dir, {"res/scripts", "res/config", "res/models"});
    cwd = std::make_unique<test_support::ScopedWorkingDir>(dir.Path());
    document_test::EnsureMetadataRegistered();
  }
  test_support::TempDir dir;
  std::unique_ptr<test_support::ScopedWorkingDir> cwd;
};

void OpenBus(benchmark::State& state) {
  static Game game;
  const bool withPeople = state.range(0) != 0;
  Editor editor(document_test::Folders(), {});
  size_t people = 0;
  for (auto _ : state) {
    editor.Open("vehicle/bus/city_bus.mdl");
    if (editor.GetModelId() < 0) {
      state.SkipWithError("the bus did not open");
      break;
    }
    if (withPeople) {
      ModelInstance bus;
      bus.modelId = editor.GetModelId();
      people = GetCrewAndPassengers(&editor, bus, 1.0f).size();
    }
    editor.Close();
  }
  state.counters["people"] = static_cast<double>(people);
}

}  // namespace

BENCHMARK(OpenBus)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
