// The transparent and alpha-tested physically based members with the game's
// programs: the premultiplied blending of the main pass from Begin to End, the
// alpha test of the alpha-tested variants, the mask pass, the instance
// attributes with their defaults and the polygon-offset rule.
#include "lib/renderer/model/technique/phystransparenttechnique.h"

#include "family_members.h"
#include "gl_call_recorder.h"
#include "lit_draw_support.h"

#include "game/engine/programmanager.h"
#include "lib/model/mat_lib.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using test_support::GLCallRecorder;

class PhysTransparentTest : public test_support::LitDrawTest {
 protected:
  // Reads one integer of GL state. It fits only names with a single value, as GL would write
  // further values past the variable.
  static GLint Get(GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
  }
};

// A map of a member: the material's key, the program's sampler and its unit.
struct BoundMap {
  const char* key;
  const char* sampler;
  int unit;
};

// Every member but the mask binds its maps in this order, each map's own texture
// on its unit (and in MAIN the unit in its sampler), and leaves unit 0 active.
TEST_F(PhysTransparentTest, MembersBindEachMapOnItsUnitInDescendingOrder) {
  // Maps shared by several variants. Variants 0 to 2 read the opacity map on unit 0, variants 3
  // and 4 the alpha map on the same unit.
  const BoundMap opacity = {"map_albedo_opacity", "albedoOpacityTex", 0};
  const BoundMap alpha = {"map_albedo_alpha", "albedoAlphaTex", 0};
  const BoundMap metal = {"map_metal_gloss_ao", "metalGlossAoTex", 1};
  const BoundMap normal = {"map_normal", "normalTex", 2};
  // Indexed by variant, in the expected order of binding. The map on unit 0 has to stay last in
  // each row, since the other passes take it from there with back().
  const std::vector<BoundMap> mainMaps[] = {
      {metal, opacity},
      {normal, metal, opacity},
      {{"map_dirt", "dirtTex", 11},
       {"map_dirt_normal", "dirtNormalTex", 10},
       {"map_rust", "rustTex", 5},
       {"map_rust_normal", "rustNormalTex", 4},
       {"map_cblend_dirt_rust", "cblendDirtRustTex", 3},
       normal,
       metal,
       opacity},
      {normal, metal, alpha},
      {{"map_op_1", "opTex1", 4}, {"map_op_2", "opTex2", 3}, normal, metal, alpha},
  };
  const engine::RenderHelper helper = PassHelper(true);
  for (int v = 0; v < kNumPhysTransparentVariants; ++v) {
    // Each map of the material its own texture.
    std::unique_ptr<Material> material(mat_lib::CreateMaterial(kPhysTransparentVariants[v].type, 0));
    // Each map gets a red level of its own, 0, 10, 20 and so on, and so a texture of its own. A
    // map bound to the wrong unit would otherwise go unnoticed where two maps share a default.
    unsigned char shade = 0;
    for (auto& property : material->GetProperties()) {
      // The pointer form of boost::get gives null for a property of another type, so properties
      // that are not maps are skipped.
      if (auto* map = boost::get<prop::Map>(&property.second)) {
        map->td = Solid({shade, 0, 0});
        shade += 10;
      }
    }
    // Has to follow the loop, because it is the newly assigned textures that need the reference.
    ReferenceMaps(*material);
    for (const auto pass : technique_test::kPasses) {
      // Variants and passes are template arguments, so this helper picks the instance for values
      // known only at run time.
      const technique_test::FamilyMember m =
          technique_test::MakeFamilyMember<PhysTransparentTechnique, kNumPhysTransparentVariants,
                                           HasPhysTransparentMember>(pass, v, &m_textures);
      const std::string name = std::to_string(static_cast<int>(pass)) + ", " + std::to_string(v);
      // Outside the main pass a member binds a single map, the one on unit 0 that carries the
      // opacity or alpha.
      const std::vector<BoundMap> maps =
          pass == ::RenderPass::MAIN ? mainMaps[v] : std::vector<BoundMap>{mainMaps[v].back()};
      m.technique->Begin(helper);
      std::vector<std::string> units;
      for (const std::string& call :
           test_support::RecordedCalls([&] { m.technique->BindMaterial(helper, material.get()); })) {
        // Keeps the calls whose text starts with glActiveTexture. BindMaterial may log others, as
        // variants 3 and 4 switch coverage or blending for each material.
        if (call.rfind("glActiveTexture", 0) == 0) units.push_back(call);
      }
      std::vector<std::string> expected;
      for (const BoundMap& map : maps) {
        expected.push_back(GLCallRecorder::Line("glActiveTexture", {GL_TEXTURE0 + map.unit}));
      }
      EXPECT_EQ(units, expected) << name;
      EXPECT_EQ(Get(GL_ACTIVE_TEXTURE), GL_TEXTURE0) << name;
      const GLuint program = engine::ProgramManager::GetInstance().GetProgram(m.program)->GetId();
      for (const BoundMap& map : maps) {
        // The shared programs of the other passes sample unit 0 under a name of their own.
        if (pass == ::RenderPass::MAIN) {
          // Stays -1 if the program has no such sampler, which matches none of the units.
          GLint unit = -1;
          glGetUniformiv(program, glGetUniformLocation(program, map.sampler), &unit);
          EXPECT_EQ(unit, map.unit) << name << " " << map.sampler;
        }
        glActiveTexture(GL_TEXTURE0 + map.unit);
        // Looked up by the key of the map, so the order in which the material lists its properties
        // does not matter.
        EXPECT_EQ(static_cast<GLuint>(Get(GL_TEXTURE_BINDING_2D)),
                  m_textures.Get(material->GetProperty<prop::Map>(map.key).td).id)
            << name << " " << map.key;
      }
      glActiveTexture(GL_TEXTURE0);
      m.technique->UnbindMaterial(helper, material.get());
      m.technique->End(helper);
    }
  }
}

