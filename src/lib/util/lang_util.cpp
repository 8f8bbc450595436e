/*
 * Formats numbers, dates, times and durations as text, compares texts by collation keys, and wraps
 * text to a measured width. The locale-aware formatters each write to a fresh stream imbued with
 * the locale, so no format flag carries over from one call to the next. Date spans and durations
 * instead fill in translated patterns from GetText and GetTextPlural. The comparisons build keys
 * with one Collator and then work on the key bytes. Wrap cuts text at newlines and lets
 * FillParagraph append each paragraph to the same two parallel lists.
 */
#include "lib/util/lang_util.h"

#include "lib/core/assert.h"
#include "lib/core/intl.h"

#include <boost/date_time/gregorian/gregorian_types.hpp>
#include <boost/format.hpp>
#include <boost/locale/boundary.hpp>
#include <boost/locale/collator.hpp>
#include <boost/locale/conversion.hpp>
#include <boost/locale/formatting.hpp>
#include <boost/regex/pending/unicode_iterator.hpp>

#include <cmath>
#include <iomanip>
#include <limits>
#include <sstream>

namespace lang_util {
namespace {

// Created on first use as a copy of the C++ global locale at that moment; later changes to that
// global locale do not reach it.
std::locale& GlobalLocale() {
  static std::locale locale;
  return locale;
}

std::ostringstream StreamIn(const std::locale& locale) {
  std::ostringstream stream;
  stream.imbue(locale);
  return stream;
}

std::string Fill(const std::string& format, int value) { return (boost::format(format) % value).str(); }

// Seconds since the epoch of midnight UTC starting day, for formatting in GMT.
std::time_t UtcMidnight(const boost::gregorian::date& day) {
  // 2 January 1970 gives 1 * 86400 = 86400; days before 1970 give negative values.
  return static_cast<std::time_t>((day - boost::gregorian::date(1970, 1, 1)).days()) * 86400;
}

bool IsSpace(char c, const std::locale& locale) { return std::isspace(c, locale); }

// Removes the white space at the end of line; returns the number of bytes removed.
int TrimEnd(std::string& line, const std::locale& locale) {
  std::string::size_type end = line.size();
  while (end > 0 && IsSpace(line[end - 1], locale)) --end;
  const int removed = static_cast<int>(line.size() - end);
  line.resize(end);
  return removed;
}

// Greedy filling: a piece goes on the current line if it fits without its trailing white space,
// else it starts a new line. Pieces are never split, even when wider than maxWidth. An empty
// paragraph still yields one empty line, which Wrap relies on when it touches trimmed.back().
void FillParagraph(const std::string& paragraph, int maxWidth, const std::function<int(const std::string&)>& measure,
                   std::vector<std::string>& lines, std::vector<int>& trimmed, const std::locale& locale) {
  // Run once per line, when it is complete: a second call would find nothing to trim and overwrite
  // the count with 0.
  auto finishLine = [&] { trimmed.back() = TrimEnd(lines.back(), locale); };
  lines.emplace_back();
  trimmed.push_back(0);
  int remaining = maxWidth;
  namespace boundary = boost::locale::boundary;
  boundary::ssegment_index segments(boundary::line, paragraph.begin(), paragraph.end(), locale);
  for (const boundary::ssegment& piece : segments) {
    std::string segment = piece.str();
    const int fullWidth = measure(segment);
    std::string core = segment;
    TrimEnd(core, locale);
    const int coreWidth = measure(core);
    // Only the core has to fit, so trailing spaces may hang over the edge. At one unit per
    // character and maxWidth 11, "hello " leaves 5 and "world " still fits; at 10 it leaves 4 and
    // "world " moves to the next line.
    if (remaining < coreWidth) {
      finishLine();
      lines.emplace_back();
      trimmed.push_back(0);
      remaining = maxWidth;
    }
    lines.back() += segment;
    // The full width counts here, because the spaces do take up room once another piece follows;
    // the result may go below zero.
    remaining -= fullWidth;
  }
  finishLine();
}

}  // namespace

void SetLocale(const std::locale& locale) { GlobalLocale() = locale; }

// The reference is to the shared object itself, so a later SetLocale shows through it; copy the
// locale to keep the current one.
const std::locale& GetLocale() { return GlobalLocale(); }

std::string FormatNumber(double value, int precision, const std::locale& locale) {
  std::ostringstream stream = StreamIn(locale);
  stream << std::fixed << std::setprecision(precision) << boost::locale::as::number << value;
  return stream.str();
}

std::string FormatNumber(std::int64_t value, const std::locale& locale) {
  std::ostringstream stream = StreamIn(locale);
  stream << boost::locale::as::number << value;
  return stream.str();
}

std::string FormatPercent(double value, int precision, const std::locale& locale) {
  std::ostringstream stream = StreamIn(locale);
  stream << std::fixed << std::setprecision(precision) << boost::locale::as::percent << value;
  return stream.str();
}

std::string FormatShortNumber(double value) {
  static const char* const suffixes[] = {"", " K", " M", " B"};
  int magnitude = 0;
  // Stops at the last suffix, so 5e12 becomes 5000 B. 1234567 is scaled twice to 1.234567 and
  // printed with two decimals and " M".
  while (std::fabs(value) >= 1000 && magnitude < 3) {
    value *= 0.001;
    ++magnitude;
  }
  const int precision = std::fabs(value) < 10 ? 2 : std::fabs(value) < 100 ? 1 : 0;
  return FormatNumber(value, precision, GetLocale()) + suffixes[magnitude];
}

// Splits off the ASCII digits at the end of text: "abc12" returns 12 with lengthOfCharPart 3. The
// length is in bytes, not characters. Without trailing digits the result is 0 and the length is
// the whole text, which tells "abc" from "abc0".
int GetNumber(const std::string& text, int& lengthOfCharPart) {
  lengthOfCharPart = 0;
  if (text.empty()) return 0;
  using CodePoints = boost::u8_to_u32_iterator<std::string::const_iterator>;
  const CodePoints begin(text.begin(), text.begin(), text.end());
  CodePoints digits(text.end(), text.begin(), text.end());
  while (digits != begin) {
    CodePoints previous = digits;
    --previous;
    if (*previous < '0' || *previous > '9') break;
    digits = previous;
  }
  lengthOfCharPart = static_cast<int>(digits.base() - text.begin());
  VANDRELLE_ASSERT(lengthOfCharPart >= 0);
  std::int64_t value = 0;
  for (auto c = digits.base(); c != text.end(); ++c) {
    // Capping at every step keeps the 64-bit product from overflowing however many digits follow;
    // once at the 32-bit maximum, the value stays there.
    value = std::min<std::int64_t>(value * 10 + (*c - '0'), std::numeric_limits<std::int32_t>::max());
  }
  return static_cast<int>(value);
}

// The calendar day in the system's local time zone, so the same moment can give different days on
// different machines.
boost::gregorian::date ToDate(std::time_t moment) {
  std::tm local{};
  localtime_r(&moment, &local);
  return boost::gregorian::date(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

std::string FormatDate(const boost::gregorian::date& day, int style, const std::locale& locale) {
  namespace as = boost::locale::as;
  std::ostringstream stream = StreamIn(locale);
  // UtcMidnight is midnight in GMT; shown in a zone west of Greenwich it would fall on the
  // previous day.
  stream << as::gmt;
  // clang-format off
  switch (style) {
    case 0: stream << as::date << as::date_short; break;
    case 1: stream << as::date << as::date_medium; break;
    case 2: stream << as::date << as::date_long; break;
    case 3: stream << as::date << as::date_full; break;
    case 4: stream << as::ftime("%Y-%m-%d"); break;
    default: stream << as::date; break;
  }
  // clang-format on
  stream << UtcMidnight(day);
  return stream.str();
}

std::string FormatTime(std::time_t moment, const std::locale& locale) {
  std::ostringstream stream = StreamIn(locale);
  stream << boost::locale::as::time << moment;
  return stream.str();
}

// Compares calendar days, not elapsed hours: a moment at 23:59 seen at 00:01 is already
// "Yesterday". Moments on a later day than now get the full date and time, as older ones do.
std::string FormatTimestamp(std::time_t moment, std::time_t now, const std::locale& locale) {
  const boost::gregorian::date day = ToDate(moment), today = ToDate(now);
  if (day == today) return (boost::format(GetText("Today, %1%")) % FormatTime(moment, locale)).str();
  if (day + boost::gregorian::days(1) == today) {
    return (boost::format(GetText("Yesterday, %1%")) % FormatTime(moment, locale)).str();
  }
  std::ostringstream stream = StreamIn(locale);
  stream << boost::locale::as::datetime << moment;
  return stream.str();
}

std::string FormatDateSpan(const boost::gregorian::date& from, const boost::gregorian::date& to) {
  int months = (to.year() - from.year()) * 12 + (to.month() - from.month());
  // Counts completed months only: 15 March 2020 to 14 March 2021 is 12 - 1 = 11 months, and one
  // day later it becomes 1 year.
  if (to.day() < from.day()) --months;
  // Years are cut off, not rounded, so 23 months read as 1 year. The plural form is chosen by the
  // same number that is printed.
  if (months > 11) return Fill(GetTextPlural("%1% year", "%1% years", months / 12), months / 12);
  return Fill(GetTextPlural("%1% month", "%1% months", months), months);
}

std::string FormatDuration(int seconds) {
  // Up to two and a half minutes stay in plain seconds; 151 is the first split value, 2 min 31 s.
  if (seconds <= 150) return Fill(GetText("%1% s"), seconds);
  return (boost::format(GetText("%1% min %2% s")) % (seconds / 60) % (seconds % 60)).str();
}

std::string FormatDurationRounded(int seconds) {
  if (seconds <= 150) return Fill(GetText("%1% s"), seconds);
  // Rounds to the nearest minute, halves up: 209 seconds give 3 min, 210 give 4 min.
  return Fill(GetText("%1% min"), static_cast<int>(std::floor(static_cast<float>(seconds) / 60.0f + 0.5f)));
}

// The facet is taken from m_locale, not from the argument, because the member keeps it alive for
// as long as the pointer is used. std::use_facet throws std::bad_cast if the locale has no
// Boost.Locale collator.
Collator::Collator(const std::locale& locale)
    : m_locale(locale), m_collator(&std::use_facet<boost::locale::collator<char>>(m_locale)) {}

std::string Collator::Transform(const char* begin, const char* end) const {
  // Primary strength compares base letters, so differences of case and, in many languages, accents
  // drop out of the key.
  std::string result = m_collator->transform(boost::locale::collator_base::primary, begin, end);
  VANDRELLE_ASSERT(!result.empty() && result.back() == '\0');
  // The closing NUL must go: with it, the key of a prefix could not match the start of a longer
  // text's key, nor could Contains find a part in the middle.
  result.pop_back();
  return result;
}

std::string Collator::Transform(const std::string& text) const {
  return Transform(text.data(), text.data() + text.size());
}

bool StartsWith(const std::string& text, const std::string& prefix, const std::locale& locale) {
  const Collator collator(locale);
  const std::string key = collator.Transform(text), prefixKey = collator.Transform(prefix);
  return key.compare(0, prefixKey.size(), prefixKey) == 0;
}

bool EndsWith(const std::string& text, const std::string& suffix, const std::locale& locale) {
  const Collator collator(locale);
  const std::string key = collator.Transform(text), suffixKey = collator.Transform(suffix);
  // The size check comes first because the unsigned subtraction would wrap for a shorter key and
  // make compare throw std::out_of_range.
  return key.size() >= suffixKey.size() && key.compare(key.size() - suffixKey.size(), suffixKey.size(), suffixKey) == 0;
}

bool Contains(const std::string& text, const std::string& part, const std::locale& locale) {
  const Collator collator(locale);
  return collator.Transform(text).find(collator.Transform(part)) != std::string::npos;
}

std::string ToLower(const std::string& text, const std::locale& locale) {
  return boost::locale::to_lower(text, locale);
}

std::string ToUpper(const std::string& text, const std::locale& locale) {
  return boost::locale::to_upper(text, locale);
}

// For each line, trimmed holds the number of bytes dropped after it, white space and newline
// together, so line sizes plus trimmed counts add up to text.size() and positions can be mapped
// back to the text. A "\n" at the end of text gives one more, empty line.
std::vector<std::string> Wrap(const std::string& text, int maxWidth,
                              const std::function<int(const std::string&)>& measure, std::vector<int>& trimmed,
                              const std::locale& locale) {
  trimmed.clear();
  std::vector<std::string> lines;
  for (std::string::size_type start = 0;;) {
    const std::string::size_type newline = text.find('\n', start);
    const bool last = newline == std::string::npos;
    FillParagraph(text.substr(start, last ? std::string::npos : newline - start), maxWidth, measure, lines, trimmed,
                  locale);
    if (last) break;
    ++trimmed.back();  // the "\n" that ended the paragraph
    start = newline + 1;
  }
  VANDRELLE_ASSERT(lines.size() == trimmed.size());
  return lines;
}

}  // namespace lang_util
