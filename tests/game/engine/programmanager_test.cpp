/*
 * Checks how the program list is read and how programs come into being from it. ParseProgramList
 * turns text into names with their shader files; Init takes in such a list, and GetProgram
 * compiles and links an entry when it is first asked for. The fixture writes shaders and lists
 * into a temporary folder, so a case can change a file and see when the manager reads it again.
 * The manager is a singleton, so the destructor clears it for the next test.
 */
#include "game/engine/programmanager.h"

#include "gl_test_support.h"
#include "test_support.h"

#include <boost/exception/get_error_info.hpp>

#include <unistd.h>

namespace {

using engine::ProgramManager;
using test_support::GLTest;

const char* const kFragmentSource =
    "#version 150 core\n"
    "uniform vec4 tint;\n"
    "out vec4 fragColor;\n"
    "void main() { fragColor = tint; }\n";

TEST(ProgramListTest, SkipsCommentsAndBlankLinesAndSplitsAtRunsOfTabs) {
  // Tabs alone separate the fields, which lets "my shader.vs" keep its space, while spaces and
  // carriage returns at the ends of a line are trimmed. A line of nothing but spaces counts as
  // blank, and the last line needs no newline.
  const auto programs = engine::ParseProgramList(
      "# the list\r\n"
      "\n"
      "   \n"
      "flat\tflat.vs\t\tflat.fs\r\n"
      "  spaced\tmy shader.vs\tlib.fs  \n"
      "tail\ttail.gs");
  ASSERT_EQ(programs.size(), 3u);
  EXPECT_EQ(programs[0].first, "flat");
  EXPECT_EQ(programs[0].second, (std::vector<std::string>{"flat.vs", "flat.fs"}));
  EXPECT_EQ(programs[1].first, "spaced");
  EXPECT_EQ(programs[1].second, (std::vector<std::string>{"my shader.vs", "lib.fs"}));
  EXPECT_EQ(programs[2].second, (std::vector<std::string>{"tail.gs"}));
}

TEST(ProgramListTest, LineOfOneFieldEndsTheProgram) {
  // The line has spaces but no tab, so it is a single field and fails the assertion.
  EXPECT_DEATH((dup2(2, 1), engine::ParseProgramList("flat flat.vs flat.fs\n")),
               "Assertion `distance\\(tokens.begin\\(\\), tokens.end\\(\\)\\) >= 2' failed.");
}

class ProgramManagerTest : public GLTest {
 protected:
  ProgramManagerTest() {
    test_support::WriteFile(m_dir / "flat.vs", test_support::kPositionVertexSource);
    test_support::WriteFile(m_dir / "flat.fs", kFragmentSource);
  }
  ~ProgramManagerTest() override { ProgramManager::GetInstance().Clear(); }

  // Writes the list and reads it with the temporary folder as the shader folder.
  void Init(const std::string& list) {
    test_support::WriteFile(m_dir / "shaders.txt", list);
    ProgramManager::GetInstance().Init(m_dir.Path(), m_dir / "shaders.txt");
  }

  static std::vector<GLuint> AttachedShaders(GLuint program) {
    // The programs compared here have two shaders, so four slots are enough; count tells how many
    // GL filled in.
    GLuint shaders[4] = {0, 0, 0, 0};
    GLsizei count = 0;
    glGetAttachedShaders(program, 4, &count, shaders);
    return std::vector<GLuint>(shaders, shaders + count);
  }

