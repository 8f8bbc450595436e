// Lists and tables of many text rows, filling a 1024 by 768 window on the
// offscreen context (the bench application of ui_bench_support.h): a striped
// list of one text view per row and a selectable table of two text views per
// row, of 100, 1,000 and 10,000 rows, each
// - idle: a frame (step, render, glFinish) of the unchanged widget;
// - scrolling: the same with the offset moved by one wheel notch (40 pixels)
//   before each frame, back and forth over the first screens;
// - building: the widget made with its rows, laid out and drawn once (its
//   deletion is not timed).
// Counters: the median and worst frame of idle and scrolling, and the GL draw
// calls per frame, counted once by the GL call recorder. Rows outside the clip
// are not drawn, so the draw calls do not grow with the rows.
//
//   build/release/bench/ui_list_bench

#include "frame_times.h"
#include "gl_call_recorder.h"
#include "lib/ui/contentview.h"
#include "lib/ui/list.h"
#include "lib/ui/scrollarea.h"
#include "lib/ui/table.h"
#include "lib/ui/textview.h"
#include "ui_bench_support.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// The application with an empty content view as its root, which holds the
// widget of the current benchmark; made on first use, released at exit.
class BenchUi {
 public:
  BenchUi();
  UI::CCore& Core() { return m_app.Core(); }
  // Replaces (deletes) the widget shown before; null leaves the root empty.
  void Show(UI::CComponent* widget) {
    m_root->SetContent(widget);
    Frame();
  }
  void Frame() {
    m_app.Core().Step(16667);
    m_app.Core().Render(&m_app.Renderer());
    glFinish();
  }

 private:
  bench_support::UiBenchApp m_app;
  UI::ContentView* m_root;
};

BenchUi& Ui() {
  static BenchUi ui;
  return ui;
}

UI::List* MakeList(int rows) {
  auto* list = new UI::List(true, 1, false);
  for (int i = 0; i < rows; ++i) list->AddItem(new UI::TextView("List row " + std::to_string(i)));
  return list;
}

UI::Table* MakeTable(int rows) {
  auto* table = new UI::Table(2, true, true, true);
  for (int i = 0; i < rows; ++i) {
    table->AddRow({new UI::TextView("Table row " + std::to_string(i)), new UI::TextView(std::to_string(i * 7))});
  }
  return table;
}

// The glyphs of every row text are made once before the first benchmark, so
// that none of them pays for it.
BenchUi::BenchUi() : m_app("ui_list_bench"), m_root(new UI::ContentView(nullptr)) {
  m_app.SetRoot(m_root);
  Show(MakeList(20));
  Show(MakeTable(20));
  Show(nullptr);
}

UI::ScrollArea* AreaOf(UI::List* list) { return list; }
UI::ScrollArea* AreaOf(UI::Table* table) { return table->GetScrollArea(); }

void DrawCalls(benchmark::State& state, BenchUi& ui) {
  test_support::GLCallRecorder recorder;
  ui.Frame();
  state.counters["draw calls"] = recorder.DrawCount();
}

template <class Widget, Widget* (*make)(int)>
void BM_Idle(benchmark::State& state) {
  BenchUi& ui = Ui();
  ui.Show(make(static_cast<int>(state.range(0))));
  bench_support::FrameTimes times;
  for (auto _ : state) times.Time([&] { ui.Frame(); });
  times.Report(state);
  DrawCalls(state, ui);
  ui.Show(nullptr);
}

template <class Widget, Widget* (*make)(int)>
void BM_Scrolling(benchmark::State& state) {
  BenchUi& ui = Ui();
  Widget* widget = make(static_cast<int>(state.range(0)));
  ui.Show(widget);
  UI::ScrollArea* area = AreaOf(widget);
  int step = 0;
  bench_support::FrameTimes times;
  for (auto _ : state) {
    step = (step + 1) % 40;  // 20 notches down, 20 back up
    times.Time([&] {
      area->SetScrollPosition(CVec2i(0, -40 * (step < 20 ? step : 40 - step)));
      ui.Frame();
    });
  }
  times.Report(state);
  DrawCalls(state, ui);
  ui.Show(nullptr);
}

template <class Widget, Widget* (*make)(int)>
void BM_Building(benchmark::State& state) {
  BenchUi& ui = Ui();
  for (auto _ : state) {
    ui.Show(make(static_cast<int>(state.range(0))));
    state.PauseTiming();
    ui.Show(nullptr);
    state.ResumeTiming();
  }
}

#define VANDRELLE_LIST_BENCH(name, widget, make) \
  BENCHMARK_TEMPLATE(name, widget, make)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)

VANDRELLE_LIST_BENCH(BM_Idle, UI::List, MakeList);
VANDRELLE_LIST_BENCH(BM_Scrolling, UI::List, MakeList);
VANDRELLE_LIST_BENCH(BM_Building, UI::List, MakeList);
VANDRELLE_LIST_BENCH(BM_Idle, UI::Table, MakeTable);
VANDRELLE_LIST_BENCH(BM_Scrolling, UI::Table, MakeTable);
VANDRELLE_LIST_BENCH(BM_Building, UI::Table, MakeTable);

}  // namespace
