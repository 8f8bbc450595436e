// The members of the reflective, transparent, emissive and skinning families with
// the game's programs: their declarations against the family tables, one table
// of material cases checked against the real GL state from Begin to End, the
// order of their maps' units, and the instance attributes of the instanced
// families.
#include "lib/renderer/model/technique/meshtechnique.h"

#include "family_members.h"
#include "gl_call_recorder.h"
#include "lit_draw_support.h"
#include "texture_files.h"

#include "game/engine/programmanager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using technique_test::Family;
using technique_test::Member;
using test_support::GLCallRecorder;

// A vertex attribute as a member should declare it: the name in the GLSL program, the mesh's
// attribute id and the floats per vertex. The location is missing on purpose: the test asks the
// linked program for it by name.
struct Attr {
  std::string name;
  int id;
  int size;
};
typedef std::vector<Attr> Attrs;

// Both position attributes read the mesh's attribute 0 with 3 floats and differ only in name. The
// skinned programs use this one in each pass, the other families only outside MAIN.
const Attr kPos = {"attrPosition", 0, 3};
const Attr kPosAmbient = {"attrPosAmbient", 0, 3};
const Attr kNormal = {"attrNormal", 2, 3};
const Attr kUv = {"attrTexCoord", 1, 2};
const Attr kTangent = {"attrTangent", 3, 4};
const Attr kDetailUv = {"attrTexCoordDetail", 12, 2};
const Attr kInfluence = {"attrInfluence", 9, 4};

// What a member declares, from the families' tables.
struct Declaration {
  // The name under which the ProgramManager finds the program.
  std::string program;
  Attrs attrs;
  // name, size, arrSize of each instance attribute
  std::vector<std::tuple<std::string, int, int>> instAttrs;
};

// Builds the expected declaration of variant v of a family in a pass. The tables without a variant
// are indexed by the pass's value, so they rely on the order MAIN, DEPTH, SSAO, COLOR with MAIN at
// 0.
Declaration Expected(Family family, RenderPass pass, int v) {
  const int p = static_cast<int>(pass);
  // A matrix counts as an array of four 4-float columns, which makes 16 floats per instance; the
  // flat colour is a single group of 4.
  std::vector<std::tuple<std::string, int, int>> inst = {{"instAttrModel", 4, 4}};
  if (pass == RenderPass::COLOR) inst.emplace_back("instAttrColor", 4, 1);
  // The programs that families without their own use outside MAIN. Entry 0 is empty because each
  // family handles MAIN before it looks here.
  const Declaration shared[] = {{},
                                {"reflDepth", {kPos}, inst},
                                {"reflSsao", {kPos, kNormal}, inst},
                                {"reflColor", {kPos}, inst}};
  switch (family) {
    case Family::REFLECTIVE: {
      if (pass != RenderPass::MAIN) return shared[p];
      const char* const programs[] = {"refl", "reflNrmlMap", "reflOp", "reflNrmlMapOp"};
      Attrs attrs = {kPosAmbient, kNormal, kUv};
      // The odd variants, 1 and 3, are the normal-mapped ones and need a tangent.
      if (v % 2 == 1) attrs.push_back(kTangent);
      return {programs[v], attrs, inst};
    }
    case Family::TRANSPARENT: {
      // DEPTH and SSAO read the map's alpha to drop cut-out pixels, so they have their own
      // programs with texture coordinates. COLOR falls through to the shared entry.
      if (pass == RenderPass::DEPTH) return {"transpDepth", {kPos, kUv}, inst};
      if (pass == RenderPass::SSAO) return {"transpSsao", {kPos, kNormal, kUv}, inst};
      if (pass != RenderPass::MAIN) return shared[p];
      const char* const programs[] = {"transp", "transpDetail", "transpNrmlMap", "transpOp", "transpNrmlMapOp"};
      Attrs attrs = {kPosAmbient, kNormal, kUv};
      // Variant 1 reads a second set of coordinates for its detail map; 2 and 4 are normal-mapped.
      // Variant 3, with only the operation map, gets by with the three common attributes.
      if (v == 1) attrs.push_back(kDetailUv);
      if (v == 2 || v == 4) attrs.push_back(kTangent);
      return {programs[v], attrs, inst};
    }
    case Family::EMISSIVE:
      return pass == RenderPass::MAIN ? Declaration{"emissive", {kPosAmbient, kUv}, inst} : shared[p];
    case Family::SKINNING: {
      // No matrix is declared here: a skinned instance brings a whole palette of joint matrices,
      // not one matrix per instance. COLOR still takes its colour as an instance attribute, so
      // that pass has one and the others none.
      const Declaration skinned[] = {{"skinning", {kPos, kNormal, kUv, kInfluence}, {}},
                                     {"skinningDepth", {kPos, kInfluence}, {}},
                                     {"skinningSsao", {kPos, kNormal, kInfluence}, {}},
                                     {"skinningColor", {kPos, kInfluence}, {{"instAttrColor", 4, 1}}}};
      return skinned[p];
    }
  }
  // A family without a case gets an empty program name, which then fails the comparison with the
  // member's program.
  return {};
}

