// The technique table as the tool builds it, over the game's program list on
// llvmpipe: which technique stands in which entry, and a build that a broken
// program ends.
#include "lit_draw_support.h"

#include "lib/gl/shader.h"
#include "lib/renderer/model/technique/physicaltechnique.h"
#include "lib/renderer/model/techniquetable.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>

namespace {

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
  EXPECT_EQ(typeid(*logoMask), typeid(PhysicalTechnique< ::RenderPass::CBLEND, 5>));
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
