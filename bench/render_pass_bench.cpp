// The render passes at the tool's window size, 1024 by 768, on the offscreen
// context, each iteration ending with glFinish so that the GPU work counts:
// - the shadow depth pass, the SSAO pass and the HDR post-process of a small
//   scene (a floor and a box), and its main pass for comparison;
// - a 4-sample screenshot with its depth file against the bare work it contains:
//   the same render into the window's 4-sample framebuffer, glReadPixels of
//   colour and depth, and a plain write of as many bytes.
//
//   build/release/bench/render_pass_bench

#include "game/engine/glcontext.h"
#include "game/engine/hdrhelper.h"
#include "game/engine/lighthelper.h"
#include "game/engine/programmanager.h"
#include "game/engine/renderhelper.h"
#include "game/engine/shadowmap.h"
#include "game/engine/ssaohelper.h"
#include "lib/gl/util/screenshot_util.h"
#include "lib/renderer/texturemanager.h"

#include "test_scene.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

namespace fs = std::filesystem;

// The window, a game folder of the build's shaders and textures as the working
// directory, the helpers and the scene; made on first use, gone at exit.
class Bench {
 public:
  Bench() : m_folder(fs::temp_directory_path() / ("render_pass_bench_" + std::to_string(getpid()))) {
    fs::create_directories(m_folder / "res");
    for (const char* source : {VANDRELLE_GAME_DIR, VANDRELLE_GENERATED_GAME_DIR}) {
      fs::copy(fs::path(source) / "res", m_folder / "res",
               fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
    fs::current_path(m_folder);
    // The shader cache is made before the bench, so it goes after the bench's programs.
    engine::GetShaderManager();
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    engine::GLContextImpl& context = engine::GLContext::GetInstance();
    context.Init();
    context.SetVideoMode("render_pass_bench", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, kWidth, kHeight, false,
                         4, false);
    engine::ProgramManager::GetInstance().Init("res/shaders/", "res/shaders/shaders.txt");
    m_light.lightDir = render_pass_test::TestScene::LightDir();
    m_light.lightTex0 = "env/shadow.hdr";
    m_light.lightTex1 = "env/sun.hdr";
    m_light.lightScale = 2.4f;
    m_textures = std::make_unique<TextureManager>();
    m_lightHelper = std::make_unique<engine::LightHelper>(m_textures.get(), &m_light);
    m_hdr = std::make_unique<engine::CHdrHelper>();
    m_shadow = std::make_unique<engine::ShadowMap>();
    m_ssao = std::make_unique<engine::SsaoHelper>(nullptr);
    m_hdr->ChangeSize(kWidth, kHeight);
    m_shadow->ChangeSize(kWidth, kHeight, 1);
    m_ssao->ChangeSize(kWidth, kHeight);
    m_scene = std::make_unique<render_pass_test::TestScene>();
    glViewport(0, 0, kWidth, kHeight);
  }
  ~Bench() {
    m_scene.reset();
    m_ssao.reset();
    m_shadow.reset();
    m_hdr.reset();
    m_lightHelper.reset();
    m_textures.reset();
    engine::ProgramManager::GetInstance().Clear();
    engine::GLContext::GetInstance().Release();
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(m_folder);
  }

  engine::RenderHelper Helper(const CCamera& camera) {
    return engine::RenderHelper(camera, m_lightHelper.get(), &m_fogColor, m_hdr.get(), m_shadow.get(), m_ssao.get());
  }

  void ShadowPass(const CCamera& view) {
    CVec3f corners[8];
    const CVec2f nearFar = CalcFrustumCorners(CVec3f(-50, -50, 0), CVec3f(50, 50, 50), 0.0f, view.near, view.view,
                                              view.fovy, view.width, view.height, corners);
    CCamera lightCamera = view;
    m_shadow->Prepare(lightCamera, m_light, corners, nearFar.x, nearFar.y, true, view);
    m_scene->DrawDepthPass(Helper(lightCamera));
    m_shadow->End();
  }
  void SsaoPass(const CCamera& view) {
    m_ssao->Prepare(view.near, view.far);
    m_scene->DrawSsaoPass(Helper(view));
    m_ssao->Finish(view.fovy);
  }
  void MainPass(const CCamera& view) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    m_scene->DrawMainPass(Helper(view));
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
  }

  void HdrPass(const CCamera&) { m_hdr->DoPostProcess(true, true); }
  const fs::path& Folder() const { return m_folder; }

 private:
  fs::path m_folder;
  engine::LightSettings m_light;
  CVec3f m_fogColor{0.5f, 0.5f, 0.5f};
  std::unique_ptr<TextureManager> m_textures;
  std::unique_ptr<engine::LightHelper> m_lightHelper;
  std::unique_ptr<engine::CHdrHelper> m_hdr;
  std::unique_ptr<engine::ShadowMap> m_shadow;
  std::unique_ptr<engine::SsaoHelper> m_ssao;
  std::unique_ptr<render_pass_test::TestScene> m_scene;
};

Bench& GetBench() {
  static Bench bench;
  return bench;
}

const CCamera& View() {
  static const CCamera view = render_pass_test::TestScene::MakeCamera(kWidth, kHeight);
  return view;
}

// One pass per iteration; the passes the measured one reads are drawn once first.
void BM_Pass(benchmark::State& state, void (Bench::*pass)(const CCamera&)) {
  Bench& bench = GetBench();
  bench.ShadowPass(View());
  bench.SsaoPass(View());
  bench.MainPass(View());
  for (auto _ : state) {
    (bench.*pass)(View());
    glFinish();
  }
  glDisable(GL_SCISSOR_TEST);
}
BENCHMARK_CAPTURE(BM_Pass, shadow, &Bench::ShadowPass)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Pass, ssao, &Bench::SsaoPass)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Pass, main, &Bench::MainPass)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Pass, hdr, &Bench::HdrPass)->Unit(benchmark::kMillisecond);

