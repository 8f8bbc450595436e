/*
 * Checks how animation tables become an AnimationFile and back. Lua literals go through
 * ReadAnimation, the fields are compared, and WriteAnimation fills a fresh table that is compared
 * with the expected one. Broken tracks run inside Capture, which turns the exception into plain
 * values to compare. Key times are milliseconds in the table and whole microseconds in memory.
 */
#include "lib/model/io/serialization_util.h"

#include "lib/model/animation.h"

#include "model_io_fixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using model_io_test::Capture;
using model_io_test::LuaTable;

const char kIdentity[] = "{1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1}";

// Lua accepts the comma after the last entry, so the list needs no special case: a count of 2
// gives "{I,I,}", and 0 gives the empty table.
std::string Transfs(int count) {
  std::string list = "{";
  for (int i = 0; i < count; ++i) list += std::string(kIdentity) + ",";
  return list + "}";
}

TEST(AnimationFileTest, KeyTimesAreRoundedToMicrosecondsAndWrittenAsMilliseconds) {
  // 33.3333 ms is 33333.3 microseconds and rounds down to 33333, while 33.3335 ms is 33333.5 and
  // rounds up to 33334. Only the last transform has a translation, which shows that the order is
  // kept.
  std::unique_ptr<AnimationFile> animation(serialization_util::ReadAnimation(
      LuaTable(std::string("{ times = { 0, 33.3333, 33.3335, 1000 }, transfs = { ") + kIdentity + ", " + kIdentity +
               ", " + kIdentity + ", {1,0,0,0, 0,1,0,0, 0,0,1,0, 5,6,7,1} } }")));
  EXPECT_EQ(animation->times, (std::vector<std::int64_t>{0, 33333, 33334, 1000000}));
  ASSERT_EQ(animation->transfs.size(), 4u);
  EXPECT_EQ(test_model::TranslationOf(animation->transfs[3]), CVec3f(5, 6, 7));

  lua::Table written;
  serialization_util::WriteAnimation(animation.get(), written);
  EXPECT_EQ(written.GetTable("times"), LuaTable("{ 0, 33.333, 33.334, 1000 }"));
  EXPECT_EQ(written.GetTable("transfs").entries.size(), 4u);
}

TEST(AnimationFileTest, AnEmptyTrackReadsAndWrites) {
  std::unique_ptr<AnimationFile> animation(serialization_util::ReadAnimation(LuaTable("{ times = {}, transfs = {} }")));
  EXPECT_TRUE(animation->times.empty());
  lua::Table written;
  serialization_util::WriteAnimation(animation.get(), written);
  EXPECT_EQ(written, LuaTable("{ times = {}, transfs = {} }"));
}

TEST(AnimationFileTest, TracksThatCannotBePlayedRaise) {
  const struct {
    std::string table;
    const char* message;
    std::vector<std::string> keyPath;
  } cases[] = {
      {"{ times = { 0, 10 }, transfs = " + Transfs(3) + " }",
       "an animation file needs one transform per key time: 2 times, 3 transforms",
       {}},
      {"{ times = { 0, 10, 5 }, transfs = " + Transfs(3) + " }", "key times must not decrease", {"3", "times"}},
      {"{ transfs = {} }", "Required key not found: times", {"times"}},
      {"{ times = {}, transfs = { 5 } }", "Wrong data type (table expected)", {"transfs"}},
  };
  for (const auto& c : cases) {
    // The reader hands over a raw pointer, so a track that is read without raising is deleted here
    // and then fails the kind check with "none".
    const auto raised = Capture([&] { delete serialization_util::ReadAnimation(LuaTable(c.table)); });
    EXPECT_EQ(raised.kind, "ConversionException") << c.table;
    EXPECT_EQ(raised.message, c.message) << c.table;
    EXPECT_EQ(raised.keyPath, c.keyPath) << c.table;
  }
  // Equal times are allowed: the sampler never divides by their difference.
  std::unique_ptr<AnimationFile> equal(
      serialization_util::ReadAnimation(LuaTable("{ times = { 0, 10, 10 }, transfs = " + Transfs(3) + " }")));
  EXPECT_EQ(equal->times.size(), 3u);
}

}  // namespace
