/*
 * Checks the process-wide AppConfig record and the conversion of its enumerations to and from Lua
 * values. The first tests cover the identity, defaults and copying of the record. The others write
 * enumerators as their names, read them back and check what is raised for a string that is no
 * listed name or for a value that is no string. Only the first test touches the shared record and
 * it puts the old value back; the others that need a record build a local one.
 */
#include "game/globalsettings.h"

#include "settings_test_util.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using settings_test::MessageOf;

TEST(AppConfigTest, ProcessWideRecordIsOneInstance) {
  AppConfig& first = GetAppConfig();
  const int previous = first.numSamples;
  first.numSamples = 77;
  // The EXPECT macros record a failure and carry on, so the old sample count below is restored
  // even when a comparison fails.
  EXPECT_EQ(&GetAppConfig(), &first);
  EXPECT_EQ(GetAppConfig().numSamples, 77);
  first.numSamples = previous;
}

TEST(AppConfigTest, FreshRecordHoldsTheDefaults) {
  // A local record shows the built-in defaults, whatever other tests did to the process-wide one.
  const AppConfig config;
  EXPECT_EQ(config.distanceUnit, AppConfig::M);
  EXPECT_EQ(static_cast<int>(config.distanceUnit), 1);
  EXPECT_EQ(config.speedUnit, AppConfig::KMH);
  EXPECT_EQ(config.powerUnit, AppConfig::KW);
  EXPECT_EQ(config.weightUnit, AppConfig::T);
  EXPECT_EQ(config.forceUnit, AppConfig::KN);
  EXPECT_EQ(config.moneyMode, AppConfig::KMB);
  EXPECT_EQ(config.moneyPrefix, "$");
  EXPECT_EQ(config.moneySuffix, "");
  EXPECT_EQ(config.cameraPositions, std::vector<CVec5f>(9, CVec5f(0, 0, 100, 0, 0)));
  // Only the number of bindings is checked here; the keys themselves are compared in KeycodesTest,
  // which runs with an SDL keyboard.
  EXPECT_EQ(config.keycodes.size(), 90u);

  EXPECT_EQ(config.windowPos, CVec2i(536805376, 536805376));
  EXPECT_EQ(config.windowSize, CVec2i(0, 0));
  EXPECT_EQ(config.oldWindowSize, CVec2i(-1, -1));
  EXPECT_EQ(config.newGameMenuState.hillyness, 1);
  EXPECT_EQ(config.newGameMenuState.startYear, 0);
  EXPECT_EQ(config.maxDegreeOfAnisotropy, 4.0f);
  EXPECT_EQ(config.geometryQuality, 2);
  EXPECT_TRUE(config.useTextureCompression);
  EXPECT_TRUE(config.useTextureScaleDown);
  EXPECT_FALSE(config.use16bitTextures);
  EXPECT_FALSE(config.debugMode);
  EXPECT_EQ(config.macGraphicsMode, AppConfig::AUTO);
  EXPECT_EQ(config.musicVolume, 0.5f);
  EXPECT_EQ(config.mouseWheelSensitivity, 0.5f);
  EXPECT_EQ(config.vehicleWindowOnPurchase, 1);
}

TEST(AppConfigTest, CopyTakesEveryField) {
  AppConfig config;
  config.moneySuffix = " EUR";
  config.activeMods = {{"foo", 2}};
  config.keycodes = {{"uiHelp", 5}};
  // A fresh record has nine camera positions, so an empty list in the copy proves that the
  // assignment replaced them.
  config.cameraPositions.clear();
  AppConfig copy;
  // Assigning to an existing record also has to drop its 90 default key bindings: the copy must
  // end up with the single uiHelp entry, not a merged map.
  copy = config;
  EXPECT_EQ(copy.moneySuffix, " EUR");
  EXPECT_EQ(copy.activeMods, config.activeMods);
  EXPECT_EQ(copy.keycodes, config.keycodes);
  EXPECT_TRUE(copy.cameraPositions.empty());
}