// Variants 0 to 2 blend premultiplied colours from Begin; End puts the standing
// function back with blending off. Binding a material changes neither.
TEST_F(PhysTransparentTest, PremultipliedMainPassBlendsFromBeginToEnd) {
  // The variant is a template argument, so the three members are written out. Their position in
  // the vector equals the variant, which lets the loop use it as the index into the variant table.
  std::vector<std::unique_ptr<ITechnique>> members;
  members.push_back(std::make_unique<PhysTransparentTechnique<RenderPass::MAIN, 0>>(&m_textures));
  members.push_back(std::make_unique<PhysTransparentTechnique<RenderPass::MAIN, 1>>(&m_textures));
  members.push_back(std::make_unique<PhysTransparentTechnique<RenderPass::MAIN, 2>>(&m_textures));
  const engine::RenderHelper helper = PassHelper(false);
  for (std::size_t v = 0; v < members.size(); ++v) {
    ITechnique& t = *members[v];
    Material* material = FactoryMaterial(kPhysTransparentVariants[v].type);
    t.Begin(helper);
    t.BindMaterial(helper, material);
    EXPECT_TRUE(glIsEnabled(GL_BLEND)) << v;
    // The shader's colour already contains its alpha, so the source factor is one. A colour of 0.8
    // with alpha 0.5 arrives as 0.4, and over 0.6 it gives 0.4 + 0.5 * 0.6 = 0.7. A source factor
    // of alpha would count it twice and give 0.5.
    EXPECT_EQ(Get(GL_BLEND_SRC_RGB), GL_ONE) << v;
    EXPECT_EQ(Get(GL_BLEND_DST_RGB), GL_ONE_MINUS_SRC_ALPHA) << v;
    EXPECT_FALSE(glIsEnabled(GL_SAMPLE_ALPHA_TO_COVERAGE)) << v;
    t.UnbindMaterial(helper, material);
    EXPECT_TRUE(glIsEnabled(GL_BLEND)) << v << ": blending lasts to End";
    t.End(helper);
    EXPECT_FALSE(glIsEnabled(GL_BLEND)) << v;
    // The standing function multiplies by the source alpha. Only the source factor differs from
    // the one used between Begin and End.
    EXPECT_EQ(Get(GL_BLEND_SRC_RGB), GL_SRC_ALPHA) << v;
    EXPECT_EQ(Get(GL_BLEND_DST_RGB), GL_ONE_MINUS_SRC_ALPHA) << v;
    EXPECT_EQ(Get(GL_CURRENT_PROGRAM), 0) << v;
  }
}

