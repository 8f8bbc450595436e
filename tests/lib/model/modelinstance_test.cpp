/*
 * Checks how ModelInstance stores its attributes: attrPos maps a slot number to an offset into the
 * flat float list attr, with -1 for a slot that is not set. Setting, overwriting, resetting and
 * clearing are compared against the contents of these lists. A last test covers the default mode
 * of UserTransf and its conversion from a matrix.
 */
#include "lib/model/modelinstance.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(ModelInstanceTest, SlotsAreAppendedInTheOrderTheyAreFirstSet) {
  ModelInstance instance;
  EXPECT_EQ(instance.modelId, -1);
  EXPECT_EQ(instance.startTime, -1);
  instance.SetInstAttr(3, CVec3f(1, 2, 3));
  EXPECT_EQ(instance.attrPos, (std::vector<int>{-1, -1, -1, 0}));
  EXPECT_EQ(instance.attr, (std::vector<float>{1, 2, 3}));
  instance.SetInstAttr(1, 4.0f);
  EXPECT_EQ(instance.attrPos, (std::vector<int>{-1, 3, -1, 0}));
  EXPECT_EQ(instance.attr, (std::vector<float>{1, 2, 3, 4}));
}

TEST(ModelInstanceTest, SettingAgainOverwritesAndResetThenSetAppends) {
  ModelInstance instance;
  instance.SetInstAttr(0, CVec3f(1, 2, 3));
  instance.SetInstAttr(1, 9.0f);
  instance.SetInstAttr(0, CVec3f(4, 5, 6));
  EXPECT_EQ(instance.attr, (std::vector<float>{4, 5, 6, 9}));

  instance.ResetInstAttr(0);
  EXPECT_EQ(instance.attrPos, (std::vector<int>{-1, 3}));
  // Reset drops the offset but not the floats, so the new value goes to the end at offset 4 and
  // the old 4, 5, 6 stay behind unused.
  instance.SetInstAttr(0, CVec3f(7, 8, 9));
  EXPECT_EQ(instance.attrPos, (std::vector<int>{4, 3}));
  EXPECT_EQ(instance.attr, (std::vector<float>{4, 5, 6, 9, 7, 8, 9}));

  instance.ResetInstAttr(7);  // beyond the slots: nothing changes
  EXPECT_EQ(instance.attrPos.size(), 2u);
}

TEST(ModelInstanceTest, ALargerWriteMovesInsteadOfOverwritingTheNextSlot) {
  ModelInstance instance;
  instance.SetInstAttr(1, 1.0f);
  instance.SetInstAttr(2, 2.0f);
  const float colour[3] = {5, 6, 7};
  // Slot 1 has one float at offset 0, and slot 2 starts right after it. Three floats written in
  // place would overwrite the 2, so slot 1 moves to offset 2.
  instance.SetInstAttr(1, colour, 3);
  EXPECT_EQ(instance.attrPos, (std::vector<int>{-1, 2, 1}));
  EXPECT_EQ(instance.attr, (std::vector<float>{1, 2, 5, 6, 7}));
}

TEST(ModelInstanceTest, ClearInstAttrsUnsetsEverySlot) {
  ModelInstance instance;
  instance.SetInstAttr(5, CVec3f(1, 1, 1));
  instance.ClearInstAttrs();
  EXPECT_TRUE(instance.attrPos.empty());
  EXPECT_TRUE(instance.attr.empty());
  instance.SetInstAttr(0, 2.0f);
  EXPECT_EQ(instance.attrPos, std::vector<int>{0});
}

TEST(UserTransfTest, ABareMatrixReplaces) {
  CMat4f m = CMat4f::Identity();
  m.m[12] = 3;
  const UserTransf u = m;
  EXPECT_EQ(u.mode, UserTransf::REPLACE);
  EXPECT_EQ(UserTransf().mode, UserTransf::KEEP);
}

}  // namespace
