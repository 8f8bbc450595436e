/*
 * Checks the text helpers for numbers, dates, times, search and line wrapping against fixed US
 * English results. Most calls get the locale from EnUs; FormatShortNumber takes none and depends
 * on SetLocale, whose effect outlasts its test. Times are built by LocalTime in the machine's own
 * zone, so the expected texts hold in any zone. Wrap is checked by its lines and by its dropped
 * byte counts, which together must rebuild the input.
 */
#include "lib/util/lang_util.h"

#include <boost/date_time/gregorian/gregorian_types.hpp>
#include <boost/locale/generator.hpp>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

using boost::gregorian::date;

// The locale is built on the first call and then shared, so the returned reference stays valid for
// the whole run.
const std::locale& EnUs() {
  static const std::locale locale = boost::locale::generator()("en_US.utf8");
  return locale;
}

// std::tm counts years from 1900 and months from 0. With tm_isdst at -1, mktime works out itself
// whether daylight saving time applies.
std::time_t LocalTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  local.tm_isdst = -1;
  return std::mktime(&local);
}

TEST(LangUtil, FormatsNumbersWithTheLocalesSeparators) {
  EXPECT_EQ(lang_util::FormatNumber(1234.5, 2, EnUs()), "1,234.50");
  EXPECT_EQ(lang_util::FormatNumber(-0.125, 1, EnUs()), "-0.1");
  // The int64_t braces select the overload without a decimals argument; -9000000000 would not fit
  // in 32 bits.
  EXPECT_EQ(lang_util::FormatNumber(std::int64_t{1234567}, EnUs()), "1,234,567");
  EXPECT_EQ(lang_util::FormatNumber(std::int64_t{-9000000000}, EnUs()), "-9,000,000,000");
  // The input is a fraction, so 0.25 is 25%.
  EXPECT_EQ(lang_util::FormatPercent(0.25, 0, EnUs()), "25%");
  EXPECT_EQ(lang_util::FormatPercent(0.125, 1, EnUs()), "12.5%");
}

TEST(LangUtil, FormatShortNumberUsesTheGlobalLocale) {
  lang_util::SetLocale(EnUs());
  // Three significant digits, with the unit chosen before rounding: 999999 is below a million, so
  // it stays in K and rounds to 1,000 K. B is the largest unit here, so 5e12 is 5,000 B.
  const std::pair<double, const char*> cases[] = {
      {950, "950"},        {999, "999"},      {1000, "1.00 K"},    {1500, "1.50 K"},
      {-1500, "-1.50 K"},  {25000, "25.0 K"}, {3000000, "3.00 M"}, {5e12, "5,000 B"},
      {999999, "1,000 K"}, {0, "0.00"},       {12.345, "12.3"},
  };
  for (const auto& c : cases) EXPECT_EQ(lang_util::FormatShortNumber(c.first), c.second) << c.first;
}

TEST(LangUtil, GetNumberReadsTheTrailingDigits) {
  // The length counts bytes before the digits, not characters: "Lok 12" gives 4 with its space,
  // and an accented letter gives 2. Without trailing digits the number is 0 and the length is the
  // whole text; a number too large is held at 2147483647.
  struct Case {
    std::string text;
    int number;
    int lengthOfCharPart;
  };
  // clang-format off
  const Case cases[] = {
      {"Lok 12", 12, 4}, {"12", 12, 0},   {"abc", 0, 3},
      {"", 0, 0},        {"x007", 7, 1},  {"\xC3\xA9" "5", 5, 2},
      {"n99999999999", 2147483647, 1},
  };
  // clang-format on
  for (const Case& c : cases) {
    int length = -1;
    EXPECT_EQ(lang_util::GetNumber(c.text, length), c.number) << c.text;
    EXPECT_EQ(length, c.lengthOfCharPart) << c.text;
  }
  // clang-format off
  for (const char* invalid : {"ab\x80", "\x80" "1", "a\xC3"}) {
    // clang-format on
    int length = 0;
    // A continuation byte without a lead byte (0x80) and a lead byte with nothing after it (0xC3)
    // both raise, even when digits follow.
    try {
      lang_util::GetNumber(invalid, length);
      ADD_FAILURE() << "accepted " << testing::PrintToString(std::string(invalid));
    } catch (const std::out_of_range& e) {
      EXPECT_STREQ(e.what(), "Invalid UTF-8 sequence encountered while trying to encode UTF-32 character");
    }
  }
}

