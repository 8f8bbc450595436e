/*
 * Feeds short markup strings to ParseMarkup and compares the plain text and link spans it fills in
 * with expected values. Malformed markup is reported by a false return, broken UTF-8 by
 * std::out_of_range. DumpMarkup prints its findings instead, so its standard output is captured
 * and compared whole.
 */
#include "lib/util/markup.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Start and length count bytes of the text with the tags removed. In the first case "Go " puts the
// link at 3; a two-byte character in front of a link puts it at 2.
struct Link {
  int start;
  int length;
  std::string target;
};

TEST(Markup, ParsesPlainTextAndLinks) {
  struct Case {
    std::string markup;
    std::string text;
    std::vector<Link> links;
  };
  // An end tag closes the open tag whatever its name, so "[b]x[/i]" parses, and a lone "]" is
  // ordinary text.
  const Case cases[] = {
      {"Go [link=help]here[/link] now", "Go here now", {{3, 4, "help"}}},
      {"[b]bold[/b]", "bold", {}},
      {"[link]x[/link]", "x", {}},
      {"ab[link=a][/link]", "ab", {{2, 0, "a"}}},
      {"[b]x[/i]", "x", {}},
      {"a]b", "a]b", {}},
      {"  lead and trail  ", "  lead and trail  ", {}},
      {"", "", {}},
      {"\xC3\xA9[link=t]\xC3\xBC[/link]", "\xC3\xA9\xC3\xBC", {{2, 2, "t"}}},
      {"[link=a]1[/link] [link=b]22[/link]", "1 22", {{0, 1, "a"}, {2, 2, "b"}}},
      {"[b] in\n [/b]\n", " in\n \n", {}},
      {"[ link= t x ]y[/link]", "y", {{0, 1, "t x "}}},  // skipped before name and value, kept inside
      {"[link =t]y[/link]", "y", {}},                    // the name is "link "
      {"[link=t]y[/link]   ", "y   ", {{0, 1, "t"}}},
  };
  for (const Case& c : cases) {
    MarkupText out;
    // Stale content goes in first, so a parser that appended instead of replacing would fail.
    out.text = "old";
    out.links.push_back(MarkupLink{9, 9, "old"});
    ASSERT_TRUE(ParseMarkup(c.markup, &out)) << c.markup;
    EXPECT_EQ(out.text, c.text) << c.markup;
    ASSERT_EQ(out.links.size(), c.links.size()) << c.markup;
    for (size_t i = 0; i < c.links.size(); ++i) {
      EXPECT_EQ(out.links[i].start, c.links[i].start) << c.markup;
      EXPECT_EQ(out.links[i].length, c.links[i].length) << c.markup;
      EXPECT_EQ(out.links[i].target, c.links[i].target) << c.markup;
    }
  }
}

TEST(Markup, InvalidMarkupLeavesTheResultUntouched) {
  // Covers unfinished brackets, a tag left open, an end tag with nothing open, a tag inside
  // another and empty names.
  for (const char* markup : {"a[b", "[b]x", "[/b]", "x[/b]y", "[a]x[b]y[/b][/a]", "[]x[/b]", "[b]x[/]", "["}) {
    MarkupText out;
    out.text = "old";
    out.links.push_back(MarkupLink{1, 2, "t"});
    EXPECT_FALSE(ParseMarkup(markup, &out)) << markup;
    EXPECT_EQ(out.text, "old");
    EXPECT_EQ(out.links.size(), 1u);
  }
}

TEST(Markup, InvalidUtf8Throws) {
  MarkupText out;
  // 0xC3 needs a second byte, and 0xFF never occurs in UTF-8.
  for (const char* markup : {"a\xC3", "[link=\xFF]x[/link]"}) {
    try {
      ParseMarkup(markup, &out);
      ADD_FAILURE() << "accepted " << testing::PrintToString(std::string(markup));
    } catch (const std::out_of_range& e) {
      EXPECT_STREQ(e.what(), "Invalid UTF-8 sequence encountered while trying to encode UTF-32 character");
    }
  }
}

TEST(Markup, DumpPrintsElementsOrWhereParsingStopped) {
  testing::internal::CaptureStdout();
  DumpMarkup("Go [link=help]here[/link]");
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "-------------------------\nParsing succeeded\n-------------------------\n"
            "text: Go \ntag: name link, value help, text here, end link\n\n");

  testing::internal::CaptureStdout();
  DumpMarkup("ok [b]never closed, and a long tail after it");
  // "ok " was already consumed, so the excerpt begins at the open tag; it is cut to 30 characters
  // plus dots.
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "-------------------------\nParsing failed\nstopped at: \": [b]never closed, and a long ta...\"\n"
            "-------------------------\n\n");
}

}  // namespace