// Holds one technique per family, variant and pass, and keeps the materials alive that the tests
// bind to them.
class MeshTechniqueTest : public test_support::LitDrawTest {
 protected:
  // The techniques are given the address of the base class's m_textures, which is constructed
  // before them and destroyed after them.
  MeshTechniqueTest() : m_members(technique_test::MakeTableMembers(&m_textures)) {}

  // A material of the member's type from the factory, changed, its maps referenced.
  const Material* MaterialOf(const Member& m, const std::function<void(Material&)>& change = {}) {
    // The change has to come before ReferenceMaps, so that the references are taken on the maps
    // the material ends up with. m_materials then owns the material, and the returned pointer
    // stays valid until the fixture goes, even when the vector grows.
    Material* material = physical_test::MakeMaterial(m.type);
    if (change) change(*material);
    ReferenceMaps(*material);
    m_materials.emplace_back(material);
    return material;
  }
  static GLuint ProgramId(const char* name) { return engine::ProgramManager::GetInstance().GetProgram(name)->GetId(); }

  std::vector<Member> m_members;
  std::vector<std::unique_ptr<Material>> m_materials;
};

TEST_F(MeshTechniqueTest, MembersDeclareTheirProgramsAndAttributes) {
  // Variants times 4 passes: 4 reflective variants give 16 and 5 transparent ones 20; emissive and
  // skinning have one variant each and give 4. A new variant or pass has to change this sum.
  ASSERT_EQ(m_members.size(), 16u + 20u + 4u + 4u);
  for (const Member& m : m_members) {
    const Declaration d = Expected(m.family, m.pass, m.variant);
    const ITechnique& t = *m.technique;
    EXPECT_EQ(m.program, d.program) << m.Name();
    const GLuint program = ProgramId(m.program);
    // The counts are asserted, not just expected, because the loop below indexes the expected
    // lists with the technique's own count and would run past their end if they differed.
    ASSERT_EQ(t.GetNumVertexAttrs(), static_cast<int>(d.attrs.size())) << m.Name();
    ASSERT_EQ(m.vertexAttrNames->size(), d.attrs.size()) << m.Name();
    for (int i = 0; i < t.GetNumVertexAttrs(); ++i) {
      const Attr& a = d.attrs[static_cast<std::size_t>(i)];
      EXPECT_EQ((*m.vertexAttrNames)[i], a.name) << m.Name() << " " << i;
      // The four values are compared as one vector, so that a failure prints them side by side.
      // The 1 is the array size: no vertex attribute here is an array.
      EXPECT_EQ(std::vector<int>({t.GetVertexAttrId(i), t.GetVertexAttrSize(i), t.GetVertexAttrArrSize(i),
                                  t.GetVertexAttrLocation(i)}),
                std::vector<int>({a.id, a.size, 1, glGetAttribLocation(program, a.name.c_str())}))
          << m.Name() << " " << a.name;
    }
    ASSERT_EQ(t.GetNumInstAttrs(), static_cast<int>(d.instAttrs.size())) << m.Name();
    for (int i = 0; i < t.GetNumInstAttrs(); ++i) {
      const auto& [name, size, arrSize] = d.instAttrs[static_cast<std::size_t>(i)];
      const VertexAttr a = t.GetInstAttr(i);
      // A divisor of 1 moves the attribute on once per instance instead of once per vertex. For
      // the matrix, the location is that of its first column; the other three follow it.
      EXPECT_EQ(std::vector<int>({a.size, a.arrSize, a.location, a.divisor}),
                std::vector<int>({size, arrSize, glGetAttribLocation(program, name.c_str()), 1}))
          << m.Name() << " " << name;
    }
    EXPECT_EQ(m.technique->GetPrimitiveMode(), static_cast<GLenum>(GL_TRIANGLES)) << m.Name();
    // Only the skinned members, whose declarations have no matrix attribute, ask for their
    // instances to be bound one at a time.
    EXPECT_EQ(t.IsSingleInstanceBindNeeded(), m.family == Family::SKINNING) << m.Name();
  }
}

