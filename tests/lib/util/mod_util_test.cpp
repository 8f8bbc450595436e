/*
 * Pins the id format: version -1 leaves the name bare, while 0, 1 and 3 are appended after "_".
 */
#include "lib/util/mod_util.h"

#include <gtest/gtest.h>

namespace {

TEST(ModUtilTest, ModId) {
  EXPECT_EQ(mod_util::GetModId("foo", -1), "foo");
  EXPECT_EQ(mod_util::GetModId("foo", 0), "foo_0");
  EXPECT_EQ(mod_util::GetModId("?baz", 3), "?baz_3");
  EXPECT_EQ(mod_util::GetModId(std::make_pair(std::string("_bar"), 1)), "_bar_1");
}

}  // namespace
