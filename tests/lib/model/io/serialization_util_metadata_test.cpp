/*
 * Checks the process-wide registry that maps a metadata key to a pair of functions, one reading a
 * Lua value into a record and one writing it back. Keys are registered first and then looked up by
 * exact name.
 */
#include "lib/model/io/serialization_util_metadata.h"

#include <boost/variant/get.hpp>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// The registry lives for the whole process: each test registers keys of its own.
TEST(ModelMetadataRegistryTest, FindsARegisteredKeyExactly) {
  // Doubling on reading and halving on writing makes the two functions distinguishable: 21 becomes
  // 42 and returns to 21, so swapped ones would fail.
  serialization_util::RegisterModelMetadata(
      "registryTestKind", [](const lua::Value& value) { return boost::any(boost::get<double>(value) * 2); },
      [](const boost::any& record) { return lua::Value(boost::any_cast<double>(record) / 2); });

  const serialization_util::ModelMetadataInfo* info = serialization_util::GetModelMetadataInfo("registryTestKind");
  ASSERT_NE(info, nullptr);
  const boost::any record = info->first(lua::Value(21.0));
  EXPECT_EQ(boost::any_cast<double>(record), 42.0);
  EXPECT_EQ(info->second(record), lua::Value(21.0));

  EXPECT_EQ(serialization_util::GetModelMetadataInfo("registrytestkind"), nullptr);
  EXPECT_EQ(serialization_util::GetModelMetadataInfo("unknownKind"), nullptr);
}

TEST(ModelMetadataRegistryDeathTest, AKeyIsRegisteredOnce) {
  auto reader = [](const lua::Value&) { return boost::any(); };
  auto writer = [](const boost::any&) { return lua::Value(); };
  serialization_util::RegisterModelMetadata("registryTwiceKind", reader, writer);
  // A death test matches only stderr, so stdout is sent there as well.
  EXPECT_DEATH((dup2(2, 1), serialization_util::RegisterModelMetadata("registryTwiceKind", reader, writer)),
               "Assertion `pr.second' failed.");
}

}  // namespace
