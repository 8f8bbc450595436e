/*
 * Checks the vertex arrays that are built for a technique and a mesh group, the pointers of their
 * instance attributes and the shared wireframe index buffer. The fixture makes one quad mesh, the
 * tests ask m_vaos for its arrays, and Source reads back from GL which buffer and offset an
 * attribute uses. GL's vertex array binding is shared state, so tests that bind an array return to
 * g_defaultVao. Meshes that lack what a technique reads must give 0 and a single printed report.
 */
#include "lib/renderer/model/vaomanager.h"

#include "gl_call_recorder.h"
#include "model_draw_support.h"

#include "game/engine/programmanager.h"
#include "lib/model/mesh.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using test_support::AddMaterial;
using test_support::AddQuadMesh;
using test_support::GLCallRecorder;
using test_support::ModelDrawTest;
using test_support::Quad;
using test_support::TestTechnique;

class VaoManagerTest : public ModelDrawTest {
 protected:
  VaoManagerTest() { m_mesh = AddQuadMesh(m_data, "quad.msh", {Quad{0, 0, 1, 1, 0, {AddMaterial(m_data, "red")}}}); }

  // The array buffer and the offset that location reads in the bound vertex array.
  static std::pair<GLint, std::intptr_t> Source(GLuint location) {
    // These queries answer for the currently bound vertex array, so the array under test has to be
    // bound before the call.
    GLint buffer = 0;
    glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &buffer);
    void* pointer = nullptr;
    glGetVertexAttribPointerv(location, GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
    return {buffer, reinterpret_cast<std::intptr_t>(pointer)};
  }

  static TestTechnique::Options WithNormals() {
    TestTechnique::Options options;
    options.program = "testNormal";
    // Locations 0 and 2 match the positions in va2vertexAttr and va2indices that the tests with
    // broken meshes change.
    options.vertexAttrs = {{0, 3, "attrPosition"}, {2, 3, "attrNormal"}};
    return options;
  }

  int m_mesh = -1;
};

TEST_F(VaoManagerTest, TwoTechniquesShareTheVertexBuffersOfAGroup) {
  TestTechnique flat;
  TestTechnique normal(WithNormals());
  const GLuint a = m_vaos.Get(&flat, m_mesh, 0);
  EXPECT_EQ(m_vaos.Get(&flat, m_mesh, 0), a);
  // Nothing is bound between Get and Source here, so the check counts on Get leaving its array
  // bound, also when it returns an existing one.
  const std::pair<GLint, std::intptr_t> flatPosition = Source(0);
  const GLuint b = m_vaos.Get(&normal, m_mesh, 0);
  EXPECT_NE(a, b);
  // The arrays differ, yet position comes from the same buffer at the same offset: the vertex data
  // is not uploaded once per technique.
  EXPECT_EQ(Source(0), flatPosition);
  EXPECT_EQ(static_cast<GLuint>(flatPosition.first), m_vbos.Get(m_mesh, 0, 0));
  glBindVertexArray(g_defaultVao);
}

TEST_F(VaoManagerTest, InstanceAttributesStartAtInstanceZeroAndCanBeRepointed) {
  TestTechnique technique;
  const GLuint vao = m_vaos.Get(&technique, m_mesh, 0);
  glBindVertexArray(vao);
  const std::vector<GLuint>& vbos = m_vaos.GetInstAttrVbos(&technique);
  ASSERT_EQ(vbos.size(), 2u);
  const VertexAttr model = technique.GetInstAttr(0);
  const VertexAttr color = technique.GetInstAttr(1);
  // A matrix attribute takes four consecutive locations, one per column. Location + 3 is the last
  // column, which starts after three columns of 16 bytes, at 48.
  const std::pair<GLint, std::intptr_t> built[2] = {Source(model.location + 3), Source(color.location)};
  EXPECT_EQ(built[0], std::make_pair(static_cast<GLint>(vbos[0]), std::intptr_t(48)));
  EXPECT_EQ(built[1], std::make_pair(static_cast<GLint>(vbos[1]), std::intptr_t(0)));
  GLint divisor = 0;
  glGetVertexAttribiv(model.location, GL_VERTEX_ATTRIB_ARRAY_DIVISOR, &divisor);
  // A divisor of 1 moves the attribute on once per instance instead of once per vertex.
  EXPECT_EQ(divisor, 1);

  m_vaos.AdjustInstAttrPointers(&technique, 0);
  EXPECT_EQ(Source(model.location + 3), built[0]);
  EXPECT_EQ(Source(color.location), built[1]);
  // Starting at instance 5 skips five matrices of 64 bytes and five colours of 16: the last column
  // is read from 5 * 64 + 48 = 368, the colour from 80.
  m_vaos.AdjustInstAttrPointers(&technique, 5);
  EXPECT_EQ(Source(model.location + 3).second, 5 * 64 + 48);
  EXPECT_EQ(Source(color.location).second, 5 * 16);
  glBindVertexArray(g_defaultVao);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
}