// Variants 3 and 4 choose per material: alpha to coverage on the multisampled
// window, the threshold alone without sample buffers, blending when the
// material does not prefer coverage; UnbindMaterial switches it off again.
TEST_F(PhysTransparentTest, AlphaTestedVariantsChooseCoverageThresholdOrBlending) {
  PhysTransparentTechnique<RenderPass::MAIN, 3> alpha(&m_textures);
  PhysTransparentTechnique<RenderPass::MAIN, 4> alphaOp(&m_textures);
  // Must be made before the PixelTarget below, while the multisampled window is still the target.
  // The helper made after it reports a target without sample buffers, and the two assertions
  // confirm both.
  const engine::RenderHelper multisampled = PassHelper(false);
  ASSERT_TRUE(multisampled.IsMultisampled());
  test_support::PixelTarget single(8, 8, true);
  const engine::RenderHelper singleSampled = PassHelper(false);
  ASSERT_FALSE(singleSampled.IsMultisampled());
  // The target without samples stays in place for all cases, so a member has to decide by the
  // helper it is given. Coverage and blending are not on together in any case, and the middle case
  // has neither.
  const struct {
    bool preferCoverage;
    const engine::RenderHelper* helper;
    bool coverage, blend;
  } cases[] = {{true, &multisampled, true, false},
               {true, &singleSampled, false, false},
               {false, &multisampled, false, true}};
  // The two members are different template instances, so the list names the common base pointer
  // type explicitly.
  for (ITechnique* t : std::initializer_list<ITechnique*>{&alpha, &alphaOp}) {
    for (const auto& c : cases) {
      Material* material = FactoryMaterial(t == &alpha ? MaterialType::PHYSICAL_ALPHA_NRML_MAP
                                                       : MaterialType::PHYSICAL_ALPHA_NRML_MAP_OP);
      material->GetProperty<prop::AlphaTest>("alpha_test") = prop::AlphaTest{c.preferCoverage, 0.5f, false};
      t->Begin(*c.helper);
      // The choice depends on the material, which Begin does not get yet.
      EXPECT_FALSE(glIsEnabled(GL_BLEND)) << "no blending from Begin";
      t->BindMaterial(*c.helper, material);
      EXPECT_EQ(glIsEnabled(GL_SAMPLE_ALPHA_TO_COVERAGE), c.coverage ? GL_TRUE : GL_FALSE) << c.preferCoverage;
      EXPECT_EQ(glIsEnabled(GL_BLEND), c.blend ? GL_TRUE : GL_FALSE) << c.preferCoverage;
      t->UnbindMaterial(*c.helper, material);
      // Checked before End, because several materials can follow one Begin and each must find both
      // switches off.
      EXPECT_FALSE(glIsEnabled(GL_SAMPLE_ALPHA_TO_COVERAGE));
      EXPECT_FALSE(glIsEnabled(GL_BLEND));
      t->End(*c.helper);
    }
  }
}

// The mask pass binds the mask on unit 0 and nothing else, and unbinds nothing.
TEST_F(PhysTransparentTest, MaskPassBindsOnlyTheMask) {
  PhysTransparentTechnique<RenderPass::CBLEND, 2> mask(&m_textures);
  Material* material = FactoryMaterial(MaterialType::PHYS_TRANSPARENT_NRML_MAP_CBLEND_DIRT);
  // Two sides and a polygon offset are properties that make other members change GL state in
  // BindMaterial. Setting both here gives the mask pass something to ignore, and the log below
  // shows that it does.
  material->GetProperty<prop::TwoSidedNess>("two_sided").twoSided = true;
  material->GetProperty<prop::PolygonOffset>("polygon_offset") = prop::PolygonOffset{1, 1, true};
  const engine::RenderHelper helper = FlatHelper();
  mask.Begin(helper);
  std::vector<std::string> log;
  {
    // The recorder lives only in this block, so the log holds the calls of BindMaterial and
    // UnbindMaterial without those of Begin and End.
    GLCallRecorder recorder;
    recorder.SetLog(&log);
    mask.BindMaterial(helper, material);
    mask.UnbindMaterial(helper, material);
  }
  EXPECT_EQ(log, (std::vector<std::string>{GLCallRecorder::Line("glActiveTexture", {GL_TEXTURE0})}));
  mask.End(helper);
}