TEST(LangUtil, FormatsDatesInEachStyle) {
  const date day(2023, 11, 14);
  const char* expected[] = {"11/14/23",   "Nov 14, 2023", "November 14, 2023", "Tuesday, November 14, 2023",
                            "2023-11-14", "Nov 14, 2023"};
  // The style is the index into expected; 1 and 5 give the same text for this day.
  for (int style = 0; style < 6; ++style) EXPECT_EQ(lang_util::FormatDate(day, style, EnUs()), expected[style]);
  EXPECT_EQ(lang_util::FormatDate(date(2001, 2, 3), 4, EnUs()), "2001-02-03");
  // One minute before and one minute after midnight both belong to the local day; going through
  // UTC would shift one of them in many zones.
  EXPECT_EQ(lang_util::ToDate(LocalTime(2023, 11, 14, 23, 59, 0)), day);
  EXPECT_EQ(lang_util::ToDate(LocalTime(2023, 11, 14, 0, 1, 0)), day);
}

TEST(LangUtil, FormatsTimesAndTimestampsRelativeToNow) {
  // ICU's English time display puts a narrow no-break space (U+202F) before AM/PM.
  EXPECT_EQ(lang_util::FormatTime(LocalTime(2023, 11, 14, 14, 5, 9), EnUs()),
            "2:05:09\xE2\x80\xAF"
            "PM");
  // The present is passed in, so the results do not depend on the clock.
  const std::time_t now = LocalTime(2023, 11, 14, 10, 0, 0);
  EXPECT_EQ(lang_util::FormatTimestamp(LocalTime(2023, 11, 14, 8, 30, 0), now, EnUs()),
            "Today, 8:30:00\xE2\x80\xAF"
            "AM");
  // Calendar days decide, not hours: this is only 10 hours and 10 minutes before now, yet it is
  // yesterday. One day further back the full date appears.
  EXPECT_EQ(lang_util::FormatTimestamp(LocalTime(2023, 11, 13, 23, 50, 0), now, EnUs()),
            "Yesterday, 11:50:00\xE2\x80\xAF"
            "PM");
  EXPECT_EQ(lang_util::FormatTimestamp(LocalTime(2023, 11, 12, 23, 50, 0), now, EnUs()),
            "Nov 12, 2023, 11:50:00\xE2\x80\xAF"
            "PM");
}

TEST(LangUtil, FormatsSpansAndDurations) {
  // Only completed months count: January 15 to December 14 is one day short of 11, so 10. From a
  // year on, months are dropped, so 23 months are "1 year".
  const std::tuple<date, date, const char*> spans[] = {
      {date(2021, 1, 31), date(2021, 2, 28), "0 months"},   {date(2021, 1, 15), date(2021, 2, 15), "1 month"},
      {date(2021, 1, 15), date(2021, 12, 14), "10 months"}, {date(2000, 3, 15), date(2001, 3, 15), "1 year"},
      {date(2000, 1, 1), date(2001, 12, 1), "1 year"},      {date(2000, 1, 1), date(2002, 1, 1), "2 years"},
  };
  for (const auto& s : spans) {
    EXPECT_EQ(lang_util::FormatDateSpan(std::get<0>(s), std::get<1>(s)), std::get<2>(s)) << std::get<2>(s);
  }
  // Minutes start above 150 seconds. The rounded form goes to the nearest minute with halves up:
  // 209 gives 3, 210 gives 4. There are no hours, so 3600 stays 60 min.
  const std::tuple<int, const char*, const char*> durations[] = {
      {0, "0 s", "0 s"},
      {150, "150 s", "150 s"},
      {151, "2 min 31 s", "3 min"},
      {209, "3 min 29 s", "3 min"},
      {210, "3 min 30 s", "4 min"},
      {3600, "60 min 0 s", "60 min"},
  };
  for (const auto& d : durations) {
    EXPECT_EQ(lang_util::FormatDuration(std::get<0>(d)), std::get<1>(d));
    EXPECT_EQ(lang_util::FormatDurationRounded(std::get<0>(d)), std::get<2>(d));
  }
}

