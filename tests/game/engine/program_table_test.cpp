// The program table and the build step that turns it into the game folder's
// program list: every listed program links, and the generated files are what
// the templates and defines say.

#include "game/engine/programmanager.h"

#include "gl_test_support.h"
#include "test_support.h"

#include <boost/exception/get_error_info.hpp>
#include <boost/filesystem/operations.hpp>

#include <cstdlib>

namespace {

using engine::ProgramManager;
using test_support::GLTest;

class ProgramTableTest : public GLTest {
 protected:
  // ProgramManager is a singleton and would carry its programs into the next test. This body runs
  // before m_dir is destroyed and before GLTest's own destructor.
  ~ProgramTableTest() override { ProgramManager::GetInstance().Clear(); }

  // Runs the generator on the table text over the templates in the temporary
  // folder, writing into its "out/"; its exit status, its error text in *errors.
  int Generate(const std::string& table, std::string* errors) {
    test_support::WriteFile(m_dir / "table.txt", table);
    // The paths are quoted for the shell, so a temporary folder with spaces in its name works. The
    // order is table, template folder, output folder; stderr goes to a file because std::system
    // returns just a status.
    const std::string command = std::string("'") + VANDRELLE_SHADERGEN + "' '" + (m_dir / "table.txt") + "' '" +
                                m_dir.Path() + "' '" + (m_dir / "out") + "' 2> '" + (m_dir / "errors.txt") + "'";
    const int status = std::system(command.c_str());
    *errors = test_support::ReadFile(m_dir / "errors.txt");
    // A wait status rather than the plain exit code, so the callers compare it with 0 alone.
    return status;
  }

  test_support::TempDir m_dir;
};

TEST_F(ProgramTableTest, EveryProgramOfTheGameTableLinks) {
  test_support::CopyFromGame(m_dir, {"res/shaders"});
  const std::string folder = m_dir / "res/shaders/";
  ProgramManager::GetInstance().Init(folder, folder + "shaders.txt");
  // Init reads the list without linking; GetProgram compiles and links on the first request. The
  // list is parsed here a second time to request every name, and a failing program does not keep
  // the others from being tried.
  for (const auto& program : engine::ParseProgramList(test_support::ReadFile(folder + "shaders.txt"))) {
    EXPECT_NO_THROW(ProgramManager::GetInstance().GetProgram(program.first)) << program.first;
  }
}

TEST_F(ProgramTableTest, GeneratedFilesCarryTheDefinesAndTheTemplatesLineNumbers) {
  test_support::WriteFile(m_dir / "quad.vs",
                          "in vec2 attrPosition;\n"
                          "void main() { gl_Position = vec4(attrPosition, 0.0, 1.0); }\n");
  test_support::WriteFile(m_dir / "quad.fs",
                          "out vec4 fragColor;\n"
                          "vec4 Shade();\n"
                          "#ifdef TINTED\n"
                          "uniform vec4 tint;\n"
                          "void main() { fragColor = tint * Shade(); }\n"
                          "#else\n"
                          "void main() { fragColor = Shade(); }\n"
                          "#endif\n");
  test_support::WriteFile(m_dir / "broken.fs", "out vec4 fragColor;\n\nvoid main() { fragColor = missing; }\n");
  test_support::WriteFile(m_dir / "shade.fs", "#version 150 core\nvec4 Shade() { return vec4(1.0); }\n");
  std::string errors;
  ASSERT_EQ(Generate("# name\ttemplates\tlibraries\tdefines\n"
                     "plain\tquad.vs quad.fs\tshade.fs\n"
                     "tinted\tquad.vs quad.fs\tshade.fs\tTINTED OTHER\n"
                     "broken\tquad.vs broken.fs\n",
                     &errors),
            0)
      << errors;
  EXPECT_EQ(test_support::ReadFile(m_dir / "out/gen/tinted.vs"),
            "#version 150 core\n#define TINTED 1\n#define OTHER 1\n#line 0\n" +
                test_support::ReadFile(m_dir / "quad.vs"));

  // Init is given out/ as the shader folder, so the library has to be put there as well.
  test_support::WriteFile(m_dir / "out/shade.fs", test_support::ReadFile(m_dir / "shade.fs"));
  ProgramManager::GetInstance().Init(m_dir / "out/", m_dir / "out/shaders.txt");
  // One array for both lookups, static because Program caches a location under the address of its
  // name.
  static const char kTint[] = "tint";
  EXPECT_EQ(ProgramManager::GetInstance().GetProgram("plain")->GetUniformLocation(kTint), -1);
  EXPECT_GE(ProgramManager::GetInstance().GetProgram("tinted")->GetUniformLocation(kTint), 0);
  testing::internal::CaptureStderr();
  try {
    ProgramManager::GetInstance().GetProgram("broken");
    ADD_FAILURE() << "no exception";
  } catch (const GL::CompileException& e) {
    const std::string* log = boost::get_error_info<error_infos::gl::InfoLog>(e);
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(log->find("0:3("), 0u) << "the error is on the template's line 3: " << *log;
  }
  testing::internal::GetCapturedStderr();
}

TEST_F(ProgramTableTest, FaultyTableIsRefusedWithItsLineAndWritesNoList) {
  test_support::WriteFile(m_dir / "a.vs", "void main() {}\n");
  test_support::WriteFile(m_dir / "a.fs", "void main() {}\n");
  test_support::WriteFile(m_dir / "b.fs", "void main() {}\n");
  struct Case {
    const char* table;
    const char* error;
  };
  const Case cases[] = {
      {"# comment\np\ta.vs missing.fs\n", "table.txt:2: template missing.fs is not there"},
      {"p\ta.vs a.fs\np\ta.vs a.fs\n", "table.txt:2: program p is listed twice"},
      {"p\ta.fs b.fs\n", "table.txt:1: two templates of stage .fs"},
      {"p\ta.vs a.fs\t-\tNOT-A-NAME\n", "table.txt:1: define \"NOT-A-NAME\" is not a name"},
      {"p\n", "table.txt:1: a row has 2 to 4 TAB-separated fields"},
  };
  for (const Case& c : cases) {
    std::string errors;
    EXPECT_NE(Generate(c.table, &errors), 0) << c.table;
    EXPECT_NE(errors.find(c.error), std::string::npos) << errors;
    // The cases share one output folder, so a list written by one of them would also fail those
    // after it.
    EXPECT_FALSE(boost::filesystem::exists(m_dir / "out/shaders.txt")) << c.table;
  }
}

}  // namespace
