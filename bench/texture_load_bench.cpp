// Texture loading against the plain work it cannot avoid, on the offscreen
// context of a 1024 by 768 window:
// - a 1024 by 1024 RGBA TGA with a generated mip chain: uncompressed, its first
//   compressed load (driver compression and the cache file written), and its load
//   from the cache;
// - a 1024 by 1024 BC3 (DXT5) DDS with 11 levels.
// Each has a baseline: a plain read of the file it reads plus the bare GL upload
// of what it uploads. The driver's compression alone is measured apart.
//
//   build/release/bench/texture_load_bench

#include "game/engine/glcontext.h"
#include "game/globalsettings.h"
#include "lib/renderer/tex_load.h"
#include "lib/renderer/tex_util.h"
#include "texture_files.h"

#include <benchmark/benchmark.h>

#include <boost/filesystem/operations.hpp>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kSize = 1024;
constexpr int kLevels = 11;
const char* const kTga = "res/textures/bench.tga";
const char* const kDds = "res/textures/bench.dds";
const char* const kCache = "cache/res/textures/bench.tga.compressed.mm";

std::string ReadWholeFile(const std::string& name) {
  std::FILE* file = std::fopen(name.c_str(), "rb");
  std::string bytes;
  if (file == nullptr) return bytes;
  char buffer[1 << 16];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, got);
  std::fclose(file);
  return bytes;
}

void WriteWholeFile(const std::string& name, const std::string& bytes) {
  boost::filesystem::create_directories(boost::filesystem::path(name).parent_path());
  std::FILE* file = std::fopen(name.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

// A picture that compresses like a real one: smooth gradients with some detail.
std::vector<unsigned char> Picture(int size) {
  std::vector<unsigned char> rgba;
  rgba.reserve(static_cast<std::size_t>(size) * size * 4);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      rgba.push_back(static_cast<unsigned char>(x * 255 / size));
      rgba.push_back(static_cast<unsigned char>(y * 255 / size));
      rgba.push_back(static_cast<unsigned char>(((x / 16 + y / 16) % 2) * 120 + (x ^ y) % 64));
      rgba.push_back(static_cast<unsigned char>(255 - (x + y) * 255 / (2 * size)));
    }
  }
  return rgba;
}

// The working directory with the two files, the context, and their clean-up.
class BenchFiles {
 public:
  BenchFiles() {
    m_folder = (boost::filesystem::temp_directory_path() / "texture-bench-XXXXXX").string();
    if (mkdtemp(&m_folder[0]) == nullptr) throw std::runtime_error("cannot make a folder below " + m_folder);
    boost::filesystem::current_path(m_folder);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    engine::GLContextImpl& context = engine::GLContext::GetInstance();
    context.Init();
    context.SetVideoMode("texture_load_bench", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1024, 768, false, 4,
                         false);
    tex_load::SetCachePath("cache/");
    GetAppConfig().useTextureScaleDown = false;

    const std::vector<unsigned char> picture = Picture(kSize);
    WriteWholeFile(kTga, test_support::TgaBytes(kSize, kSize, 4, picture));
    // The DDS levels as the driver compresses the halvings of the picture.
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, kSize, kSize, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 picture.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    std::vector<std::string> levels;
    for (int level = 0; level < kLevels; ++level) {
      GLint size = 0;
      glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_COMPRESSED_IMAGE_SIZE, &size);
      std::string bytes(static_cast<std::size_t>(size), '\0');
      glGetCompressedTexImage(GL_TEXTURE_2D, level, &bytes[0]);
      levels.push_back(bytes);
    }
    glDeleteTextures(1, &id);
    WriteWholeFile(kDds, test_support::DdsBytes(test_support::DdsFourCC("DXT5"), kSize, kSize, kLevels, levels));
  }
  ~BenchFiles() {
    engine::GLContext::GetInstance().Release();
    boost::filesystem::current_path("/");
    boost::filesystem::remove_all(m_folder);
  }

 private:
  std::string m_folder;
};

BenchFiles& Files() {
  static BenchFiles files;
  return files;
}

void LoadAndRelease(benchmark::State& state, const char* name, bool compression, bool dropCache) {
  Files();
  GetAppConfig().useTextureCompression = compression;
  const engine::TextureDesc desc = engine::MakeTextureDesc(name, true);
  tex_util::Load(nullptr, desc).Release();  // warm: files in the page cache, the cache file written
  for (auto _ : state) {
    if (dropCache) {
      state.PauseTiming();
      boost::filesystem::remove(kCache);
      state.ResumeTiming();
    }
    const Texture texture = tex_util::Load(nullptr, desc);
    glFinish();
    state.PauseTiming();
    texture.Release();
    state.ResumeTiming();
  }
}

// Read the TGA and upload its pixels (after its 18-byte header) with generated levels.
void ReadAndUploadTga(benchmark::State& state, GLenum internalFormat) {
  Files();
  for (auto _ : state) {
    const std::string bytes = ReadWholeFile(kTga);
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, kSize, kSize, 0, GL_BGRA, GL_UNSIGNED_BYTE, bytes.data() + 18);
    glGenerateMipmap(GL_TEXTURE_2D);
    glFinish();
    state.PauseTiming();
    glDeleteTextures(1, &id);
    state.ResumeTiming();
  }
}

// Read a file of compressed levels and upload them as they lie in it.
void ReadAndUploadLevels(benchmark::State& state, const char* name, std::size_t headerBytes, bool sizeFields) {
  Files();
  GetAppConfig().useTextureCompression = true;
  tex_util::Load(nullptr, engine::MakeTextureDesc("bench.tga", true)).Release();  // the cache file exists
  for (auto _ : state) {
    const std::string bytes = ReadWholeFile(name);
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    std::size_t at = headerBytes;
    for (int level = 0; level < kLevels; ++level) {
      const int w = std::max(kSize >> level, 1);
      const int blocks = (w + 3) / 4;
      const GLsizei size = blocks * blocks * 16;
      if (sizeFields) at += 4;
      glCompressedTexImage2D(GL_TEXTURE_2D, level, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, w, w, 0, size, bytes.data() + at);
      at += static_cast<std::size_t>(size);
    }
    glFinish();
    state.PauseTiming();
    glDeleteTextures(1, &id);
    state.ResumeTiming();
  }
}

void BM_TgaPlain(benchmark::State& state) { LoadAndRelease(state, "bench.tga", false, false); }
void BM_TgaPlainBaseline(benchmark::State& state) { ReadAndUploadTga(state, GL_RGBA8); }
void BM_TgaFirstCompressedLoad(benchmark::State& state) { LoadAndRelease(state, "bench.tga", true, true); }
void BM_DriverCompressionBaseline(benchmark::State& state) { ReadAndUploadTga(state, GL_COMPRESSED_RGBA); }
void BM_TgaFromCache(benchmark::State& state) { LoadAndRelease(state, "bench.tga", true, false); }
void BM_TgaFromCacheBaseline(benchmark::State& state) { ReadAndUploadLevels(state, kCache, 5 * 4, true); }
void BM_Dds(benchmark::State& state) { LoadAndRelease(state, "bench.dds", true, false); }
void BM_DdsBaseline(benchmark::State& state) { ReadAndUploadLevels(state, kDds, 128, false); }

}  // namespace

BENCHMARK(BM_TgaPlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TgaPlainBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TgaFirstCompressedLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DriverCompressionBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TgaFromCache)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TgaFromCacheBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dds)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DdsBaseline)->Unit(benchmark::kMillisecond);