// Reads every name of an enumeration's list and writes each enumerator back.
template <class E, std::size_t N>
void ExpectNamesRoundTrip(const EnumNames<E, N>& names) {
  for (const EnumName<E>& entry : names.names) {
    const lua::Value written = Write(entry.value);
    // boost::get throws when the value holds no string, so an enumerator written as a number fails
    // the test here.
    EXPECT_EQ(boost::get<std::string>(written), entry.name);
    EXPECT_EQ(Read<E>(written), entry.value) << entry.name;
  }
}

TEST(AppConfigTest, EveryEnumeratorIsWrittenAsItsNameAndReadBack) {
  ExpectNamesRoundTrip(kAutoOnOffNames);
  ExpectNamesRoundTrip(kMoneyModeNames);
  ExpectNamesRoundTrip(kDistanceUnitNames);
  ExpectNamesRoundTrip(kSpeedUnitNames);
  ExpectNamesRoundTrip(kPowerUnitNames);
  ExpectNamesRoundTrip(kWeightUnitNames);
  ExpectNamesRoundTrip(kForceUnitNames);
}

// The round trip would still pass if the enumerators were renumbered, so the numbers are fixed
// separately here.
TEST(AppConfigTest, EnumerationNamesHaveTheirValues) {
  EXPECT_EQ(Read<AppConfig::DistanceUnit>(lua::Value(std::string("M"))), 1);
  EXPECT_EQ(Read<AppConfig::DistanceUnit>(lua::Value(std::string("Mile"))), 2);
  EXPECT_EQ(Read<AppConfig::DistanceUnit>(lua::Value(std::string("Feet"))), 4);
  EXPECT_EQ(Read<AppConfig::AutoOnOff>(lua::Value(std::string("AUTO"))), 0);
  EXPECT_EQ(Read<AppConfig::AutoOnOff>(lua::Value(std::string("ON"))), 1);
  EXPECT_EQ(Read<AppConfig::AutoOnOff>(lua::Value(std::string("OFF"))), 2);
  EXPECT_EQ(Read<AppConfig::WeightUnit>(lua::Value(std::string("TN_SH"))), 2);
  EXPECT_EQ(Read<AppConfig::ForceUnit>(lua::Value(std::string("LBF"))), 2);
}

TEST(AppConfigTest, UnlistedNameRaisesConfigErrorWithTheText) {
  struct Case {
    std::string text;
    std::string message;
    bool autoOnOff;
  };
  // Names match exactly: case, a plural s and a leading space each make a name unknown, and so
  // does empty text. The message repeats the text unchanged, so " M" gives two spaces after the
  // colon.
  const std::vector<Case> cases = {
      {"m", "invalid distance unit: m", false},         {"MILE", "invalid distance unit: MILE", false},
      {"Miles", "invalid distance unit: Miles", false}, {" M", "invalid distance unit:  M", false},
      {"", "invalid distance unit: ", false},           {"on", "invalid auto/on/off mode: on", true},
  };
  for (const Case& c : cases) {
    const lua::Value value{c.text};
    try {
      if (c.autoOnOff) {
        Read<AppConfig::AutoOnOff>(value);
      } else {
        Read<AppConfig::DistanceUnit>(value);
      }
      // Reached only when Read returned normally; the loop then goes on with the next case.
      ADD_FAILURE() << "no error for " << c.text;
    } catch (const ConfigException& e) {
      EXPECT_EQ(MessageOf(e), c.message);
    }
  }
}

TEST(AppConfigTest, NumberWhereEnumerationIsExpectedIsWrongType) {
  try {
    // A value of the wrong type fails before any name is looked up, hence a ConversionException
    // rather than the ConfigException of an unlisted name.
    Read<AppConfig::WeightUnit>(lua::Value(1.0));
    ADD_FAILURE() << "no error";
  } catch (const ConversionException& e) {
    EXPECT_EQ(MessageOf(e), "Wrong data type (string expected)");
  }
}

}  // namespace
