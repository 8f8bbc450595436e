// The Lua form of the settings record, and loading and saving it.

#include "game/globalsettings.h"

#include "lib/lua/error_handling.h"
#include "lib/lua/loader.h"
#include "settings_test_util.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using settings_test::FileNameOf;
using settings_test::KeyPathOf;
using settings_test::MessageOf;
using test_support::TempDir;
using test_support::WriteFile;

// A failed read: the exception's message and key path.
struct FailureCase {
  // The Lua table constructor to read, as source text.
  std::string literal;
  std::string message;
  // Innermost key first: hillyness comes before newGameMenuState.
  std::vector<std::string> keyPath;
};

// Each literal takes the whole route of a settings file: it is written to a temporary file as the
// result of data(), run by the Lua loader and then converted to a record.
class SettingsFormTest : public settings_test::WithSdlKeyboard {
 protected:
  // Reading each literal raises E with the case's message and key path.
  template <class E>
  void ExpectFailures(const std::vector<FailureCase>& cases) {
    // An exception of a type other than E is not caught here and fails the test, so the type is
    // checked along with the message and the path.
    for (const FailureCase& c : cases) {
      try {
        ReadConfig(c.literal);
        ADD_FAILURE() << "no error for " << c.literal;
      } catch (const E& e) {
        EXPECT_EQ(MessageOf(e), c.message) << c.literal;
        EXPECT_EQ(KeyPathOf(e), c.keyPath) << c.literal;
      }
    }
  }

  // The table that a data file returning `literal` gives.
  lua::Value Table(const std::string& literal) {
    // The counter gives each literal its own file, t0.lua, t1.lua and so on, so one test can read
    // many.
    const std::string path = m_dir / ("t" + std::to_string(m_files++) + ".lua");
    WriteFile(path, "function data() return " + literal + " end\n");
    return lua::Value(lua::DeserializeFile(path.c_str()));
  }

  AppConfig ReadConfig(const std::string& literal) { return Read<AppConfig>(Table(literal)); }

  TempDir m_dir;
  int m_files = 0;
};

// Returns a reference into value, which therefore has to outlive it. A value that is not a table
// makes boost::get throw.
const lua::Table& TableOf(const lua::Value& value) { return boost::get<lua::Table>(value); }

// Two records agree in every field the Lua form writes, and in the two it only reads.
void ExpectSameRecord(const AppConfig& a, const AppConfig& b) {
  // Comparing the written form covers the many settings without listing them. A windowPos with an
  // undefined coordinate is not written, so two such records count as equal here.
  EXPECT_EQ(Write(a), Write(b));
  EXPECT_EQ(a.cameraPositions, b.cameraPositions);
  EXPECT_EQ(a.trafficDensity, b.trafficDensity);
}

TEST_F(SettingsFormTest, EmptyTableReadsAsTheDefaults) {
  const AppConfig config = ReadConfig("{}");
  ExpectSameRecord(config, AppConfig());
  // An absent keycodes table must leave the default bindings, not an empty map.
  EXPECT_EQ(config.keycodes, AppConfig().keycodes);
}

TEST_F(SettingsFormTest, PresentKeysReplaceTheirDefaultsOnly) {
  AppConfig expected;
  expected.vsync = false;
  ExpectSameRecord(ReadConfig("{ vsync = false }"), expected);

  // The literal mixes edge cases: an empty string is a value and replaces the default, the third
  // element of windowPos is ignored, and so is an unknown key. The nested table sets two fields
  // and leaves the others at their defaults.
  const AppConfig config = ReadConfig(
      "{ distanceUnit = 'Mile', macGraphicsMode = 'ON', moneyPrefix = '', musicVolume = 0.25,"
      "  windowPos = {100, 200, 300}, newGameMenuState = { map = 'alps', startYear = 1900 },"
      "  cameraPositions = { {1, 2, 3, 4, 5} }, trafficDensity = 2, unknownKey = 'ignored' }");
  EXPECT_EQ(config.distanceUnit, AppConfig::Mile);
  EXPECT_EQ(config.macGraphicsMode, AppConfig::ON);
  EXPECT_EQ(config.moneyPrefix, "");
  // Exact comparison works because 0.25 has an exact binary form.
  EXPECT_EQ(config.musicVolume, 0.25f);
  EXPECT_EQ(config.windowPos, CVec2i(100, 200));
  EXPECT_EQ(config.newGameMenuState.map, "alps");
  EXPECT_EQ(config.newGameMenuState.startYear, 1900);
  EXPECT_EQ(config.newGameMenuState.hillyness, 1) << "the menu state's own default";
  EXPECT_EQ(config.cameraPositions, std::vector<CVec5f>{CVec5f(1, 2, 3, 4, 5)});
  EXPECT_EQ(config.trafficDensity, 2.0f);
}

