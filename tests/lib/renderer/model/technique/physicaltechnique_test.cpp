// The 52 members of the physically based family with the game's programs: their
// declarations against the variant and pass tables, the GL state of Begin,
// BindMaterial, UnbindMaterial and End, the material filter, and the instance
// attributes with their defaults.
#include "lib/renderer/model/technique/physicaltechnique.h"

#include "gl_call_recorder.h"
#include "lit_draw_support.h"
#include "physical_members.h"
#include "texture_files.h"

#include "game/engine/programmanager.h"
#include "lib/model/mat_lib.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using physical_test::Member;
using test_support::GLCallRecorder;

// Gives the pass number and the variant number, so the main pass of variant 5 reads "<0, 5>". The
// tests loop over all members within one body, and this text in a failure message is what tells
// which member failed.
std::string NameOf(const Member& m) {
  return "<" + std::to_string(static_cast<int>(m.pass)) + ", " + std::to_string(m.variant) + ">";
}

// Holds the members under test and the materials made for them. The textures and the pass helper
// come from the base class, and each test drives a member through the ITechnique interface in the
// order Begin, BindMaterial, UnbindMaterial, End.
class PhysicalTechniqueTest : public test_support::LitDrawTest {
 protected:
  // The members keep working with the texture store whose address they get here. As it belongs to
  // the base class, it is constructed before m_members and destroyed after it.
  PhysicalTechniqueTest() : m_members(physical_test::MakeAllMembers(&m_textures)) {}

  // A material of the type from the factory, its maps referenced.
  const Material* MakeMaterial(MaterialType type, const std::function<void(Material&)>& change = {}) {
    // The factory hands out a raw pointer that m_materials takes over below. The change must run
    // before ReferenceMaps, so that a map replaced by the change is the one that gets referenced.
    Material* material = physical_test::MakeMaterial(type);
    if (change) change(*material);
    ReferenceMaps(*material);
    m_materials.emplace_back(material);
    return material;
  }
  // Looks the type up in the variant table, so the material carries the properties that this
  // member's variant reads.
  const Material* MaterialOf(const Member& m, const std::function<void(Material&)>& change = {}) {
    return MakeMaterial(kPhysicalVariants[m.variant].type, change);
  }
  // Returns the GL name of the program, which the tests need to ask GL itself for attribute and
  // uniform locations and compare these with what a technique reports.
  GLuint ProgramId(const char* name) { return engine::ProgramManager::GetInstance().GetProgram(name)->GetId(); }

  std::vector<Member> m_members;
  // Owns each material until the fixture goes. Because the vector holds pointers, a material
  // returned earlier stays at its address when the vector grows.
  std::vector<std::unique_ptr<Material>> m_materials;
};

struct MeshAttr {
  std::string name;
  int id;
  int size;
};

