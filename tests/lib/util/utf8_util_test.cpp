/*
 * Checks UTF-8 validation of strings and files, conversion from Windows-1252, lengths and
 * substrings in code points, and the message boxes. Malformed text is reported by
 * InvalidUtf8Exception, which carries a file name if a file was being checked. The dialog tests
 * put a recorder in place of the real presenter and read back the requests. The dialog remembers
 * "Ignore all" between calls, so the order of the calls in its test matters.
 */
#include "lib/util/utf8_util.h"

#include "test_support.h"

#include <boost/exception/get_error_info.hpp>
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <utility>

namespace {

TEST(Utf8Util, ValidateAcceptsWellFormedUtf8Only) {
  // One to four bytes a character; the last entry is U+10FFFF, the highest code point there is.
  for (const char* valid : {"", "abc", "caf\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xF4\x8F\xBF\xBF"}) {
    EXPECT_NO_THROW(utf8_util::Validate(valid)) << valid;
  }
  const char* invalid[] = {
      "\x80",              // stray continuation byte
      "ab\xC3",            // truncated at the end
      "\xC0\xAF",          // overlong
      "\xE0\x80\xAF",      // overlong
      "\xED\xA0\x80",      // surrogate
      "\xF4\x90\x80\x80",  // above U+10FFFF
      "\xFF",
      "caf\xE9 au lait",
  };
  for (const char* text : invalid) {
    try {
      utf8_util::Validate(text);
      ADD_FAILURE() << "accepted " << testing::PrintToString(std::string(text));
    } catch (const InvalidUtf8Exception& e) {
      // Validate sees just the text, so the exception has no file name attached; ValidateFile adds
      // it.
      EXPECT_EQ(boost::get_error_info<error_infos::io::FileName>(e), nullptr);
    }
  }
}

// The file is checked in pieces of 4096 bytes: characters cut by a piece's end
// are whole again in the next, and the file's own end cuts none short.
TEST(Utf8Util, ValidateFileNamesTheFileOfItsFirstMalformedCharacter) {
  test_support::TempDir dir;
  const auto repeated = [](const std::string& character, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += character;
    return text;
  };
  // The prefixes shift the characters against the 4096-byte pieces. After 3 bytes, a two-byte
  // character starts at offset 4095 and is cut in half. After 1 byte, the three-byte ones meet the
  // first boundary evenly but are cut after one byte at 8192. After 2 bytes, the four-byte ones
  // are cut in the middle at 4096.
  const std::pair<const char*, std::string> good[] = {
      {"two-byte", "a\r\n" + repeated("\xC3\xA9", 5001) + "\n\nlast"},
      {"three-byte", "x" + repeated("\xE2\x82\xAC", 3000)},
      {"four-byte", "ab" + repeated("\xF0\x9F\x98\x80", 3000)},
      {"empty", ""},
  };
  for (const auto& [name, text] : good) {
    test_support::WriteFile(dir / name, text);
    EXPECT_NO_THROW(utf8_util::ValidateFile(dir / name)) << name;
  }
  // A file that does not exist is not an encoding error.
  EXPECT_NO_THROW(utf8_util::ValidateFile(dir / "missing.lua"));

  // In the third entry the lead byte has offset 4095, the last of the first piece, and the "("
  // that makes it malformed comes with the second. In the fourth, the stray byte is the first of
  // the second piece and must not pass as the rest of a character.
  const std::pair<const char*, std::string> bad[] = {
      {"third line", "line one\nline two\nline \xC3 three\nfine again\n"},
      {"cut by the file's end", "fine \xE2\x82"},
      {"lead byte ending a piece", std::string(4095, 'a') + "\xC3("},
      {"continuation byte starting a piece", std::string(4096, 'a') + "\x80"},
  };
  for (const auto& [name, text] : bad) {
    test_support::WriteFile(dir / name, text);
    try {
      utf8_util::ValidateFile(dir / name);
      ADD_FAILURE() << name << " accepted";
    } catch (const InvalidUtf8Exception& e) {
      const std::string* fileName = boost::get_error_info<error_infos::io::FileName>(e);
      ASSERT_NE(fileName, nullptr) << name;
      EXPECT_EQ(*fileName, dir / name);
    }
  }
}

TEST(Utf8Util, EnsureUtf8ConvertsWindows1252) {
  struct Case {
    std::string text;
    std::string utf8;
  };
  // clang-format off
  const Case cases[] = {
      {"caf\xE9", "caf\xC3\xA9"},
      {"caf\xC3\xA9", "caf\xC3\xA9"},
      {"", ""},
      {"\x80 \x9F", "\xE2\x82\xAC \xC5\xB8"},
      {"a\x81z", "az"},  // no mapping: dropped
  };
  // clang-format on
  for (const Case& c : cases) EXPECT_EQ(EnsureUtf8(c.text), c.utf8) << testing::PrintToString(c.text);
}

TEST(Utf8Util, LengthsAndSubstringsCountCodePoints) {
  // The literal is split before the b because a hex escape takes in every hex digit that follows:
  // "\x80b" would be one escape.
  const std::string text =
      "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"
      "b";  // a, e acute, euro, a 4-byte emoji, b
  EXPECT_EQ(utf8_util::GetLength(""), 0);
  EXPECT_EQ(utf8_util::GetLength(text), 5);
  EXPECT_EQ(GetUtf8Substr(text, 0, 0), "");
  // A start equal to the length is allowed as long as nothing is asked for.
  EXPECT_EQ(GetUtf8Substr(text, 5, 0), "");
  EXPECT_EQ(GetUtf8Substr(text, 1, 2), "\xC3\xA9\xE2\x82\xAC");
  EXPECT_EQ(GetUtf8Substr(text, 3, 2),
            "\xF0\x9F\x98\x80"
            "b");
  EXPECT_EQ(GetUtf8Substr(text, 0, 5), text);
  // The whole text is validated first, so even an empty substring of malformed text throws.
  for (const char* bad : {"ab\xC3", "\x80", "\xED\xA0\x80", "x\xC0\xAFy"}) {
    EXPECT_THROW(utf8_util::GetLength(bad), InvalidUtf8Exception) << testing::PrintToString(std::string(bad));
    EXPECT_THROW(GetUtf8Substr(bad, 0, 0), InvalidUtf8Exception) << testing::PrintToString(std::string(bad));
  }
}

TEST(Utf8UtilDeathTest, ASubstringOutsideTheTextIsABrokenPrecondition) {
  // EXPECT_DEATH matches the child's stderr; dup2 sends its stdout there too. The text has 3 bytes
  // but 2 code points, so the end 1 + 2 = 3 is too far in code points, though not in bytes.
  EXPECT_DEATH((dup2(2, 1), GetUtf8Substr("a\xC3\xA9", 1, 2)),
               "Assertion `endPos <= utf8_util::GetLength\\(text\\)' failed.");
  EXPECT_DEATH((dup2(2, 1), GetUtf8Substr("abc", -1, 1)), "Assertion `start >= 0' failed.");
}

TEST(Utf8Util, InvalidUtf8DialogAsksUntilIgnoreAll) {
  // The recorder answers with button 0, "Ignore", until SetAnswer changes it below.
  test_support::DialogRecorder recorder(0);
  ShowInvalidUtf8Dialog("res/models/model/x.mdl");
  ASSERT_EQ(recorder.Shown().size(), 1u);
  const message_box::Request& request = recorder.Shown()[0];
  EXPECT_EQ(request.kind, message_box::KIND_WARNING);
  EXPECT_EQ(request.title, "Invalid UTF-8 encountered");
  EXPECT_EQ(request.text,
            "File: res/models/model/x.mdl\n\nThis file contains malformed UTF-8 byte sequences. That's probably "
            "because it was saved with a different encoding. Please convert it to UTF-8 using your favorite text "
            "editor.");
  ASSERT_EQ(request.buttons.size(), 2u);
  EXPECT_EQ(request.buttons[0].id, 0);
  EXPECT_EQ(request.buttons[0].text, "Ignore");
  EXPECT_TRUE(request.buttons[0].returnKeyDefault);
  EXPECT_FALSE(request.buttons[0].escapeKeyDefault);
  EXPECT_EQ(request.buttons[1].id, 1);
  EXPECT_EQ(request.buttons[1].text, "Ignore all");
  EXPECT_FALSE(request.buttons[1].returnKeyDefault);
  EXPECT_TRUE(request.buttons[1].escapeKeyDefault);  // Escape selects "Ignore all"

  ShowInvalidUtf8Dialog("b.lua");  // "Ignore" asks again
  EXPECT_EQ(recorder.Shown().size(), 2u);

  // A box that could not be shown changes nothing, whatever the button.
  message_box::Presenter previous = message_box::SetPresenter([](const message_box::Request&) {
    message_box::Answer failed;
    failed.result = -1;
    failed.buttonId = 1;
    return failed;
  });
  ShowInvalidUtf8Dialog("c.lua");
  message_box::SetPresenter(previous);
  ShowInvalidUtf8Dialog("d.lua");
  ASSERT_EQ(recorder.Shown().size(), 3u);
  EXPECT_EQ(recorder.Shown()[2].text.substr(0, 12), "File: d.lua\n");

  // e.lua is still shown, as the fourth box; its answer silences f.lua and g.lua.
  recorder.SetAnswer(1);
  ShowInvalidUtf8Dialog("e.lua");
  ShowInvalidUtf8Dialog("f.lua");
  ShowInvalidUtf8Dialog("g.lua");
  EXPECT_EQ(recorder.Shown().size(), 4u);
}

TEST(Utf8Util, ShowMessageBoxIsASimpleBox) {
  test_support::DialogRecorder recorder;
  EXPECT_EQ(ShowMessageBox(2, "Title", "Text"), 0);
  ASSERT_EQ(recorder.Shown().size(), 1u);
  EXPECT_EQ(recorder.Shown()[0].kind, 2);
  EXPECT_EQ(recorder.Shown()[0].title, "Title");
  EXPECT_EQ(recorder.Shown()[0].text, "Text");
  EXPECT_TRUE(recorder.Shown()[0].buttons.empty());
}

}  // namespace
