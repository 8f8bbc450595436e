// Render over a recording technique: what the renderer asks of the techniques
// and of GL, in order, on llvmpipe.
#include "lib/renderer/model/dynamicmodelrenderer.h"

#include "gl_call_recorder.h"
#include "model_draw_support.h"

#include "lib/model/mesh.h"

#include <gtest/gtest.h>

namespace {

using test_support::AddMaterial;
using test_support::AddQuadMesh;
using test_support::GLCallRecorder;
using test_support::ModelDrawTest;
using test_support::Quad;
using test_support::ScaleMove;
using test_support::TestTechnique;
typedef DynamicModelRenderer::RenderMode RenderMode;
typedef std::vector<std::string> Lines;

// A unit quad in one mesh group with a single material. Its two triangles make 6 vertices, which
// is the count in the expected draws below.
Quad QuadOf(int material) { return Quad{0, 0, 1, 1, 0, {material}}; }

// The log line of one instanced draw, built with the recorder's own formatter so that expected and
// recorded text cannot differ in layout. The first vertex is fixed at 0, so draws within a test
// differ by vertex count, instance count and base instance.
std::string Draw(int count, int instances, int base) {
  return GLCallRecorder::Line("glDrawArraysInstancedBaseInstance", {GL_TRIANGLES, 0, count, instances, base});
}
// Only the target, size and usage are part of the line, so an upload is checked by its byte count
// and not by its contents.
std::string Upload(int bytes) {
  return GLCallRecorder::Line("glBufferData", {GL_ARRAY_BUFFER, bytes, GL_DYNAMIC_DRAW});
}
Lines Repeat(const std::string& line, int times) { return Lines(static_cast<std::size_t>(times), line); }
Lines Join(std::initializer_list<Lines> parts) {
  Lines all;
  for (const Lines& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Techniques and the GL recorder write to the same m_log, which is what lets a test check the
// order of technique calls relative to GL calls. Techniques keep pointers to m_log and m_data, so
// they have to be locals of the test body, which end before the fixture does.
class RenderOrderTest : public ModelDrawTest {
 protected:
  // The name becomes the prefix of each line the technique logs, so two techniques in one test
  // need different names to be told apart.
  TestTechnique::Options Logged(const std::string& name = "T") {
    TestTechnique::Options options;
    options.name = name;
    options.log = &m_log;
    options.modelData = &m_data;
    return options;
  }

  // Render alone (culling enabled around it), with every technique call and the
  // recorded GL calls in m_log; the first Render of a collection, which makes the
  // vertex buffers and arrays, goes unrecorded when warm.
  void LoggedRender(const std::vector<ITechnique*>& row, bool wireframe = false, bool disableCulling = false,
                    RenderMode mode = RenderMode::ALL, bool warm = true) {
    // Enabled before the recorder exists, so a glEnable in the log comes from Render itself.
    glEnable(GL_CULL_FACE);
    if (warm) m_renderer.Render(Helper(), row.data(), wireframe, disableCulling, mode);
    // The warm Render has already made the techniques log their calls; without this they would
    // stand in front of the recorded ones.
    m_log.clear();
    {
      // The block ends the recorder before the glDisable below, which would otherwise become the
      // last line of each log.
      GLCallRecorder recorder;
      recorder.SetLog(&m_log);
      m_renderer.Render(Helper(), row.data(), wireframe, disableCulling, mode);
      // Has to be read while the recorder is still alive.
      m_draws = recorder.DrawCount();
    }
    glDisable(GL_CULL_FACE);
  }

  // m_log without the lines that start with one of the prefixes.
  Lines Without(std::initializer_list<std::string> prefixes) const {
    Lines lines;
    for (const std::string& line : m_log) {
      bool dropped = false;
      // Comparing the first prefix.size() characters is a starts-with test: "T." drops every line
      // of technique T, while "glBufferData(34962" drops only the uploads to that one target.
      for (const std::string& prefix : prefixes) dropped |= line.compare(0, prefix.size(), prefix) == 0;
      if (!dropped) lines.push_back(line);
    }
    return lines;
  }

  const CMat4f m_identity = CMat4f::Identity();
  Lines m_log;
  int m_draws = 0;
};

TEST_F(RenderOrderTest, GroupsOfOneMaterialDrawWithConsecutiveBaseInstancesAndOneUploadPerAttribute) {
  const int red = AddMaterial(m_data, "red");
  // Three groups sharing one material give three draw calls but a single bind.
  const int mesh = AddQuadMesh(m_data, "three.msh", {QuadOf(red), QuadOf(red), QuadOf(red)});
  TestTechnique technique(Logged());
  // Adding the same mesh and configuration twice puts two instances in one bucket, so each group
  // draws 2 instances. The groups take up 2 places each in the shared buffers, which gives base
  // instances 0, 2 and 4, and uploads of 6 * 64 = 384 and 6 * 16 = 96 bytes.
  m_renderer.Add(mesh, 0, &m_identity, nullptr, nullptr);
  m_renderer.Add(mesh, 0, &m_identity, nullptr, nullptr);
  m_renderer.Sort();
  LoggedRender(Row(&technique, {MaterialType::PHYSICAL}));

  // Six instances in all: the model matrices (64 bytes each) and colours (16).
  EXPECT_EQ(m_log, Join({Repeat("T.IsMaterialRendered(red)", 3),
                         {"T.SetDefaultInstAttrs(red)"},
                         Repeat("T.InstAttrGetAttrs(1)", 6),
                         {Upload(6 * 64), Upload(6 * 16), "T.Begin", "T.BindMaterial(red)"},
                         {"T.GetPrimitiveMode", Draw(6, 2, 0)},
                         {"T.GetPrimitiveMode", Draw(6, 2, 2)},
                         {"T.GetPrimitiveMode", Draw(6, 2, 4)},
                         {"T.UnbindMaterial(red)", "T.End"}}));
  // The log shows only which calls were made; this checks that GL accepted them.
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(RenderOrderTest, MaterialsBindOncePerRunAndMirroredMeshesCullTheFrontFace) {
  const int red = AddMaterial(m_data, "red");
  const int blue = AddMaterial(m_data, "blue");
  const int a = AddQuadMesh(m_data, "a.msh", {QuadOf(red)});
  const int b = AddQuadMesh(m_data, "b.msh", {QuadOf(red), QuadOf(blue)});
  // A scale of -1 along one axis gives a negative determinant. It reverses the winding of the
  // triangles, so the faces to cull are the front ones.
  const CMat4f mirror = ScaleMove(-1, 1, 1, 0, 0, 0);
  TestTechnique technique(Logged());
  m_renderer.Add(b, 0, &m_identity, nullptr, nullptr);
  // Mirrored instances are kept under ~a, which is negative, so within the red material they sort
  // before b although b was added first.
  m_renderer.Add(a, 0, &mirror, nullptr, nullptr);
  m_renderer.Sort();
  // With disableCulling set, the renderer still sets the cull face for the mirrored mesh.
  LoggedRender(Row(&technique, {MaterialType::PHYSICAL}), false, true);

  // red: the mirrored a, then b's group 0; blue: b's group 1. Culling goes off
  // after each BindMaterial and on again at the end.
  const bool redFirst = std::less<const Material*>()(m_data.materials.Get(red), m_data.materials.Get(blue));
  // Materials sort by address, which differs between runs, so both orders have to be accepted. If
  // red is first, its two draws use bases 0 and 1 and blue gets 2; otherwise blue gets 0 and red
  // gets 1 and 2.
  const int redBase = redFirst ? 0 : 1;
  // The numbers are GL enumerants in decimal: 2884 is GL_CULL_FACE, 1028 GL_FRONT and 1029
  // GL_BACK. The front face is culled just for the mirrored draw and the back face restored before
  // the next one.
  const Lines redRun = {"T.BindMaterial(red)", "glDisable(2884)",       "glCullFace(1028)",
                        "T.GetPrimitiveMode",  Draw(6, 1, redBase),     "glCullFace(1029)",
                        "T.GetPrimitiveMode",  Draw(6, 1, redBase + 1), "T.UnbindMaterial(red)"};
  // Blue has no mirrored instance, so no glCullFace call is expected in its run.
  const Lines blueRun = {"T.BindMaterial(blue)", "glDisable(2884)", "T.GetPrimitiveMode", Draw(6, 1, redFirst ? 2 : 0),
                         "T.UnbindMaterial(blue)"};
  EXPECT_EQ(Without({"T.IsMaterialRendered", "T.SetDefaultInstAttrs", "T.InstAttrGetAttrs", "glBufferData"}),
            Join({{"T.Begin"}, redFirst ? redRun : blueRun, redFirst ? blueRun : redRun, {"T.End", "glEnable(2884)"}}));
}

TEST_F(RenderOrderTest, TheRowTheTechniqueAndTheModeChooseWhatIsDrawn) {
  struct Case {
    RenderMode mode;
    Lines bound;
  };
  // One material for each way through the selection: four that are drawn in some mode, one its
  // technique turns down, and one whose type has no technique in the row.
  const std::vector<std::pair<std::string, MaterialType>> materials = {{"reflective", MaterialType::REFLECTIVE},
                                                                       {"skinning", MaterialType::SKINNING_TEXTURED},
                                                                       {"alpha", MaterialType::PHYSICAL_ALPHA_NRML_MAP},
                                                                       {"transparent", MaterialType::TRANSPARENT},
                                                                       {"refused", MaterialType::EMISSIVE},
                                                                       {"untabled", MaterialType::LEAF_CARD}};
  std::vector<Quad> quads;
  for (const auto& material : materials) quads.push_back(QuadOf(AddMaterial(m_data, material.first, material.second)));
  const int mesh = AddQuadMesh(m_data, "all.msh", quads);
  TestTechnique technique(Logged());
  // Materials are compared by address, so only the one stored as "refused" is turned down.
  technique.isRendered = [&](const Material* material) { return material != m_data.materials.Get("refused"); };
  m_renderer.Add(mesh, 0, &m_identity, nullptr, nullptr);
  m_renderer.Sort();
  // No technique for LEAF_CARD; EMISSIVE refused by its technique; the opaque
  // types end before PHYSICAL_ALPHA_NRML_MAP (18).
  const std::vector<ITechnique*> row =
      Row(&technique, {MaterialType::REFLECTIVE, MaterialType::SKINNING_TEXTURED, MaterialType::PHYSICAL_ALPHA_NRML_MAP,
                       MaterialType::TRANSPARENT, MaterialType::EMISSIVE});
  const Case cases[] = {
      {RenderMode::ALL,
       {"T.BindMaterial(reflective)", "T.BindMaterial(skinning)", "T.BindMaterial(alpha)",
        "T.BindMaterial(transparent)"}},
      {RenderMode::OPAQUE_TYPES, {"T.BindMaterial(reflective)", "T.BindMaterial(skinning)"}},
      {RenderMode::OTHER_TYPES, {"T.BindMaterial(alpha)", "T.BindMaterial(transparent)"}},
  };
  for (const Case& c : cases) {
    LoggedRender(row, false, false, c.mode);
    Lines bound;
    for (const std::string& line : m_log) {
      // rfind with position 0 matches only at the start of the line, so the "T.UnbindMaterial"
      // lines are not collected.
      if (line.rfind("T.BindMaterial", 0) == 0) bound.push_back(line);
    }
    EXPECT_EQ(bound, c.bound) << "mode " << static_cast<int>(c.mode);
    // Each material belongs to one group of a single instance, so there are as many draws as
    // binds: 4, 2 and 2 for the three modes.
    EXPECT_EQ(m_draws, static_cast<int>(c.bound.size()));
  }
  // All six draw calls are still there, including the two that no mode draws; Render skips them
  // without removing them, so the same collection can be rendered again in another mode.
  EXPECT_EQ(m_renderer.GetDrawCalls().size(), materials.size()) << "Render leaves the collection as it is";
}

TEST_F(RenderOrderTest, WithoutInstancedArraysEveryInstanceIsDrawnAlone) {
  const int red = AddMaterial(m_data, "red");
  const int mesh = AddQuadMesh(m_data, "quad.msh", {QuadOf(red)});
  TestTechnique technique(Logged());
  m_renderer.Add(mesh, 0, &m_identity, nullptr, nullptr);
  m_renderer.Add(mesh, 0, &m_identity, nullptr, nullptr);
  m_renderer.Sort();
  // A copy of the current features with one flag changed, so everything else about the context
  // stays as it is. The override has to be in place before LoggedRender, whose warm pass renders
  // too.
  engine::ContextFeatures features = engine::GLContext::GetInstance().GetFeatures();
  features.hasArbInstancedArrays = false;
  test_support::ScopedContextFeatures noInstancing(features);
  LoggedRender(Row(&technique, {MaterialType::PHYSICAL}));

  // On this path nothing is uploaded. The default attributes are set after the material is bound,
  // the primitive mode is asked once for the group, and the attributes are fetched again before
  // each of the two draws.
  const std::string drawArrays = GLCallRecorder::Line("glDrawArrays", {GL_TRIANGLES, 0, 6});
  EXPECT_EQ(m_log, (Lines{"T.IsMaterialRendered(red)", "T.Begin", "T.BindMaterial(red)", "T.SetDefaultInstAttrs(red)",
                          "T.GetPrimitiveMode", "T.InstAttrGetAttrs(1)", drawArrays, "T.InstAttrGetAttrs(1)",
                          drawArrays, "T.UnbindMaterial(red)", "T.End"}));
}

TEST_F(RenderOrderTest, SkinnedInstancesReachOnlyTechniquesThatBindInstancesThemselves) {
  const int skin = AddMaterial(m_data, "skin", MaterialType::SKINNING_TEXTURED);
  const int glass = AddMaterial(m_data, "glass", MaterialType::PHYS_TRANSPARENT);
  const int driver = AddQuadMesh(m_data, "driver.msh", {QuadOf(skin), QuadOf(glass)});
  TestTechnique::Options single = Logged("S");
  // This option makes the technique bind each instance itself, which is what lets it accept an
  // instance of several matrices.
  single.singleInstance = true;
  TestTechnique skinning(single);
  TestTechnique transparent(Logged("P"));
  std::vector<ITechnique*> row = Row(&skinning, {MaterialType::SKINNING_TEXTURED});
  // The row is indexed by the material type's enum value, and each entry may be a different
  // technique.
  row[static_cast<int>(MaterialType::PHYS_TRANSPARENT)] = &transparent;
  // The two instances take 3 and 2 of these matrices, so the log shows which of them each
  // BindInstance call belongs to.
  const CMat4f bones[3] = {m_identity, m_identity, m_identity};
  m_renderer.Add(driver, 0, bones, 3, nullptr, nullptr);
  m_renderer.Add(driver, 0, bones, 2, nullptr, nullptr);
  m_renderer.Sort();

  testing::internal::CaptureStdout();
  LoggedRender(row, false, false, RenderMode::ALL, false);
  // m_log is cleared at the start of each LoggedRender and holds only this second pass, while the
  // captured output spans both. A single message therefore proves that the report is not repeated
  // per Render.
  LoggedRender(row, false, false, RenderMode::ALL, false);
  const std::string out = testing::internal::GetCapturedStdout();
  // The transparent group is dropped before its technique sees an instance,
  // and reported once.
  EXPECT_EQ(out,
            "mesh driver.msh: skinned instances cannot be drawn with material type PHYS_TRANSPARENT, which "
            "takes one matrix per instance\n");
  const std::string drawArrays = GLCallRecorder::Line("glDrawArrays", {GL_TRIANGLES, 0, 6});
  EXPECT_EQ(m_log, (Lines{"S.IsMaterialRendered(skin)", "P.IsMaterialRendered(glass)", "S.Begin",
                          "S.BindMaterial(skin)", "S.SetDefaultInstAttrs(skin)", "S.GetPrimitiveMode",
                          "S.InstAttrGetAttrs(3)", "S.BindInstance(3)", drawArrays, "S.InstAttrGetAttrs(2)",
                          "S.BindInstance(2)", drawArrays, "S.UnbindMaterial(skin)", "S.End"}));
}

TEST_F(RenderOrderTest, AMeshGroupWithoutVertexArrayKeepsTheBaseInstancesOfTheOthers) {
  const int red = AddMaterial(m_data, "red");
  const int broken = AddQuadMesh(m_data, "broken.msh", {QuadOf(red)});
  const int good = AddQuadMesh(m_data, "good.msh", {QuadOf(red)});
  // Emptied before the first Render, since that is when the vertex arrays are made. List 2 holds
  // the normals, which the program below asks for as attribute 2.
  m_data.meshes.Get(broken)->groups[0].va2indices[2].clear();
  TestTechnique::Options options = Logged();
  options.program = "testNormal";
  options.vertexAttrs = {{0, 3, "attrPosition"}, {2, 3, "attrNormal"}};
  TestTechnique technique(options);
  // Three instances that cannot be drawn still take up places 0 to 2, so the good mesh draws its
  // one instance from base 3. Closing the gap would give it the matrix of a broken instance.
  for (int i = 0; i < 3; ++i) m_renderer.Add(broken, 0, &m_identity, nullptr, nullptr);
  m_renderer.Add(good, 0, &m_identity, nullptr, nullptr);
  m_renderer.Sort();

  testing::internal::CaptureStdout();
  LoggedRender(Row(&technique, {MaterialType::PHYSICAL}), false, false, RenderMode::ALL, false);
  // A second pass with the same failure: the message must appear once in the captured output of
  // both.
  LoggedRender(Row(&technique, {MaterialType::PHYSICAL}), false, false, RenderMode::ALL, false);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "mesh broken.msh: group 0 cannot be drawn with program \"testNormal\": vertex attribute normal has no "
            "indices\n");
  EXPECT_EQ(
      Without({"T.IsMaterialRendered", "T.SetDefaultInstAttrs", "T.InstAttrGetAttrs", "glBufferData"}),
      (Lines{"T.Begin", "T.BindMaterial(red)", "T.GetPrimitiveMode", Draw(6, 1, 3), "T.UnbindMaterial(red)", "T.End"}));
}

TEST_F(RenderOrderTest, WireframeDrawsTheEdgesTheBufferHoldsAndGrowsItAfterwards) {
  const int red = AddMaterial(m_data, "red");
  const int leaves = AddMaterial(m_data, "leaves", MaterialType::BILLBOARD);
  // 4000 triangles of one group, and a billboard drawn as points.
  std::vector<Quad> quads(1, QuadOf(red));
  const int big = AddQuadMesh(m_data, "big.msh", quads);
  std::vector<int>& indices = m_data.meshes.Get(big)->groups[0].va2indices[0];
  // 4000 triangles need 12000 indices. The added ones are 0, which is enough because only the
  // calls are checked, not the picture.
  indices.resize(4000 * 3, 0);
  // Emptied so that no other attribute has an index list of a different length from the positions.
  m_data.meshes.Get(big)->groups[0].va2indices[1].clear();
  m_data.meshes.Get(big)->groups[0].va2indices[2].clear();
  const int points = AddQuadMesh(m_data, "points.msh", {QuadOf(leaves)});
  TestTechnique lines(Logged());
  TestTechnique::Options pointOptions = Logged("B");
  // Points have no triangle edges, so this group must add no line draw in wireframe mode.
  pointOptions.primitive = GL_POINTS;
  TestTechnique billboard(pointOptions);
  std::vector<ITechnique*> row = Row(&lines, {MaterialType::PHYSICAL});
  row[static_cast<int>(MaterialType::BILLBOARD)] = &billboard;
  m_renderer.Add(big, 0, &m_identity, nullptr, nullptr);
  m_renderer.Add(points, 0, &m_identity, nullptr, nullptr);
  m_renderer.Sort();

  // The starting size is counted in triangles and is smaller than the 4000 of the mesh, so the
  // first pass has to cut the draw short.
  EXPECT_EQ(m_vaos.GetWireframeCapacity(), 1024);
  // A triangle has three edges of two indices each, hence 6 indices per triangle: 1024 triangles
  // give 6144 indices. As 4-byte unsigned ints they take 24 bytes per triangle, so the grown
  // buffer has 4000 * 24 = 96000 bytes.
  const auto edges = [](int triangles) {
    return GLCallRecorder::Line("glDrawElementsInstancedBaseInstance",
                                {GL_LINES, triangles * 6, GL_UNSIGNED_INT, 0, 1, 0});
  };
  // Not warmed up, because a warm pass would already grow the buffer and hide the shortened draw.
  // The filter removes the technique calls and the GL_ARRAY_BUFFER uploads (34962), leaving the
  // draw and the upload that follows it.
  LoggedRender(row, true, false, RenderMode::ALL, false);
  EXPECT_EQ(
      Without({"T.", "B.", "glBufferData(34962"}),
      (Lines{edges(1024), GLCallRecorder::Line("glBufferData", {GL_ELEMENT_ARRAY_BUFFER, 4000 * 24, GL_STATIC_DRAW})}));
  EXPECT_EQ(m_vaos.GetWireframeCapacity(), 4000);
  // The buffer now holds all edges, so the whole mesh is drawn and no further growth is logged.
  LoggedRender(row, true, false, RenderMode::ALL, false);
  EXPECT_EQ(Without({"T.", "B.", "glBufferData(34962"}), Lines{edges(4000)}) << "nothing for the points";
}

TEST_F(RenderOrderTest, AnEmptyCollectionCallsNoTechniqueAndDrawsNothing) {
  TestTechnique technique(Logged());
  const std::vector<ITechnique*> row = Row(&technique, {MaterialType::PHYSICAL});
  // Wireframe and disabled culling are both asked for, yet the only trace is culling being
  // switched on again at the end.
  LoggedRender(row, true, true);
  EXPECT_EQ(m_log, Lines{"glEnable(2884)"});
  // Starts at a value no vertex array can have, so a query that writes nothing cannot pass for the
  // default one.
  GLint vao = -1;
  glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vao);
  EXPECT_EQ(static_cast<GLuint>(vao), g_defaultVao);
  EXPECT_EQ(m_vaos.GetWireframeCapacity(), 1024);
}

}  // namespace