TEST_F(PhysicalTechniqueTest, MembersDeclareTheirProgramsAndAttributes) {
  // Indexed by variant, as are the two tables after it, so a new variant needs an entry at the
  // same position in all three.
  const char* const programs[] = {"phys",
                                  "physOp",
                                  "physNrmlMap",
                                  "physNrmlMapCblend",
                                  "physNrmlMapCblendDirt",
                                  "physNrmlMapCblendDirtLogo",
                                  "physNrmlMapOp",
                                  "physNrmlMapCblendOp",
                                  "physNrmlMapUv1Ao",
                                  "physNrmlMapOpUv1Ao",
                                  "physGlossOnly",
                                  "physOpGlossOnly"};
  // How many leading entries of the list "main" a variant uses: 3 stops after the texture
  // coordinate, 4 adds the tangent and 5 adds the second texture coordinate. Variant 5 has 5, for
  // example, and variant 10 has 3.
  const int mainAttrs[] = {3, 3, 4, 4, 4, 5, 4, 4, 5, 5, 3, 3};
  // The sizes of the main pass's instance attributes after the matrix.
  const std::vector<int> mainInstAttrs[] = {{}, {}, {}, {3}, {3, 1}, {3, 1, 1}, {}, {3}, {}, {}, {}, {}};
  // The order is that of the declaration and not of the ids: attrNormal stands at index 1 but has
  // id 2. Since variants take a prefix of this list, a new attribute can only go at the end
  // without shifting the others.
  const std::vector<MeshAttr> main = {{"attrPosAmbient", 0, 3},
                                      {"attrNormal", 2, 3},
                                      {"attrTexCoord", 1, 2},
                                      {"attrTangent", 3, 4},
                                      {"attrTexCoord1", 12, 2}};
  // Indexed by the number of the pass: main, depth, SSAO, colour and mask. The programs below use
  // the same index.
  const std::vector<MeshAttr> passAttrs[] = {main,
                                             {{"attrPosition", 0, 3}},
                                             {{"attrPosition", 0, 3}, {"attrNormal", 2, 3}},
                                             {{"attrPosition", 0, 3}},
                                             {{"attrPosition", 0, 3}, {"attrTexCoord", 1, 2}}};
  // The main pass has a program for each variant, so its entry here is null and is not read. The
  // other passes share one program among all their variants.
  const char* const passPrograms[] = {nullptr, "reflDepth", "reflSsao", "reflColor", "cblend"};
  // Twelve variants with four passes each make 48, and the four variants with a colour-blend mask
  // add one mask member each.
  ASSERT_EQ(m_members.size(), 52u);
  for (const Member& m : m_members) {
    const int p = static_cast<int>(m.pass);
    const int v = m.variant;
    const ITechnique& t = *m.technique;
    EXPECT_STREQ(m.program, m.pass == RenderPass::MAIN ? programs[v] : passPrograms[p]) << NameOf(m);
    const std::vector<MeshAttr>& attrs = passAttrs[p];
    const int n = m.pass == RenderPass::MAIN ? mainAttrs[v] : static_cast<int>(attrs.size());
    // An assertion and not an expectation, because the loop below indexes the attributes up to n.
    ASSERT_EQ(t.GetNumVertexAttrs(), n) << NameOf(m);
    // The list of names is as long as the whole table, even where the variant declares fewer
    // attributes. Variant 0 in the main pass has five names and three attributes.
    ASSERT_EQ(m.vertexAttrNames->size(), attrs.size()) << NameOf(m);
    const GLuint program = ProgramId(m.program);
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ((*m.vertexAttrNames)[i], attrs[i].name) << NameOf(m) << " " << i;
      EXPECT_EQ(t.GetVertexAttrId(i), attrs[i].id) << NameOf(m) << " " << i;
      EXPECT_EQ(t.GetVertexAttrSize(i), attrs[i].size) << NameOf(m) << " " << i;
      EXPECT_EQ(t.GetVertexAttrArrSize(i), 1) << NameOf(m) << " " << i;
      // GL answers -1 for an attribute that is not active in the linked program, and the technique
      // then has to report -1 as well.
      EXPECT_EQ(t.GetVertexAttrLocation(i), glGetAttribLocation(program, attrs[i].name.c_str()))
          << NameOf(m) << " " << i;
    }
    // The first instance attribute is the matrix, four array elements of size 4. The main pass
    // appends the variant's own sizes and the colour pass one RGBA colour, so <0, 5> ends with 4,
    // 3, 1, 1 and a depth member with 4 alone.
    std::vector<int> sizes = {4};
    if (m.pass == RenderPass::MAIN) sizes.insert(sizes.end(), mainInstAttrs[v].begin(), mainInstAttrs[v].end());
    if (m.pass == RenderPass::COLOR) sizes.push_back(4);
    ASSERT_EQ(t.GetNumInstAttrs(), static_cast<int>(sizes.size())) << NameOf(m);
    const char* const instNames[] = {"instAttrModel", "instAttrCblendColor", "instAttrAge", "instAttrLogoLayer"};
    for (int i = 0; i < t.GetNumInstAttrs(); ++i) {
      const VertexAttr a = t.GetInstAttr(i);
      const char* name = m.pass == RenderPass::COLOR && i == 1 ? "instAttrColor" : instNames[i];
      // Compares size, array size, location and divisor at once. Only the matrix has an array size
      // of 4, and the divisor 1 advances each attribute once per instance.
      EXPECT_EQ(std::vector<int>({a.size, a.arrSize, a.location, a.divisor}),
                std::vector<int>({sizes[i], i == 0 ? 4 : 1, glGetAttribLocation(program, name), 1}))
          << NameOf(m) << " " << name;
    }
    // Positions of the blend colour, the age, the logo layer and the flat colour among the
    // instance attributes, -1 where a member lacks one. For <0, 5> this gives 1, 2, 3, -1 and for
    // a colour member -1, -1, -1, 1. More than two sizes occur only in the main pass, so the
    // middle entries need no check of the pass.
    const std::array<int, 4> indices = {sizes.size() > 1 && m.pass == RenderPass::MAIN ? 1 : -1,
                                        sizes.size() > 2 ? 2 : -1, sizes.size() > 3 ? 3 : -1,
                                        m.pass == RenderPass::COLOR ? 1 : -1};
    EXPECT_EQ(m.indices, indices) << NameOf(m);
    EXPECT_EQ(m.technique->GetPrimitiveMode(), static_cast<GLenum>(GL_TRIANGLES)) << NameOf(m);
    EXPECT_FALSE(t.IsSingleInstanceBindNeeded()) << NameOf(m);
  }
}

