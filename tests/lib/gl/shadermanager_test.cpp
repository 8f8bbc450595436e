/*
 * Checks a cache that hands out shared shaders by file name but does not keep them alive itself.
 * The fixture writes two good sources into a temporary folder, and the tests rewrite files there
 * to see when a source is read again. A null file system is passed throughout, which means that
 * Reload sees no change unless it is forced.
 */
#include "lib/gl/shadermanager.h"

#include "gl_test_support.h"
#include "test_support.h"

#include <boost/exception/get_error_info.hpp>

namespace {

using test_support::GLTest;

class ShaderManagerTest : public GLTest {
 protected:
  ShaderManagerTest() {
    test_support::WriteFile(m_dir / "a.fs", test_support::kWhiteFragmentSource);
    // Both files hold the same text, so when they yield different shaders it is the name that
    // tells them apart.
    test_support::WriteFile(m_dir / "b.fs", test_support::kWhiteFragmentSource);
  }
  // A destructor's body runs before members and base are torn down, so the cache is emptied while
  // the GLTest part still exists.
  ~ShaderManagerTest() override { m_manager.Destroy(); }

  static GLint CompileStatus(GLuint shader) {
    GLint status = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    return status;
  }

  test_support::TempDir m_dir;
  GL::CShaderManager m_manager;
};

TEST_F(ShaderManagerTest, NameIsCompiledOnceWhileHeldAndAgainAfterTheLastHolderWent) {
  GL::ShaderPtr first = m_manager.GetShader(nullptr, m_dir / "a.fs");
  GL::ShaderPtr again = m_manager.GetShader(nullptr, m_dir / "a.fs");
  EXPECT_EQ(first, again);
  EXPECT_NE(m_manager.GetShader(nullptr, m_dir / "b.fs"), first);

  const std::weak_ptr<const GLuint> weak = first;
  first.reset();
  again.reset();
  EXPECT_TRUE(weak.expired()) << "the cache holds no shader itself";
  GL::ShaderPtr recompiled = m_manager.GetShader(nullptr, m_dir / "a.fs");
  EXPECT_EQ(CompileStatus(*recompiled), GL_TRUE);
}

TEST_F(ShaderManagerTest, FailedCompileLeavesNothingAliveAndTheNextRequestTriesAgain) {
  test_support::WriteFile(m_dir / "c.fs", "#version 150 core\nvoid main() { nonsense; }\n");
  testing::internal::CaptureStderr();
  EXPECT_THROW(m_manager.GetShader(nullptr, m_dir / "c.fs"), GL::CompileException);
  // Ends the capture and drops the text; a second capture cannot start while one is running.
  testing::internal::GetCapturedStderr();
  test_support::WriteFile(m_dir / "c.fs", test_support::kWhiteFragmentSource);
  EXPECT_EQ(CompileStatus(*m_manager.GetShader(nullptr, m_dir / "c.fs")), GL_TRUE);
}

TEST_F(ShaderManagerTest, ReloadRecompilesLiveShadersInPlaceOnlyWhenForced) {
  GL::ShaderPtr held = m_manager.GetShader(nullptr, m_dir / "a.fs");
  // The returned pointer is a temporary that ends with this statement, so the reloads below also
  // meet an entry whose shader is gone.
  m_manager.GetShader(nullptr, m_dir / "b.fs");  // dies at once
  test_support::WriteFile(m_dir / "a.fs", "#version 150 core\nvoid main() { broken; }\n");
  EXPECT_FALSE(m_manager.Reload(nullptr, false)) << "without a file system the path never changes";
  EXPECT_EQ(CompileStatus(*held), GL_TRUE);

  testing::internal::CaptureStderr();
  EXPECT_THROW(m_manager.Reload(nullptr, true), GL::CompileException);
  testing::internal::GetCapturedStderr();
  // The held pointer was not replaced, yet its status changed, so holders see a reload without
  // asking for the shader again.
  EXPECT_EQ(CompileStatus(*held), GL_FALSE) << "the same shader object took the new source";

  test_support::WriteFile(m_dir / "a.fs", test_support::kWhiteFragmentSource);
  EXPECT_TRUE(m_manager.Reload(nullptr, true));
  EXPECT_EQ(CompileStatus(*held), GL_TRUE);
}

TEST_F(ShaderManagerTest, DestroyNamesTheShadersStillHeldAndEmptiesTheCache) {
  GL::ShaderPtr held = m_manager.GetShader(nullptr, m_dir / "a.fs");
  // A second holder makes the expected count 2, which also shows that the cache adds none of its
  // own.
  GL::ShaderPtr second = held;
  testing::internal::CaptureStderr();
  m_manager.Destroy();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "CShaderManager::Destroy: Shader `" + (m_dir / "a.fs") + "' still referenced! (use_count = 2)\n");
  // The old shader is still held, so a new one cannot reuse its address and the comparison is
  // meaningful.
  EXPECT_NE(m_manager.GetShader(nullptr, m_dir / "a.fs"), held) << "the cache forgot it";
}

}  // namespace