TEST(LangUtil, ComparisonsIgnoreCaseAndAccents) {
  using Compare = bool (*)(const std::string&, const std::string&, const std::locale&);
  // One pointer type lets a single table drive the three functions. The text comes first and the
  // part looked for second; an empty part is found in any text, even an empty one.
  const Compare starts = lang_util::StartsWith, ends = lang_util::EndsWith, contains = lang_util::Contains;
  const std::tuple<Compare, const char*, const char*, bool> cases[] = {
      {starts, "Apple", "ap", true},     {starts, "\xC3\x89lan", "el", true},
      {starts, "anything", "", true},    {starts, "", "", true},
      {starts, "ap", "Apple", false},    {starts, "Banana", "ap", false},
      {ends, "Caf\xC3\xA9", "FE", true}, {ends, "x", "", true},
      {ends, "fe", "cafe", false},       {contains, "Big \xC3\x89lan Tram", "ELAN", true},
      {contains, "abc", "", true},       {contains, "abc", "x", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(std::get<0>(c)(std::get<1>(c), std::get<2>(c), EnUs()), std::get<3>(c))
        << std::get<1>(c) << " / " << std::get<2>(c);
  }
  // Equal keys for words that differ only in case.
  EXPECT_EQ(lang_util::Collator(EnUs()).Transform("Apple"), lang_util::Collator(EnUs()).Transform("apple"));
  // The sharp s becomes two letters, so a text can gain characters. The literal is split because
  // the e would otherwise be read as part of the hex escape.
  EXPECT_EQ(lang_util::ToUpper("stra\xC3\x9F"
                               "e",
                               EnUs()),
            "STRASSE");
  EXPECT_EQ(lang_util::ToLower("\xC3\x89LAN", EnUs()), "\xC3\xA9lan");
}

// The width measure handed to Wrap: one byte is one unit, so maxWidth is a number of bytes in
// these tests.
int Bytes(const std::string& text) { return static_cast<int>(text.size()); }

TEST(LangUtil, WrapBreaksLinesAndCountsTheDroppedBytes) {
  struct Case {
    std::string text;
    int maxWidth;
    std::vector<std::string> lines;
    std::vector<int> trimmed;
  };
  // Each count is what was dropped after its line: "aa bb  cc " at 5 keeps "aa bb", drops two
  // spaces, keeps "cc" and drops one. A word wider than the limit is not split; as the first word
  // it follows an empty line that dropped nothing.
  const Case cases[] = {
      {"aaa bbb", 5, {"aaa", "bbb"}, {1, 0}},
      {"x\ny", 5, {"x", "y"}, {1, 0}},
      {"", 5, {""}, {0}},
      {"a\n", 5, {"a", ""}, {1, 0}},
      {"a\n\nb", 5, {"a", "", "b"}, {1, 1, 0}},
      {"aa bb  cc", 20, {"aa bb  cc"}, {0}},
      {"aa bb  cc ", 5, {"aa bb", "cc"}, {2, 1}},
      {"abcdefgh ij", 5, {"", "abcdefgh", "ij"}, {0, 1, 0}},
      {"one two three four", 9, {"one two", "three", "four"}, {1, 1, 0}},
  };
  for (const Case& c : cases) {
    // The old entry must be gone afterwards: Wrap replaces the contents and does not append.
    std::vector<int> trimmed{42};
    EXPECT_EQ(lang_util::Wrap(c.text, c.maxWidth, Bytes, trimmed, EnUs()), c.lines) << c.text;
    EXPECT_EQ(trimmed, c.trimmed) << c.text;
  }
}

TEST(LangUtil, WrappedLinesWithTheirDroppedBytesGiveBackTheText) {
  const std::string text =
      "The quick brown fox\njumps over  the lazy dog. \n\n\xC3\x89l\xC3\xA8ve tr\xC3\xA8s "
      "appliqu\xC3\xA9"
      "e\n";
  // Width 1 is narrower than the words, 30 holds several of them.
  for (int maxWidth : {1, 4, 10, 30}) {
    std::vector<int> trimmed;
    const std::vector<std::string> lines = lang_util::Wrap(text, maxWidth, Bytes, trimmed, EnUs());
    // An assertion that stops the test, since the loop uses one index for both vectors.
    ASSERT_EQ(lines.size(), trimmed.size());
    std::string::size_type position = 0;
    // position walks through the text: past the line, which must match there, then past its
    // dropped bytes, which must be whitespace. At the end nothing may be left over.
    for (size_t i = 0; i < lines.size(); ++i) {
      ASSERT_EQ(text.compare(position, lines[i].size(), lines[i]), 0) << maxWidth << " line " << i;
      position += lines[i].size();
      for (int k = 0; k < trimmed[i]; ++k) EXPECT_TRUE(std::isspace(text[position + k])) << maxWidth;
      position += trimmed[i];
    }
    EXPECT_EQ(position, text.size()) << maxWidth;
  }
}

TEST(LangUtil, WrapWithoutMeasureThrows) {
  std::vector<int> trimmed;
  // Calling an empty std::function throws bad_function_call; the text would fit on one line, so
  // the measure is called even then.
  EXPECT_THROW(lang_util::Wrap("a b", 5, std::function<int(const std::string&)>(), trimmed, EnUs()),
               std::bad_function_call);
}

}  // namespace
