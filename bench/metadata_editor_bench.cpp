// The metadata editor over the sample bus, on the offscreen context of a 1024 by
// 768 window (ui_bench_support.h), the bus opened by the document:
// - CreateEditor: what opening the "Metadata editor" window costs once the schema
//   is read: the record defaults and templates built anew, the editor with its
//   tree made, one layout step, and the editor destroyed again;
// - BuildTemplates: the record defaults and templates alone;
// - LoadSchema: reading the game's metadata schema file as the window does;
// - WriteBackPerEdit: what each keystroke in a field costs: the change handler,
//   which re-reads the whole edited table into the model's typed records.
//
//   build/release/bench/metadata_editor_bench

#include "data/editor.h"
#include "game/register_metadata.h"
#include "lib/lua/loader.h"
#include "lib/ui/contentview.h"
#include "ui/metadataeditor.h"
#include "ui/metadatatemplates.h"
#include "ui/startup.h"
#include "ui_bench_support.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

lua::Table LoadSchema(const Editor& editor) {
  const lua::Loader loader(&editor.GetModRep(), {}, "en");
  return loader.Deserialize("res/config/meta_metadata.lua", "", false).GetTable("metadata");
}

class BenchUi {
 public:
  BenchUi() : m_app("metadata_editor_bench"), m_root(new UI::ContentView(nullptr)) {
    for (const char* part : {"res/models", "res/scripts"}) {
      bench_support::CopyTree(bench_support::fs::path(VANDRELLE_GAME_DIR) / part, part);
      bench_support::CopyTree(bench_support::fs::path(VANDRELLE_GENERATED_GAME_DIR) / part, part);
    }
    RegisterMetadata();
    m_editor = std::make_unique<Editor>(MakeModelFolders(),
                                        Editor::ImportPlugins());
    m_editor->Open("vehicle/bus/city_bus.mdl");
    m_schema = LoadSchema(*m_editor);
    m_app.SetRoot(m_root);
  }
  ~BenchUi() { m_editor->Close(); }

  UI::MetadataEditor* Create() {
    auto* editor = new UI::MetadataEditor(&m_editor->GetModelData(), m_editor->GetModelId(), m_schema,
                                          UI::MakeMetadataKey2Value(), UI::MakeMetadataTemplates());
    m_root->SetContent(editor);
    m_app.Core().Step(16667);
    return editor;
  }
  Editor& Document() { return *m_editor; }

 private:
  bench_support::UiBenchApp m_app;
  UI::ContentView* m_root;
  std::unique_ptr<Editor> m_editor;
  lua::Table m_schema;
};

BenchUi& Ui() {
  static BenchUi ui;
  return ui;
}

void BM_CreateEditor(benchmark::State& state) {
  BenchUi& ui = Ui();
  for (auto _ : state) {
    UI::MetadataEditor* editor = ui.Create();
    state.PauseTiming();
    state.counters["rows"] = static_cast<double>(editor->GetMetadataTable()->GetInternal().key2data.size());
    delete editor;
    state.ResumeTiming();
  }
}
BENCHMARK(BM_CreateEditor)->Unit(benchmark::kMillisecond);

void BM_BuildTemplates(benchmark::State& state) {
  Ui();
  for (auto _ : state) {
    benchmark::DoNotOptimize(UI::MakeMetadataKey2Value());
    benchmark::DoNotOptimize(UI::MakeMetadataTemplates());
  }
}
BENCHMARK(BM_BuildTemplates)->Unit(benchmark::kMillisecond);

void BM_LoadSchema(benchmark::State& state) {
  BenchUi& ui = Ui();
  for (auto _ : state) benchmark::DoNotOptimize(LoadSchema(ui.Document()));
}
BENCHMARK(BM_LoadSchema)->Unit(benchmark::kMillisecond);

void BM_WriteBackPerEdit(benchmark::State& state) {
  BenchUi& ui = Ui();
  const std::unique_ptr<UI::MetadataEditor> editor(ui.Create());
  for (auto _ : state) editor->GetMetadataTable()->NotifyChanged();
  if (editor->HasWriteError()) state.SkipWithError(editor->GetWriteError().c_str());
}
BENCHMARK(BM_WriteBackPerEdit)->Unit(benchmark::kMicrosecond);

}  // namespace
