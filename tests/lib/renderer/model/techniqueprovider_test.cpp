#include "lib/renderer/model/techniqueprovider.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>

namespace {

// A technique that only counts its own destruction.
class CountedTechnique : public ITechnique {
 public:
  explicit CountedTechnique(int* deleted) : m_deleted(deleted) {}
  ~CountedTechnique() override { ++*m_deleted; }

  // No test here calls these overrides, so fixed answers are enough.
  int GetNumVertexAttrs() const override { return 0; }
  int GetVertexAttrId(int) const override { return 0; }
  int GetVertexAttrSize(int) const override { return 0; }
  int GetVertexAttrArrSize(int) const override { return 1; }
  int GetVertexAttrLocation(int) const override { return 0; }
  void BindMaterial(const engine::RenderHelper&, const Material*) override {}
  void Begin(const engine::RenderHelper&) override {}
  bool IsMaterialRendered(const Material*) override { return true; }
  GLenum GetPrimitiveMode() override { return GL_TRIANGLES; }
  void End(const engine::RenderHelper&) override {}
  void UnbindMaterial(const engine::RenderHelper&, const Material*) override {}

 private:
  int* m_deleted;
};

TEST(TechniqueProviderTest, RowsArePassMajorAndStayPut) {
  int deleted = 0;
  TechniqueProvider provider(kNumMaterialTypes, kNumRenderPasses);
  // The raw pointers are kept for the comparisons below; Add takes over ownership, so the test
  // must not delete them.
  auto* leafMain = new CountedTechnique(&deleted);
  auto* leafDepth = new CountedTechnique(&deleted);
  auto* reflColor = new CountedTechnique(&deleted);
  // Any order of adding gives the same table.
  provider.Add(MaterialType::REFLECTIVE, RenderPass::COLOR, std::unique_ptr<ITechnique>(reflColor));
  provider.Add(MaterialType::LEAF_CARD, RenderPass::DEPTH, std::unique_ptr<ITechnique>(leafDepth));
  provider.Add(MaterialType::LEAF_CARD, RenderPass::MAIN, std::unique_ptr<ITechnique>(leafMain));

  ITechnique* const* main = provider.Get(RenderPass::MAIN);
  EXPECT_EQ(provider.Get(RenderPass::MAIN), main);
  // One row holds an entry per material type, so pass p starts p * kNumMaterialTypes entries after
  // MAIN; CBLEND is pass 4.
  EXPECT_EQ(provider.Get(RenderPass::DEPTH), main + kNumMaterialTypes);
  EXPECT_EQ(provider.Get(RenderPass::CBLEND), main + 4 * kNumMaterialTypes);
  EXPECT_EQ(main[static_cast<int>(MaterialType::LEAF_CARD)], leafMain);
  EXPECT_EQ(provider.Get(RenderPass::DEPTH)[static_cast<int>(MaterialType::LEAF_CARD)], leafDepth);
  EXPECT_EQ(provider.Get(RenderPass::COLOR)[0], reflColor);
  EXPECT_EQ(provider.Get(RenderPass::SSAO)[static_cast<int>(MaterialType::LEAF_CARD)], nullptr);
  int set = 0;
  // The rows lie back to back, so the first one can be walked through the whole table. Exactly
  // three entries set means that no Add wrote anywhere else.
  for (int i = 0; i < kNumMaterialTypes * kNumRenderPasses; ++i) set += main[i] != nullptr;
  EXPECT_EQ(set, 3);
}

TEST(TechniqueProviderTest, DestructionDeletesExactlyTheTechniquesItHolds) {
  int deleted = 0;
  {
    TechniqueProvider provider(kNumMaterialTypes, kNumRenderPasses);
    provider.Add(MaterialType::EMISSIVE, RenderPass::MAIN, std::make_unique<CountedTechnique>(&deleted));
    provider.Add(MaterialType::BILLBOARD_MULTI, RenderPass::CBLEND, std::make_unique<CountedTechnique>(&deleted));
    // Adding must move the techniques in without destroying one; the count may rise only when the
    // scope closes.
    EXPECT_EQ(deleted, 0);
  }
  EXPECT_EQ(deleted, 2);
}

TEST(TechniqueProviderTest, ASecondTechniqueForAnEntryEndsTheProgram) {
  int deleted = 0;
  TechniqueProvider provider(kNumMaterialTypes, kNumRenderPasses);
  provider.Add(MaterialType::PHYSICAL, RenderPass::SSAO, std::make_unique<CountedTechnique>(&deleted));
  // The pattern is a regular expression, so the brackets are escaped; bare ones would match a
  // single character out of i, d and x. As the death happens in a child process, the provider here
  // keeps its first technique.
  EXPECT_DEATH((dup2(2, 1),
                provider.Add(MaterialType::PHYSICAL, RenderPass::SSAO, std::make_unique<CountedTechnique>(&deleted))),
               "Assertion `m_techniques\\[idx\\] == nullptr' failed.");
}

}  // namespace
