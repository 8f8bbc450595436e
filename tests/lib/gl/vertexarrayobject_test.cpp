/*
 * Checks vertex buffers that collect vertices in dataTmp between Begin and End, and a pair of them
 * drawn together. End uploads the pending vertices and empties dataTmp, which Begin requires to be
 * empty. Sizes are read back from GL, and the drawing test reads pixels and then the attribute and
 * binding state.
 */
#include "lib/gl/vertexarrayobject.h"

#include "lib/core/mat.h"

#include "gl_test_support.h"

#include <unistd.h>

namespace {

using test_support::GLTest;

GLint BufferSize(GLuint buffer) {
  // Starts at -1 so that a query which writes nothing is not taken for an empty buffer.
  GLint size = -1;
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  return size;
}

class VertexBufferTest : public GLTest {};

TEST_F(VertexBufferTest, EachUploadReplacesTheWholeStore) {
  GL::VertexBufferObject<CVec3f> vbo;
  vbo.Begin();
  vbo.End(GL_STREAM_DRAW);
  EXPECT_EQ(vbo.GetSize(), 0);
  // An empty batch still leaves a buffer that can be queried, with a store of 0 bytes.
  EXPECT_EQ(BufferSize(vbo.GetId()), 0);

  vbo.Begin();
  vbo.dataTmp.assign(5, CVec3f(1, 2, 3));
  vbo.End(GL_STREAM_DRAW);
  vbo.Begin();
  vbo.dataTmp.assign(2, CVec3f(4, 5, 6));
  vbo.End(GL_STATIC_DRAW);
  EXPECT_EQ(vbo.GetSize(), 2);
  // A CVec3f is three floats, 12 bytes, so two of them take 24. Had the first batch survived, its
  // five vertices would show as 60 bytes or more.
  EXPECT_EQ(BufferSize(vbo.GetId()), 2 * 12);
  EXPECT_TRUE(vbo.dataTmp.empty());
}

TEST_F(VertexBufferTest, BatchCannotBeginWhileVerticesArePending) {
  GL::VertexBufferObject<CVec2f> vbo;
  vbo.dataTmp.push_back(CVec2f(0, 0));
  EXPECT_DEATH((dup2(2, 1), vbo.Begin()), "Assertion `dataTmp.empty\\(\\)' failed.");
}

TEST_F(VertexBufferTest, PairOfUnequalCountsFailsAtEnd) {
  GL::VertexArrayObject2<CVec2f, CVec4f> pair;
  pair.Begin();
  pair.vbo0.dataTmp.assign(6, CVec2f(0, 0));
  pair.vbo1.dataTmp.assign(6, CVec4f(0, 0, 0, 1));
  pair.End(GL_STREAM_DRAW);
  EXPECT_EQ(pair.vbo0.GetSize(), 6);
  pair.Begin();
  pair.vbo0.dataTmp.assign(6, CVec2f(0, 0));
  pair.vbo1.dataTmp.assign(5, CVec4f(0, 0, 0, 1));
  EXPECT_DEATH((dup2(2, 1), pair.End(GL_STREAM_DRAW)), "Assertion `vbo0.GetSize\\(\\) == vbo1.GetSize\\(\\)' failed.");
  // The assertion ended only the child process. The parent's pair still holds 6 and 5 pending
  // vertices, which are dropped before it is destroyed.
  pair.vbo0.dataTmp.clear();
  pair.vbo1.dataTmp.clear();
}

TEST_F(VertexBufferTest, PairDrawsItsVerticesAndLeavesNothingEnabledOrBound) {
  GL::ProgramPtr program = test_support::BuildColorProgram();
  const GLint position = glGetAttribLocation(*program, "attrPosition");
  const GLint color = glGetAttribLocation(*program, "attrColor");
  GL::VertexArrayObject2<CVec2f, CVec4f> pair;
  pair.SetLocations(position, color);
  pair.Begin();
  // The left half of the target, in red.
  for (const CVec2f& corner : {CVec2f(-1, -1), CVec2f(0, -1), CVec2f(-1, 1), CVec2f(0, 1)}) {
    pair.vbo0.dataTmp.push_back(corner);
    pair.vbo1.dataTmp.push_back(CVec4f(1, 0, 0, 1));
  }
  // In strip order the four corners make two triangles that cover x from -1 to 0, which is columns
  // 0 to 15 of the 32 pixel target.
  pair.End(GL_STREAM_DRAW);

  test_support::PixelTarget target(32, 32);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glUseProgram(*program);
  pair.Draw(GL_TRIANGLE_STRIP);
  glUseProgram(0);
  EXPECT_EQ(target.ReadPixel(4, 16), (std::array<std::uint8_t, 4>{255, 0, 0, 255}));
  // Column 28 lies in the right half, so it must still show the clear colour.
  EXPECT_EQ(target.ReadPixel(28, 16), (std::array<std::uint8_t, 4>{0, 0, 0, 255}));

  // An attribute array left enabled would be read by later draws that have nothing to do with this
  // pair.
  GLint enabled = -1;
  glGetVertexAttribiv(static_cast<GLuint>(position), GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
  EXPECT_EQ(enabled, GL_FALSE);
  glGetVertexAttribiv(static_cast<GLuint>(color), GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
  EXPECT_EQ(enabled, GL_FALSE);
  GLint bound = -1;
  glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
  EXPECT_EQ(bound, 0);
}

}  // namespace
