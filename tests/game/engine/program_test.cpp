/*
 * Checks that a linked program remembers the uniform locations it has looked up, and how it treats
 * absent attributes. The fixture links a small program, then puts a recording function in place of
 * libepoxy's pointer to glGetUniformLocation: a lookup that reaches GL leaves its name in g_asked,
 * one answered from the cache leaves nothing. The list is emptied before a test starts, and the
 * destructor restores the pointer because the whole process uses it.
 */
#include "game/engine/program.h"

#include "gl_test_support.h"

#include <unistd.h>

#include <string>
#include <vector>

namespace {

using test_support::GLTest;

const char* const kVertexSource =
    "#version 150 core\n"
    "in vec2 attrPosition;\n"
    "in vec2 attrTexCoord;\n"
    "in vec3 attrNormal;  // unused: the linker drops it\n"
    "out vec2 texCoord;\n"
    "void main() { texCoord = attrTexCoord; gl_Position = vec4(attrPosition, 0.0, 1.0); }\n";

const char* const kFragmentSource =
    "#version 150 core\n"
    "struct Light { vec4 color; float scale; };\n"
    "uniform Light lights[3];\n"
    "uniform vec4 tint;\n"
    "in vec2 texCoord;\n"
    "out vec4 fragColor;\n"
    "void main() { fragColor = tint * lights[2].color * lights[1].scale + vec4(texCoord, 0.0, 0.0); }\n";

// Names at addresses of their own: the caches key on the address.
const char kTint[] = "tint";
// Same text as kTint at another address, so it misses the cache and GL is asked again.
const char kOtherTint[] = "tint";
const char kMissing[] = "notDeclared";
const char kLights[] = "lights";
const char kColor[] = "color";
const char kScale[] = "scale";

// Records every name the program asks GL for, then asks the real entry point.
std::vector<std::string> g_asked;
PFNGLGETUNIFORMLOCATIONPROC g_realGetUniformLocation = nullptr;

GLint GLAPIENTRY CountingGetUniformLocation(GLuint program, const GLchar* name) {
  g_asked.push_back(name);
  return g_realGetUniformLocation(program, name);
}

class ProgramTest : public GLTest {
 protected:
  ProgramTest() : m_program(test_support::BuildProgram(kVertexSource, kFragmentSource)) {
    g_asked.clear();
    glGetUniformLocation(0, "");  // resolves the entry point
    glGetError();
    // Has to come after the call above: libepoxy's pointer starts at a stub that overwrites the
    // pointer when first called, which would remove the recording function. That call also raises
    // an error, 0 being no program, and glGetError takes it away.
    g_realGetUniformLocation = epoxy_glGetUniformLocation;
    epoxy_glGetUniformLocation = CountingGetUniformLocation;
  }
  ~ProgramTest() override { epoxy_glGetUniformLocation = g_realGetUniformLocation; }

  engine::Program m_program;
};

TEST_F(ProgramTest, UniformLocationIsAskedOncePerNamePointerMissingOnesIncluded) {
  const GLint tint = m_program.GetUniformLocation(kTint);
  EXPECT_GE(tint, 0);
  EXPECT_EQ(m_program.GetUniformLocation(kTint), tint);
  EXPECT_EQ(m_program.GetUniformLocation(kOtherTint), tint);
  EXPECT_EQ(m_program.GetUniformLocation(kMissing), -1);
  EXPECT_EQ(m_program.GetUniformLocation(kMissing), -1);
  // Five lookups, three questions: the repeated kTint and the repeated kMissing come from the
  // cache, so -1 is stored like a found location.
  EXPECT_EQ(g_asked, (std::vector<std::string>{"tint", "tint", "notDeclared"}));
}

TEST_F(ProgramTest, ArrayMemberIsAskedByItsFullNameOnce) {
  const GLint color = m_program.GetUniformLocation(kLights, 2, kColor);
  EXPECT_GE(color, 0);
  EXPECT_EQ(m_program.GetUniformLocation(kLights, 2, kColor), color);
  EXPECT_NE(m_program.GetUniformLocation(kLights, 1, kScale), color);
  EXPECT_EQ(g_asked, (std::vector<std::string>{"lights[2].color", "lights[1].scale"}));
}

TEST_F(ProgramTest, ClearCachesMakesTheProgramAskAgain) {
  m_program.GetUniformLocation(kTint);
  m_program.ClearCaches();
  m_program.GetUniformLocation(kTint);
  EXPECT_EQ(g_asked.size(), 2u);
}

TEST_F(ProgramTest, DroppedAttributeIsMinusOneWhenOptional) {
  EXPECT_GE(m_program.GetAttribLocation("attrTexCoord"), 0);
  EXPECT_EQ(m_program.GetAttribLocation("attrNormal", true), -1);
}

TEST_F(ProgramTest, DroppedAttributeEndsTheProgramWhenRequired) {
  // The pattern is matched against the child's stderr. dup2 points stdout there too, so the
  // assertion text is found whichever stream it goes to.
  EXPECT_DEATH((dup2(2, 1), m_program.GetAttribLocation("attrNormal")),
               "Assertion `optional \\|\\| location > -1' failed.");
}

}  // namespace