TEST_F(MeshTechniqueTest, InstanceAttributeIndexBeyondTheListIsAnAssertion) {
  // This member has two instance attributes, the matrix at 0 and the colour at 1, so 2 is the
  // first index past the end. The skinned DEPTH member below has none, and 0 is already too far.
  const Member color = technique_test::MakeMember(Family::TRANSPARENT, RenderPass::COLOR, 0, &m_textures);
  // EXPECT_DEATH matches its pattern against stderr alone. The dup2 sends the child process's
  // stdout there too, so the assertion's text is found whichever stream it is printed to.
  EXPECT_DEATH((dup2(2, 1), color.technique->GetInstAttr(2)), "i < \\(int\\)m_vertexAttrs.size\\(\\)");
  const Member skinned = technique_test::MakeMember(Family::SKINNING, RenderPass::DEPTH, 0, &m_textures);
  EXPECT_DEATH((dup2(2, 1), skinned.technique->GetInstAttr(0)), "i < \\(int\\)m_vertexAttrs.size\\(\\)");
}

// How a transparent material's "alpha_test" asks for its transparency.
enum class AlphaMode {
  COVERAGE_MULTISAMPLED,  // prefers alpha to coverage, on a multisampled framebuffer
  COVERAGE_SINGLE,        // prefers it, without multisampling: the threshold
  BLEND,                  // does not prefer it
};

// The switches a material may change, as GL reports them.
struct Switches {
  // The order matters: Current and the expected values fill these by position.
  bool cull, offsetFill, depthMask, coverage, blend;
  bool operator==(const Switches& o) const {
    return cull == o.cull && offsetFill == o.offsetFill && depthMask == o.depthMask && coverage == o.coverage &&
           blend == o.blend;
  }
};

// Lets a failed comparison print the switches by name instead of as raw bytes.
std::ostream& operator<<(std::ostream& out, const Switches& s) {
  return out << "cull " << s.cull << " offset " << s.offsetFill << " depth writes " << s.depthMask << " coverage "
             << s.coverage << " blend " << s.blend;
}

// The depth mask is not a capability that glIsEnabled knows, so it is fetched as a boolean state.
Switches Current() {
  GLboolean mask = GL_FALSE;
  glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
  return {glIsEnabled(GL_CULL_FACE) == GL_TRUE, glIsEnabled(GL_POLYGON_OFFSET_FILL) == GL_TRUE, mask == GL_TRUE,
          glIsEnabled(GL_SAMPLE_ALPHA_TO_COVERAGE) == GL_TRUE, glIsEnabled(GL_BLEND) == GL_TRUE};
}

