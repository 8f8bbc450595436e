// The component tree at scale, on the offscreen context of a 1024 by 768 window
// with a UI core over a copy of the built game folder and the game's style sheet:
// 10,000 components, 1,000 rows (a horizontal box each, under one vertical box)
// of 10 children sized like short labels, in the game's list-item and text
// classes.
// - the first layout of a new tree (styles resolved, laid out and placed), after
//   the one tree that the store's cache had not seen yet;
// - an unchanged frame: the core's step and render of the tree (glFinish ends it),
//   with its median and worst frame;
// - a restyle of all: the whole tree invalidated and validated again;
// - one leaf's minimum size changed, then a step.
// Counters per iteration: validations (each resolves the component's four
// styles), boxes placed (box layouts given a geometry, 1,001 in the tree) and
// rule scans of the style store (lookups the cache did not answer).
//
//   build/release/bench/ui_tree_bench

#include "lib/ui/boxlayout.h"
#include "lib/ui/component.h"
#include "lib/ui/core.h"
#include "frame_times.h"
#include "ui_bench_support.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

long g_validations = 0;
long g_boxesPlaced = 0;

// A plain component that counts its validations.
class CountedComponent : public UI::CComponent {
 public:
  CountedComponent() : UI::CComponent("bench", "") {}
  void DoValidate() override { ++g_validations; }
};

// A box layout that counts its geometry passes.
class CountedBox : public UI::CBoxLayout {
 public:
  explicit CountedBox(int orientation) : UI::CBoxLayout(orientation) {}
  void SetGeometry(const UI::CRect& rect) override {
    ++g_boxesPlaced;
    UI::CBoxLayout::SetGeometry(rect);
  }
};

const int kRows = 1000;
const int kColumns = 10;

// The tree: a vertical box of rows, each a horizontal box of labels.
UI::CComponent* MakeTree(UI::CComponent** someLeaf) {
  auto* root = new CountedComponent();
  auto* column = new CountedBox(1);
  column->SetSpacing(2, 4);
  for (int r = 0; r < kRows; ++r) {
    auto* row = new CountedComponent();
    row->SetStyleClasses({"main-menu-list-item"});
    row->SetComponentFlag(UI::SHOW_HOVER, true);
    auto* line = new CountedBox(0);
    for (int c = 0; c < kColumns; ++c) {
      auto* label = new CountedComponent();
      label->SetStyleClasses({"third-level", "third-level-params"});
      label->SetSizeHint(CVec2i(60 + c, 14));
      line->AddItem(label);
      if (r == kRows / 2 && c == kColumns / 2) *someLeaf = label;
    }
    row->SetLayout(line);
    column->AddItem(row);
  }
  root->SetLayout(column);
  return root;
}

// The bench application with the tree as its root, made on first use and
// released at exit.
class BenchUi {
 public:
  BenchUi() : m_app("ui_tree_bench") {
    m_tree = MakeTree(&m_leaf);
    m_app.SetRoot(m_tree);
    Core().Step(0);
    m_firstTreeScans = Core().GetStyleSheetRep().NumRuleScans();
  }

  UI::CCore& Core() { return m_app.Core(); }
  UIRenderer& Renderer() { return m_app.Renderer(); }
  UI::CComponent* Tree() { return m_tree; }
  UI::CComponent* Leaf() { return m_leaf; }
  // The rule scans that styling the first tree took: each class list, type and
  // property once.
  long FirstTreeScans() const { return m_firstTreeScans; }

 private:
  bench_support::UiBenchApp m_app;
  UI::CComponent* m_tree = nullptr;
  UI::CComponent* m_leaf = nullptr;
  long m_firstTreeScans = 0;
};

BenchUi& Ui() {
  static BenchUi ui;
  return ui;
}

// Starts the counters; Report divides them by the iterations.
struct Counts {
  explicit Counts(const UI::CCore& core)
      : validations(g_validations), boxesPlaced(g_boxesPlaced), scans(core.GetStyleSheetRep().NumRuleScans()) {}
  void Report(benchmark::State& state, const UI::CCore& core) const {
    const double n = static_cast<double>(state.iterations());
    state.counters["validations"] = static_cast<double>(g_validations - validations) / n;
    state.counters["boxes placed"] = static_cast<double>(g_boxesPlaced - boxesPlaced) / n;
    state.counters["rule scans"] = static_cast<double>(core.GetStyleSheetRep().NumRuleScans() - scans) / n;
  }
  long validations;
  long boxesPlaced;
  long scans;
};

void BM_FirstLayout(benchmark::State& state) {
  BenchUi& ui = Ui();
  const Counts counts(ui.Core());
  for (auto _ : state) {
    state.PauseTiming();
    UI::CComponent* leaf = nullptr;
    std::unique_ptr<UI::CComponent> tree(MakeTree(&leaf));
    state.ResumeTiming();
    tree->SetGeometry(UI::CRect(0, 0, 1024, 768));
    state.PauseTiming();
    tree.reset();
    state.ResumeTiming();
  }
  counts.Report(state, ui.Core());
  state.counters["first tree's rule scans"] = static_cast<double>(ui.FirstTreeScans());
}
BENCHMARK(BM_FirstLayout)->Unit(benchmark::kMillisecond);

void BM_UnchangedFrame(benchmark::State& state) {
  BenchUi& ui = Ui();
  const Counts counts(ui.Core());
  bench_support::FrameTimes times;
  for (auto _ : state) {
    times.Time([&] {
      ui.Core().Step(16667);
      ui.Core().Render(&ui.Renderer());
      glFinish();
    });
  }
  counts.Report(state, ui.Core());
  times.Report(state);
}
BENCHMARK(BM_UnchangedFrame)->Unit(benchmark::kMillisecond);

void BM_RestyleAll(benchmark::State& state) {
  BenchUi& ui = Ui();
  const Counts counts(ui.Core());
  for (auto _ : state) {
    ui.Tree()->InvalidateWithParents();
    ui.Core().Step(0);
  }
  counts.Report(state, ui.Core());
}
BENCHMARK(BM_RestyleAll)->Unit(benchmark::kMillisecond);

void BM_LeafMinimumSizeChange(benchmark::State& state) {
  BenchUi& ui = Ui();
  const Counts counts(ui.Core());
  static int width = 0;  // kept across runs, so every iteration changes the size
  for (auto _ : state) {
    width = 70 - width;  // 70, 0, 70, ...: the row's width changes, its height not
    ui.Leaf()->SetMinimumSize(CVec2i(width, 0));
    ui.Core().Step(0);
  }
  counts.Report(state, ui.Core());
}
BENCHMARK(BM_LeafMinimumSizeChange)->Unit(benchmark::kMicrosecond);

}  // namespace
