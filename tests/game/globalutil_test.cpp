/*
 * Checks the text GlobalUtil makes of quantities and money, and the texture formats it picks,
 * under different settings. The functions take no settings argument, so each test changes the
 * record behind GetAppConfig() and then calls them. The fixture saves that record before a test
 * and puts it back afterwards, which keeps the tests independent of each other.
 */
#include "game/globalutil.h"

#include "game/globalsettings.h"
#include "lib/util/lang_util.h"

#include <boost/locale/generator.hpp>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Runs with the formatting locale of start-up and restores the process-wide
// settings record afterwards.
class GlobalUtilTest : public testing::Test {
 protected:
  // Set once for the whole suite; the expected texts rely on its comma between thousands and its
  // decimal point.
  static void SetUpTestSuite() { lang_util::SetLocale(boost::locale::generator()("en_US.utf8")); }

  void SetUp() override { m_saved = GetAppConfig(); }
  // Runs after a failed assertion too, so changed units never reach the next test.
  void TearDown() override { GetAppConfig() = m_saved; }

  AppConfig m_saved;
};

// One row: select adjusts the settings, then format turns value into the expected text. Values are
// in metres, metres per second, kilowatts, tonnes or kilonewtons, whichever unit is shown.
struct UnitCase {
  std::function<void(AppConfig&)> select;
  std::function<std::string(float)> format;
  float value;
  std::string expected;
};

void Unchanged(AppConfig&) {}

TEST_F(GlobalUtilTest, QuantitiesInTheSelectedUnits) {
  using namespace GlobalUtil;
  // Each helper returns a function that sets one unit. The unit is captured by value because the
  // helper has returned long before the row is run.
  auto distance = [](AppConfig::DistanceUnit u) { return [u](AppConfig& c) { c.distanceUnit = u; }; };
  auto speed = [](AppConfig::SpeedUnit u) { return [u](AppConfig& c) { c.speedUnit = u; }; };
  auto power = [](AppConfig::PowerUnit u) { return [u](AppConfig& c) { c.powerUnit = u; }; };
  auto weight = [](AppConfig::WeightUnit u) { return [u](AppConfig& c) { c.weightUnit = u; }; };
  auto force = [](AppConfig::ForceUnit u) { return [u](AppConfig& c) { c.forceUnit = u; }; };
  // The value is converted first, then the decimals are chosen: 500 m is 0.5 km and keeps one
  // decimal, 12345 m is 12.345 km and loses them. A speed of 1 m/s is 3.6 km/h and shows as 4.
  const std::vector<UnitCase> cases = {
      {Unchanged, FormatLength, 1234.6f, "1,235 m"},
      {Unchanged, FormatLength, 7.26f, "7.3 m"},
      {Unchanged, FormatLength, 9.96f, "10.0 m"},  // decimals chosen before rounding
      {Unchanged, FormatLength, 10.0f, "10 m"},
      {Unchanged, FormatLength, -20.0f, "-20.0 m"},  // below 10, so one decimal
      {distance(AppConfig::KM), FormatLength, 500.0f, "0.5 km"},
      {distance(AppConfig::KM), FormatLength, 12345.0f, "12 km"},
      {distance(AppConfig::Mile), FormatLength, 1609.344f, "1.0 mi"},
      {distance(AppConfig::Yard), FormatLength, 100.0f, "109 yd"},
      {distance(AppConfig::Feet), FormatLength, 10.0f, "33 ft"},
      {Unchanged, FormatSpeed, 25.0f, "90 km/h"},
      {Unchanged, FormatSpeed, 0.0f, "0 km/h"},
      {Unchanged, FormatSpeed, 1.0f, "4 km/h"},  // speeds are whole numbers
      {speed(AppConfig::MPH), FormatSpeed, 10.0f, "22 mph"},
      {Unchanged, FormatSpeedNumber, 25.0f, "90"},
      {Unchanged, FormatPower, 5.0f, "5.0 kW"},
      {power(AppConfig::HP), FormatPower, 100.0f, "136 hp"},
      {Unchanged, FormatWeight, 5.0f, "5.0 t"},
      {weight(AppConfig::KG), FormatWeight, 0.004f, "4 kg"},
      {weight(AppConfig::TN_SH), FormatWeight, 3.0f, "3.3 t"},
      {weight(AppConfig::LB), FormatWeight, 1.0f, "2,205 lb"},
      {Unchanged, FormatForce, 1.0f, "1.0 kN"},
      {force(AppConfig::KGF), FormatForce, 1.0f, "102 kgf"},
      {force(AppConfig::LBF), FormatForce, 1.0f, "225 lbf"},
  };
  for (const UnitCase& c : cases) {
    // Undoes the unit chosen by the previous row, since the Unchanged rows expect the defaults.
    GetAppConfig() = m_saved;
    c.select(GetAppConfig());
    EXPECT_EQ(c.format(c.value), c.expected) << c.value;
  }
}