TEST_F(PhysicalTechniqueTest, OnlyTheColourBlendVariantsHaveAMaskPassMember) {
  std::vector<MaterialType> masked;
  for (const Member& m : m_members) {
    if (m.pass == RenderPass::CBLEND) masked.push_back(kPhysicalVariants[m.variant].type);
  }
  // Comparing vectors checks the order too, so the mask members have to come in ascending variant
  // order: 3, 4, 5 and 7.
  EXPECT_EQ(masked, (std::vector<MaterialType>{
                        MaterialType::PHYSICAL_NRML_MAP_CBLEND, MaterialType::PHYSICAL_NRML_MAP_CBLEND_DIRT,
                        MaterialType::PHYSICAL_NRML_MAP_CBLEND_DIRT_LOGO, MaterialType::PHYSICAL_NRML_MAP_CBLEND_OP}));
  // Variant 5 serves type 23, so types 9 to 14 have variants 6 to 11.
  for (int v = 6; v < kNumPhysicalVariants; ++v) EXPECT_EQ(static_cast<int>(kPhysicalVariants[v].type), v + 3);
  EXPECT_EQ(kPhysicalVariants[5].type, MaterialType::PHYSICAL_NRML_MAP_CBLEND_DIRT_LOGO);
}

TEST_F(PhysicalTechniqueTest, InstanceAttributeIndexBeyondTheListIsAnAssertion) {
  const Member logo = physical_test::MakeMember(RenderPass::MAIN, 5, &m_textures);
  // The member has four instance attributes, so 4 is the first index out of range. A death test
  // matches only stderr, so dup2 sends stdout there as well; this runs in the child process and
  // leaves the output of the test itself alone.
  EXPECT_DEATH((dup2(2, 1), logo.technique->GetInstAttr(4)), "i < \\(int\\)m_vertexAttrs.size\\(\\)");
}

TEST_F(PhysicalTechniqueTest, ThePolygonOffsetRuleDecidesTheDepthSsaoAndColourPasses) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    prop::PolygonOffset offset;
    bool inDepthPasses;
  };
  // The fields are factor, units and forceDepthWrite. One unit of offset keeps a material out of
  // the depth-like passes unless it forces depth writes. The NaN factor is not equal to zero, so
  // it counts as an offset and keeps the material out too.
  const Case cases[] = {{{0, 0, false}, true}, {{0, 1, false}, false}, {{0, 1, true}, true}, {{nan, 0, false}, false}};
  for (const Case& c : cases) {
    for (const Member& m : m_members) {
      const Material* material =
          MaterialOf(m, [&](Material& mat) { mat.GetProperty<prop::PolygonOffset>("polygon_offset") = c.offset; });
      // These two passes render the material whatever its offset, so for them the expectation is
      // true in all four cases.
      const bool flat = m.pass == RenderPass::MAIN || m.pass == RenderPass::CBLEND;
      EXPECT_EQ(m.technique->IsMaterialRendered(material), flat || c.inDepthPasses)
          << NameOf(m) << " " << c.offset.factor << " " << c.offset.units << " " << c.offset.forceDepthWrite;
    }
  }
}

