// The technique table as the tool builds it, over the game's program list on
// llvmpipe: which technique class and variant stands in which entry, the order
// in which the programs are first compiled, and a build that a broken program
// ends.
#include "lit_draw_support.h"

#include "game/engine/programmanager.h"
#include "lib/gl/shader.h"
#include "lib/renderer/model/technique/physicaltechnique.h"
#include "lib/renderer/model/techniquetable.h"

#include <boost/core/demangle.hpp>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

// Every registration: the family, its variant (0 for the leaf cards, whose
// LeafCardTechnique<P> has the one) and the passes it is drawn in, by material
// type.
struct Registration {
  std::string family;
  int variant;
  std::string passes;
};
const Registration kRegistrations[kNumMaterialTypes] = {
    {"Reflective", 0, "0123"},
    {"Reflective", 1, "0123"},
    {"Reflective", 2, "0123"},
    {"Reflective", 3, "0123"},
    {"Physical", 0, "0123"},
    {"Physical", 1, "0123"},
    {"Physical", 2, "0123"},
    {"Physical", 3, "01234"},
    {"Physical", 4, "01234"},
    {"Physical", 6, "0123"},
    {"Physical", 7, "01234"},
    {"Physical", 8, "0123"},
    {"Physical", 9, "0123"},
    {"Physical", 10, "0123"},
    {"Physical", 11, "0123"},
    {"Skinning", 0, "0123"},
    {"", 0, ""},
    {"", 0, ""},
    {"PhysTransparent", 3, "0123"},
    {"PhysTransparent", 4, "0123"},
    {"PhysTransparent", 0, "0123"},
    {"PhysTransparent", 1, "0123"},
    {"PhysTransparent", 2, "01234"},
    {"Physical", 5, "01234"},
    {"Transparent", 0, "0123"},
    {"Transparent", 1, "0123"},
    {"Transparent", 2, "0123"},
    {"Transparent", 3, "0123"},
    {"Transparent", 4, "0123"},
    {"Emissive", 0, "0123"},
    {"LeafCard", 0, "01"},
    {"Billboard", 31, "013"},
    {"Billboard", 32, "013"},
};

// "Physical", 2 and 5 of the class FamilyTechnique<PhysicalFamily, (RenderPass)2,
// 5>, which PhysicalTechnique<RenderPass::SSAO, 5> names.
struct Instantiation {
  std::string family;
  int pass = -1;
  int variant = -1;
};
Instantiation InstantiationOf(const ITechnique& technique) {
  const std::string name = boost::core::demangle(typeid(technique).name());
  static const std::regex pattern("FamilyTechnique<(\\w+)Family, \\(RenderPass\\)(\\d), (\\d+)>");
  std::smatch m;
  Instantiation result;
  if (!std::regex_search(name, m, pattern)) {
    ADD_FAILURE() << "unexpected technique class " << name;
    return result;
  }
  result.family = m[1].str();
  result.pass = std::stoi(m[2].str());
  result.variant = std::stoi(m[3].str());
  return result;
}

class TechniqueTableTest : public test_support::LitDrawTest {
 protected:
  static ITechnique* Entry(const TechniqueProvider& table, MaterialType type, ::RenderPass pass) {
    return table.Get(pass)[static_cast<int>(type)];
  }
};