// Every member through Begin, BindMaterial, UnbindMaterial and End for each case
// of two-sidedness, polygon offset (with and without forced depth writes, NaN)
// and, for the transparent family, alpha-test mode: the switches after binding
// and after unbinding, "flipNormal", "alphaThreshold" and whether the pass
// draws the material at all. Culling is off before each binding, so that a
// two-sided material's unbinding shows that it sets culling on without looking.
TEST_F(MeshTechniqueTest, MaterialCasesAgainstTheGlState) {
  // NaN compares unequal to 0, so a NaN factor or unit counts as an offset, just as a plain number
  // would.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const engine::RenderHelper multisampled = PassHelper(true);
  ASSERT_TRUE(multisampled.IsMultisampled()) << "the test window has 4 samples";
  // This helper is made while the single-sample target is bound and is used after the target is
  // gone. The check below the block shows that it keeps the answer it found at its creation.
  std::unique_ptr<engine::RenderHelper> single;
  {
    test_support::PixelTarget target(8, 8, true);
    single = std::make_unique<engine::RenderHelper>(PassHelper(true));
  }
  ASSERT_FALSE(single->IsMultisampled());

  struct Case {
    bool twoSided;
    bool flipNormal;
    prop::PolygonOffset offset;
  };
  // Some cases set only one of the offset's two numbers, so a technique that looked at just the
  // other would fail. Forced depth writes come with an ordinary offset as well as with a NaN.
  const Case cases[] = {{false, false, {0, 0, false}}, {true, false, {0, 0, false}},  {false, true, {0, 1, false}},
                        {true, true, {0, 2, true}},    {false, false, {1, 0, false}}, {false, false, {nan, 0, false}},
                        {false, false, {0, nan, true}}};
  for (const Member& m : m_members) {
    const bool transparent = m.family == Family::TRANSPARENT;
    const bool main = m.pass == RenderPass::MAIN;
    for (AlphaMode mode : {AlphaMode::COVERAGE_MULTISAMPLED, AlphaMode::COVERAGE_SINGLE, AlphaMode::BLEND}) {
      // The other families have no alpha test, so one mode is enough for them.
      if (!transparent && mode != AlphaMode::COVERAGE_MULTISAMPLED) continue;
      const engine::RenderHelper& helper = mode == AlphaMode::COVERAGE_SINGLE ? *single : multisampled;
      for (const Case& c : cases) {
        const Material* material = MaterialOf(m, [&](Material& mat) {
          mat.GetProperty<prop::TwoSidedNess>("two_sided") = {c.twoSided, c.flipNormal};
          mat.GetProperty<prop::PolygonOffset>("polygon_offset") = c.offset;
          if (transparent) {
            prop::AlphaTest& test = mat.GetProperty<prop::AlphaTest>("alpha_test");
            test.preferAlphaToCoverage = mode != AlphaMode::BLEND;
            test.alphaThreshold = 0.3f;
            // Set against the mode: true where coverage is preferred, false where blending is
            // expected. A technique that went by it would turn on the wrong switch and fail below.
            test.blend = mode != AlphaMode::BLEND;  // which the techniques do not read
          }
        });
        const std::string what = m.Name() + " mode " + std::to_string(static_cast<int>(mode)) + " two-sided " +
                                 std::to_string(c.twoSided) + " offset " + std::to_string(c.offset.factor) + ", " +
                                 std::to_string(c.offset.units) + (c.offset.forceDepthWrite ? " forced" : "");
        const bool hasOffset = c.offset.factor != 0.0f || c.offset.units != 0.0f;  // NaN included
        // Outside MAIN, a material with an offset is left out unless it forces depth writes: {1,
        // 0, false} is drawn in MAIN only, {0, 2, true} in each pass. This holds for the skinning
        // family too, although it does not bind the offset.
        EXPECT_EQ(m.technique->IsMaterialRendered(material), main || !hasOffset || c.offset.forceDepthWrite) << what;

        glDisable(GL_CULL_FACE);
        m.technique->Begin(helper);
        GLint current = 0;
        glGetIntegerv(GL_CURRENT_PROGRAM, &current);
        EXPECT_EQ(static_cast<GLuint>(current), ProgramId(m.program)) << what;
        EXPECT_EQ(Current(), (Switches{false, false, true, false, false})) << what << ": Begin changes nothing";
        m.technique->BindMaterial(helper, material);
        // The skinning family never binds the offset.
        const bool offset = hasOffset && m.family != Family::SKINNING;
        // Culling is off either way: a one-sided material leaves it as it was, a two-sided one
        // turns it off. An offset stops depth writes unless they are forced, so {1, 0, false}
        // gives offset on and writes off, and {0, 2, true} gives both on. Without multisampling, a
        // material that prefers coverage gets neither coverage nor blending.
        const Switches bound = {false, offset, !offset || c.offset.forceDepthWrite,
                                transparent && main && mode == AlphaMode::COVERAGE_MULTISAMPLED,
                                transparent && main && mode == AlphaMode::BLEND};
        EXPECT_EQ(Current(), bound) << what;
        const GLuint program = static_cast<GLuint>(current);
        // The programs without normals (DEPTH, COLOR) have no "flipNormal".
        const GLint flipLocation = glGetUniformLocation(program, "flipNormal");
        // GL gives -1 for a uniform the program does not have, and the check is then skipped.
        if (flipLocation >= 0) {
          GLint flip = -1;
          glGetUniformiv(program, flipLocation, &flip);
          // Either flag is enough: a two-sided material flips its normals even when flipNormal is
          // false.
          EXPECT_EQ(flip, c.twoSided || c.flipNormal ? 1 : 0) << what;
        }
        if (transparent && m.pass != RenderPass::COLOR) {
          float threshold = -1;
          glGetUniformfv(program, glGetUniformLocation(program, "alphaThreshold"), &threshold);
          // In MAIN, coverage or blending already deals with the alpha, so the threshold is 0 and
          // cuts nothing. DEPTH and SSAO have neither and cut at the material's 0.3 in each mode,
          // as MAIN does without multisampling. The value passes through GL unchanged, so exact
          // equality holds.
          EXPECT_EQ(threshold, main && mode != AlphaMode::COVERAGE_SINGLE ? 0.0f : 0.3f) << what;
        }
        m.technique->UnbindMaterial(helper, material);
        // Apart from culling, everything is back at the values that the check after the next Begin
        // expects, so a switch left on here would also show in the following case.
        EXPECT_EQ(Current(), (Switches{c.twoSided, false, true, false, false})) << what;
        m.technique->End(helper);
        glGetIntegerv(GL_CURRENT_PROGRAM, &current);
        EXPECT_EQ(current, 0) << what;
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << what;
      }
    }
  }
  glDisable(GL_CULL_FACE);
}

