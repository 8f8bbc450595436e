/*
 * Pins down how texture settings are converted to and from Lua values: the names of four engine
 * enumerations, and the table form of TextureDesc that is built from them. Enumerations are
 * checked against literal names in both directions and by the text of the error for an unlisted
 * name. The description tests then cover defaults, a full write and read cycle, and which field's
 * error surfaces, with Capture turning an exception into a comparable kind, message and key path.
 */
#include "lib/model/io/converter_engine.h"

#include "conversion_failure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>

namespace {

// Both directions are compared with the literal name. A plain write-then-read cycle would also
// pass if two names were swapped consistently in the reader and the writer.
template <class E>
void ExpectNamesRoundTrip(std::initializer_list<std::pair<E, const char*>> names) {
  for (const auto& n : names) {
    EXPECT_EQ(Write(n.first), lua::Value(n.second));
    EXPECT_EQ(Read<E>(lua::Value(n.second)), n.first) << n.second;
  }
}

// Returns the message of the ConfigException that the read raises. An exception of an unrelated
// type leaves the function and fails the test, and the fallback text differs from the expected
// messages, so a read that succeeds fails the comparison too. The dereference relies on an
// ErrorMessage being attached, since get_error_info yields null without one.
std::string ConfigMessage(const std::function<void()>& read) {
  try {
    read();
  } catch (const ConfigException& e) {
    return *boost::get_error_info<error_infos::ErrorMessage>(e);
  }
  return "no ConfigException";
}

TEST(ConverterEngineTest, EnumeratorNamesRoundTrip) {
  ExpectNamesRoundTrip<engine::TexType>({{engine::TexType::TWOD, "TWOD"},
                                         {engine::TexType::CUBE_MAP, "CUBE_MAP"},
                                         {engine::TexType::TWOD_ARRAY, "TWOD_ARRAY"}});
  ExpectNamesRoundTrip<engine::MagFilterMode>(
      {{engine::MagFilterMode::NEAREST, "NEAREST"}, {engine::MagFilterMode::LINEAR, "LINEAR"}});
  ExpectNamesRoundTrip<engine::MinFilterMode>({{engine::MinFilterMode::NEAREST, "NEAREST"},
                                               {engine::MinFilterMode::LINEAR, "LINEAR"},
                                               {engine::MinFilterMode::LINEAR_MIPMAP_LINEAR, "LINEAR_MIPMAP_LINEAR"}});
  ExpectNamesRoundTrip<engine::WrapMode>(
      {{engine::WrapMode::REPEAT, "REPEAT"}, {engine::WrapMode::CLAMP_TO_EDGE, "CLAMP_TO_EDGE"}});
}

TEST(ConverterEngineTest, UnlistedNamesRaiseConfigExceptionWithThePrefix) {
  EXPECT_EQ(ConfigMessage([] { Read<engine::WrapMode>(lua::Value("MIRROR")); }), "invalid wrap mode: MIRROR");
  EXPECT_EQ(ConfigMessage([] { Read<engine::MinFilterMode>(lua::Value("linear")); }),
            "invalid min filter mode: linear");
  // The name is valid for the min filter, which shows that each enumeration is checked against its
  // own list.
  EXPECT_EQ(ConfigMessage([] { Read<engine::MagFilterMode>(lua::Value("LINEAR_MIPMAP_LINEAR")); }),
            "invalid mag filter mode: LINEAR_MIPMAP_LINEAR");
  EXPECT_EQ(ConfigMessage([] { Read<engine::TexType>(lua::Value("")); }), "invalid texture type: ");
  // The comparison is over every byte: a name with a trailing NUL is not the name.
  EXPECT_EQ(ConfigMessage([] { Read<engine::TexType>(lua::Value(std::string("TWOD\0", 5))); }),
            std::string("invalid texture type: TWOD\0", 27));
}

TEST(ConverterEngineTest, EnumerationsAreReadFromStringsOnly) {
  try {
    Read<engine::WrapMode>(lua::Value(0));
    // Without this line a read that raises nothing would let the test pass.
    FAIL() << "no exception";
  } catch (const ConversionException& e) {
    EXPECT_EQ(*boost::get_error_info<error_infos::ErrorMessage>(e), "Wrong data type (string expected)");
  }
}

TEST(TextureDescFormTest, AbsentKeysKeepTheDefaultsAndTheWriterWritesAllTen) {
  const engine::TextureDesc empty = Read<engine::TextureDesc>(lua::Table());
  EXPECT_EQ(empty, engine::TextureDesc());
  const lua::Table written = boost::get<lua::Table>(Write(empty));
  EXPECT_EQ(written.entries.size(), 10u);
  EXPECT_EQ(written.Get("type"), lua::Value("TWOD"));
  EXPECT_EQ(written.Get("fileName"), lua::Value(""));
  EXPECT_EQ(written.Get("wrapT"), lua::Value("REPEAT"));
  EXPECT_EQ(written.Get("mipmapAlphaScale"), lua::Value(0.0));
  EXPECT_EQ(written.Get("compressionAllowed"), lua::Value(true));
  EXPECT_EQ(written.Get("scaleDownAllowed"), lua::Value(false));

  lua::Table onlyName;
  onlyName.Put("fileName", "vehicle/bus/body_albedo.tga");
  // A key the reader does not know is ignored rather than reported.
  onlyName.Put("unknown", 5.0);
  const engine::TextureDesc named = Read<engine::TextureDesc>(onlyName);
  EXPECT_EQ(named.fileName, "vehicle/bus/body_albedo.tga");
  EXPECT_TRUE(named.compressionAllowed);
  EXPECT_FALSE(named.scaleDownAllowed);
}

TEST(TextureDescFormTest, EveryCombinationOfModesRoundTrips) {
  using namespace engine;
  // Runs through 3 x 2 x 3 x 2 x 2 = 72 mode combinations and varies the other fields with the
  // counter. The flag divisors 2, 3 and 5 share no factor, so all eight flag combinations occur
  // within the first 30 counts; count 6, for example, sets compressionAllowed and redGreen but not
  // scaleDownAllowed.
  int count = 0;
  for (TexType type : {TexType::TWOD, TexType::CUBE_MAP, TexType::TWOD_ARRAY}) {
    for (MagFilterMode mag : {MagFilterMode::NEAREST, MagFilterMode::LINEAR}) {
      for (MinFilterMode min : {MinFilterMode::NEAREST, MinFilterMode::LINEAR, MinFilterMode::LINEAR_MIPMAP_LINEAR}) {
        for (WrapMode s : {WrapMode::REPEAT, WrapMode::CLAMP_TO_EDGE}) {
          for (WrapMode t : {WrapMode::REPEAT, WrapMode::CLAMP_TO_EDGE}) {
            TextureDesc desc;
            desc.type = type;
            desc.fileName = "t" + std::to_string(count);
            desc.magFilter = mag;
            desc.minFilter = min;
            desc.wrapS = s;
            desc.wrapT = t;
            desc.mipmapAlphaScale = 0.1f * static_cast<float>(count % 7);
            desc.compressionAllowed = count % 2 == 0;
            desc.redGreen = count % 3 == 0;
            desc.scaleDownAllowed = count % 5 == 0;
            EXPECT_EQ(Read<TextureDesc>(Write(desc)), desc) << count;
            ++count;
          }
        }
      }
    }
  }
}

TEST(TextureDescFormTest, TheFirstFieldThatFailsIsReportedAtItsKey) {
  using conversion_failure::Capture;
  using conversion_failure::ExpectFailure;
  lua::Table redGreen;
  redGreen.Put("redGreen", 1.0);
  ExpectFailure(Capture([&] { Read<engine::TextureDesc>(redGreen); }), "ConversionException",
                "Wrong data type (boolean expected)", {"redGreen"});

  lua::Table filters;
  filters.Put("minFilter", "LINEAR_MIPMAP_LINEAR");
  EXPECT_EQ(Read<engine::TextureDesc>(filters).minFilter, engine::MinFilterMode::LINEAR_MIPMAP_LINEAR);
  // Two fields are now wrong, and the expected error names magFilter, so magFilter has to be read
  // before wrapS. Reordering the fields in the reader can change which error a user sees.
  filters.Put("magFilter", "LINEAR_MIPMAP_LINEAR");
  filters.Put("wrapS", "MIRROR");
  ExpectFailure(Capture([&] { Read<engine::TextureDesc>(filters); }), "ConfigException",
                "invalid mag filter mode: LINEAR_MIPMAP_LINEAR", {"magFilter"});

  // The value itself is no table, so the failure comes before any key is entered and the key path
  // stays empty.
  ExpectFailure(Capture([] { Read<engine::TextureDesc>(lua::Value("a.tga")); }), "ConversionException",
                "Wrong data type (table expected)");
}

// Lua's 0/0 would make a description that never equals itself.
TEST(TextureDescFormTest, NotANumberAlphaScaleIsRejectedAtItsKey) {
  using conversion_failure::Capture;
  using conversion_failure::ExpectFailure;
  lua::Table nan;
  nan.Put("fileName", "a.tga");
  nan.Put("mipmapAlphaScale", std::nan(""));
  ExpectFailure(Capture([&] { Read<engine::TextureDesc>(nan); }), "ConversionException",
                "Number out of range (float expected): nan", {"mipmapAlphaScale"});
  // Infinity, unlike NaN, equals itself and is accepted, becoming the float infinity.
  lua::Table infinite;
  infinite.Put("mipmapAlphaScale", HUGE_VAL);
  EXPECT_EQ(Read<engine::TextureDesc>(infinite).mipmapAlphaScale, HUGE_VALF);
}

TEST(TextureDescFormTest, ProgramMadeTexturesAreNamedWithAQuestionMark) {
  // Comparing the whole description shows that everything but the file name keeps its default.
  engine::TextureDesc expected;
  expected.fileName = "?player-logo-array";
  EXPECT_EQ(MakeCustomTextureDesc("player-logo-array"), expected);
  EXPECT_EQ(MakeCustomTextureDesc("").fileName, "?");
}

}  // namespace
