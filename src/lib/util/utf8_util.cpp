#include "lib/util/utf8_util.h"

#include "lib/util/io/fileio.h"
#include "lib/util/message_box.h"
#include "lib/core/intl.h"

#include <boost/locale/encoding.hpp>
#include <boost/locale/generator.hpp>

#include <algorithm>
#include <cstdio>
#include <locale>

namespace {

bool g_ignoreAllInvalidUtf8 = false;

// The Windows-1252 locale, made on first use.
const std::locale& CodePageLocale() {
  static const std::locale codePage = boost::locale::generator()("en_US.windows-1252");
  return codePage;
}

class FileCloser {
 public:
  explicit FileCloser(FILE* file) : m_file(file) {}
  ~FileCloser() { std::fclose(m_file); }
  FileCloser(const FileCloser&) = delete;
  FileCloser& operator=(const FileCloser&) = delete;

 private:
  FILE* m_file;
};

}  // namespace

namespace utf8_util {

void Validate(const std::string& text) {
  try {
    boost::locale::conv::utf_to_utf<wchar_t>(text, boost::locale::conv::stop);
  } catch (const boost::locale::conv::conversion_error&) {
    BOOST_THROW_EXCEPTION(InvalidUtf8Exception());
  }
}

void ValidateFile(const std::string& fileName) {
  FILE* file = io::FOpen(fileName.c_str(), "r");
  if (file == nullptr) return;
  FileCloser closer(file);
  try {
    std::string line;
    char buffer[4096];
    for (size_t count; (count = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
      for (const char *begin = buffer, *end = buffer + count; begin != end;) {
        const char* newline = std::find(begin, end, '\n');
        line.append(begin, newline);
        if (newline == end) break;
        Validate(line);
        line.clear();
        begin = newline + 1;
      }
    }
    Validate(line);
  } catch (InvalidUtf8Exception& e) {
    e << error_infos::io::FileName(fileName);
    throw;
  }
}

}  // namespace utf8_util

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
