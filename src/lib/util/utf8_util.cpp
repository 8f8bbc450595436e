#include "lib/util/utf8_util.h"

#include "lib/util/io/fileio.h"
#include "lib/util/message_box.h"
#include "lib/core/assert.h"
#include "lib/core/intl.h"

#include <boost/locale/encoding.hpp>
#include <boost/locale/generator.hpp>
#include <boost/locale/utf.hpp>

#include <cstring>
#include <locale>

namespace {

bool g_ignoreAllInvalidUtf8 = false;

// The Windows-1252 locale, made on first use.
const std::locale& CodePageLocale() {
  static const std::locale codePage = boost::locale::generator()("en_US.windows-1252");
  return codePage;
}

// How many bytes ValidateFile checks at a time.
const std::size_t kPieceSize = 4096;

// Steps p over the characters of [p, end) and returns where the last one begins
// when end cuts it short (end when none is cut); malformed UTF-8 raises
// InvalidUtf8Exception.
const char* SkipWholeCharacters(const char* p, const char* end) {
  while (p != end) {
    const char* start = p;
    const boost::locale::utf::code_point c = boost::locale::utf::utf_traits<char>::decode(p, end);
    if (c == boost::locale::utf::incomplete) return start;
    if (c == boost::locale::utf::illegal) BOOST_THROW_EXCEPTION(InvalidUtf8Exception());
  }
  return end;
}

// Steps p over one character; malformed UTF-8 raises InvalidUtf8Exception.
void SkipCharacter(const char*& p, const char* end) {
  const boost::locale::utf::code_point c = boost::locale::utf::utf_traits<char>::decode(p, end);
  if (c == boost::locale::utf::illegal || c == boost::locale::utf::incomplete) {
    BOOST_THROW_EXCEPTION(InvalidUtf8Exception());
  }
}

}  // namespace

namespace utf8_util {

int GetLength(const std::string& text) {
  const char* p = text.data();
  const char* const end = p + text.size();
  int length = 0;
  for (; p != end; ++length) SkipCharacter(p, end);
  return length;
}

void Validate(const std::string& text) {
  const char* const end = text.data() + text.size();
  if (SkipWholeCharacters(text.data(), end) != end) BOOST_THROW_EXCEPTION(InvalidUtf8Exception());
}

// A line end never belongs to a character, so the file is well-formed when its
// lines are, and it is checked in pieces of a fixed size: a character that a
// piece cuts short is carried into the next.
void ValidateFile(const std::string& fileName) {
  const io::File file = io::OpenFile(fileName, "r");
  if (!file) return;
  io::SizedReader reader(file.get());
  const int kMaxCarried = boost::locale::utf::utf_traits<char>::max_width - 1;
  char buffer[kPieceSize + kMaxCarried];
  std::size_t carried = 0;
  try {
    for (std::size_t count; (count = reader.Read(buffer + carried, kPieceSize)) > 0;) {
      const char* const end = buffer + carried + count;
      const char* const cut = SkipWholeCharacters(buffer, end);
      carried = static_cast<std::size_t>(end - cut);
      std::memmove(buffer, cut, carried);
    }
    if (carried > 0 && reader.Error().empty()) BOOST_THROW_EXCEPTION(InvalidUtf8Exception());
  } catch (InvalidUtf8Exception& e) {
    e << error_infos::io::FileName(fileName);
    throw;
  }
}

}  // namespace utf8_util

std::string GetUtf8Substr(const std::string& text, int start, int length) {
  VANDRELLE_ASSERT(start >= 0);
  VANDRELLE_ASSERT(length >= 0);
  const int endPos = start + length;
  VANDRELLE_ASSERT(endPos <= utf8_util::GetLength(text));
  const char* const end = text.data() + text.size();
  const char* from = text.data();
  for (int i = 0; i < start; ++i) SkipCharacter(from, end);
  const char* to = from;
  for (int i = 0; i < length; ++i) SkipCharacter(to, end);
  return std::string(from, to);
}

std::string EnsureUtf8(const std::string& text) {
  try {
    utf8_util::Validate(text);
    return text;
  } catch (const InvalidUtf8Exception&) {
    return boost::locale::conv::to_utf<char>(text, CodePageLocale(), boost::locale::conv::skip);
  }
}

void ShowInvalidUtf8Dialog(const std::string& fileName) {
  if (g_ignoreAllInvalidUtf8) return;
  message_box::Request request;
  request.kind = message_box::KIND_WARNING;
  request.title = GetText("Invalid UTF-8 encountered");
  request.text = "File: " + fileName +
                 "\n\nThis file contains malformed UTF-8 byte sequences. That's probably because it was saved with a "
                 "different encoding. Please convert it to UTF-8 using your favorite text editor.";
  request.buttons = {{0, "Ignore", true, false}, {1, "Ignore all", false, true}};
  message_box::Answer answer = message_box::Show(request);
  if (answer.result == 0 && answer.buttonId == 1) g_ignoreAllInvalidUtf8 = true;
}

int ShowMessageBox(int kind, const std::string& title, const std::string& text) {
  message_box::Request request;
  request.kind = kind;
  request.title = title;
  request.text = text;
  return message_box::Show(request).result;
}
