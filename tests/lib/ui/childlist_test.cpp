#include "lib/ui/childlist.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using UI::CComponent;
using UI::ChildList;

// Stand-ins for children: the list only keeps and compares the pointers.
std::vector<CComponent*> Children(int n) {
  static char slots[64];
  std::vector<CComponent*> children;
  for (int i = 0; i < n; ++i) children.push_back(reinterpret_cast<CComponent*>(&slots[i]));
  return children;
}

std::vector<CComponent*> Contents(const ChildList& list) { return {list.begin(), list.end()}; }

// Children leaving from the front, the back and the middle in any mix keep the
// others in order, also across the points where the list gives its gap back.
TEST(ChildListTest, RemovalsAtEitherEndAndInTheMiddleKeepTheOrder) {
  const std::vector<CComponent*> c = Children(9);
  ChildList list;
  for (CComponent* child : c) list.push_back(child);
  std::vector<CComponent*> expected = c;
  const auto remove = [&](std::size_t index) {
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
    expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(index));
    ASSERT_EQ(Contents(list), expected);
    ASSERT_EQ(list.size(), expected.size());
    if (!expected.empty()) {
      EXPECT_EQ(list[0], expected.front());
      EXPECT_EQ(list.back(), expected.back());
      EXPECT_EQ(*list.rbegin(), expected.back());
      EXPECT_EQ(std::vector<CComponent*>(list.rbegin(), list.rend()),
                std::vector<CComponent*>(expected.rbegin(), expected.rend()));
    }
  };
  remove(0);
  remove(0);
  list.push_back(c[0]);
  expected.push_back(c[0]);
  remove(3);
  remove(0);
  remove(list.size() - 1);
  while (!expected.empty()) remove(0);
  EXPECT_TRUE(list.empty());
  list.push_back(c[4]);
  EXPECT_EQ(Contents(list), std::vector<CComponent*>{c[4]});
}

}  // namespace
