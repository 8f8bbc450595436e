/*
 * Checks the guard that debug_util puts over glGenBuffers and glDeleteBuffers, which tracks live
 * buffer names in a bit set and asserts on misuse. Four tests swap in fake entry points to choose
 * the names handed out and to see which deletes get past the guard; the last two use the context's
 * own. The fakes share two global vectors, which FakeBufferEntryPoints resets when it is built.
 */
#include "lib/gl/util/debug_util.h"

#include "gl_test_support.h"

#include <unistd.h>

#include <vector>

namespace {

using test_support::GLTest;

// Entry points that hand out the names a test chooses and record the deletes
// that reach them.
std::vector<GLuint> g_namesToHandOut;
std::vector<GLuint> g_deletesSeen;

void GLAPIENTRY FakeGenBuffers(GLsizei n, GLuint* buffers) {
  for (GLsizei i = 0; i < n; ++i) {
    // Takes one name off the front per request, so a test must list at least as many as it
    // generates: front() on an empty vector is undefined.
    buffers[i] = g_namesToHandOut.front();
    g_namesToHandOut.erase(g_namesToHandOut.begin());
  }
}

void GLAPIENTRY FakeDeleteBuffers(GLsizei n, const GLuint* buffers) {
  g_deletesSeen.insert(g_deletesSeen.end(), buffers, buffers + n);
}

// The guard over the fake entry points while it lives; then the guard over the
// context's own entry points again.
class FakeBufferEntryPoints {
 public:
  explicit FakeBufferEntryPoints(std::vector<GLuint> names) {
    g_namesToHandOut = std::move(names);
    g_deletesSeen.clear();
    // The guard comes off before the pointers are saved, so that the entry points beneath it are
    // kept, and goes back on last so that it wraps the fakes.
    debug_util::Uninstall();
    m_gen = epoxy_glGenBuffers;
    m_delete = epoxy_glDeleteBuffers;
    epoxy_glGenBuffers = FakeGenBuffers;
    epoxy_glDeleteBuffers = FakeDeleteBuffers;
    debug_util::Install();
  }
  ~FakeBufferEntryPoints() {
    debug_util::Uninstall();
    epoxy_glGenBuffers = m_gen;
    epoxy_glDeleteBuffers = m_delete;
    debug_util::Install();
  }

 private:
  PFNGLGENBUFFERSPROC m_gen;
  PFNGLDELETEBUFFERSPROC m_delete;
};

class DebugUtilTest : public GLTest {};

TEST_F(DebugUtilTest, LargeNameGrowsTheBitSetAndItsDeleteClearsTheBit) {
  FakeBufferEntryPoints fake({5000});
  EXPECT_EQ(debug_util::GetBufferBitCount(), 1024u);
  GLuint name = 0;
  glGenBuffers(1, &name);
  EXPECT_EQ(name, 5000u);
  // The name serves as the bit's index, so name 5000 needs 5001 bits.
  EXPECT_EQ(debug_util::GetBufferBitCount(), 5001u);
  EXPECT_TRUE(debug_util::IsBufferLive(5000));
  glDeleteBuffers(1, &name);
  EXPECT_FALSE(debug_util::IsBufferLive(5000));
  // The no-name calls are Install's.
  EXPECT_EQ(g_deletesSeen, std::vector<GLuint>({5000}));
}

TEST_F(DebugUtilTest, NameZeroPassesThroughTheDeleteWrapper) {
  FakeBufferEntryPoints fake({7});
  GLuint names[2] = {0, 0};
  glGenBuffers(1, &names[1]);
  glDeleteBuffers(2, names);
  EXPECT_EQ(g_deletesSeen, std::vector<GLuint>({0, 7}));
  EXPECT_FALSE(debug_util::IsBufferLive(7));
}

TEST_F(DebugUtilTest, UninstallForgetsTheLiveNames) {
  // The same name twice: the second glGenBuffers would end the program if Uninstall had left name
  // 3 marked live.
  FakeBufferEntryPoints fake({3, 3});
  GLuint name = 0;
  glGenBuffers(1, &name);
  debug_util::Uninstall();
  debug_util::Install();
  EXPECT_FALSE(debug_util::IsBufferLive(3));
  glGenBuffers(1, &name);
  EXPECT_TRUE(debug_util::IsBufferLive(3));
}

TEST_F(DebugUtilTest, LiveNameHandedOutAgainEndsTheProgram) {
  FakeBufferEntryPoints fake({9, 9});
  GLuint name = 0;
  glGenBuffers(1, &name);
  // EXPECT_DEATH matches what the child process writes to stderr, so dup2 sends its stdout there
  // too.
  EXPECT_DEATH((dup2(2, 1), glGenBuffers(1, &name)), "Assertion `!g_buffers\\[id\\]' failed.");
}

TEST_F(DebugUtilTest, DeletingABufferTwiceEndsTheProgramBeforeGLSeesIt) {
  GLuint name = 0;
  glGenBuffers(1, &name);
  glDeleteBuffers(1, &name);
  EXPECT_DEATH((dup2(2, 1), glDeleteBuffers(1, &name)), "Assertion `g_buffers\\[id\\]' failed.");
}

TEST_F(DebugUtilTest, DeletingANameBeyondTheBitSetEndsTheProgram) {
  const GLuint name = 100000;
  EXPECT_DEATH((dup2(2, 1), glDeleteBuffers(1, &name)), "Assertion `id < g_buffers.size\\(\\)' failed.");
}

}  // namespace
