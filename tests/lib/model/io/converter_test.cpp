/*
 * These tests pin down how Lua values become C++ values and back, from plain numbers through
 * vectors and containers to whole records. A Converter specialization supplies one call operator
 * for reading and one for writing; those of the two sample records call Get and Write for their
 * fields, so nested data is handled by recursion. When a nested read fails, the exception passes
 * outward through the accessors, and the path expected by the tests lists their keys from the
 * inside out. Numbers, fixed-size forms and open-ended containers each have their own rules for
 * range, missing keys and extra keys. Template mode changes only how empty containers are written.
 */
#include "lib/model/io/converter.h"

#include "conversion_failure.h"
#include "lib/lua/error_handling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

namespace converter_test {

// A small record in the shape of the model files' records: a required number, an
// optional vector and an array of nested records.
struct Keyframe {
  // The member order matters: RecordsRoundTrip fills this aggregate with braces, time first, and
  // adding a constructor could break that form.
  int time = 0;
  CVec3f rot;
};

struct Track {
  // May be absent from the table, in which case it stays empty; the keyframes may not.
  std::string name;
  std::vector<Keyframe> keyframes;
};

}  // namespace converter_test

// A specialization has to be declared before anything instantiates the converter for its type, so
// both stand ahead of the helpers and tests.
template <>
struct Converter<converter_test::Keyframe> : TableConverter {
  converter_test::Keyframe operator()(const lua::Value& value) const {
    // Raises "Wrong data type (table expected)" for anything else. The reference points into
    // value, so no table is copied.
    const lua::Table& table = AsTable(value);
    // Fields go into a local record that is returned only when complete, so a failure halfway
    // hands nothing partial to the caller.
    converter_test::Keyframe result;
    Get(result.time, table, "time");
    // An absent rotation leaves the zero vector that the default record starts with.
    GetOptional(result.rot, table, "rot");
    return result;
  }
  lua::Value operator()(const converter_test::Keyframe& k) const {
    lua::Table table;
    table.Put("time", Write(k.time));
    // Written even when zero, so the output has both keys; the template mode test counts on seeing
    // them.
    table.Put("rot", Write(k.rot));
    return lua::Value(std::move(table));
  }
};

// Follows the Keyframe specialization because converting the array of keyframes uses it for each
// element.
template <>
struct Converter<converter_test::Track> : TableConverter {
  converter_test::Track operator()(const lua::Value& value) const {
    const lua::Table& table = AsTable(value);
    converter_test::Track result;
    GetOptional(result.name, table, "name");
    Get(result.keyframes, table, "keyframes");
    return result;
  }
  lua::Value operator()(const converter_test::Track& t) const {
    lua::Table table;
    table.Put("name", Write(t.name));
    // The array's converter calls the Keyframe one for each element.
    table.Put("keyframes", Write(t.keyframes));
    return lua::Value(std::move(table));
  }
};