// Begin makes the program current; only <0, 5> blends, until End. BindMaterial
// turns culling off for a two-sided material and the offset on; UnbindMaterial
// returns exactly those, culling on whatever it was before.
TEST_F(PhysicalTechniqueTest, GlStateFromBeginToEnd) {
  const engine::RenderHelper helper = PassHelper(true);
  // The expected calls are built with the recorder's own formatter, so they can be compared with
  // the log as plain strings.
  const std::string enableCull = GLCallRecorder::Line("glEnable", {GL_CULL_FACE});
  const std::string maskOn = GLCallRecorder::Line("glDepthMask", {GL_TRUE});
  const std::string offsetOff = GLCallRecorder::Line("glDisable", {GL_POLYGON_OFFSET_FILL});
  struct Case {
    bool twoSided;
    prop::PolygonOffset offset;
    std::vector<std::string> unbind;
  };
  // The last column is the exact list of calls that UnbindMaterial may make. A plain material
  // expects none. Depth writes are switched on again only after an offset that does not force
  // them, so the last case has no glDepthMask, and culling comes before the offset.
  const Case cases[] = {{false, {0, 0, false}, {}},
                        {true, {0, 0, false}, {enableCull}},
                        {false, {0, 1, false}, {maskOn, offsetOff}},
                        {true, {0, 1, true}, {enableCull, offsetOff}}};
  for (const Member& m : m_members) {
    for (const Case& c : cases) {
      const Material* material = MaterialOf(m, [&](Material& mat) {
        mat.GetProperty<prop::TwoSidedNess>("two_sided").twoSided = c.twoSided;
        mat.GetProperty<prop::PolygonOffset>("polygon_offset") = c.offset;
      });
      // With culling off at the start, finding it on after UnbindMaterial proves that this call
      // enabled it. The state is set again in each round because a two-sided case leaves culling
      // on.
      glDisable(GL_CULL_FACE);
      m.technique->Begin(helper);
      GLint current = 0;
      glGetIntegerv(GL_CURRENT_PROGRAM, &current);
      EXPECT_EQ(static_cast<GLuint>(current), ProgramId(m.program)) << NameOf(m);
      const bool blends = m.pass == RenderPass::MAIN && m.variant == 5;
      EXPECT_EQ(glIsEnabled(GL_BLEND) == GL_TRUE, blends) << NameOf(m);
      m.technique->BindMaterial(helper, material);
      EXPECT_EQ(glIsEnabled(GL_POLYGON_OFFSET_FILL) == GL_TRUE, c.offset.units != 0) << NameOf(m);
      // Only the calls made inside the lambda are recorded, so those of Begin and BindMaterial do
      // not appear in the list.
      const std::vector<std::string> unbind =
          test_support::RecordedCalls([&] { m.technique->UnbindMaterial(helper, material); });
      EXPECT_EQ(unbind, c.unbind) << NameOf(m) << " two-sided " << c.twoSided << " units " << c.offset.units;
      EXPECT_EQ(glIsEnabled(GL_CULL_FACE) == GL_TRUE, c.twoSided) << NameOf(m) << ": off before, on after two sides";
      m.technique->End(helper);
      glGetIntegerv(GL_CURRENT_PROGRAM, &current);
      EXPECT_EQ(current, 0) << NameOf(m);
      EXPECT_FALSE(glIsEnabled(GL_BLEND)) << NameOf(m);
      // Reading the error also clears it, so checking in each round ties an error to the member
      // and case that raised it.
      EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << NameOf(m);
    }
  }
  // The last case is two-sided and has left culling on.
  glDisable(GL_CULL_FACE);
}

