// UI text on the offscreen context of a 1024 by 768 window, with the built game
// folder's fonts and programs:
// - a frame of 2,000 strings of 20 characters, each laid out and drawn through
//   UIRenderer::DrawText (glFinish ends the frame), with the draw calls per string
//   (the glyph runs) and the atlas uploads made during the timed frames;
// - the layout alone of the same strings, without GL;
// - the first use of a new font size: loading the face at that size and drawing
//   a first string, which rasterises its glyphs into a new atlas.
//
//   build/release/bench/ui_text_bench

#include "game/engine/glcontext.h"
#include "game/engine/programmanager.h"
#include "lib/renderer/uirenderer/fontmanager.h"
#include "lib/renderer/uirenderer/uirenderer.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

const char kFont[] = "Lato-Regular.ttf";
const CVec4f kWhite(1.0f, 1.0f, 1.0f, 1.0f);

// The window, its context, the program list and a UI renderer, made on first use
// and released at exit.
class BenchUi {
 public:
  BenchUi() {
    // Made first, so that it goes after this object at exit.
    UI::CFontManager::GetInstance();
    if (chdir(VANDRELLE_GENERATED_GAME_DIR) != 0) std::abort();
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    engine::GLContextImpl& context = engine::GLContext::GetInstance();
    context.Init();
    context.SetVideoMode("ui_text_bench", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1024, 768, false, 4, false);
    engine::ProgramManager::GetInstance().Init("res/shaders/", "res/shaders/shaders.txt");
    m_renderer = std::make_unique<UIRenderer>();
  }
  ~BenchUi() {
    m_renderer.reset();
    UI::CFontManager::GetInstance().Clear();
    engine::ProgramManager::GetInstance().Clear();
    engine::GLContext::GetInstance().Release();
  }

  UIRenderer& GetRenderer() { return *m_renderer; }

 private:
  std::unique_ptr<UIRenderer> m_renderer;
};

UIRenderer& Renderer() {
  static BenchUi ui;
  return ui.GetRenderer();
}

// 2,000 different strings of 20 characters from letters, digits and punctuation.
std::vector<std::string> MakeStrings() {
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 .,:;-+()%";
  std::vector<std::string> strings(2000);
  for (std::size_t i = 0; i < strings.size(); ++i) {
    for (std::size_t c = 0; c < 20; ++c) strings[i] += alphabet[(i * 7 + c * 13 + c * c) % alphabet.size()];
  }
  return strings;
}

void BM_TextFrame(benchmark::State& state) {
  UIRenderer& renderer = Renderer();
  UI::TextureFont* font = UI::CFontManager::GetInstance().GetFont(kFont, static_cast<int>(state.range(0)));
  const std::vector<std::string> strings = MakeStrings();
  auto frame = [&](long* runs) {
    renderer.Clear();
    renderer.Prepare(UI::CRect(0, 0, 1024, 768), 768);
    for (std::size_t i = 0; i < strings.size(); ++i) {
      renderer.DrawText(strings[i], static_cast<int>(i % 8) * 128, static_cast<int>(i / 8) * 3, font, kWhite);
      *runs += static_cast<long>(renderer.GetTextRenderer().GetBatch().GetRuns().size());
    }
    renderer.Finish();
    glFinish();
  };
  long runs = 0;
  frame(&runs);  // every glyph's first use
  const int uploads = font->GetAtlas().GetUploadCount();
  runs = 0;
  for (auto _ : state) frame(&runs);
  state.counters["draws/string"] =
      static_cast<double>(runs) / static_cast<double>(state.iterations() * static_cast<long>(strings.size()));
  state.counters["uploads"] = font->GetAtlas().GetUploadCount() - uploads;
  state.counters["pages"] = font->GetAtlas().GetPageCount();
  state.SetItemsProcessed(state.iterations() * static_cast<long>(strings.size()));
}
BENCHMARK(BM_TextFrame)->Arg(12)->Arg(24)->Unit(benchmark::kMillisecond);

// The same 2,000 strings laid out into a glyph batch without drawing: the CPU
// share of a frame.
void BM_TextLayout(benchmark::State& state) {
  Renderer();
  UI::TextureFont* font = UI::CFontManager::GetInstance().GetFont(kFont, 12);
  const std::vector<std::string> strings = MakeStrings();
  GlyphBatch batch;
  for (const std::string& text : strings) font->Render(text, CVec2f(), batch);
  for (auto _ : state) {
    for (const std::string& text : strings) {
      batch.Clear();
      benchmark::DoNotOptimize(font->Render(text, CVec2f(), batch));
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(strings.size()));
}
BENCHMARK(BM_TextLayout)->Unit(benchmark::kMillisecond);

void BM_FirstUseOfAFontSize(benchmark::State& state) {
  UIRenderer& renderer = Renderer();
  int size = 10;
  for (auto _ : state) {
    UI::TextureFont* font = UI::CFontManager::GetInstance().GetFont(kFont, size);
    renderer.DrawText("The quick brown fox jumps over the lazy dog 0123456789", 0, 0, font, kWhite);
    glFinish();
    state.PauseTiming();
    UI::CFontManager::GetInstance().Clear();
    size = size >= 40 ? 10 : size + 1;
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FirstUseOfAFontSize)->Unit(benchmark::kMicrosecond);

}  // namespace
