/*
 * Exercises the shader helpers from the file ending that picks a stage, through compiling and
 * linking, to the moment the GL objects are freed. The stage and info log checks are plain tests,
 * while those that create GL objects derive from GLTest. Failure tests capture stderr before the
 * call and then compare it with the data attached to the exception, so the printed report and the
 * exception have to agree. Shaders and programs are held by shared pointers, and the lifetime test
 * watches one through a weak pointer.
 */
#include "lib/gl/shader.h"

#include "gl_test_support.h"
#include "test_support.h"

#include <boost/exception/get_error_info.hpp>

#include <unistd.h>

namespace {

using test_support::GLTest;

TEST(ShaderTypeTest, EndingPicksTheStageInAnyCase) {
  EXPECT_EQ(GL::GetType("res/shaders/a.vs"), static_cast<GLenum>(GL_VERTEX_SHADER));
  EXPECT_EQ(GL::GetType("a.VS"), static_cast<GLenum>(GL_VERTEX_SHADER));
  EXPECT_EQ(GL::GetType("b.Gs"), static_cast<GLenum>(GL_GEOMETRY_SHADER));
  EXPECT_EQ(GL::GetType("c.fS"), static_cast<GLenum>(GL_FRAGMENT_SHADER));
  // EXPECT_DEATH matches only what the child writes to stderr, so dup2 sends stdout there too and
  // the assertion text is found on either stream. The comma expression runs in the child, which
  // leaves the parent's stdout alone.
  EXPECT_DEATH((dup2(2, 1), GL::GetType("d.vert")), "Assertion `false && \"Unknown shader extension!\"' failed.");
}

TEST(InfoLogTest, EmptyLogsAndDriverSuccessTextsAreNotWorthPrinting) {
  const char* const quiet[] = {
      "",
      "No errors.",
      "No errors. And then some more text",
      "Vertex shader was successfully compiled to run on hardware.",
      "Fragment shader(s) linked, vertex shader(s) linked.",
      "Vertex shader(s) linked, fragment shader(s) linked, geometry shader(s) linked.",
  };
  for (const char* log : quiet) EXPECT_FALSE(GL::IsInfoLogWorthPrinting(log)) << log;
  EXPECT_TRUE(GL::IsInfoLogWorthPrinting("0:3(7): warning: `x' used uninitialized"));
  // One leading space is enough to make the text worth printing, whereas text after a known
  // message is not: the match is tied to the start of the log.
  EXPECT_TRUE(GL::IsInfoLogWorthPrinting(" No errors."));
}

class ShaderTest : public GLTest {
 protected:
  test_support::TempDir m_dir;
};

TEST_F(ShaderTest, CompileFailureCarriesTheInfoLogAndTheFileName) {
  test_support::WriteFile(m_dir / "broken.fs", "#version 150 core\nvoid main() { undeclared = 1.0; }\n");
  GL::ShaderPtr shader = GL::CreateShader(GL_FRAGMENT_SHADER);
  testing::internal::CaptureStderr();
  try {
    GL::CompileShaderFile(*shader, m_dir / "broken.fs");
    FAIL() << "no exception";
  } catch (const GL::CompileException& e) {
    // get_error_info gives a null pointer when the exception carries no such value, hence the
    // ASSERT before the pointer is read.
    const std::string* log = boost::get_error_info<error_infos::gl::InfoLog>(e);
    ASSERT_NE(log, nullptr);
    EXPECT_NE(log->find("undeclared"), std::string::npos) << *log;
    const std::string* file = boost::get_error_info<error_infos::io::FileName>(e);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(*file, m_dir / "broken.fs");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), *log + "\n" + (m_dir / "broken.fs") + "\n");
  }
}

