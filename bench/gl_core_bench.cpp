// The GL core's hot paths on the offscreen context of a 1024 by 768 window:
// - a cached uniform lookup of engine::Program against asking GL
//   (glGetUniformLocation) for the same name;
// - StreamingVbo batches of 4, 28 and 1,000 vertices (position and colour, as the
//   UI draws them) in both modes, as vertices per second, with the heap
//   allocations made per batch (operator new is counted).
//
//   build/release/bench/gl_core_bench

#include "game/engine/glcontext.h"
#include "game/engine/program.h"
#include "game/engine/streamingvbo.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

namespace {

std::atomic<long> g_allocations{0};

}  // namespace

// The counting operator new below is malloc and its operator delete free: GCC
// cannot see that the two replace each other and warns wherever they meet.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
  ++g_allocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

const char* const kVertexSource =
    "#version 150 core\n"
    "in vec2 attrPosition;\n"
    "in vec4 attrColor;\n"
    "out vec4 color;\n"
    "void main() { color = attrColor; gl_Position = vec4(attrPosition, 0.0, 1.0); }\n";

const char* const kFragmentSource =
    "#version 150 core\n"
    "uniform vec4 tint;\n"
    "uniform float alpha;\n"
    "in vec4 color;\n"
    "out vec4 fragColor;\n"
    "void main() { fragColor = color * tint * alpha; }\n";

// The window, its context and the program, made on first use and released at exit.
class BenchGL {
 public:
  BenchGL() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    engine::GLContextImpl& context = engine::GLContext::GetInstance();
    context.Init();
    context.SetVideoMode("gl_core_bench", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1024, 768, false, 4, false);
    GL::ShaderPtr vertex = GL::CreateShader(GL_VERTEX_SHADER);
    GL::CompileShader(*vertex, kVertexSource);
    GL::ShaderPtr fragment = GL::CreateShader(GL_FRAGMENT_SHADER);
    GL::CompileShader(*fragment, kFragmentSource);
    GL::ProgramPtr linked = GL::CreateProgram({vertex, fragment});
    GL::LinkProgram(*linked);
    m_program = std::make_unique<engine::Program>(linked);
  }
  ~BenchGL() {
    m_program.reset();
    engine::GLContext::GetInstance().Release();
  }

  engine::Program& GetProgram() { return *m_program; }

 private:
  std::unique_ptr<engine::Program> m_program;
};

engine::Program& BenchProgram() {
  static BenchGL gl;
  return gl.GetProgram();
}

const char kTint[] = "tint";

void BM_CachedUniformLookup(benchmark::State& state) {
  engine::Program& program = BenchProgram();
  program.GetUniformLocation(kTint);
  for (auto _ : state) benchmark::DoNotOptimize(program.GetUniformLocation(kTint));
}
BENCHMARK(BM_CachedUniformLookup);

void BM_GLGetUniformLocation(benchmark::State& state) {
  const GLuint id = BenchProgram().GetId();
  for (auto _ : state) benchmark::DoNotOptimize(glGetUniformLocation(id, kTint));
}
BENCHMARK(BM_GLGetUniformLocation);

struct Vertex {
  float x, y;
  float r, g, b, a;
};

// Arguments: mode (0 staging, 1 mapping), vertices per batch.
void BM_StreamingVbo(benchmark::State& state) {
  engine::Program& program = BenchProgram();
  const auto mode = state.range(0) == 0 ? StreamingVbo::Mode::STAGING : StreamingVbo::Mode::MAPPING;
  const int count = static_cast<int>(state.range(1));
  StreamingVbo vbo(16384, {{program.GetAttribLocation("attrPosition"), 2}, {program.GetAttribLocation("attrColor"), 4}},
                   mode);
  // Small triangles in a small viewport: the batches, not the pixels, are measured.
  std::vector<Vertex> vertices(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    vertices[static_cast<std::size_t>(i)] = {-1.0f + 0.01f * float(i % 3), -1.0f + 0.01f * float(i % 2), 1, 1, 1, 1};
  }
  glViewport(0, 0, 16, 16);
  glUseProgram(program.GetId());
  const long allocationsBefore = g_allocations;
  for (auto _ : state) vbo.StreamAndDraw(vertices.data(), count, GL_TRIANGLE_STRIP);
  const long allocations = g_allocations - allocationsBefore;
  glFinish();
  glUseProgram(0);
  glBindVertexArray(g_defaultVao);
  state.SetItemsProcessed(state.iterations() * count);
  state.counters["allocs/batch"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
  state.SetLabel(mode == StreamingVbo::Mode::STAGING ? "staging" : "mapping");
}
BENCHMARK(BM_StreamingVbo)->ArgsProduct({{0, 1}, {4, 28, 1000}});

}  // namespace
