/*
 * Checks where a streaming vertex buffer puts its batches in its two modes: staging writes each
 * batch at the start of the buffer, while mapping appends batches until one does not fit and then
 * starts again at 0. Most checks write tagged vertices and read them back from whatever buffer is
 * bound to GL_ARRAY_BUFFER, so they rely on the buffer under test staying bound after construction
 * and after each write. The drawing test looks at pixels instead, to show that a draw starts at
 * its own batch. The last test covers the counts that the assertions reject.
 */
#include "game/engine/streamingvbo.h"

#include "game/engine/glcontext.h"

#include "gl_test_support.h"

#include <unistd.h>

#include <array>
#include <vector>

namespace {

using test_support::GLTest;

// Position and colour, as the UI's coloured program takes them.
struct Vertex {
  // Six floats without padding make 24 bytes, the stride behind the buffer sizes expected below.
  float x, y;
  float r, g, b, a;
};

const StreamingVbo::Mode kModes[] = {StreamingVbo::Mode::STAGING, StreamingVbo::Mode::MAPPING};

// The tag goes into x and the index into y, so a vertex read back tells which batch it came from
// and its place there.
std::vector<Vertex> Batch(int count, float tag) {
  std::vector<Vertex> vertices(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) vertices[static_cast<std::size_t>(i)] = {tag, float(i), 0, 0, 0, 1};
  return vertices;
}

class StreamingVboTest : public GLTest {
 protected:
  // Runs after the test body has destroyed its buffer, and leaves the default vertex array bound
  // for whatever uses the context next.
  ~StreamingVboTest() override { glBindVertexArray(g_defaultVao); }

  // Pairs of attribute location and number of floats; 2 + 4 floats add up to one Vertex.
  static StreamingVbo::Attributes Layout() { return {{0, 2}, {1, 4}}; }

  // Writes vertices as one batch (Map, copy, Unmap, without drawing).
  static void Write(StreamingVbo& vbo, const std::vector<Vertex>& vertices) {
    const int count = static_cast<int>(vertices.size());
    std::memcpy(vbo.Map(count), vertices.data(), vertices.size() * sizeof(Vertex));
    vbo.Unmap();
  }

  // The vertices at vertex offset first of the buffer bound to GL_ARRAY_BUFFER.
  static std::vector<Vertex> Stored(int first, int count) {
    // Reads through GL, with first turned into bytes: vertex 6 starts at byte 144. The buffer must
    // be unmapped by then, which Write sees to.
    std::vector<Vertex> vertices(static_cast<std::size_t>(count));
    glGetBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(first) * sizeof(Vertex),
                       static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data());
    return vertices;
  }

  static GLint BoundBufferSize() {
    // A failed query leaves -1, which cannot be taken for the legitimate size 0 of a buffer not
    // yet allocated.
    GLint size = -1;
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
    return size;
  }
};

// Compares the tag, the index and the alpha. Exact comparison is fine because the floats are
// copied, not computed.
bool operator==(const Vertex& a, const Vertex& b) { return a.x == b.x && a.y == b.y && a.a == b.a; }

TEST_F(StreamingVboTest, ContextWithoutBufferMappingPreferenceStages) {
  ASSERT_FALSE(engine::GLContext::GetInstance().PreferBufferMapping()) << "llvmpipe is no Intel driver";
  StreamingVbo vbo(16, Layout());
  EXPECT_EQ(vbo.GetMode(), StreamingVbo::Mode::STAGING);
}

TEST_F(StreamingVboTest, StagedBatchesOfFourAndTwentyEightBothStartAtZero) {
  StreamingVbo vbo(16384, Layout(), StreamingVbo::Mode::STAGING);
  EXPECT_EQ(BoundBufferSize(), 16384 * 24) << "staging allocates the buffer at once";
  Write(vbo, Batch(4, 1));
  EXPECT_EQ(Stored(0, 4), Batch(4, 1));
  Write(vbo, Batch(28, 2));
  EXPECT_EQ(Stored(0, 28), Batch(28, 2));
}