TEST_F(ShaderTest, MissingFileRaisesOpenExceptionWithTheFileName) {
  GL::ShaderPtr shader = GL::CreateShader(GL_VERTEX_SHADER);
  testing::internal::CaptureStderr();
  try {
    GL::CompileShaderFile(*shader, m_dir / "missing.vs");
    FAIL() << "no exception";
  } catch (const io::OpenException& e) {
    const std::string* file = boost::get_error_info<error_infos::io::FileName>(e);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(*file, m_dir / "missing.vs");
  }
  // No source was read, so there is no info log and the file name is the whole report.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), (m_dir / "missing.vs") + "\n");
}

TEST_F(ShaderTest, WarningOfACompiledShaderIsPrintedWithItsPath) {
  // Mesa gives no log for a source found in its shader cache: the comment makes
  // this source new on every run.
  test_support::WriteFile(m_dir / "warns.fs",
                          "#version 150 core\n#extension GL_ARB_no_such_thing : warn\nout vec4 colour;\n"
                          "void main() { colour = vec4(1.0); }\n// " +
                              m_dir.Path() + "\n");
  GL::ShaderPtr shader = GL::CreateShader(GL_FRAGMENT_SHADER);
  testing::internal::CaptureStdout();
  GL::CompileShaderFile(*shader, m_dir / "warns.fs");
  const std::string out = testing::internal::GetCapturedStdout();
  // The shader object keeps its log until the next compile, so the text that was printed can be
  // fetched again for the comparison.
  const std::string log = GL::GetShaderInfoLog(*shader);
  // Without a warning there would be nothing to print and the comparison below would mean nothing,
  // so the test stops here with the reason.
  ASSERT_TRUE(GL::IsInfoLogWorthPrinting(log)) << "the driver gave no warning";
  EXPECT_EQ(out, "Info log for shader " + (m_dir / "warns.fs") + ":\n" + log + "\n\n");
}

TEST_F(ShaderTest, ProgramKeepsItsShadersAliveUntilItGoes) {
  GL::ShaderPtr vertex = GL::CreateShader(GL_VERTEX_SHADER);
  GL::CompileShader(*vertex, test_support::kPositionVertexSource);
  GL::ShaderPtr fragment = GL::CreateShader(GL_FRAGMENT_SHADER);
  GL::CompileShader(*fragment, test_support::kWhiteFragmentSource);
  const std::weak_ptr<const GLuint> weak = vertex;
  // The name is copied now because the pointer that holds it is reset before glIsShader needs it.
  const GLuint name = *vertex;
  GL::ProgramPtr program = GL::CreateProgram({vertex, fragment});
  GL::LinkProgram(*program);
  vertex.reset();
  fragment.reset();
  // Both local pointers are gone, so only the program can still be holding the shader.
  EXPECT_FALSE(weak.expired());
  program.reset();
  EXPECT_TRUE(weak.expired());
  // GL merely marks a deleted shader while it is attached to a program. GL_FALSE therefore shows
  // that the attachment has ended as well, not just that the pointer is gone.
  EXPECT_EQ(glIsShader(name), GL_FALSE);
}

TEST_F(ShaderTest, LinkFailureCarriesTheInfoLog) {
  // The two stages declare one uniform with two types.
  const char* const vertexSource =
      "#version 150 core\nuniform float clash;\nvoid main() { gl_Position = vec4(clash); }\n";
  // Each stage is valid by itself, so both compile and the clash appears only at link time, as a
  // LinkException and not a CompileException.
  const char* const fragmentSource =
      "#version 150 core\nuniform vec4 clash;\nout vec4 c;\nvoid main() { c = clash; }\n";
  testing::internal::CaptureStderr();
  try {
    test_support::BuildProgram(vertexSource, fragmentSource);
    FAIL() << "no exception";
  } catch (const GL::LinkException& e) {
    const std::string* log = boost::get_error_info<error_infos::gl::InfoLog>(e);
    ASSERT_NE(log, nullptr);
    EXPECT_NE(log->find("clash"), std::string::npos) << *log;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), *log + "\n");
  }
}

}  // namespace