// The test before starts with culling off and so cannot show that BindMaterial switches it off.
// This one starts with culling on.
TEST_F(PhysicalTechniqueTest, TwoSidedMaterialTurnsCullingOffInEveryPass) {
  const engine::RenderHelper helper = PassHelper(true);
  for (const Member& m : m_members) {
    const Material* material =
        MaterialOf(m, [](Material& mat) { mat.GetProperty<prop::TwoSidedNess>("two_sided").twoSided = true; });
    glEnable(GL_CULL_FACE);
    m.technique->Begin(helper);
    m.technique->BindMaterial(helper, material);
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE)) << NameOf(m);
    m.technique->UnbindMaterial(helper, material);
    m.technique->End(helper);
  }
  glDisable(GL_CULL_FACE);
}

// The maps go in descending unit order and end on unit 0, which stays active.
TEST_F(PhysicalTechniqueTest, BindMaterialBindsMapsInDescendingUnitOrder) {
  // Indexed by variant. Variant 3 expects units 3, 2, 1 and 0, with the colour-blend mask on unit
  // 3, while variants 10 and 11 leave unit 1 out.
  const std::vector<int> mainUnits[] = {{1, 0},
                                        {5, 4, 1, 0},
                                        {2, 1, 0},
                                        {3, 2, 1, 0},
                                        {11, 10, 5, 4, 3, 2, 1, 0},
                                        {12, 11, 10, 5, 4, 3, 2, 1, 0},
                                        {5, 4, 2, 1, 0},
                                        {5, 4, 3, 2, 1, 0},
                                        {3, 2, 1, 0},
                                        {5, 4, 3, 2, 1, 0},
                                        {0},
                                        {5, 4, 0}};
  const engine::RenderHelper helper = PassHelper(true);
  for (const Member& m : m_members) {
    const Material* material = MaterialOf(m);
    m.technique->Begin(helper);
    const std::vector<std::string> log =
        test_support::RecordedCalls([&] { m.technique->BindMaterial(helper, material); });
    std::vector<std::string> expected;
    // The depth, SSAO and colour members bind no map at all, so their expected log is empty.
    const std::vector<int> units = m.pass == RenderPass::MAIN     ? mainUnits[m.variant]
                                   : m.pass == RenderPass::CBLEND ? std::vector<int>{0}
                                                                  : std::vector<int>{};
    for (int unit : units) expected.push_back(GLCallRecorder::Line("glActiveTexture", {GL_TEXTURE0 + unit}));
    // The whole log is compared. As the recorder also logs glEnable, glDisable and glDepthMask,
    // this shows too that an unchanged material causes no such call.
    EXPECT_EQ(log, expected) << NameOf(m);
    GLint active = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    EXPECT_EQ(active, GL_TEXTURE0) << NameOf(m);
    m.technique->UnbindMaterial(helper, material);
    m.technique->End(helper);
  }
}

// The colour-blend mask: unit 3 of the main pass, unit 0 of the mask pass, under
// the key of the variant.
TEST_F(PhysicalTechniqueTest, MaskPassBindsTheMaskAsCblendTexOnUnitZero) {
  const engine::RenderHelper helper = PassHelper(true);
  // A texture made for this test, so that its id on a unit identifies the mask and cannot be
  // mistaken for a default map.
  const engine::TextureDesc mask = AddTexture("test/mask.tga", test_support::SolidTga(4, 4, {255, 0, 0}));
  for (int v : {3, 4, 5, 7}) {
    const char* key = kPhysicalVariants[v].cblendMask;
    const Material* material =
        MakeMaterial(kPhysicalVariants[v].type, [&](Material& m) { m.GetProperty<prop::Map>(key).td = mask; });
    for (::RenderPass pass : {::RenderPass::MAIN, ::RenderPass::CBLEND}) {
      const Member m = physical_test::MakeMember(pass, v, &m_textures);
      m.technique->Begin(helper);
      m.technique->BindMaterial(helper, material);
      const int unit = pass == RenderPass::MAIN ? 3 : 0;
      // In the main pass variants 4 and 5 sample the mask as cblendDirtRustTex, variants 3 and 7
      // as cblendTex. The mask pass has one shared program and so one name.
      const char* sampler = pass == RenderPass::MAIN && v != 3 && v != 7 ? "cblendDirtRustTex" : "cblendTex";
      const GLuint program = ProgramId(m.program);
      // Starts at -1 because GL leaves the value alone when the sampler is not found. A start of 0
      // would pass for the unit expected in the mask pass.
      GLint value = -1;
      glGetUniformiv(program, glGetUniformLocation(program, sampler), &value);
      EXPECT_EQ(value, unit) << NameOf(m) << " " << sampler;
      // The binding query answers for the active unit only, so the unit is selected first and unit
      // 0 is made active again afterwards.
      glActiveTexture(GL_TEXTURE0 + unit);
      GLint bound = 0;
      glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
      glActiveTexture(GL_TEXTURE0);
      EXPECT_EQ(static_cast<GLuint>(bound), m_textures.Get(mask).id) << NameOf(m) << " " << key;
      m.technique->UnbindMaterial(helper, material);
      m.technique->End(helper);
    }
  }
}