namespace {

using converter_test::Keyframe;
using converter_test::Track;

// {values...} under the keys 1, 2, 3, ...
lua::Value Array(std::initializer_list<lua::Value> values) {
  // Elements are Lua values, so arrays can nest and mix strings with numbers, which the failure
  // tests need.
  lua::Table table;
  double key = 1;
  for (const lua::Value& v : values) table.Put(lua::Value(key++), v);
  return lua::Value(std::move(table));
}

// Keys are Lua values too, so a table can have number keys such as 0 or 1.5 beside string keys.
lua::Value Fields(std::initializer_list<std::pair<lua::Value, lua::Value>> entries) {
  lua::Table table;
  for (const auto& e : entries) table.Put(e.first, e.second);
  return lua::Value(std::move(table));
}

// Borrows from its argument, so the value must outlive the reference; boost::get throws if it
// holds no table.
const lua::Table& T(const lua::Value& v) { return boost::get<lua::Table>(v); }

lua::Value Tagged(lua::Value tag, lua::Value val) { return Fields({{"__metatag__", tag}, {"val", val}}); }

using conversion_failure::Capture;
using conversion_failure::ExpectFailure;
using conversion_failure::Failure;
using conversion_failure::TemplateMode;

// --- the failure kinds --------------------------------------------------------

TEST(ConverterTest, WrongLuaTypeNamesTheTypeExpected) {
  // clang-format off
  const struct {
    const char* what;
    // Each case wraps a complete read with its target type, so one loop can run them all. None of
    // the values is coerced: the string "5" is no number, 1 is no boolean, and nil does not pass
    // for false.
    std::function<void()> read;
    const char* message;
  } cases[] = {
      {"string as double", [] { Read<double>(lua::Value("5")); }, "Wrong data type (number expected)"},
      {"string as int", [] { Read<int>(lua::Value("5")); }, "Wrong data type (number expected)"},
      {"string as float", [] { Read<float>(lua::Value("5")); }, "Wrong data type (number expected)"},
      {"number as string", [] { Read<std::string>(lua::Value(5)); }, "Wrong data type (string expected)"},
      {"number as bool", [] { Read<bool>(lua::Value(1)); }, "Wrong data type (boolean expected)"},
      {"nil as bool", [] { Read<bool>(lua::Value()); }, "Wrong data type (boolean expected)"},
      {"number as vector", [] { Read<CVec3f>(lua::Value(1)); }, "Wrong data type (table expected)"},
      {"string as array", [] { Read<std::vector<int>>(lua::Value("x")); }, "Wrong data type (table expected)"},
      {"string element", [] { Read<std::vector<int>>(Array({1, "x"})); }, "Wrong data type (number expected)"},
      {"string in a matrix", [] { Read<CMat4f>(Array({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, "x"})); },
       "Wrong data type (number expected)"},
      {"record expected", [] { Read<Keyframe>(lua::Value(true)); }, "Wrong data type (table expected)"},
  };
  // clang-format on
  for (const auto& c : cases) {
    // Adds the case's label to any failure message, since all cases share one check.
    SCOPED_TRACE(c.what);
    // No path is given because Read is called directly and no accessor has added a key.
    ExpectFailure(Capture(c.read), "ConversionException", c.message);
  }
}

TEST(ConverterTest, RequiredKeyAbsentNamesTheKeyInMessageAndPath) {
  const lua::Value table = Fields({{"other", 1}});
  // The key that was looked for is itself part of the path, even though it was never found.
  ExpectFailure(Capture([&] { Get<int>(T(table), "order"); }), "ConversionException", "Required key not found: order",
                {"order"});
}

TEST(ConverterTest, KeyPathHoldsAccessorKeysInnermostFirstAndNoElementIndex) {
  // A wrong "time" in the third keyframe: the array adds no index.
  const lua::Value badTime = Fields(
      {{"track",
        Fields({{"keyframes", Array({Fields({{"time", 0}}), Fields({{"time", 1}}), Fields({{"time", "late"}})})}})}});
  // The failure starts at "time", inside the array under "keyframes", inside "track", and the path
  // lists them in that order.
  ExpectFailure(Capture([&] { Get<Track>(T(badTime), "track"); }), "ConversionException",
                "Wrong data type (number expected)", {"time", "keyframes", "track"});

  // A third element that is not a table at all.
  const lua::Value badElement = Fields({{"keyframes", Array({Fields({{"time", 0}}), Fields({{"time", 1}}), 7})}});
  // Here the element itself has the wrong type, so the innermost key is that of the array. Track
  // is read directly, which is why "track" is not in the path.
  ExpectFailure(Capture([&] { Read<Track>(badElement); }), "ConversionException", "Wrong data type (table expected)",
                {"keyframes"});

  // A fixed-size form missing a component fails through the table's own lookup.
  const lua::Value shortRot = Fields({{"keyframes", Array({Fields({{"time", 0}, {"rot", Array({1, 2})}})})}});
  // Key 3 is missing from the two-element rotation. The kind is LuaException instead of
  // ConversionException, yet the path is still collected on the way out. That rot is optional does
  // not help, since it is present.
  ExpectFailure(Capture([&] { Read<Track>(shortRot); }), "LuaException", "key not found", {"rot", "keyframes"});
}

TEST(ConverterTest, FailedReadsLeaveTheirTargetsUnchanged) {
  const lua::Value table = Fields({{"order", "x"}, {"list", Array({1, "x"})}});
  // All three ways of reading into an existing variable must convert first and assign only on
  // success, so 7 survives each of them.
  int order = 7;
  EXPECT_EQ(Capture([&] { Get(order, T(table), "order"); }).kind, "ConversionException");
  EXPECT_EQ(Capture([&] { GetOptional(order, T(table), "order"); }).kind, "ConversionException");
  EXPECT_EQ(Capture([&] { Read(order, lua::Value("x")); }).kind, "ConversionException");
  EXPECT_EQ(order, 7);

  // The first element, 1, converts before the second fails. Filling the target directly would
  // leave {1}, or some mix, in place of {4, 5}.
  std::vector<int> list = {4, 5};
  EXPECT_EQ(Capture([&] { GetOptional(list, T(table), "list"); }).kind, "ConversionException");
  EXPECT_EQ(list, (std::vector<int>{4, 5}));
}

// --- accessors -------------------------------------------------------------------

TEST(ConverterTest, OptionalAndFallbackAccessors) {
  const lua::Value table = Fields({{"order", 3}, {"list", Array({9})}});
  int target = 7;
  // An absent key is no error here; the target keeps what it held before.
  GetOptional(target, T(table), "missing");
  EXPECT_EQ(target, 7);
  GetOptional(target, T(table), "order");
  EXPECT_EQ(target, 3);

  // A present key replaces the whole container; nothing is merged.
  std::vector<int> list = {1, 2, 3};
  GetOptional(list, T(table), "list");
  EXPECT_EQ(list, std::vector<int>{9});

  EXPECT_EQ(GetOr<int>(T(table), "order", 5), 3);
  EXPECT_EQ(GetOr<int>(T(table), "missing", 5), 5);

  // Counts the calls to show that a callable fallback is evaluated only when the key is absent, so
  // costly defaults are paid for only when used.
  int calls = 0;
  auto fallback = [&] {
    ++calls;
    return 11;
  };
  EXPECT_EQ(GetOr<int>(T(table), "order", fallback), 3);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(GetOr<int>(T(table), "missing", fallback), 11);
  EXPECT_EQ(calls, 1);

  // A fallback stands in for a missing key, not for a bad value: the present number still raises.
  ExpectFailure(Capture([&] { GetOr<std::string>(T(table), "order", std::string("x")); }), "ConversionException",
                "Wrong data type (string expected)", {"order"});
}

TEST(ConverterTest, TaggedValuesUnwrapOnlyAtTheKeyAskedFor) {
  // A tagged table gives its "val" when fetched by key, whatever the tag number: 0 and 7 behave
  // alike. With the tag but no "val" the read fails. In "list" the tag sits on an element, not on
  // the value under the key, so it is not unwrapped.
  const lua::Value table = Fields({{"name", Tagged(0, "Bus")},
                                   {"count", Tagged(7, 3)},
                                   {"broken", Fields({{"__metatag__", 0}})},
                                   {"list", Array({Tagged(0, "x")})}});
  EXPECT_EQ(Get<std::string>(T(table), "name"), "Bus");
  EXPECT_EQ(Get<int>(T(table), "count"), 3);
  ExpectFailure(Capture([&] { Get<std::string>(T(table), "broken"); }), "LuaException", "key not found: val",
                {"broken"});

  // Given directly to Read (here as an array element) it is the table it is.
  ExpectFailure(Capture([&] { Get<std::vector<std::string>>(T(table), "list"); }), "ConversionException",
                "Wrong data type (string expected)", {"list"});
}

TEST(ConverterTest, FindValueLooksUpStringKeysOnly) {
  // The number 1 and the string "1" are different keys in Lua, and the lookup must not confuse
  // them.
  const lua::Value table = Fields({{1, "one"}});
  EXPECT_EQ(FindValue(T(table), "1"), nullptr);
  EXPECT_EQ(FindValue(T(table), "absent"), nullptr);
  const lua::Value named = Fields({{"1", "one"}});
  // Stops the test here if the lookup fails, since the next line dereferences the pointer.
  ASSERT_NE(FindValue(T(named), "1"), nullptr);
  EXPECT_EQ(*FindValue(T(named), "1"), lua::Value("one"));
}

// --- numbers -----------------------------------------------------------------------

TEST(ConverterTest, NumbersTruncateToIntAndRoundToFloat) {
  // Fractions are cut toward zero, so 2.9 gives 2 and -2.9 gives -2, not -3.
  EXPECT_EQ(Read<int>(lua::Value(2.9)), 2);
  EXPECT_EQ(Read<int>(lua::Value(-2.9)), -2);
  // The range applies to the truncated number: 2147483647.9 loses its fraction and is exactly the
  // largest int, so it is accepted.
  EXPECT_EQ(Read<int>(lua::Value(2147483647.9)), std::numeric_limits<int>::max());
  EXPECT_EQ(Read<int>(lua::Value(-2147483648.9)), std::numeric_limits<int>::min());
  EXPECT_EQ(Read<float>(lua::Value(0.1)), 0.1f);
  EXPECT_EQ(Read<double>(lua::Value(0.1)), 0.1);
  // Too large for a float gives infinity instead of an error, unlike the int case.
  EXPECT_EQ(Read<float>(lua::Value(1e300)), std::numeric_limits<float>::infinity());
  EXPECT_EQ(Read<float>(lua::Value(-1e300)), -std::numeric_limits<float>::infinity());
  EXPECT_TRUE(std::isnan(Read<float>(lua::Value(std::nan("")))));
  // This number is 2^24 + 1, which a float cannot hold, so it would come out as 16777216 if ints
  // were written by way of float.
  EXPECT_EQ(Write(16777217), lua::Value(16777217.0));
  // The float is widened as it is, giving the double nearest to nothing but itself: slightly off
  // from 0.1.
  EXPECT_EQ(Write(0.1f), lua::Value(static_cast<double>(0.1f)));
}

TEST(ConverterTest, IntOutOfRangeOrNotFiniteIsAConversionError) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double number;
    // The number as the message prints it, with up to 17 significant digits. The first two rows
    // are the nearest whole numbers outside the range on either side.
    const char* text;
  } cases[] = {{2147483648.0, "2147483648"},
               {-2147483649.0, "-2147483649"},
               {1e300, "1.0000000000000001e+300"},
               {inf, "inf"},
               {-inf, "-inf"},
               {std::nan(""), "nan"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Placing the number under a key checks the path along with the message.
    const lua::Value table = Fields({{"count", c.number}});
    ExpectFailure(Capture([&] { Get<int>(T(table), "count"); }), "ConversionException",
                  std::string("Number out of range (int expected): ") + c.text, {"count"});
  }
}