TEST_F(SettingsFormTest, TaggedValueAtAKeyStandsForItsPayload) {
  // A table with __metatag__ is unwrapped to its val before the boolean is read; without that it
  // would be a wrong type.
  EXPECT_FALSE(ReadConfig("{ vsync = { __metatag__ = 0, val = false } }").vsync);
}

TEST_F(SettingsFormTest, ListsStopAtTheFirstMissingIndex) {
  // Reading goes 1, 2, 3 and stops at 3, because the string key '3' is not the number 3. The entry
  // at 4 is thus not reached, and two mods remain.
  const AppConfig config = ReadConfig(
      "{ activeMods = { [1] = {'a', 1}, [2] = {'b', -1}, [4] = {'d', 4}, ['3'] = {'c', 3} },"
      "  activeFilters = { {'x', 'y'} } }");
  const std::vector<std::pair<std::string, int>> mods = {{"a", 1}, {"b", -1}};
  EXPECT_EQ(config.activeMods, mods);
  const std::vector<std::pair<std::string, std::string>> filters = {{"x", "y"}};
  EXPECT_EQ(config.activeFilters, filters);
}

TEST_F(SettingsFormTest, IntegersAreTruncatedTowardZero) {
  EXPECT_EQ(ReadConfig("{ numSamples = 2.7 }").numSamples, 2);
  // Rounding down would give -2 here.
  EXPECT_EQ(ReadConfig("{ numSamples = -1.5 }").numSamples, -1);
  EXPECT_EQ(ReadConfig("{ numSamples = 2147483647 }").numSamples, 2147483647);
  // Below the smallest int, yet valid, because truncation comes before the range check and gives
  // -2147483648. The expected value is written as a subtraction since 2147483648 does not fit an
  // int literal.
  EXPECT_EQ(ReadConfig("{ numSamples = -2147483648.5 }").numSamples, -2147483647 - 1);
}

TEST_F(SettingsFormTest, WrongTypesNameTheSettingInnermostFirst) {
  // Keeps what the failing reads print out of the test log.
  testing::internal::CaptureStdout();
  // For lists the path stops at the setting: a bad element of activeMods is reported under
  // activeMods, without its index.
  ExpectFailures<ConversionException>({
      {"{ useHdr = 1 }", "Wrong data type (boolean expected)", {"useHdr"}},
      {"{ moneyPrefix = 5 }", "Wrong data type (string expected)", {"moneyPrefix"}},
      {"{ numSamples = '4' }", "Wrong data type (number expected)", {"numSamples"}},
      {"{ newGameMenuState = { hillyness = 'x' } }",
       "Wrong data type (number expected)",
       {"hillyness", "newGameMenuState"}},
      {"{ activeMods = { {'a', 'b'} } }", "Wrong data type (number expected)", {"activeMods"}},
      {"{ windowSize = 3 }", "Wrong data type (table expected)", {"windowSize"}},
      {"{ keycodes = { [1] = 5 } }", "Wrong data type (string expected)", {"keycodes"}},
      {"{ speedUnit = 0 }", "Wrong data type (string expected)", {"speedUnit"}},
  });
  ExpectFailures<ConfigException>({{"{ distanceUnit = 'MILE' }", "invalid distance unit: MILE", {"distanceUnit"}}});
  // Here the types are right but an element is missing, such as the second coordinate of windowPos
  // or the fifth number of a camera position. These surface as Lua lookup errors, not conversion
  // errors.
  ExpectFailures<lua::LuaException>({
      {"{ windowPos = {5} }", "key not found", {"windowPos"}},
      {"{ activeFilters = { {'only one'} } }", "key not found", {"activeFilters"}},
      {"{ cameraPositions = { {1, 2, 3, 4} } }", "key not found", {"cameraPositions"}},
      {"{ vsync = { __metatag__ = 0 } }", "key not found: val", {"vsync"}},
  });
  testing::internal::GetCapturedStdout();
}

