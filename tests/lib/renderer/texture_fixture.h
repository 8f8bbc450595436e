#pragma once
// The fixture of the texture tests: the test program's GL context, a fresh
// working directory with the texture folder "res/textures/" and the cache folder
// "cache/", and the settings record as it was, restored at the end.

#include "game/globalsettings.h"
#include "gl_test_support.h"
#include "lib/renderer/tex_load.h"
#include "lib/renderer/tex_util.h"
#include "test_support.h"
#include "texture_files.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace texture_test {

class TextureTest : public test_support::GLTest {
 protected:
  void SetUp() override {
    m_config = GetAppConfig();
    m_workingDir = std::make_unique<test_support::ScopedWorkingDir>(m_dir.Path());
    tex_load::SetCachePath("cache/");
  }
  void TearDown() override {
    tex_load::SetCachePath("userdata/texture_cache/");
    tex_load::SetCompressHdr(false);
    tex_load::SetCompressArrays(false);
    m_workingDir.reset();
    GetAppConfig() = m_config;
    GLTest::TearDown();
  }

 public:
  // A file below the working directory, or below the texture folder.
  void Write(const std::string& relative, const std::string& bytes) {
    test_support::WriteFile(m_dir / relative, bytes);
  }
  void WriteTexture(const std::string& name, const std::string& bytes) { Write("res/textures/" + name, bytes); }
  // The fallback image: 4 by 4, a flat normal.
  void WriteFallback() { WriteTexture("default_normal_map.tga", test_support::SolidTga(4, 4, {128, 128, 255})); }

 protected:
  // A level of the texture (RGBA bytes, bottom row first) and its parameters.
  static std::vector<unsigned char> ReadLevel(const Texture& texture, int level, GLenum face = 0);
  static GLint LevelParameter(const Texture& texture, int level, GLenum parameter, GLenum face = 0);
  static GLint TextureParameter(const Texture& texture, GLenum parameter);

  test_support::TempDir m_dir;

 private:
  AppConfig m_config;
  std::unique_ptr<test_support::ScopedWorkingDir> m_workingDir;
};

// The bytes GL makes of width by height texels of one RGBA colour compressed to
// format, level after level (each level halved), as a container holds them.
std::vector<std::string> CompressedLevels(GLenum format, int width, int height, int levels,
                                          const std::vector<unsigned char>& rgba);

// Runs f with standard output captured and returns what it printed.
template <class F>
std::string CaptureOutput(F&& f) {
  testing::internal::CaptureStdout();
  f();
  return testing::internal::GetCapturedStdout();
}

}  // namespace texture_test