TEST_F(GlobalUtilTest, MoneyInBothModesWithItsFrame) {
  using namespace GlobalUtil;
  EXPECT_EQ(FormatMoney(1500000), "$1.50 M");
  EXPECT_EQ(FormatMoney(500), "$500");
  // The prefix stands before the minus sign. Scaled amounts show three digits here: 25.0 K, and
  // 1.50 M above.
  EXPECT_EQ(FormatMoney(-25000), "$-25.0 K");
  // Uses the mode that is not selected, so the same call gives the short form once RAW is set
  // below.
  EXPECT_EQ(FormatMoneyOtherMode(1500000), "$1,500,000");
  // The number alone, without prefix or suffix.
  EXPECT_EQ(FormatMoneyNumber(1500000), "1.50 M");

  AppConfig& config = GetAppConfig();
  config.moneyMode = AppConfig::RAW;
  EXPECT_EQ(FormatMoney(1500000), "$1,500,000");
  EXPECT_EQ(FormatMoneyOtherMode(1500000), "$1.50 M");
  EXPECT_EQ(FormatMoneyNumber(-1234567), "-1,234,567");

  config.moneyPrefix = "";
  config.moneySuffix = " EUR";
  EXPECT_EQ(FormatMoney(2000), "2,000 EUR");
}

TEST_F(GlobalUtilTest, TextureFormatsFollowTheirSettings) {
  using namespace GlobalUtil;
  const unsigned int red = 0x1903, rgb = 0x1907, rgba = 0x1908, rgb8 = 0x8051;
  AppConfig& config = GetAppConfig();
  config.useTextureCompression = true;
  EXPECT_EQ(CompressFormat(red), 0x8225);
  EXPECT_EQ(CompressFormat(rgb), 0x84ED);
  EXPECT_EQ(CompressFormat(rgba), 0x84EE);
  config.useTextureCompression = false;
  // With compression off a format passes through unchanged, even rgb8, which fails an assertion
  // when compression is on.
  for (unsigned int format : {red, rgb, rgba, rgb8}) EXPECT_EQ(CompressFormat(format), static_cast<int>(format));

  EXPECT_FALSE(config.use16bitTextures);
  EXPECT_EQ(DowngradeFormat(rgba), static_cast<int>(rgba));
  config.use16bitTextures = true;
  EXPECT_EQ(DowngradeFormat(rgb), 0x8050);
}

TEST_F(GlobalUtilTest, UnsupportedFormatIsAnAssertion) {
  GetAppConfig().useTextureCompression = true;
  // EXPECT_DEATH runs the statement in a child process and matches its stderr. dup2 sends the
  // child's stdout there too, and the extra parentheses keep the comma expression a single macro
  // argument.
  EXPECT_DEATH((dup2(2, 1), GlobalUtil::CompressFormat(0x8051)), "Assertion `false' failed");
  GetAppConfig().use16bitTextures = true;
  EXPECT_DEATH((dup2(2, 1), GlobalUtil::DowngradeFormat(0x1908)), "Assertion `false' failed");
}

}  // namespace