// The maps go from the highest unit down and end on unit 0, which stays active.
TEST_F(MeshTechniqueTest, MapsAreBoundInDescendingUnitOrder) {
  // The units of a variant's maps in MAIN, in binding order. Each normal or operation map adds one
  // unit on top: the plain reflective variant has two maps, {1, 0}, and the one with both extras
  // has four, {3, 2, 1, 0}.
  const auto mainUnits = [](Family family, int v) -> std::vector<int> {
    switch (family) {
      case Family::REFLECTIVE: {
        const std::vector<int> units[] = {{1, 0}, {2, 1, 0}, {2, 1, 0}, {3, 2, 1, 0}};
        return units[v];
      }
      case Family::TRANSPARENT: {
        const std::vector<int> units[] = {{0}, {1, 0}, {1, 0}, {1, 0}, {2, 1, 0}};
        return units[v];
      }
      default:
        return {0};
    }
  };
  const engine::RenderHelper helper = PassHelper(true);
  for (const Member& m : m_members) {
    const Material* material = MaterialOf(m);
    m.technique->Begin(helper);
    // Only the binding runs inside the recorder, so calls made by Begin, UnbindMaterial and End do
    // not enter the log.
    const std::vector<std::string> log =
        test_support::RecordedCalls([&] { m.technique->BindMaterial(helper, material); });
    std::vector<int> units;
    if (m.pass == RenderPass::MAIN) {
      // The other passes of the reflective, emissive and skinning families bind no map, so their
      // list stays empty and a single activation would fail the test.
      units = mainUnits(m.family, m.variant);
    } else if (m.family == Family::TRANSPARENT) {
      units = {0};  // the cut-out alpha
    }
    std::vector<std::string> expected;
    for (int unit : units) expected.push_back(GLCallRecorder::Line("glActiveTexture", {GL_TEXTURE0 + unit}));
    std::vector<std::string> activations;
    for (const std::string& line : log) {
      // rfind from position 0 is a prefix test. The remaining calls are dropped, and the exact
      // comparison below catches missing, additional and reordered activations.
      if (line.rfind("glActiveTexture", 0) == 0) activations.push_back(line);
    }
    EXPECT_EQ(activations, expected) << m.Name();
    m.technique->UnbindMaterial(helper, material);
    m.technique->End(helper);
  }
}