// What InstAttrGetAttrs writes at the cursors.
class InstanceAttributes {
 public:
  // Makes one buffer for each instance attribute, as long as size times array size: 16 floats for
  // the matrix, 3 for a blend colour. The filling of 99 makes a float that was not written stand
  // out. The technique is held by reference and must outlive this object.
  explicit InstanceAttributes(ITechnique& technique) : m_technique(technique) {
    for (int i = 0; i < technique.GetNumInstAttrs(); ++i) {
      const VertexAttr a = technique.GetInstAttr(i);
      m_values.emplace_back(static_cast<std::size_t>(a.size * a.arrSize), 99.0f);
    }
  }
  // Cursor i after one instance with the matrix and the slots (none when empty).
  const std::vector<std::vector<float>>& Write(const CMat4f& transf, const ModelInstance& slots) {
    std::vector<float*> cursors;
    for (std::vector<float>& v : m_values) cursors.push_back(v.data());
    // Without slots the technique gets null pointers and a count of 0, the form in which it has to
    // use its defaults.
    const bool none = slots.attrPos.empty();
    m_technique.InstAttrGetAttrs(&transf, 1, none ? nullptr : slots.attr.data(), none ? nullptr : slots.attrPos.data(),
                                 static_cast<int>(slots.attrPos.size()), cursors);
    // Refers to the buffers of this object, so the next Write overwrites what an earlier call
    // returned.
    return m_values;
  }

 private:
  ITechnique& m_technique;
  std::vector<std::vector<float>> m_values;
};

// Builds an instance from pairs of slot number and values. The pairs may come in any order, as the
// case with slots 2, 1 and 0 does.
ModelInstance Slots(const std::vector<std::pair<int, std::vector<float>>>& slots) {
  ModelInstance instance;
  for (const auto& s : slots) instance.SetInstAttr(s.first, s.second.data(), static_cast<int>(s.second.size()));
  return instance;
}

