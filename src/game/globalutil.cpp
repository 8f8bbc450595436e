/*
 * Turns physical quantities and money into display text and picks OpenGL internal formats, all
 * according to the settings record. A quantity takes three steps: FormOf finds the table row of
 * the selected unit, NumberOf converts and formats the value, and Label puts the number into the
 * translated pattern. Money takes a separate path, where the mode chooses the number style and
 * FramedMoney adds prefix and suffix. Nothing is cached between calls, so a changed setting shows
 * in the next text produced.
 */
#include "game/globalutil.h"

#include "game/globalsettings.h"
#include "lib/util/lang_util.h"
#include "lib/core/intl.h"
#include "lib/core/assert.h"

#include <boost/format.hpp>

#include <cstddef>

namespace GlobalUtil {
namespace {

enum class NumberForm {
  SHORT,  // one decimal below 10, none otherwise
  WHOLE,  // no decimals
};

// How one unit turns a base value into text.
struct UnitForm {
  float factor;
  NumberForm form;
  // Both the translation key and the boost::format pattern. A translation has to keep the %1%
  // placeholder, because boost::format throws by default when it is fed an argument the pattern
  // has no place for.
  const char* format;
};

// The forms of each unit, indexed by the unit's enumerator value.
const UnitForm kDistanceForms[] = {
    {0.001f, NumberForm::SHORT, "%1% km"},       // KM
    {1.0f, NumberForm::SHORT, "%1% m"},          // M
    {0.00062137f, NumberForm::SHORT, "%1% mi"},  // Mile
    {1.093613f, NumberForm::SHORT, "%1% yd"},    // Yard
    {3.28084f, NumberForm::SHORT, "%1% ft"},     // Feet
};
const UnitForm kSpeedForms[] = {
    {3.6f, NumberForm::WHOLE, "%1% km/h"},      // KMH
    {2.236936f, NumberForm::WHOLE, "%1% mph"},  // MPH
};
const UnitForm kPowerForms[] = {
    {1.0f, NumberForm::SHORT, "%1% kW"},       // KW
    {1.359622f, NumberForm::SHORT, "%1% hp"},  // HP (metric horsepower)
};
const UnitForm kWeightForms[] = {
    {1.0f, NumberForm::SHORT, "%1% t"},         // T
    {1000.0f, NumberForm::WHOLE, "%1% kg"},     // KG
    {1.102311f, NumberForm::SHORT, "%1% t"},    // TN_SH, labelled as metric tonnes
    {2204.6226f, NumberForm::WHOLE, "%1% lb"},  // LB
};
const UnitForm kForceForms[] = {
    {1.0f, NumberForm::SHORT, "%1% kN"},         // KN
    {101.97162f, NumberForm::WHOLE, "%1% kgf"},  // KGF
    {224.80914f, NumberForm::WHOLE, "%1% lbf"},  // LBF
};

template <class Unit, std::size_t N>
const UnitForm& FormOf(Unit unit, const UnitForm (&forms)[N]) {
  // The cast to an unsigned type turns a negative enumerator value into a huge index, so one
  // comparison with N covers both ends. A unit added to the settings needs a row at the matching
  // position.
  const auto index = static_cast<std::size_t>(unit);
  if (index >= N) VANDRELLE_ASSERT(false);
  return forms[index];
}

std::string FormatNumber(float value, NumberForm form) {
  // The decimals are chosen from the value before rounding: 9.96 gives 10.0.
  const int decimals = form == NumberForm::SHORT && value < 10.0f ? 1 : 0;
  // A negative value is below 10 as well, so in the SHORT form -250 keeps one decimal.
  return lang_util::FormatNumber(value, decimals, lang_util::GetLocale());
}

std::string NumberOf(float value, const UnitForm& unit) {
  // Conversion comes before the choice of decimals: 20 m in feet is 65.6 and is shown without
  // decimals, while in kilometres it is 0.02 and gets one.
  if (unit.factor != 1.0f) value *= unit.factor;
  return FormatNumber(value, unit.form);
}

std::string Label(const UnitForm& unit, const std::string& number) {
  return (boost::format(GetText(unit.format)) % number).str();
}

std::string FormatQuantity(float value, const UnitForm& unit) { return Label(unit, NumberOf(value, unit)); }

std::string MoneyNumber(int64_t amount, AppConfig::MoneyMode mode) {
  switch (mode) {
    case AppConfig::RAW:
      return lang_util::FormatNumber(amount, lang_util::GetLocale());
    case AppConfig::KMB:
      // A double holds whole numbers exactly only up to 2^53; larger amounts are rounded before
      // they are shortened.
      return lang_util::FormatShortNumber(static_cast<double>(amount));
  }
  VANDRELLE_ASSERT(false);
  return {};
}

AppConfig::MoneyMode OtherMode(AppConfig::MoneyMode mode) {
  return mode == AppConfig::KMB ? AppConfig::RAW : AppConfig::KMB;
}

std::string FramedMoney(int64_t amount, AppConfig::MoneyMode mode) {
  const AppConfig& config = GetAppConfig();
  // The parts are joined without a space, so any gap has to be part of the settings strings.
  return config.moneyPrefix + MoneyNumber(amount, mode) + config.moneySuffix;
}

// OpenGL enumerants of the formats chosen here.
constexpr unsigned int kGlRed = 0x1903;
constexpr unsigned int kGlRgb = 0x1907;
constexpr unsigned int kGlRgba = 0x1908;
// Results are int, the type glTexImage2D takes for its internal format, while the formats tested
// are unsigned like GLenum.
constexpr int kGlCompressedRed = 0x8225;
constexpr int kGlCompressedRgb = 0x84ED;
constexpr int kGlCompressedRgba = 0x84EE;
constexpr int kGlRgb5 = 0x8050;

}  // namespace

std::string FormatLength(float metres) {
  return FormatQuantity(metres, FormOf(GetAppConfig().distanceUnit, kDistanceForms));
}

std::string FormatSpeedNumber(float metresPerSecond) {
  return NumberOf(metresPerSecond, FormOf(GetAppConfig().speedUnit, kSpeedForms));
}

std::string FormatSpeed(float metresPerSecond) {
  // Built on FormatSpeedNumber so that the labelled text and the bare number agree: 10 m/s gives
  // 36 for km/h and 22 for mph.
  return Label(FormOf(GetAppConfig().speedUnit, kSpeedForms), FormatSpeedNumber(metresPerSecond));
}

std::string FormatPower(float kilowatts) {
  return FormatQuantity(kilowatts, FormOf(GetAppConfig().powerUnit, kPowerForms));
}

std::string FormatWeight(float tonnes) {
  return FormatQuantity(tonnes, FormOf(GetAppConfig().weightUnit, kWeightForms));
}

std::string FormatForce(float kilonewtons) {
  return FormatQuantity(kilonewtons, FormOf(GetAppConfig().forceUnit, kForceForms));
}

std::string FormatMoney(int64_t amount) { return FramedMoney(amount, GetAppConfig().moneyMode); }

std::string FormatMoneyOtherMode(int64_t amount) { return FramedMoney(amount, OtherMode(GetAppConfig().moneyMode)); }

std::string FormatMoneyNumber(int64_t amount) { return MoneyNumber(amount, GetAppConfig().moneyMode); }

int CompressFormat(unsigned int format) {
  // The format is checked only while the option is on, so an unsupported one passes unnoticed with
  // the option off.
  if (!GetAppConfig().useTextureCompression) return static_cast<int>(format);
  switch (format) {
    case kGlRed:
      return kGlCompressedRed;
    case kGlRgb:
      return kGlCompressedRgb;
    case kGlRgba:
      return kGlCompressedRgba;
  }
  VANDRELLE_ASSERT(false);
  return 0;
}

int DowngradeFormat(unsigned int format) {
  if (!GetAppConfig().use16bitTextures) return static_cast<int>(format);
  // GL_RED and GL_RGBA reach the assertion, and so does a compressed format from CompressFormat;
  // with both options on, the two functions cannot be chained.
  if (format == kGlRgb) return kGlRgb5;
  VANDRELLE_ASSERT(false);
  return 0;
}

}  // namespace GlobalUtil
