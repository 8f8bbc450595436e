// Opening every model of the sample game folder's res/models/model, one after the
// other in one document (each with its groups, meshes, materials and
// animations): the cost of reading ordinary data files, their scripts included.
// "models" is how many opened.
//
//   build/release/bench/sample_open_bench
//
// Runs in a copy of the built game folder in the system's temporary folder.

#include "ui_bench_support.h"

#include "data/editor.h"
#include "game/register_metadata.h"
#include "ui/startup.h"

#include <benchmark/benchmark.h>
#include <boost/filesystem.hpp>

#include <string>
#include <vector>

namespace {

namespace fs = boost::filesystem;

class GameCopy {
 public:
  GameCopy() : m_folder(fs::temp_directory_path() / fs::unique_path("vandrelle-open-bench-%%%%-%%%%")) {
    for (const char* part : {"res/models", "res/scripts"}) {
      bench_support::CopyTree(fs::path(VANDRELLE_GAME_DIR) / part, m_folder / part);
      bench_support::CopyTree(fs::path(VANDRELLE_GENERATED_GAME_DIR) / part, m_folder / part);
    }
    fs::current_path(m_folder);
  }
  ~GameCopy() {
    boost::system::error_code ignored;
    fs::current_path(fs::temp_directory_path(), ignored);
    fs::remove_all(m_folder, ignored);
  }
  GameCopy(const GameCopy&) = delete;
  GameCopy& operator=(const GameCopy&) = delete;

  // The names of the models, relative to the model folder.
  std::vector<std::string> Models() const {
    const fs::path folder = m_folder / "res/models/model";
    std::vector<std::string> names;
    for (fs::recursive_directory_iterator it(folder), end; it != end; ++it) {
      if (it->path().extension() == ".mdl") names.push_back(fs::relative(it->path(), folder).generic_string());
    }
    return names;
  }

 private:
  fs::path m_folder;
};

void BM_OpenEverySampleModel(benchmark::State& state) {
  static const bool registered = (RegisterMetadata(), true);  // once per process
  (void)registered;
  const GameCopy game;
  const std::vector<std::string> models = game.Models();
  Editor editor(MakeModelFolders(), Editor::ImportPlugins());
  int opened = 0;
  for (auto _ : state) {
    opened = 0;
    for (const std::string& model : models) {
      editor.Open(model);
      if (editor.GetModelId() >= 0) ++opened;
      editor.Close();
    }
  }
  state.counters["models"] = opened;
}

}  // namespace

BENCHMARK(BM_OpenEverySampleModel)->Unit(benchmark::kMillisecond)->UseRealTime();