TEST_F(PhysicalTechniqueTest, InstancesFallBackToTheMaterialsDefaults) {
  const Material* red = MakeMaterial(MaterialType::PHYSICAL_NRML_MAP_CBLEND_DIRT_LOGO, [](Material& m) {
    m.GetProperty<prop::ColorBlend>("color_blend").colors = {CVec3f(0.9f, 0.1f, 0.1f), CVec3f(0, 1, 0)};
    m.GetProperty<prop::DirtRust>("dirt_rust").age = 0.4f;
  });
  const Material* uncoloured = MakeMaterial(MaterialType::PHYSICAL_NRML_MAP_CBLEND_DIRT_LOGO);
  // Scales and moves differ from one another, so that exchanged elements of the matrix show.
  const CMat4f m = test_support::ScaleMove(2, 3, 4, 5, 6, 7);
  const std::vector<float> matrix(m.m, m.m + 16);
  typedef std::vector<std::vector<float>> Cursors;
  struct Case {
    const char* what;
    int variant;
    const Material* material;
    ModelInstance slots;
    Cursors expected;  // after the matrix
  };
  // Slot 0 is the colour, slot 1 the age and slot 2 the logo layer, each written one cursor later,
  // after the matrix. Without slots, variant 5 gets the first of the two material colours, the age
  // 0.4 and the layer 1. Where only slot 1 is set, the colour still comes from the material and
  // the age is 0.7. A material without colours gives -1 in all three components.
  const Case cases[] = {
      {"<0, 5> without attributes", 5, red, {}, {{0.9f, 0.1f, 0.1f}, {0.4f}, {1.0f}}},
      {"<0, 4> with slot 0 only", 4, red, Slots({{0, {0.2f, 0.3f, 0.4f}}}), {{0.2f, 0.3f, 0.4f}, {0.4f}}},
      {"<0, 5> with all three", 5, red, Slots({{2, {3}}, {1, {0.8f}}, {0, {0, 0, 1}}}), {{0, 0, 1}, {0.8f}, {3}}},
      {"an unset slot below the count", 4, red, Slots({{1, {0.7f}}}), {{0.9f, 0.1f, 0.1f}, {0.7f}}},
      {"<0, 3> and no colours", 3, uncoloured, {}, {{-1, -1, -1}}},
  };
  for (const Case& c : cases) {
    const Member member = physical_test::MakeMember(RenderPass::MAIN, c.variant, &m_textures);
    InstanceAttributes attributes(*member.technique);
    // A material before it, whose defaults must not survive.
    member.technique->SetDefaultInstAttrs(c.material == red ? uncoloured : red);
    member.technique->SetDefaultInstAttrs(c.material);
    Cursors expected = {matrix};
    expected.insert(expected.end(), c.expected.begin(), c.expected.end());
    EXPECT_EQ(attributes.Write(m, c.slots), expected) << c.what;
  }
}

TEST_F(PhysicalTechniqueTest, EveryMemberWritesTheMatrixAndColourMembersTheFlatColour) {
  const CMat4f m = test_support::ScaleMove(2, 3, 4, 5, 6, 7);
  const std::vector<float> matrix(m.m, m.m + 16);
  // Slot 0 has four floats because the colour pass writes an RGBA value; the other slots are there
  // to show that they do not disturb the matrix.
  const ModelInstance slots = Slots({{0, {0.1f, 0.2f, 0.3f, 0.5f}}, {1, {0.25f}}, {2, {2.0f}}});
  for (const Member& member : m_members) {
    member.technique->SetDefaultInstAttrs(MaterialOf(member));
    InstanceAttributes attributes(*member.technique);
    const std::vector<std::vector<float>>& written = attributes.Write(m, slots);
    EXPECT_EQ(written[0], matrix) << NameOf(member);
    if (member.pass == RenderPass::COLOR) {
      EXPECT_EQ(written[1], std::vector<float>({0.1f, 0.2f, 0.3f, 0.5f})) << NameOf(member);
    }
  }
}

TEST_F(PhysicalTechniqueTest, InstancesOfSeveralMatricesOrWrongCursorsAreAssertions) {
  const Member member = physical_test::MakeMember(RenderPass::MAIN, 3, &m_textures);
  const CMat4f two[2] = {CMat4f::Identity(), CMat4f::Identity()};
  // Sixteen floats for the matrix and three for the colour of variant 3, with the second cursor
  // starting right behind the matrix.
  std::vector<float> values(16 + 3);
  const std::vector<float*> cursors = {values.data(), values.data() + 16};
  member.technique->SetDefaultInstAttrs(MaterialOf(member));
  EXPECT_DEATH((dup2(2, 1), member.technique->InstAttrGetAttrs(two, 2, nullptr, nullptr, 0, cursors)), "count == 1");
  // One cursor for a member with two instance attributes.
  EXPECT_DEATH((dup2(2, 1), member.technique->InstAttrGetAttrs(two, 1, nullptr, nullptr, 0, {values.data()})),
               "dstBufs.size\\(\\) == m_vertexAttrs.size\\(\\)");
  const Member color = physical_test::MakeMember(RenderPass::COLOR, 0, &m_textures);
  // The two cursors match the number of attributes of the colour member, so the missing slot is
  // what stops it: position 0 is not below a count of 0.
  EXPECT_DEATH((dup2(2, 1), color.technique->InstAttrGetAttrs(two, 1, nullptr, nullptr, 0, cursors)),
               "posIdx < attrCount")
      << "the colour pass has no default colour";
}

}  // namespace
