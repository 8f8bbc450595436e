// The leaf-card and billboard techniques with the game's programs: their
// declarations, the camera uniforms of Begin, the alpha test per pass, the
// polygon-offset rule, a multi-billboard material with empty lists and the
// wireframe pass.
#include "lib/renderer/model/technique/billboardtechnique.h"
#include "lib/renderer/model/technique/leafcardtechnique.h"

#include "gl_call_recorder.h"
#include "lit_draw_support.h"

#include "game/engine/programmanager.h"
#include "lib/model/mesh.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

namespace {

using test_support::GLCallRecorder;

// The matrix helper reads whatever program is current, so a test has to call it between a
// technique's Begin and End; after End the current program is 0.
class TreeTechniqueTest : public test_support::LitDrawTest {
 protected:
  static GLuint CurrentProgram() {
    GLint id = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &id);
    return static_cast<GLuint>(id);
  }
  // A name the program lacks gives location -1; the read then fails and the array keeps its zeros,
  // so a missing uniform shows as a mismatch with the camera's matrix.
  static std::array<float, 16> Matrix(const char* name) {
    std::array<float, 16> m{};
    glGetUniformfv(CurrentProgram(), glGetUniformLocation(CurrentProgram(), name), m.data());
    return m;
  }
  // Takes the 16 floats in storage order, without transposing, so the comparison with Matrix is
  // exact and also notices a change of row and column order.
  static std::array<float, 16> Of(const CMat4f& m) {
    std::array<float, 16> a{};
    for (int i = 0; i < 16; ++i) a[static_cast<std::size_t>(i)] = m.m[i];
    return a;
  }
};

TEST_F(TreeTechniqueTest, LeafCardMembersReadPositionAmbientOffsetAndThreeFloatTangents) {
  LeafCardTechnique<RenderPass::MAIN> main(&m_textures);
  LeafCardTechnique<RenderPass::DEPTH> depth(&m_textures);
  // Pairs of attribute id and number of floats, in the order of declaration: index 1, for example,
  // is id 11 with 3 floats.
  const std::vector<std::array<int, 2>> mainAttrs = {{4, 4}, {11, 3}, {1, 2}, {2, 3}, {3, 3}};
  ASSERT_EQ(main.GetNumVertexAttrs(), 5);
  ASSERT_EQ(depth.GetNumVertexAttrs(), 3);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(main.GetVertexAttrId(i), mainAttrs[static_cast<std::size_t>(i)][0]) << i;
    EXPECT_EQ(main.GetVertexAttrSize(i), mainAttrs[static_cast<std::size_t>(i)][1]) << i;
    // The depth member's three attributes are the first three of the main list, with the same ids
    // and sizes and in the same order.
    if (i < 3) {
      EXPECT_EQ(depth.GetVertexAttrId(i), main.GetVertexAttrId(i)) << i;
      EXPECT_EQ(depth.GetVertexAttrSize(i), main.GetVertexAttrSize(i)) << i;
    }
  }
  // One instance attribute of 4 times 4 floats, a whole matrix of 16; divisor 1 moves it on once
  // per instance, not once per vertex.
  for (ITechnique* t : std::initializer_list<ITechnique*>{&main, &depth}) {
    ASSERT_EQ(t->GetNumInstAttrs(), 1);
    const VertexAttr model = t->GetInstAttr(0);
    EXPECT_EQ(model.size, 4);
    EXPECT_EQ(model.arrSize, 4);
    EXPECT_EQ(model.divisor, 1);
    EXPECT_EQ(t->GetPrimitiveMode(), static_cast<GLenum>(GL_TRIANGLES));
  }
}

// Begin puts the helper camera's projection and view into "proj" and "view" in
// both passes, and End leaves no program.
TEST_F(TreeTechniqueTest, LeafCardBeginUploadsProjectionAndView) {
  LeafCardTechnique<RenderPass::MAIN> main(&m_textures);
  LeafCardTechnique<RenderPass::DEPTH> depth(&m_textures);
  const engine::RenderHelper helper = PassHelper(false);
  for (ITechnique* t : std::initializer_list<ITechnique*>{&main, &depth}) {
    t->Begin(helper);
    // The uniforms have to be read before End, which leaves no program to read them from.
    EXPECT_EQ(Matrix("proj"), Of(m_view.proj));
    EXPECT_EQ(Matrix("view"), Of(m_view.view));
    t->End(helper);
    EXPECT_EQ(CurrentProgram(), 0u);
  }
}

