// The metadata editor over the sample bus, on the offscreen context of a 1024 by
// 768 window (ui_bench_support.h), the bus opened by the document:
// - CreateEditor: what opening the "Metadata editor" window costs once the schema
//   is read: the record defaults and templates built anew, the editor with its
//   tree made, one layout step, and the editor destroyed again;
// - BuildTemplates: the record defaults and templates alone;
// - LoadSchema: reading the game's metadata schema file as the window does;
// - WriteBackPerEdit: what each keystroke in a field costs: the change handler,
//   which re-reads the whole edited table into the model's typed records;
// - CreateEditorOverManyNotes/n: the editor made (and laid out once) over a model
//   whose metadata holds n notes under one key that no record knows (20,000, and
//   fewer to show how it grows), with its rows, the heap it holds (MiB in use
//   while it lives, from mallinfo2), the resident memory it added (MiB, from
//   /proc/self/statm; only the first run of a size grows it, later ones reuse the
//   freed pages), the components it is made of, and the seconds its destruction
//   takes (as when the model closes).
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

#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <map>
#include <memory>
#include <string>

namespace {

// The resident memory of the process and the heap in use, in MiB.
double ResidentMiB() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}
double HeapMiB() { return static_cast<double>(mallinfo2().uordblks) / (1024.0 * 1024.0); }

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
    m_editor = std::make_unique<Editor>(MakeModelFolders(), Editor::ImportPlugins());
    m_editor->Open("vehicle/bus/city_bus.mdl");
    m_schema = LoadSchema(*m_editor);
    m_app.SetRoot(m_root);
  }
  ~BenchUi() {
    for (auto& notes : m_notes) notes.second->Close();
    m_editor->Close();
  }

  UI::MetadataEditor* Create() { return Create(*m_editor); }
  // The document of the model with count notes, written and opened on first use.
  Editor& Notes(int count) {
    std::unique_ptr<Editor>& notes = m_notes[count];
    if (!notes) {
      const std::string name = "notes_" + std::to_string(count) + ".mdl";
      std::ofstream("res/models/model/" + name)
          << "function data() return { lods = { { children = { { type = 'MESH', id = 'ref_obj/scale_staff.msh' } }, "
             "matConfigs = { { 0 } } } }, metadata = { notes = (function() local t = {} for i = 1, "
          << count << " do t[i] = 'note ' .. i end return t end)() } } end\n";
      notes = std::make_unique<Editor>(MakeModelFolders(), Editor::ImportPlugins());
      notes->Open(name);
    }
    return *notes;
  }
  UI::MetadataEditor* CreateOverNotes(int count) { return Create(Notes(count)); }
  Editor& Document() { return *m_editor; }

 private:
  UI::MetadataEditor* Create(const Editor& document) {
    auto* editor = new UI::MetadataEditor(&document.GetModelData(), document.GetModelId(), m_schema,
                                          UI::MakeMetadataKey2Value(), UI::MakeMetadataTemplates());
    m_root->SetContent(editor);
    m_app.Core().Step(16667);
    return editor;
  }

  bench_support::UiBenchApp m_app;
  UI::ContentView* m_root;
  std::unique_ptr<Editor> m_editor;
  std::map<int, std::unique_ptr<Editor>> m_notes;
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

void BM_CreateEditorOverManyNotes(benchmark::State& state) {
  BenchUi& ui = Ui();
  const int count = static_cast<int>(state.range(0));
  ui.Notes(count);
  for (auto _ : state) {
    state.PauseTiming();
    const double resident = ResidentMiB();
    const double heap = HeapMiB();
    const int components = UI::CComponent::NumInstances();
    state.ResumeTiming();
    UI::MetadataEditor* editor = ui.CreateOverNotes(count);
    state.PauseTiming();
    state.counters["components"] = UI::CComponent::NumInstances() - components;
    state.counters["resident_MiB"] = ResidentMiB() - resident;
    state.counters["heap_MiB"] = HeapMiB() - heap;
    state.counters["rows"] = static_cast<double>(editor->GetMetadataTable()->GetInternal().key2data.size());
    const auto start = std::chrono::steady_clock::now();
    delete editor;
    state.counters["destroy_s"] = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_CreateEditorOverManyNotes)
    ->Arg(2500)
    ->Arg(5000)
    ->Arg(10000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(2);

}  // namespace