// The frame of the shots: shadow, SSAO and main pass.
void RenderShot() {
  Bench& bench = GetBench();
  bench.ShadowPass(View());
  bench.SsaoPass(View());
  bench.MainPass(View());
  glDisable(GL_SCISSOR_TEST);
}

void BM_Screenshot4SamplesWithDepth(benchmark::State& state) {
  const std::string folder = GetBench().Folder().string() + "/shots/";
  // The shot's "wrote ..." lines go nowhere.
  std::ostringstream lines;
  std::streambuf* out = std::cout.rdbuf(lines.rdbuf());
  for (auto _ : state) {
    screenshot_util::Screenshot(kWidth, kHeight, 4, false, false, false, true, View().near, View().far, folder, "shot",
                                true, false, RenderShot, {});
    glFinish();
  }
  std::cout.rdbuf(out);
}
BENCHMARK(BM_Screenshot4SamplesWithDepth)->Unit(benchmark::kMillisecond);

void WritePlain(const std::string& path, const void* bytes, std::size_t count) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  std::fwrite(bytes, 1, count, file);
  std::fclose(file);
}

// The same render, read back and written without the shot's own targets,
// resolve, depth conversion or file formats.
void BM_BareRenderReadAndWrite(benchmark::State& state) {
  const std::string folder = GetBench().Folder().string() + "/";
  std::vector<unsigned char> colour(static_cast<std::size_t>(kWidth) * kHeight * 3);
  std::vector<float> depth(static_cast<std::size_t>(kWidth) * kHeight);
  for (auto _ : state) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, kWidth, kHeight);
    RenderShot();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWidth, kHeight, GL_BGR, GL_UNSIGNED_BYTE, colour.data());
    glReadPixels(0, 0, kWidth, kHeight, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // As many bytes as the shot writes: 3 a pixel of colour, 2 of depth.
    WritePlain(folder + "plain.bin", colour.data(), colour.size());
    WritePlain(folder + "plain_depth.bin", depth.data(), depth.size() * 2);
  }
}
BENCHMARK(BM_BareRenderReadAndWrite)->Unit(benchmark::kMillisecond);

}  // namespace