TEST_F(SettingsFormTest, IntegerOutsideThe32BitRangeIsAConversionError) {
  // The first two lie one step outside the range at either end; the last three are the infinities
  // and NaN. Converting such a double to int is undefined in C++, so the reader has to refuse it
  // beforehand.
  for (const char* number : {"2147483648", "-2147483649", "1e300", "math.huge", "-math.huge", "0/0"}) {
    try {
      ReadConfig(std::string("{ numSamples = ") + number + " }");
      ADD_FAILURE() << "no error for " << number;
    } catch (const ConversionException& e) {
      EXPECT_EQ(KeyPathOf(e), std::vector<std::string>{"numSamples"}) << number;
    }
  }
}

TEST_F(SettingsFormTest, DefaultRecordIsWrittenWithoutWindowPosAndTheReadOnlyKeys) {
  AppConfig config;
  // Kept in a named variable because written refers into it.
  const lua::Value value = Write(config);
  const lua::Table& written = TableOf(value);
  EXPECT_EQ(written.entries.size(), 60u);
  EXPECT_EQ(written.Find("windowPos"), nullptr);
  EXPECT_EQ(written.Find("cameraPositions"), nullptr);
  EXPECT_EQ(written.Find("trafficDensity"), nullptr);
  // ASSERT stops the test here, so the next line does not dereference a null pointer.
  ASSERT_NE(written.Find("distanceUnit"), nullptr);
  EXPECT_EQ(boost::get<std::string>(*written.Find("distanceUnit")), "M");

  // Both coordinates have to be defined for the key to appear, which makes the 61st entry. With
  // either one undefined the count falls back to 60.
  config.windowPos = CVec2i(100, 200);
  EXPECT_EQ(TableOf(Write(config)).entries.size(), 61u);
  config.windowPos = CVec2i(100, AppConfig::kUndefinedWindowPos);
  EXPECT_EQ(TableOf(Write(config)).entries.size(), 60u);
  config.windowPos = CVec2i(AppConfig::kUndefinedWindowPos, 100);
  EXPECT_EQ(TableOf(Write(config)).entries.size(), 60u);
}

// A record with a value other than the default in every kind of field.
AppConfig ChangedRecord() {
  AppConfig config;
  config.newGameMenuState.scenario = "s";
  config.newGameMenuState.worldSize = 3;
  config.activeMods = {{"foo", 2}, {"?bar", 1}};
  config.activeFilters = {{"a", "b"}};
  // A negative coordinate is a real position, not the undefined one, and has to survive.
  config.windowPos = CVec2i(-10, 20);
  config.oldWindowSize = CVec2i(800, 600);
  config.fullScreen = false;
  config.numSamples = 0;
  // 0.1f has no exact binary form, so the text must carry enough digits to give the same float
  // back.
  config.maxDegreeOfAnisotropy = 0.1f;
  // One known action, and one that is not among the defaults, bound to code 0.
  config.keycodes = {{"uiHelp", 5}, {"custom", 0}};
  config.moneyMode = AppConfig::RAW;
  // Bytes outside ASCII have to pass through the file unchanged.
  config.moneySuffix = " \xE2\x82\xAC";
  config.distanceUnit = AppConfig::Feet;
  config.speedUnit = AppConfig::MPH;
  config.powerUnit = AppConfig::HP;
  config.weightUnit = AppConfig::LB;
  config.forceUnit = AppConfig::LBF;
  config.nvidiaGraphicsMode = AppConfig::OFF;
  config.uiscaling = 1.5f;
  return config;
}