// A material that does not prefer alpha to coverage blends in MAIN (until
// UnbindMaterial) and only sets its threshold in DEPTH; with a polygon offset
// that does not force depth writes it is drawn in MAIN only.
TEST_F(TreeTechniqueTest, LeafCardAlphaTestAndPolygonOffsetPerPass) {
  LeafCardTechnique<RenderPass::MAIN> main(&m_textures);
  LeafCardTechnique<RenderPass::DEPTH> depth(&m_textures);
  Material* material = FactoryMaterial(MaterialType::LEAF_CARD);
  // The first value is the preference for coverage, the second the threshold. The 0.3 has to come
  // back from the depth program below.
  material->GetProperty<prop::AlphaTest>("alpha_test") = prop::AlphaTest{false, 0.3f, true};
  const engine::RenderHelper helper = PassHelper(false);

  main.Begin(helper);
  main.BindMaterial(helper, material);
  // Blending is on only between BindMaterial and UnbindMaterial, so both sides of the pair are
  // checked while the technique is still begun.
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
  EXPECT_FALSE(glIsEnabled(GL_SAMPLE_ALPHA_TO_COVERAGE));
  main.UnbindMaterial(helper, material);
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  main.End(helper);

  depth.Begin(helper);
  {
    // The recorder lives just around the bind and unbind, so Begin and End add nothing to the log.
    // Uniform uploads are not logged either: the threshold is set in this block, yet one line is
    // expected.
    std::vector<std::string> log;
    GLCallRecorder recorder;
    recorder.SetLog(&log);
    depth.BindMaterial(helper, material);
    depth.UnbindMaterial(helper, material);
    EXPECT_EQ(log, (std::vector<std::string>{GLCallRecorder::Line("glActiveTexture", {GL_TEXTURE0})}))
        << "the colour map only, no state";
  }
  // A uniform keeps its value after UnbindMaterial, so the threshold can still be read here, as
  // long as End has not run.
  float threshold = 0;
  glGetUniformfv(CurrentProgram(), glGetUniformLocation(CurrentProgram(), "alphaThreshold"), &threshold);
  EXPECT_FLOAT_EQ(threshold, 0.3f);
  depth.End(helper);

  // Factor 1 and units 1 without forced depth writes: such a surface leaves no depth in MAIN, so
  // the depth pass has to skip it too.
  material->GetProperty<prop::PolygonOffset>("polygon_offset") = prop::PolygonOffset{1, 1, false};
  EXPECT_TRUE(main.IsMaterialRendered(material));
  EXPECT_FALSE(depth.IsMaterialRendered(material));
  // The offset itself stays at 1, 1; the flag alone brings the material back into the depth pass.
  material->GetProperty<prop::PolygonOffset>("polygon_offset").forceDepthWrite = true;
  EXPECT_TRUE(depth.IsMaterialRendered(material));
}

TEST_F(TreeTechniqueTest, BillboardMembersDrawPointsFromAPositionWithIndexAndANormal) {
  BillboardTechnique<RenderPass::MAIN, 31> main(&m_textures);
  BillboardTechnique<RenderPass::DEPTH, 32> depth(&m_textures);
  BillboardTechnique<RenderPass::COLOR, 31> color(&m_textures);
  for (ITechnique* t : std::initializer_list<ITechnique*>{&main, &depth, &color}) {
    EXPECT_EQ(t->GetPrimitiveMode(), static_cast<GLenum>(GL_POINTS));
    ASSERT_EQ(t->GetNumVertexAttrs(), 2);
    // Ids 10 and 2, with 4 and 3 floats, are the same attributes that the one-point meshes of the
    // last test fill.
    EXPECT_EQ(t->GetVertexAttrId(0), 10);
    EXPECT_EQ(t->GetVertexAttrSize(0), 4);
    EXPECT_EQ(t->GetVertexAttrId(1), 2);
    EXPECT_EQ(t->GetVertexAttrSize(1), 3);
  }
  EXPECT_EQ(main.GetNumInstAttrs(), 1);
  // COLOR adds a second instance attribute after the matrix: four floats at index 1, the index
  // that GetColorIdx reports.
  EXPECT_EQ(color.GetNumInstAttrs(), 2);
  EXPECT_EQ(color.GetColorIdx(), 1);
  EXPECT_EQ(color.GetInstAttr(1).size, 4);

  const engine::RenderHelper helper = FlatHelper();
  color.Begin(helper);
  EXPECT_EQ(Matrix("viewInverse"), Of(m_view.invView));
  EXPECT_EQ(Matrix("projView"), Of(m_view.viewProj));
  color.End(helper);
}

