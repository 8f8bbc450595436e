// The metadata table over a generated table of 520 rows: 20 records, each with a
// number, a string and an array of 11 elements of one ranged float (a slider),
// filling a 1024 by 768 window on the offscreen context (ui_bench_support.h).
// - Rebuild: every row made again from the table;
// - RefreshRecord: the rows of one record in the middle made again.
// Rows are placed and found by linear scans, so both grow with the row count.
//
//   build/release/bench/metadata_table_bench

#include "data/metadata_util.h"
#include "lib/ui/contentview.h"
#include "ui/metadatatable.h"
#include "ui_bench_support.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

lua::Table Entry(const std::string& name, const std::string& type) {
  lua::Table t;
  t.Put("name", name);
  t.Put("type", type);
  return t;
}

lua::Table Schema() {
  lua::Table schema;
  schema.Put("*", Entry("Record", "TABLE"));
  schema.Put("*.n", Entry("Number", "INTEGER"));
  schema.Put("*.s", Entry("Text", "STRING"));
  schema.Put("*.items", Entry("Items", "ARRAY"));
  schema.Put("*.items.*", Entry("Item", "TABLE"));
  lua::Table x = Entry("X", "FLOAT");
  x.Put("min", 0);
  x.Put("max", 1);
  x.Put("step", 0.1);
  schema.Put("*.items.*.x", x);
  return schema;
}

// 20 records of 26 rows each.
lua::Table Data() {
  lua::Table data;
  for (int r = 0; r < 20; ++r) {
    lua::Table record;
    record.Put("n", r);
    record.Put("s", "record " + std::to_string(r));
    lua::Table items;
    for (int i = 1; i <= 11; ++i) {
      lua::Table item;
      item.Put("x", i / 11.0);
      items.Put(i, item);
    }
    record.Put("items", items);
    data.Put("rec" + std::to_string(r), record);
  }
  return data;
}

class BenchUi {
 public:
  BenchUi()
      : m_app("metadata_table_bench"),
        m_root(new UI::ContentView(nullptr)),
        m_schema(nullptr, -1, Schema()),
        m_data(Data()) {
    m_app.SetRoot(m_root);
    m_table = new UI::MetadataTable(&m_schema, &m_data, {}, true);
    m_root->SetContent(m_table);
    m_table->SetExpanded(UI::MetadataTable::Key{{lua::Value("rec10")}}, true, true);
    Frame();
  }
  void Frame() {
    m_app.Core().Step(16667);
    m_app.Core().Render(&m_app.Renderer());
    glFinish();
  }
  UI::MetadataTable& Table() { return *m_table; }

 private:
  bench_support::UiBenchApp m_app;
  UI::ContentView* m_root;
  metadata_util::MetaMap m_schema;
  lua::Table m_data;
  UI::MetadataTable* m_table;
};

BenchUi& Ui() {
  static BenchUi ui;
  return ui;
}

void BM_Rebuild(benchmark::State& state) {
  BenchUi& ui = Ui();
  for (auto _ : state) ui.Table().Rebuild();
  state.counters["rows"] = static_cast<double>(ui.Table().GetInternal().key2data.size());
  ui.Frame();
}
BENCHMARK(BM_Rebuild)->Unit(benchmark::kMillisecond);

void BM_RefreshRecord(benchmark::State& state) {
  BenchUi& ui = Ui();
  const UI::MetadataTable::Key record{{lua::Value("rec10")}};
  for (auto _ : state) ui.Table().Refresh(record);
  ui.Frame();
}
BENCHMARK(BM_RefreshRecord)->Unit(benchmark::kMillisecond);

}  // namespace