TEST_F(SettingsFormTest, WrittenRecordReadsBackTheSame) {
  AppConfig config = ChangedRecord();
  // The two fields that are read but not written are changed on purpose: they must come back as
  // defaults, which is how expected is built below.
  config.cameraPositions.clear();
  config.trafficDensity = 3.0f;
  const AppConfig read = Read<AppConfig>(Write(config));

  AppConfig expected = config;
  expected.cameraPositions = AppConfig().cameraPositions;
  expected.trafficDensity = AppConfig().trafficDensity;
  ExpectSameRecord(read, expected);
  EXPECT_EQ(read.keycodes, config.keycodes) << "the key map is replaced, not merged";
  EXPECT_EQ(read.windowPos, CVec2i(-10, 20));

  // One undefined coordinate drops the whole position, so the valid x of -10 is lost as well.
  config.windowPos.y = AppConfig::kUndefinedWindowPos;
  EXPECT_EQ(Read<AppConfig>(Write(config)).windowPos, AppConfig().windowPos);
}

TEST_F(SettingsFormTest, LoadingFillsTheBindingsTheFileLacks) {
  const std::string path = m_dir / "settings.lua";
  WriteFile(path, "function data() return { keycodes = { selectQuit = " + std::to_string(SDLK_h) + " } } end\n");
  // Reading alone replaces the key map and yields the single binding of the file. LoadAppConfig
  // adds the missing actions on top, 90 in all, and keeps the file's choice for selectQuit.
  EXPECT_EQ(Read<AppConfig>(lua::Value(lua::DeserializeFile(path.c_str()))).keycodes.size(), 1u);

  AppConfig config;
  LoadAppConfig(config, path.c_str());
  EXPECT_EQ(config.keycodes.size(), 90u);
  EXPECT_EQ(config.keycodes.at("selectQuit"), SDLK_h);
  EXPECT_EQ(config.keycodes.at("uiHelp"), 0);
  EXPECT_EQ(config.keycodes.at("cameraMoveUp"), SDLK_w);
}

TEST_F(SettingsFormTest, FailedLoadLeavesTheRecordAndNamesTheFile) {
  struct Case {
    std::string name;
    std::string content;  // empty: no such file
  };
  // The first file has a valid vsync ahead of the bad value, so a load that filled the record as
  // it went would leave a changed setting behind. The others fail earlier: at the syntax, at the
  // missing data function and at opening the file.
  const std::vector<Case> cases = {
      {"bad_value.lua", "function data() return { vsync = false, useHdr = 1 } end\n"},
      {"syntax.lua", "function data() return { vsync = false end\n"},
      {"no_data.lua", "x = 1\n"},
      {"missing.lua", ""},
  };
  testing::internal::CaptureStdout();
  for (const Case& c : cases) {
    const std::string path = m_dir / c.name;
    if (!c.content.empty()) WriteFile(path, c.content);
    // A fresh record for each case, so that damage from one load cannot show up in the next.
    AppConfig config = ChangedRecord();
    try {
      LoadAppConfig(config, path.c_str());
      ADD_FAILURE() << "no error for " << c.name;
    } catch (const Exception& e) {
      // Catching the base class covers the different failures; each must carry the path that was
      // passed in.
      EXPECT_EQ(FileNameOf(e), path) << c.name;
    }
    ExpectSameRecord(config, ChangedRecord());
    EXPECT_EQ(config.keycodes, ChangedRecord().keycodes) << c.name;
  }
  testing::internal::GetCapturedStdout();
}

TEST_F(SettingsFormTest, SavedFileLoadsBackTheSame) {
  // Saving finds this script relative to the working directory, so it is copied into the temporary
  // directory before that becomes the current one.
  test_support::CopyFromGame(m_dir, {"res/scripts/serialize.lua"});
  test_support::ScopedWorkingDir cwd(m_dir.Path());
  const AppConfig config = ChangedRecord();
  SaveAppConfig(config, "settings.lua");

  AppConfig loaded;
  // Differs from the saved value, so the final comparison shows that the file's setting replaced
  // it.
  loaded.vsync = false;
  LoadAppConfig(loaded, "settings.lua");
  // The 90 known actions, uiHelp among them, plus custom.
  EXPECT_EQ(loaded.keycodes.size(), 91u) << "the saved bindings and the defaults of the other actions";
  EXPECT_EQ(loaded.keycodes.at("uiHelp"), 5);
  EXPECT_EQ(loaded.keycodes.at("custom"), 0);
  // Loading has added default bindings that config lacks. They were checked above, so the maps are
  // made equal before the remaining fields are compared.
  loaded.keycodes = config.keycodes;
  ExpectSameRecord(loaded, config);
}

}  // namespace