// --- fixed-size forms ----------------------------------------------------------------

TEST(ConverterTest, VectorsReadTheirComponentsAndIgnoreLaterKeys) {
  EXPECT_EQ(Read<CVec3f>(Array({1.5, 2.5, 3.5})), CVec3f(1.5f, 2.5f, 3.5f));
  // Reading takes keys 1 to 3 and never looks at a fourth, while a missing third key is an error.
  EXPECT_EQ(Read<CVec3f>(Array({1, 2, 3, 4})), CVec3f(1, 2, 3));
  ExpectFailure(Capture([] { Read<CVec3f>(Array({1, 2})); }), "LuaException", "key not found");
  // Components follow the rules of their scalar type, so they are truncated just like single ints.
  EXPECT_EQ(Read<CVec2i>(Array({2.9, -2.9})), CVec2i(2, -2));

  EXPECT_EQ(Write(CVec2i(1, 2)), Array({1, 2}));
  // 1.5 is exact in float and double alike, so the widened component equals the literal.
  EXPECT_EQ(Write(CVec2f(1.5f, 2)), Array({1.5, 2}));
  EXPECT_EQ(Write(CVec3f(1, 2, 3)), Array({1, 2, 3}));
  EXPECT_EQ(Write(CVec4f(1, 2, 3, 4)), Array({1, 2, 3, 4}));
  EXPECT_EQ(Write(CVec5f(1, 2, 3, 4, 5)), Array({1, 2, 3, 4, 5}));
  EXPECT_EQ(Read<CVec4f>(Array({1, 2, 3, 4})), CVec4f(1, 2, 3, 4));
  EXPECT_EQ(Read<CVec5f>(Array({1, 2, 3, 4, 5})), CVec5f(1, 2, 3, 4, 5));
}