// The main pass of variant 2 takes the colour and age an instance carries, else
// the material's; COLOR takes the instance's flat colour.
TEST_F(PhysTransparentTest, InstanceAttributesFallBackToTheMaterial) {
  PhysTransparentTechnique<RenderPass::MAIN, 2> main(&m_textures);
  PhysTransparentTechnique<RenderPass::COLOR, 0> color(&m_textures);
  // These are assertions because the cursors below rely on the positions: matrix at 0, colour at 1
  // and age at 2.
  ASSERT_EQ(main.GetNumInstAttrs(), 3);
  ASSERT_EQ(main.GetCblendColorIdx(), 1);
  ASSERT_EQ(main.GetAgeIdx(), 2);
  EXPECT_EQ(main.GetInstAttr(1).size, 3);
  EXPECT_EQ(main.GetInstAttr(2).size, 1);
  Material* material = FactoryMaterial(MaterialType::PHYS_TRANSPARENT_NRML_MAP_CBLEND_DIRT);
  prop::ColorBlend& blend = material->GetProperty<prop::ColorBlend>("color_blend");
  blend.colors = {CVec3f(0.1f, 0.2f, 0.3f)};
  material->GetProperty<prop::DirtRust>("dirt_rust").age = 4.0f;
  const CMat4f transf = CMat4f::Identity();

  std::vector<float> model(16), colour(3), age(1);
  const std::vector<float*> cursors = {model.data(), colour.data(), age.data()};
  // The defaults have to be set before the first write without slots, which then takes the colour
  // and the age 4 from the material.
  main.SetDefaultInstAttrs(material);
  main.InstAttrGetAttrs(&transf, 1, nullptr, nullptr, 0, cursors);
  EXPECT_EQ(colour, (std::vector<float>{0.1f, 0.2f, 0.3f}));
  EXPECT_EQ(age[0], 4.0f);
  const std::vector<float> values = {0.7f, 0.8f, 0.9f, 2.0f};
  // Each entry is the position in the values at which a slot starts. Slot 0 begins at 0 and gives
  // the colour 0.7, 0.8, 0.9; slot 1 begins at 3 and gives the age 2. Both replace the defaults
  // set above.
  const std::vector<int> slots = {0, 3};
  main.InstAttrGetAttrs(&transf, 1, values.data(), slots.data(), 2, cursors);
  EXPECT_EQ(colour, (std::vector<float>{0.7f, 0.8f, 0.9f}));
  EXPECT_EQ(age[0], 2.0f);
  EXPECT_EQ(model[0], 1.0f);

  ASSERT_EQ(color.GetColorIdx(), 1);
  std::vector<float> flat(4);
  const std::vector<float> rgba = {0.1f, 0.2f, 0.3f, 0.4f};
  const std::vector<int> slot0 = {0};
  // No defaults were set for this member, so the instance has to bring the colour itself. All four
  // components are written, the alpha included.
  color.InstAttrGetAttrs(&transf, 1, rgba.data(), slot0.data(), 1, {model.data(), flat.data()});
  EXPECT_EQ(flat, rgba);
}

TEST_F(PhysTransparentTest, DepthLikePassesLeaveOutOffsetMaterialsWithoutDepthWrites) {
  PhysTransparentTechnique<RenderPass::MAIN, 0> main(&m_textures);
  PhysTransparentTechnique<RenderPass::DEPTH, 0> depth(&m_textures);
  PhysTransparentTechnique<RenderPass::SSAO, 1> ssao(&m_textures);
  PhysTransparentTechnique<RenderPass::COLOR, 3> color(&m_textures);
  Material* material = FactoryMaterial(MaterialType::PHYS_TRANSPARENT);
  // The factor is 0 and only the units are set, which is enough to count as an offset. The main
  // pass still renders the material.
  material->GetProperty<prop::PolygonOffset>("polygon_offset") = prop::PolygonOffset{0, 1, false};
  EXPECT_TRUE(main.IsMaterialRendered(material));
  for (ITechnique* t : std::initializer_list<ITechnique*>{&depth, &ssao, &color}) {
    EXPECT_FALSE(t->IsMaterialRendered(material));
  }
  // Changes this one flag in place and keeps the offset, so the changed answer of the three passes
  // comes from the flag alone.
  material->GetProperty<prop::PolygonOffset>("polygon_offset").forceDepthWrite = true;
  for (ITechnique* t : std::initializer_list<ITechnique*>{&depth, &ssao, &color}) {
    EXPECT_TRUE(t->IsMaterialRendered(material));
  }
}

}  // namespace