TEST_F(TechniqueTableTest, MaskPassOfTheLogoTypeIsItsPhysicalVariantAndTheMasklessEntriesAreEmpty) {
  const std::unique_ptr<TechniqueProvider> table = render_util::CreateTechniqueProvider(&m_textures);
  ITechnique* logoMask = Entry(*table, MaterialType::PHYSICAL_NRML_MAP_CBLEND_DIRT_LOGO, ::RenderPass::CBLEND);
  ASSERT_NE(logoMask, nullptr);
  EXPECT_EQ(typeid(*logoMask), typeid(PhysicalTechnique<::RenderPass::CBLEND, 5>));
  EXPECT_EQ(Entry(*table, MaterialType::PHYSICAL_NRML_MAP_OP, ::RenderPass::CBLEND), nullptr);
  EXPECT_EQ(Entry(*table, MaterialType::LEAF_CARD, ::RenderPass::SSAO), nullptr);
  EXPECT_EQ(Entry(*table, MaterialType::BILLBOARD, ::RenderPass::SSAO), nullptr);
  EXPECT_EQ(Entry(*table, MaterialType::LEAF_CARD, ::RenderPass::COLOR), nullptr);
  for (int pass = 0; pass < kNumRenderPasses; ++pass) {
    for (MaterialType type : {MaterialType::SKINNING_PHYS_CBLEND4, MaterialType::SKINNING_PHYS_NRML_MAP_CBLEND4}) {
      EXPECT_EQ(Entry(*table, type, static_cast<::RenderPass>(pass)), nullptr) << static_cast<int>(type) << " " << pass;
    }
  }
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Every entry against the registrations, and the counts per pass and family.
TEST_F(TechniqueTableTest, EveryMaterialTypeHasItsFamilyVariantAndPasses) {
  const std::unique_ptr<TechniqueProvider> table = render_util::CreateTechniqueProvider(&m_textures);
  int entries = 0;
  std::map<int, int> perPass;
  std::map<std::string, int> perFamily;
  for (int t = 0; t < kNumMaterialTypes; ++t) {
    const Registration& expected = kRegistrations[t];
    for (int p = 0; p < kNumRenderPasses; ++p) {
      ITechnique* entry = Entry(*table, static_cast<MaterialType>(t), static_cast<::RenderPass>(p));
      const bool registered = expected.passes.find(static_cast<char>('0' + p)) != std::string::npos;
      ASSERT_EQ(entry != nullptr, registered) << "type " << t << " pass " << p;
      if (entry == nullptr) continue;
      const Instantiation i = InstantiationOf(*entry);
      EXPECT_EQ(i.family, expected.family) << "type " << t << " pass " << p;
      EXPECT_EQ(i.pass, p) << "type " << t;
      EXPECT_EQ(i.variant, expected.variant) << "type " << t << " pass " << p;
      ++entries;
      ++perPass[p];
      ++perFamily[i.family];
    }
  }
  EXPECT_EQ(entries, 125);
  EXPECT_EQ(perPass, (std::map<int, int>{{0, 31}, {1, 31}, {2, 28}, {3, 30}, {4, 5}}));
  EXPECT_EQ(perFamily, (std::map<std::string, int>{{"Reflective", 16},
                                                   {"Physical", 52},
                                                   {"PhysTransparent", 21},
                                                   {"Transparent", 20},
                                                   {"Emissive", 4},
                                                   {"LeafCard", 2},
                                                   {"Billboard", 6},
                                                   {"Skinning", 4}}));
}

// The table's programs in the order the build first asks for them (the order
// of their GL names): types 0 to 14, 18 to 32, then 15, passes ascending.
TEST_F(TechniqueTableTest, ProgramsAreFirstCompiledInTheRegistrationOrder) {
  // clang-format off
  const std::vector<std::string> expected = {
      "refl", "reflDepth", "reflSsao", "reflColor", "reflNrmlMap", "reflOp", "reflNrmlMapOp", "phys", "physOp",
      "physNrmlMap", "physNrmlMapCblend", "cblend", "physNrmlMapCblendDirt", "physNrmlMapOp",
      "physNrmlMapCblendOp", "physNrmlMapUv1Ao", "physNrmlMapOpUv1Ao", "physGlossOnly", "physOpGlossOnly",
      "physAlphaNrmlMap", "transpDepth", "transpSsao", "physAlphaNrmlMapOp", "physTransp", "physTranspNrmlMap",
      "physTranspNrmlMapCblendDirt", "physNrmlMapCblendDirtLogo", "transp", "transpDetail", "transpNrmlMap",
      "transpOp", "transpNrmlMapOp", "emissive", "leafCard", "leafCardDepth", "bbTree", "bbTreeDepth",
      "bbTreeColor", "bbTreeMulti", "bbTreeMultiDepth", "bbTreeMultiColor", "skinning", "skinningDepth",
      "skinningSsao", "skinningColor"};
  // clang-format on
  ASSERT_EQ(expected.size(), 45u);
  const std::set<std::string> names(expected.begin(), expected.end());
  const std::unique_ptr<TechniqueProvider> table = render_util::CreateTechniqueProvider(&m_textures);
  std::vector<std::string> order;
  for (GLuint id = 1; id < 4096 && order.size() < expected.size(); ++id) {
    if (!glIsProgram(id)) continue;
    const std::string name = engine::ProgramManager::GetInstance().FindProgramName(id);
    if (names.count(name) != 0) order.push_back(name);
  }
  EXPECT_EQ(order, expected);
}

// The billboard programs come late in the order: the build ends on the broken
// geometry stage with the program manager's exception and deletes what it
// built (the leak checker sees any technique left behind); once the file is
// mended, the next build succeeds.
TEST_F(TechniqueTableTest, ProgramThatFailsToCompileEndsTheBuildWithNothingLeftBehind) {
  const std::string shader = "res/shaders/gen/bbTree.gs";
  const std::string source = test_support::ReadFile(shader);
  test_support::WriteFile(shader, "#version 150 core\nthis does not compile\n");
  EXPECT_THROW(render_util::CreateTechniqueProvider(&m_textures), GL::CompileException);
  test_support::WriteFile(shader, source);
  const std::unique_ptr<TechniqueProvider> table = render_util::CreateTechniqueProvider(&m_textures);
  EXPECT_NE(Entry(*table, MaterialType::BILLBOARD, ::RenderPass::MAIN), nullptr);
}

}  // namespace
