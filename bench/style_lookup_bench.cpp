// The style store's best-rule lookup over the game's style sheet: the first lookup
// of a key scans the rules, later ones are answered by the cache.

#include "lib/ui/gamestylesheet.h"
#include "lib/ui/style/stylesheetrep.h"
#include "lib/ui/widgettypes.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

void BM_BuildGameStyleSheet(benchmark::State& state) {
  for (auto _ : state) {
    UI::StyleSheetRep rep(UI::FONT_REGION_LATIN);
    BuildGameStyleSheet(rep);
    benchmark::DoNotOptimize(rep.GetClassRules().data());
  }
}
BENCHMARK(BM_BuildGameStyleSheet);

// Every lookup a new class list, so every lookup scans the 350 rules.
void BM_LookupThatScans(benchmark::State& state) {
  const int kLists = 4096;
  std::vector<std::vector<std::string>> lists;
  for (int i = 0; i < kLists; ++i) lists.push_back({"button-dark", "item-" + std::to_string(i), ":hover"});
  const std::type_info& type = UI::GetWidgetType(UI::WidgetClass::TextView);
  std::unique_ptr<UI::StyleSheetRep> rep;
  int next = kLists;
  for (auto _ : state) {
    if (next == kLists) {
      state.PauseTiming();
      rep = std::make_unique<UI::StyleSheetRep>(UI::FONT_REGION_LATIN);
      BuildGameStyleSheet(*rep);
      next = 0;
      state.ResumeTiming();
    }
    benchmark::DoNotOptimize(rep->GetBestClassRuleValue(lists[next++], type, &UI::StyleSheet::color));
  }
}
BENCHMARK(BM_LookupThatScans);

// The same key again and again: one scan, then the cache.
void BM_LookupFromTheCache(benchmark::State& state) {
  UI::StyleSheetRep rep(UI::FONT_REGION_LATIN);
  BuildGameStyleSheet(rep);
  const std::vector<std::string> classes = {"button-dark", "main-menu", ":hover"};
  const std::type_info& type = UI::GetWidgetType(UI::WidgetClass::TextView);
  for (auto _ : state) {
    benchmark::DoNotOptimize(rep.GetBestClassRuleValue(classes, type, &UI::StyleSheet::color));
  }
  state.counters["scans"] = static_cast<double>(rep.NumRuleScans());
}
BENCHMARK(BM_LookupFromTheCache);

}  // namespace