// A REFLECTIVE_OP material's operation map is on unit 2, a
// REFLECTIVE_NRML_MAP_OP one's on 3 beside the normal map on 2; TRANSPARENT_OP
// puts it on 1 and TRANSPARENT_NRML_MAP_OP on 2 beside the normal map on 1.
TEST_F(MeshTechniqueTest, OperationAndNormalMapsTakeTheirVariantsUnits) {
  // Two different files give two different GL textures, so maps that changed places would be
  // noticed.
  const engine::TextureDesc op = AddTexture("test/op.tga", test_support::SolidTga(4, 4, {10, 20, 30}));
  const engine::TextureDesc normal = AddTexture("test/normal.tga", test_support::SolidTga(4, 4, {128, 128, 255}));
  struct Case {
    Family family;
    int variant;
    int opUnit;
    int normalUnit;  // -1: none
  };
  const Case cases[] = {{Family::REFLECTIVE, 2, 2, -1},
                        {Family::REFLECTIVE, 3, 3, 2},
                        {Family::TRANSPARENT, 3, 1, -1},
                        {Family::TRANSPARENT, 4, 2, 1}};
  const engine::RenderHelper helper = PassHelper(true);
  for (const Case& c : cases) {
    const Member m = technique_test::MakeMember(c.family, RenderPass::MAIN, c.variant, &m_textures);
    const Material* material = MaterialOf(m, [&](Material& mat) {
      mat.GetProperty<prop::Map>("map_op").td = op;
      if (c.normalUnit >= 0) mat.GetProperty<prop::Map>("map_normal").td = normal;
    });
    m.technique->Begin(helper);
    m.technique->BindMaterial(helper, material);
    const GLuint program = ProgramId(m.program);
    // Checks both halves of the link: the sampler uniform names the unit, and that unit holds the
    // texture. GL reports the 2D binding of the active unit only, so the unit is activated for the
    // query; unit 0 is then restored, as BindMaterial left it.
    const auto check = [&](const char* sampler, int unit, const engine::TextureDesc& desc) {
      GLint value = -1;
      glGetUniformiv(program, glGetUniformLocation(program, sampler), &value);
      EXPECT_EQ(value, unit) << m.Name() << " " << sampler;
      glActiveTexture(GL_TEXTURE0 + unit);
      GLint bound = 0;
      glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
      glActiveTexture(GL_TEXTURE0);
      EXPECT_EQ(static_cast<GLuint>(bound), m_textures.Get(desc).id) << m.Name() << " " << sampler;
    };
    check("opTex", c.opUnit, op);
    // Variants without a normal map are not asked for the sampler.
    if (c.normalUnit >= 0) check("normalTex", c.normalUnit, normal);
    m.technique->UnbindMaterial(helper, material);
    m.technique->End(helper);
  }
}

// What InstAttrGetAttrs writes at fresh cursors for one instance.
std::vector<std::vector<float>> Write(ITechnique& technique, const CMat4f* transfs, int count,
                                      const ModelInstance& slots) {
  std::vector<std::vector<float>> values;
  for (int i = 0; i < technique.GetNumInstAttrs(); ++i) {
    const VertexAttr a = technique.GetInstAttr(i);
    // Each buffer has exactly the attribute's floats, 16 for the matrix and 4 for the colour. The
    // filling of 99 makes a value that was never written stand out.
    values.emplace_back(static_cast<std::size_t>(a.size * a.arrSize), 99.0f);
  }
  // One pointer per attribute, in GetInstAttr's order, to the start of its buffer.
  std::vector<float*> cursors;
  for (std::vector<float>& v : values) cursors.push_back(v.data());
  technique.InstAttrGetAttrs(transfs, count, slots.attr.data(), slots.attrPos.data(),
                             static_cast<int>(slots.attrPos.size()), cursors);
  return values;
}