// Empty lists bind none of the per-billboard uniforms: what was there stays.
TEST_F(TreeTechniqueTest, MultiBillboardWithEmptyListsUploadsNothing) {
  BillboardTechnique<RenderPass::MAIN, 32> main(&m_textures);
  Material* material = FactoryMaterial(MaterialType::BILLBOARD_MULTI);
  // The test rests on this: with an entry in the list, BindMaterial would have a reason to
  // overwrite the marker values below.
  ASSERT_TRUE(material->GetProperty<std::vector<prop::Billboard>>("billboards").empty());
  const engine::RenderHelper helper = PassHelper(false);
  main.Begin(helper);
  // Looked up after Begin, because the locations belong to the program that Begin makes current.
  // Both are asserted, since GL silently ignores an upload to location -1 and the test would then
  // have no markers to compare.
  const GLint dimFadeIn = glGetUniformLocation(CurrentProgram(), "billboards[0].dimFadeIn");
  const GLint alphaScale = glGetUniformLocation(CurrentProgram(), "alphaScales[0].alphaScale");
  ASSERT_GE(dimFadeIn, 0);
  ASSERT_GE(alphaScale, 0);
  // Marker values for element 0 of both arrays, the first element a non-empty list would write.
  glUniform4f(dimFadeIn, 7, 8, 9, 10);
  glUniform1f(alphaScale, 0.25f);
  main.BindMaterial(helper, material);
  std::array<float, 4> values{};
  glGetUniformfv(CurrentProgram(), dimFadeIn, values.data());
  EXPECT_EQ(values, (std::array<float, 4>{7, 8, 9, 10}));
  // Reading a float uniform writes one value, so values[0] changes from the 7 read before to 0.25
  // and cannot be left over from the vec4.
  glGetUniformfv(CurrentProgram(), alphaScale, values.data());
  EXPECT_EQ(values[0], 0.25f);
  main.UnbindMaterial(helper, material);
  main.End(helper);
}

// Through the renderer: a point of a multi-billboard material with empty lists
// is drawn (one point, no GL error); the wireframe pass draws no billboard.
TEST_F(TreeTechniqueTest, EmptyMultiBillboardStillDrawsAndWireframeDrawsNoBillboards) {
  BillboardTechnique<RenderPass::MAIN, 32> multi(&m_textures);
  BillboardTechnique<RenderPass::MAIN, 31> single(&m_textures);
  Material* empty = FactoryMaterial(MaterialType::BILLBOARD_MULTI);
  Material* one = FactoryMaterial(MaterialType::BILLBOARD);
  std::vector<int> meshes;
  for (Material* material : {empty, one}) {
    // The size of meshes grows at the end of each turn, so the names differ: "m0" and "points0",
    // then "m1" and "points1". The material is built anew from the factory one's type and
    // properties, and its id is what the mesh group refers to.
    const int id = m_data.materials.Add("m" + std::to_string(meshes.size()),
                                        new Material(material->GetType(), material->GetProperties(), 0));
    ReferenceMaps(*m_data.materials.Get(id));
    Mesh* mesh = new Mesh;
    // A single point at the origin whose fourth float is 0, with a normal along +z. The ids and
    // sizes have to match what the billboard techniques declare.
    mesh->CreateVertexAttr(10, 1, 4).data = {0, 0, 0, 0};
    mesh->CreateVertexAttr(2, 1, 3).data = {0, 0, 1};
    MeshGroup& group = mesh->AddGroup();
    // Each attribute has an index list of its own, so the group needs one for 10 and one for 2,
    // both naming the only entry.
    group.CreateIndices(10, 1) = {0};
    group.CreateIndices(2, 1) = {0};
    group.materials = {id};
    mesh->matConfigs = {{0}};
    meshes.push_back(m_data.meshes.Add("points" + std::to_string(meshes.size()), mesh));
  }
  std::vector<ITechnique*> row = Row(&multi, {MaterialType::BILLBOARD_MULTI});
  // The row is indexed by material type. Each of the two types needs its own technique, so the
  // second slot is filled by hand after Row has placed the first.
  row[static_cast<int>(MaterialType::BILLBOARD)] = &single;
  const CMat4f identity = CMat4f::Identity();
  m_renderer.Clear();
  // The renderer's list is filled and sorted once and then serves both passes below.
  for (int mesh : meshes) m_renderer.Add(mesh, 0, &identity, nullptr, nullptr);
  m_renderer.Sort();
  // The target has to exist before the helper: a RenderHelper settles whether the framebuffer is
  // multisampled when it is constructed.
  test_support::PixelTarget target(m_size, m_size, true);
  const engine::RenderHelper helper = PassHelper(false);
  {
    GLCallRecorder recorder;
    RenderPass(helper, row.data());
    // One draw for each mesh, so the material with empty lists is not skipped.
    EXPECT_EQ(recorder.DrawCount(), 2);
  }
  {
    GLCallRecorder recorder;
    // The same list and techniques with the last argument set: nothing is drawn, although both
    // slots of the row are filled.
    RenderPass(helper, row.data(), true);
    EXPECT_EQ(recorder.DrawCount(), 0);
  }
  // GL keeps an error until it is read, so this one check covers both passes.
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
