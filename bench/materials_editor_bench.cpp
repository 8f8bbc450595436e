// Creating the materials editor for the sample bus, as the main window does when
// its "Materials" toggle is switched on: the bus's materials collected and
// written as Lua tables, the material templates built anew, the editor made over
// the game's material schema and laid out once in a 1024 by 768 window on the
// offscreen context (ui_bench_support.h), then destroyed.
//
//   build/release/bench/materials_editor_bench
//
// The bus comes from the model tests' copy of the sample game
// (test_support::SampleModels), which also holds the game's scripts that the
// schema file is read with.

#include "model_draw_support.h"
#include "ui_bench_support.h"

#include "lib/lua/loader.h"
#include "lib/model/modeldata.h"
#include "lib/model/modelinstance.h"
#include "lib/ui/contentview.h"
#include "ui/materialseditor.h"
#include "ui/metadatatemplates.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

// The bus and the schema, read in the sample game's copy, which goes again before
// the window's folder becomes the working directory.
struct LoadedBus {
  LoadedBus() {
    setenv("VANDRELLE_GAME_DIR", VANDRELLE_GAME_DIR, 0);
    test_support::SampleModels samples(&data);
    bus.modelId = samples.Import(test_support::SampleModels::kBus);
    schema =
        lua::Loader().Deserialize(VANDRELLE_GAME_DIR "/res/config/meta_material.lua", "", false).GetTable("params");
  }
  ~LoadedBus() { data.Clear(); }

  ModelData data;
  ModelInstance bus;
  lua::Table schema;
};

class BenchUi {
 public:
  BenchUi() : m_app("materials_editor_bench"), m_root(new UI::ContentView(nullptr)) { m_app.SetRoot(m_root); }

  // Returns the number of materials listed.
  int Create() {
    auto* editor = new UI::MaterialsEditor(&m_loaded.data, UI::CollectMaterials(&m_loaded.data, m_loaded.bus),
                                           m_loaded.schema, UI::MakeMaterialTemplates());
    m_root->SetContent(editor);
    m_app.Core().Step(16667);
    const int count = static_cast<int>(editor->GetMaterials().size());
    m_root->SetContent(nullptr);
    return count;
  }

 private:
  LoadedBus m_loaded;
  bench_support::UiBenchApp m_app;
  UI::ContentView* m_root;
};

void BM_CreateForBus(benchmark::State& state) {
  static BenchUi ui;  // released at exit
  int materials = 0;
  for (auto _ : state) materials = ui.Create();
  state.counters["materials"] = materials;
}
BENCHMARK(BM_CreateForBus)->Unit(benchmark::kMillisecond);

}  // namespace