// The instanced families write the matrix and, in COLOR, the slot-0 colour; the
// skinned ones only the colour, whatever the number of joints.
TEST_F(MeshTechniqueTest, MembersWriteTheMatrixAndTheColourPassTheFlatColour) {
  // The first matrix scales and moves by different numbers on each axis, so swapped or transposed
  // elements would show. The instanced members get this matrix alone, the skinned ones all three.
  const CMat4f joints[3] = {test_support::ScaleMove(2, 3, 4, 5, 6, 7), CMat4f::Identity(), CMat4f::Identity()};
  const std::vector<float> matrix(joints[0].m, joints[0].m + 16);
  ModelInstance slots;
  const float color[4] = {0.1f, 0.2f, 0.3f, 0.5f};
  slots.SetInstAttr(0, color, 4);
  const std::vector<float> flat(color, color + 4);
  for (const Member& m : m_members) {
    // The defaults are set from the material first, yet the colour expected below is the
    // instance's own, which has to win over them.
    m.technique->SetDefaultInstAttrs(MaterialOf(m));
    const bool skinned = m.family == Family::SKINNING;
    std::vector<std::vector<float>> expected;
    // The order follows the declarations: the matrix first, then the colour. A skinned member
    // outside COLOR is expected to write nothing at all.
    if (!skinned) expected.push_back(matrix);
    if (m.pass == RenderPass::COLOR) expected.push_back(flat);
    EXPECT_EQ(Write(*m.technique, joints, skinned ? 3 : 1, slots), expected) << m.Name();
  }
}

TEST_F(MeshTechniqueTest, SeveralMatricesWrongCursorsOrAColourPassWithoutColourAreAssertions) {
  const Member reflective = technique_test::MakeMember(Family::REFLECTIVE, RenderPass::MAIN, 0, &m_textures);
  const CMat4f two[2] = {CMat4f::Identity(), CMat4f::Identity()};
  // Room for a matrix of 16 floats with the 4 of a colour behind it.
  std::vector<float> values(20);
  // The single cursor is right for this member, so the count of two matrices is what fails. The
  // null pointers with a count of 0 stand for an instance without any slots.
  EXPECT_DEATH((dup2(2, 1), reflective.technique->InstAttrGetAttrs(two, 2, nullptr, nullptr, 0, {values.data()})),
               "count == 1");
  // Now the number of matrices is right, but there is no cursor for the one declared attribute.
  EXPECT_DEATH((dup2(2, 1), reflective.technique->InstAttrGetAttrs(two, 1, nullptr, nullptr, 0, {})),
               "dstBufs.size\\(\\) == m_vertexAttrs.size\\(\\)");
  const Member emissive = technique_test::MakeMember(Family::EMISSIVE, RenderPass::COLOR, 0, &m_textures);
  // Both cursors are given, and the matrix is followed by the colour at float 16. The instance has
  // no slots, so looking up slot 0 fails with 0 < 0.
  EXPECT_DEATH((dup2(2, 1),
                emissive.technique->InstAttrGetAttrs(two, 1, nullptr, nullptr, 0, {values.data(), values.data() + 16})),
               "posIdx < attrCount")
      << "the colour pass has no default colour";
  const Member skinned = technique_test::MakeMember(Family::SKINNING, RenderPass::COLOR, 0, &m_textures);
  // Two matrices are fine for a skinned member; it stops at the missing cursor for its colour
  // instead.
  EXPECT_DEATH((dup2(2, 1), skinned.technique->InstAttrGetAttrs(two, 2, nullptr, nullptr, 0, {})),
               "dstBufs.size\\(\\) == m_vertexAttrs.size\\(\\)");
}

}  // namespace
