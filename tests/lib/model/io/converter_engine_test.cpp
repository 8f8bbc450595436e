#include "lib/model/io/converter_engine.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>

namespace {

template <class E>
void ExpectNamesRoundTrip(std::initializer_list<std::pair<E, const char*>> names) {
  for (const auto& n : names) {
    EXPECT_EQ(Write(n.first), lua::Value(n.second));
    EXPECT_EQ(Read<E>(lua::Value(n.second)), n.first) << n.second;
  }
}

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
    FAIL() << "no exception";
  } catch (const ConversionException& e) {
    EXPECT_EQ(*boost::get_error_info<error_infos::ErrorMessage>(e), "Wrong data type (string expected)");
  }
}

}  // namespace