TEST(ConverterTest, MatrixKeysFollowColumnMajorStorage) {
  const lua::Value numbers = Array({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
  // Key k goes to m[k - 1], so key 13 lands in m[12]. Distinct numbers are used because a
  // symmetric matrix such as the identity would look the same transposed.
  const CMat4f m = Read<CMat4f>(numbers);
  EXPECT_EQ(m.m[12], 13.0f);
  EXPECT_EQ(m.m[13], 14.0f);
  EXPECT_EQ(m.m[14], 15.0f);
  EXPECT_EQ(m.m[3], 4.0f);
  EXPECT_EQ(Write(m), numbers);
  EXPECT_EQ(Write(CMat4f::Identity()), Array({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));
  ExpectFailure(Capture([] { Read<CMat4f>(Array({1, 2, 3})); }), "LuaException", "key not found");
}

TEST(ConverterTest, PairsTuplesAndFixedArrays) {
  using Pair = std::pair<std::string, int>;
  EXPECT_EQ(Read<Pair>(Array({"a", 3})), Pair("a", 3));
  EXPECT_EQ(Write(Pair("a", 3)), Array({"a", 3}));
  ExpectFailure(Capture([] { Read<Pair>(Array({"a"})); }), "LuaException", "key not found");
  // Both keys are present here, so the failure comes from converting the first half, not from a
  // lookup.
  ExpectFailure(Capture([] { Read<Pair>(Array({3, 3})); }), "ConversionException", "Wrong data type (string expected)");

  using Tuple = std::tuple<CVec3f, CVec3f, float>;
  // Each position is converted by its own type, so tables and a number can stand side by side.
  const lua::Value tupleForm = Array({Array({1, 2, 3}), Array({4, 5, 6}), 0.5});
  EXPECT_EQ(Read<Tuple>(tupleForm), Tuple(CVec3f(1, 2, 3), CVec3f(4, 5, 6), 0.5f));
  EXPECT_EQ(Write(Read<Tuple>(tupleForm)), tupleForm);

  std::array<CVec4f, 7> coords;
  // Each component is different and a multiple of a quarter, so a swap would show and nothing is
  // lost in float.
  for (int i = 0; i < 7; ++i) coords[i] = CVec4f(i, i + 0.25f, i + 0.5f, i + 0.75f);
  EXPECT_EQ(Read<decltype(coords)>(Write(coords)), coords);
  lua::Value six = Write(coords);
  // Removes the last of the seven entries in place. A vector would simply end there, but a fixed
  // array needs all its keys.
  boost::get<lua::Table>(six).entries.erase(lua::Value(7));
  ExpectFailure(Capture([&] { Read<std::array<CVec4f, 7>>(six); }), "LuaException", "key not found");
}

// What Read<T> makes of the value (as written back and printed), or how it failed.
template <class T>
std::string ReadText(const lua::Value& value) {
  std::ostringstream os;
  // Printing happens inside the captured call. If the read throws, nothing has been printed and
  // the text consists of the kind and message, so successes and failures compare as plain strings.
  const Failure f = Capture([&] { os << Write(Read<T>(value)); });
  return os.str() + f.kind + " " + f.message;
}

// An array of numbers as the Lua bridge reads one, held as its numbers, reads as the
// same entries put one by one, failures included, and keeps its numbers.
TEST(ConverterTest, ArraysOfNumbersReadFromTheirNumbers) {
  const struct {
    const char* what;
    std::vector<double> numbers;
    // Points at the ReadText instance for the case's target type, which lets one table cover many
    // types.
    std::string (*read)(const lua::Value&);
  } cases[] = {
      {"vector", {1.5, 2.5, 3.5, 4}, ReadText<CVec3f>},
      {"short vector", {1, 2}, ReadText<CVec3f>},
      {"int vector", {2.9, -2.9}, ReadText<CVec2i>},
      {"matrix", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}, ReadText<CMat4f>},
      {"short matrix", {1, 2, 3}, ReadText<CMat4f>},
      {"fixed array", {1, 2, 3}, ReadText<std::array<float, 3>>},
      {"pair of a string", {3, 3}, ReadText<std::pair<std::string, int>>},
      {"list of doubles", {0.1, 1e300}, ReadText<std::vector<double>>},
      {"list of ints", {10, 2.9}, ReadText<std::vector<int>>},
      {"int out of range", {1, 3e9}, ReadText<std::vector<int>>},
      {"list of strings", {1}, ReadText<std::vector<std::string>>},
      {"list of vectors", {1}, ReadText<std::vector<CVec3f>>},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    lua::Table numbers;
    // Builds the entries straight from the vector, which gives the compact form that Numbers()
    // exposes.
    numbers.entries = lua::Entries(c.numbers);
    const lua::Value value(numbers);
    lua::Table nodes;
    // The same content entered key by key, counting from 1, as the reference to compare with.
    for (std::size_t i = 0; i < c.numbers.size(); ++i) nodes.Put(static_cast<int>(i + 1), c.numbers[i]);
    EXPECT_EQ(c.read(value), c.read(lua::Value(nodes)));
    // A null result would mean that reading had turned the compact form into single entries.
    EXPECT_NE(T(value).entries.Numbers(), nullptr);
  }
}

// --- containers -------------------------------------------------------------------------

TEST(ConverterTest, ArraysEndAtTheFirstAbsentKey) {
  // Key 3 is missing, so reading stops after 20 and the entry under 4 is ignored without an error.
  lua::Table gap;
  gap.Put(1, 10);
  gap.Put(2, 20);
  gap.Put(4, 40);
  EXPECT_EQ(Read<std::vector<int>>(lua::Value(gap)), (std::vector<int>{10, 20}));
  EXPECT_TRUE(Read<std::vector<int>>(Fields({{2, 5}})).empty());
  // A table with only string keys has no key 1, so it reads as an empty array instead of raising.
  EXPECT_TRUE(Read<std::vector<int>>(Fields({{"a", 1}, {"b", 2}})).empty());
  EXPECT_TRUE(Read<std::vector<int>>(Fields({{0, 1}, {1.5, 2}})).empty());

  const lua::Value nested = Array({Array({1, 2}), Array({3})});
  EXPECT_EQ(Read<std::vector<std::vector<int>>>(nested), (std::vector<std::vector<int>>{{1, 2}, {3}}));
  EXPECT_EQ(Write(Read<std::vector<std::vector<int>>>(nested)), nested);
  EXPECT_EQ(Write(std::vector<int>()), lua::Value(lua::Table()));
}

TEST(ConverterTest, MapsReadEveryEntryAndKeepTheFirstOfEqualKeys) {
  using IntMap = std::map<int, std::string>;
  // The key 1.5 truncates to 1 and collides with the entry already read, whose "a" stays.
  EXPECT_EQ(Read<IntMap>(Fields({{1, "a"}, {1.5, "b"}})), (IntMap{{1, "a"}}));
  EXPECT_EQ(Write(IntMap{{2, "x"}, {-1, "y"}}), Fields({{2, "x"}, {-1, "y"}}));

  using StringMap = std::unordered_map<std::string, int>;
  const lua::Value form = Fields({{"b", 1}, {"a", 2}});
  EXPECT_EQ(Read<StringMap>(form), (StringMap{{"a", 2}, {"b", 1}}));
  // The map may iterate in any order, but the tables compare by their entries, so the result is
  // the same.
  EXPECT_EQ(Write(Read<StringMap>(form)), form);

  // The key of the wrong type is reported with the map's own key, not the entry's.
  const lua::Value table = Fields({{"effects", Fields({{"click", 1}, {3, 2}})}});
  ExpectFailure(Capture([&] { Get<StringMap>(T(table), "effects"); }), "ConversionException",
                "Wrong data type (string expected)", {"effects"});
  ExpectFailure(Capture([&] {
                  Read<IntMap>(Fields({{"a", "x"}}));
                }),
                "ConversionException", "Wrong data type (number expected)");
}

// --- template mode ----------------------------------------------------------------------

TEST(ConverterTest, TemplateModeShowsOneElementInEveryEmptyContainer) {
  EXPECT_EQ(Write(std::vector<int>()), lua::Value(lua::Table()));
  // Taken while template mode is still off, so that the same write can be compared once it is on.
  const lua::Value filled = Write(std::vector<int>{4, 5});

  // Affects the writes from here to the end of the test, so it has to follow the two above.
  TemplateMode on;
  EXPECT_EQ(Write(std::vector<int>()), Array({0}));
  // A container with content is written as usual; nothing is added to it.
  EXPECT_EQ(Write(std::vector<int>{4, 5}), filled);
  EXPECT_EQ(Write(std::vector<CVec3f>()), Array({Array({0, 0, 0})}));
  EXPECT_EQ(Write(std::vector<std::vector<int>>()), Array({Array({0})}));
  // The sample entry has a default key and a default value, and that value is an empty vector
  // which shows its own element in turn.
  EXPECT_EQ(Write(std::map<int, std::vector<int>>()), Fields({{0, Array({0})}}));
  EXPECT_EQ(Write(std::unordered_map<std::string, std::vector<std::string>>()), Fields({{"", Array({""})}}));
  // A default record inside a container shows its own containers one deep too.
  EXPECT_EQ(Write(std::vector<Track>()),
            Array({Fields({{"name", ""}, {"keyframes", Array({Fields({{"time", 0}, {"rot", Array({0, 0, 0})}})})}})}));
}

TEST(ConverterTest, RecordsRoundTrip) {
  Track track;
  track.name = "open";
  track.keyframes = {Keyframe{0, CVec3f(0, 0, 90)}, Keyframe{1500, CVec3f(1, 2, 3)}};
  const Track back = Read<Track>(Write(track));
  EXPECT_EQ(back.name, "open");
  // Guards the access to the second keyframe below.
  ASSERT_EQ(back.keyframes.size(), 2u);
  EXPECT_EQ(back.keyframes[1].time, 1500);
  EXPECT_EQ(back.keyframes[1].rot, CVec3f(1, 2, 3));
}

}  // namespace