TEST_F(VaoManagerTest, TheWireframeBufferGrowsOnlyWhenItMust) {
  std::vector<std::string> log;
  GLCallRecorder recorder;
  recorder.SetLog(&log);
  m_vaos.EnsureWireframeIndices(1000);
  // No upload is logged, so the buffer already holds at least 1000 before the first request.
  EXPECT_TRUE(log.empty());
  m_vaos.EnsureWireframeIndices(5000);
  // Each unit of capacity takes six indices of four bytes: 5000 * 6 = 30000 indices, 120000 bytes,
  // in one upload.
  EXPECT_EQ(log, std::vector<std::string>{
                     GLCallRecorder::Line("glBufferData", {GL_ELEMENT_ARRAY_BUFFER, 30000 * 4, GL_STATIC_DRAW})});
  EXPECT_EQ(m_vaos.GetWireframeCapacity(), 5000);
  // A smaller request neither uploads again nor shrinks the capacity.
  m_vaos.EnsureWireframeIndices(3000);
  EXPECT_EQ(log.size(), 1u);
  EXPECT_EQ(m_vaos.GetWireframeCapacity(), 5000);
}

TEST_F(VaoManagerTest, AGroupWithoutWhatTheTechniqueReadsGetsNoVertexArrayAndOneReport) {
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas below capture nothing.
    void (*breakMesh)(Mesh& mesh);
    const char* problem;
  };
  // clang-format off
  const Case cases[] = {
      {"no normals at all", [](Mesh& m) { m.va2vertexAttr.resize(2); m.groups[0].va2indices.resize(2); },
       "vertex attribute normal has 0 components, 3 expected"},
      {"four-float normals", [](Mesh& m) { m.va2vertexAttr[2].numComp = 4; m.va2vertexAttr[2].data.resize(16); },
       "vertex attribute normal has 4 components, 3 expected"},
      {"no normal indices", [](Mesh& m) { m.groups[0].va2indices[2].clear(); },
       "vertex attribute normal has no indices"},
      {"fewer normal indices", [](Mesh& m) { m.groups[0].va2indices[2].resize(3); },
       "vertex attribute normal has 3 indices, position 6"},
      {"no positions", [](Mesh& m) { m.groups[0].va2indices[0].clear(); },
       "vertex attribute position has no indices"},
  };
  // clang-format on
  for (const Case& c : cases) {
    // Each case gets its own mesh, broken before the first Get, so no array or report of an
    // earlier case can answer for it.
    const int mesh = AddQuadMesh(m_data, c.name, {Quad{0, 0, 1, 1, 0, {0}}});
    c.breakMesh(*m_data.meshes.Get(mesh));
    TestTechnique technique(WithNormals());
    // Fetched ahead of the capture, so that anything printed while the program loads stays out of
    // the compared text.
    engine::Program* program = engine::ProgramManager::GetInstance().GetProgram("testNormal");
    glUseProgram(program->GetId());
    testing::internal::CaptureStdout();
    EXPECT_EQ(m_vaos.Get(&technique, mesh, 0), 0u) << c.name;
    // The second request fails again but must stay silent, as the text below holds one line only.
    EXPECT_EQ(m_vaos.Get(&technique, mesh, 0), 0u) << c.name;
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              std::string("mesh ") + c.name + ": group 0 cannot be drawn with program \"testNormal\": " + c.problem +
                  "\n");
    glUseProgram(0);
  }
  GLint vao = -1;
  glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vao);
  EXPECT_EQ(static_cast<GLuint>(vao), g_defaultVao) << "nothing bound";
}

TEST_F(VaoManagerTest, ClearingForgetsTheReports) {
  m_data.meshes.Get(m_mesh)->groups[0].va2indices[2].clear();
  TestTechnique technique(WithNormals());
  testing::internal::CaptureStdout();
  m_vaos.Get(&technique, m_mesh, 0);
  // Without this step the second Get would print nothing and the count would be 1, since each
  // report is one line.
  ClearCaches();
  m_vaos.Get(&technique, m_mesh, 0);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2) << out;
}

}  // namespace
