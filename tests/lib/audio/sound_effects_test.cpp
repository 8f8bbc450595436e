/*
 * Checks how SoundEffects builds its map from effect name to file list, once from a Lua value made
 * in the test and once from a Lua file on disk. The value tests cover order, gaps, unknown names
 * and wrongly typed entries, which surface as ConversionException with a message tag. The file
 * tests enter a temporary folder first, because the paths they pass are relative.
 */
#include "lib/audio/sound_effects.h"

#include "lib/core/exception.h"
#include "lib/lua/error_handling.h"
#include "lib/lua/value.h"

#include "test_support.h"

#include <boost/exception/get_error_info.hpp>
#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>

namespace {

using Files = std::vector<std::string>;

// Lua lists count from 1, so element i goes under key i + 1: {"b.wav", "a.wav"} becomes 1 ->
// "b.wav", 2 -> "a.wav".
lua::Table Array(const Files& files) {
  lua::Table array;
  for (size_t i = 0; i < files.size(); ++i) array.Put(double(i + 1), files[i]);
  return array;
}

TEST(SoundEffectsTest, MapsEffectNamesToTheirFilesInOrder) {
  lua::Table table;
  table.Put("click", Array({"b.wav", "a.wav"}));
  table.Put("quiet", Array({}));
  lua::Table gap = Array({"first.wav"});
  // Key 2 stays empty, so reading the list ends after key 1 and "after_gap.wav" is not picked up.
  gap.Put(3.0, "after_gap.wav");
  table.Put("gap", gap);

  audio::SoundEffects effects{lua::Value(table)};
  EXPECT_EQ(effects.Get("click"), (Files{"b.wav", "a.wav"}));
  EXPECT_EQ(effects.Get("quiet"), Files{});
  EXPECT_EQ(effects.Get("gap"), Files{"first.wav"});
  EXPECT_EQ(effects.Get("other"), Files{});
  // Names are case-sensitive: "Click" is as unknown as "other", and both yield a reference to the
  // same object.
  EXPECT_EQ(&effects.Get("other"), &effects.Get("Click"));  // one shared empty list
}

TEST(SoundEffectsTest, WrongTypesRaiseConversionErrors) {
  lua::Table numberKey;
  numberKey.Put(1.0, Array({"a.wav"}));
  lua::Table fileList;
  fileList.Put("click", "a.wav");
  lua::Table numberFile;
  lua::Table files;
  files.Put(1.0, 5.0);
  numberFile.Put("click", files);

  struct Case {
    const char* what;
    lua::Value value;
    const char* message;
  };
  const Case cases[] = {
      {"not a table", lua::Value("click"), "Wrong data type (table expected)"},
      {"number key", numberKey, "Wrong data type (string expected)"},
      {"string for the list", fileList, "Wrong data type (table expected)"},
      {"number for a file", numberFile, "Wrong data type (string expected)"},
  };
  for (const Case& c : cases) {
    try {
      audio::SoundEffects effects(c.value);
      // Reached only when the constructor accepted the value.
      ADD_FAILURE() << c.what << ": no error";
    } catch (const ConversionException& e) {
      const std::string* message = boost::get_error_info<error_infos::ErrorMessage>(e);
      // A fatal check, since the next line dereferences the pointer.
      ASSERT_NE(message, nullptr) << c.what;
      EXPECT_EQ(*message, c.message) << c.what;
    }
  }
}

TEST(SoundEffectsTest, ReadsTheGameFileWhoseSoundsTheBuildGenerates) {
  test_support::TempDir dir;
  test_support::CopyFromGame(dir, {"res/config/sound_effects.lua"});
  // Declared after dir, so it is destroyed before the folder it points into.
  test_support::ScopedWorkingDir cwd(dir.Path());
  audio::SoundEffects effects("res/config/sound_effects.lua");
  ASSERT_EQ(effects.Get("click"), Files{"click.wav"});
  EXPECT_TRUE(boost::filesystem::is_regular_file(test_support::GeneratedGameDir() + "res/audio/effects/click.wav"));
}

TEST(SoundEffectsTest, MissingOrBrokenFileRaisesTheLuaError) {
  test_support::TempDir dir;
  // The table and the function are never closed, so Lua fails while parsing.
  test_support::WriteFile(dir / "broken.lua", "function data() return { click = ");
  test_support::ScopedWorkingDir cwd(dir.Path());
  testing::internal::CaptureStdout();  // the Lua failures are reported there
  EXPECT_THROW(audio::SoundEffects("missing.lua"), lua::LuaException);
  EXPECT_THROW(audio::SoundEffects("broken.lua"), lua::LuaException);
  testing::internal::GetCapturedStdout();
}

}  // namespace