  test_support::TempDir m_dir;
};

TEST_F(ProgramManagerTest, ProgramIsLinkedOnFirstUseOnceAndShadersAreShared) {
  Init("flat\tflat.vs\tflat.fs\nother\tflat.vs\tflat.fs\n");
  engine::Program* flat = ProgramManager::GetInstance().GetProgram("flat");
  EXPECT_EQ(ProgramManager::GetInstance().GetProgram("flat"), flat);
  GLint linked = GL_FALSE;
  glGetProgramiv(flat->GetId(), GL_LINK_STATUS, &linked);
  EXPECT_EQ(linked, GL_TRUE);
  engine::Program* other = ProgramManager::GetInstance().GetProgram("other");
  EXPECT_NE(other->GetId(), flat->GetId());
  // Equal names mean that both programs hold the same shader objects, not two compiled copies of
  // the same files.
  EXPECT_EQ(AttachedShaders(other->GetId()), AttachedShaders(flat->GetId()));
}

TEST_F(ProgramManagerTest, EveryPositionAttributeIsBoundToLocationZero) {
  const char* const names[] = {"attrPosition", "attrPosAmbient", "attrPositionIdx", "attrPosAlpha"};
  std::string list;
  for (const char* name : names) {
    // attrFirst is declared ahead of the position attribute, so location 0 can't be left to the
    // linker's own choice; it has to be bound before linking.
    test_support::WriteFile(m_dir / (std::string(name) + ".vs"),
                            std::string("#version 150 core\nin vec4 attrFirst;\nin vec4 ") + name +
                                ";\nvoid main() { gl_Position = attrFirst + " + name + "; }\n");
    list += std::string(name) + "\t" + name + ".vs\tflat.fs\n";
  }
  Init(list);
  for (const char* name : names) {
    EXPECT_EQ(ProgramManager::GetInstance().GetProgram(name)->GetAttribLocation(name), 0) << name;
  }
}

TEST_F(ProgramManagerTest, MissingListFileRaisesOpenExceptionWithItsName) {
  try {
    // Init opens the list itself, so the failure comes here and not at the first GetProgram.
    ProgramManager::GetInstance().Init(m_dir.Path(), m_dir / "none.txt");
    FAIL() << "no exception";
  } catch (const io::OpenException& e) {
    const std::string* file = boost::get_error_info<error_infos::io::FileName>(e);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(*file, m_dir / "none.txt");
  }
}

TEST_F(ProgramManagerTest, LinkFailureNamesTheProgramAndTheNextRequestTriesAgain) {
  // tint is a vec4 in flat.fs.
  test_support::WriteFile(m_dir / "clash.vs",
                          "#version 150 core\nuniform float tint;\nvoid main() { gl_Position = vec4(tint); }\n");
  Init("broken\tclash.vs\tflat.fs\n");
  testing::internal::CaptureStderr();
  try {
    ProgramManager::GetInstance().GetProgram("broken");
    FAIL() << "no exception";
  } catch (const GL::LinkException& e) {
    const std::string* name = boost::get_error_info<error_infos::io::FileName>(e);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(*name, "broken");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("\nbroken\n"), std::string::npos);
  }
  test_support::WriteFile(m_dir / "clash.vs", test_support::kPositionVertexSource);
  // The failed attempt must leave neither a program nor the old shader behind: clash.vs is read
  // again, and its new text links.
  EXPECT_NE(ProgramManager::GetInstance().GetProgram("broken"), nullptr);
}

TEST_F(ProgramManagerTest, ForcedReloadRelinksEveryProgramAndClearsItsCaches) {
  // The fixture writes no none.fs. Nothing asks for the program "unused", so neither Init nor the
  // reload below may fail over its files.
  Init("flat\tflat.vs\tflat.fs\nunused\tflat.vs\tnone.fs\n");
  engine::Program* flat = ProgramManager::GetInstance().GetProgram("flat");
  static const char kBrightness[] = "brightness";
  EXPECT_EQ(flat->GetUniformLocation(kBrightness), -1);

  test_support::WriteFile(
      m_dir / "flat.fs",
      "#version 150 core\nuniform float brightness;\nout vec4 c;\nvoid main() { c = vec4(brightness); }\n");
  ProgramManager::GetInstance().Reload(false);
  EXPECT_EQ(flat->GetUniformLocation(kBrightness), -1) << "without a file system nothing changed";
  ProgramManager::GetInstance().Reload(true);
  // The -1 from before was cached under this same address, so finding the uniform takes both a
  // relink and an emptied cache.
  EXPECT_GE(flat->GetUniformLocation(kBrightness), 0);
  // The object is kept and relinked in place, so pointers handed out before a reload can still be
  // used.
  EXPECT_EQ(ProgramManager::GetInstance().GetProgram("flat"), flat);
}

TEST_F(ProgramManagerTest, DuplicateNameEndsTheProgram) {
  EXPECT_DEATH((dup2(2, 1), Init("flat\tflat.vs\tflat.fs\nflat\tflat.vs\tflat.fs\n")),
               "Assertion `m_mapPrograms.find\\(name\\) == m_mapPrograms.end\\(\\)' failed.");
}

TEST_F(ProgramManagerTest, AfterClearEveryNameFailsTheLookupUntilInit) {
  Init("flat\tflat.vs\tflat.fs\n");
  ProgramManager::GetInstance().GetProgram("flat");
  ProgramManager::GetInstance().Clear();
  // Clear empties the table as well as the linked programs, so the name is unknown until the next
  // Init.
  EXPECT_DEATH((dup2(2, 1), ProgramManager::GetInstance().GetProgram("flat")),
               "Assertion `it != m_mapPrograms.end\\(\\)' failed.");
}

}  // namespace
