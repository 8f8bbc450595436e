#include "lib/util/vector.h"

#include <gtest/gtest.h>

namespace {

TEST(VectorTest, MakeVectorListsItsArgumentsInOrder) {
  EXPECT_EQ(MakeVector(3), std::vector<int>{3});
  EXPECT_EQ(MakeVector(3, 2), (std::vector<int>{3, 2}));
  // The per-pass tables of the techniques: lists of lists, joined in argument order.
  const std::vector<std::vector<int>> table =
      MakeVector(MakeVector(0, 1), MakeVector(0), MakeVector(0, 2), MakeVector(0));
  EXPECT_EQ(table, (std::vector<std::vector<int>>{{0, 1}, {0}, {0, 2}, {0}}));
}

TEST(VectorTest, MakeSeqCountsUpToItsEnd) {
  EXPECT_EQ(MakeSeq(2, 5), (std::vector<int>{2, 3, 4}));
  EXPECT_TRUE(MakeSeq(4, 4).empty());
}

}  // namespace
