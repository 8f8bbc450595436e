/*
 * Checks the splitting of text at newlines and the making of unique numbered names.
 */
#include "lib/util/string_util.h"

#include <gtest/gtest.h>

#include <unordered_map>

namespace {

TEST(StringUtil, SplitLinesCutsAtEachNewline) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"a\nb", {"a", "b"}},     {"a\n", {"a", ""}}, {"\n", {"", ""}},         {"", {}},
      {"a\r\nb", {"a\r", "b"}}, {"a", {"a"}},       {"\n\nx", {"", "", "x"}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitLines(c.text), c.lines) << '"' << c.text << '"';
}

TEST(StringUtil, MakeUniqueNameTakesTheSmallestFreeNumber) {
  // 1 and 2 are taken and 4 leaves a gap below it, so the answer is 3, not 5. The pointer for the
  // number may be null.
  std::unordered_map<std::string, int> names{{"mat1", 0}, {"mat2", 0}, {"mat4", 0}};
  int number = 0;
  EXPECT_EQ(MakeUniqueName(names, "mat", &number), "mat3");
  EXPECT_EQ(number, 3);
  EXPECT_EQ(MakeUniqueName(names, "tex", nullptr), "tex1");
}

}  // namespace