TEST_F(StreamingVboTest, MappedBatchesFollowEachOtherUntilOneNoLongerFits) {
  StreamingVbo vbo(16, Layout(), StreamingVbo::Mode::MAPPING);
  EXPECT_EQ(BoundBufferSize(), 0) << "mapping allocates with the first batch";
  Write(vbo, Batch(6, 1));
  EXPECT_EQ(BoundBufferSize(), 16 * 24);
  Write(vbo, Batch(6, 2));
  EXPECT_EQ(Stored(0, 6), Batch(6, 1));
  EXPECT_EQ(Stored(6, 6), Batch(6, 2));
  // 12 + 6 > 16: the buffer is orphaned and the batch written at 0.
  Write(vbo, Batch(6, 3));
  EXPECT_EQ(Stored(0, 6), Batch(6, 3));
}

TEST_F(StreamingVboTest, BatchOfTheWholeCapacityIsAcceptedInBothModes) {
  for (StreamingVbo::Mode mode : kModes) {
    StreamingVbo vbo(32, Layout(), mode);
    // With 3 vertices already written, 3 + 32 > 32 makes the mapped buffer start over, and a count
    // equal to the capacity must still pass.
    Write(vbo, Batch(3, 1));
    Write(vbo, Batch(32, 2));
    EXPECT_EQ(Stored(0, 32), Batch(32, 2));
  }
}

TEST_F(StreamingVboTest, StreamAndDrawShowsTheQuadInBothModes) {
  GL::ProgramPtr program = test_support::BuildColorProgram();
  // The linker assigns the locations, so the layout is built from what this program reports.
  const int position = glGetAttribLocation(*program, "attrPosition");
  const int color = glGetAttribLocation(*program, "attrColor");
  for (StreamingVbo::Mode mode : kModes) {
    StreamingVbo vbo(64, {{position, 2}, {color, 4}}, mode);
    test_support::PixelTarget target(32, 32);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glUseProgram(*program);
    // The left half in red, cleared away: a second draw that took the first
    // batch's vertices would show it again.
    const Vertex left[4] = {{-1, -1, 1, 0, 0, 1}, {0, -1, 1, 0, 0, 1}, {-1, 1, 1, 0, 0, 1}, {0, 1, 1, 0, 0, 1}};
    vbo.StreamAndDraw(left, GL_TRIANGLE_STRIP);
    glClear(GL_COLOR_BUFFER_BIT);
    // The right half in green.
    const Vertex quad[4] = {{0, -1, 0, 1, 0, 1}, {1, -1, 0, 1, 0, 1}, {0, 1, 0, 1, 0, 1}, {1, 1, 0, 1, 0, 1}};
    // In mapping mode this batch follows the four vertices of the first, so the draw has to begin
    // at vertex 4.
    vbo.StreamAndDraw(quad, GL_TRIANGLE_STRIP);
    glUseProgram(0);
    EXPECT_EQ(target.ReadPixel(24, 16), (std::array<std::uint8_t, 4>{0, 255, 0, 255}));
    EXPECT_EQ(target.ReadPixel(8, 16), (std::array<std::uint8_t, 4>{0, 0, 0, 255}));
  }
}

TEST_F(StreamingVboTest, CountsOutsideTheBatchRulesEndTheProgram) {
  StreamingVbo vbo(8, Layout(), StreamingVbo::Mode::MAPPING);
  // The death test matches its pattern against stderr; dup2 sends stdout there too, so the message
  // is found on either stream. The statement runs in a child process, which leaves this buffer
  // usable.
  EXPECT_DEATH((dup2(2, 1), vbo.Map(0)), "Assertion `num > 0' failed.");
  EXPECT_DEATH((dup2(2, 1), vbo.Map(9)), "Assertion `num <= m_size' failed.");
  Write(vbo, Batch(2, 1));
  // Two vertices have been written, so the offset is 2 and drawing 3 would reach before the start
  // of the buffer.
  EXPECT_DEATH((dup2(2, 1), vbo.Draw(GL_POINTS, 3)), "Assertion `num <= m_offset' failed.");
}

}  // namespace
