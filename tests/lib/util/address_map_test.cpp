/*
 * Fills two AddressMaps side by side, one keyed by real addresses and one whose keys share the
 * same bits, and checks that lookups still tell the keys apart.
 */
#include "lib/util/address_map.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <vector>

namespace {

// Every key gives the same bits, so every entry collides with every other.
struct SameBits {
  std::uint64_t operator()(int) const { return 42; }
};

TEST(AddressMapTest, KeepsEveryEntryThroughGrowthAndCollisions) {
  // Sized once and never resized, because the addresses of its elements serve as keys.
  std::vector<char> names(100);
  AddressMap<const char*, int, PointerBits> byAddress;
  AddressMap<int, int, SameBits> colliding;
  EXPECT_EQ(byAddress.Find(&names[0]), nullptr);
  for (int i = 0; i < 100; ++i) {
    byAddress.Insert(&names[static_cast<std::size_t>(i)], i);
    colliding.Insert(i, -i);
  }
  EXPECT_EQ(byAddress.Size(), 100u);
  for (int i = 0; i < 100; ++i) {
    ASSERT_NE(byAddress.Find(&names[static_cast<std::size_t>(i)]), nullptr);
    EXPECT_EQ(*byAddress.Find(&names[static_cast<std::size_t>(i)]), i);
    ASSERT_NE(colliding.Find(i), nullptr);
    EXPECT_EQ(*colliding.Find(i), -i);
  }
  // The absent key has the same bits as the stored ones, so the search must compare keys and still
  // come to an end.
  EXPECT_EQ(colliding.Find(100), nullptr);
  byAddress.Clear();
  EXPECT_EQ(byAddress.Find(&names[3]), nullptr);
  EXPECT_EQ(byAddress.Size(), 0u);
}

TEST(AddressMapTest, KeyInsertedTwiceFailsTheAssertion) {
  AddressMap<int, int, SameBits> map;
  map.Insert(1, 1);
  // The assertion message goes to standard output while death tests read standard error, hence
  // dup2; it takes effect in the child process.
  EXPECT_DEATH((dup2(2, 1), map.Insert(1, 2)), "Assertion `Find\\(key\\) == nullptr' failed.");
}

}  // namespace
