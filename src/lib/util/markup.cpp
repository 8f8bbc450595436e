/*
 * Turns tag markup into a plain string with link ranges, or into a printed listing. A Spirit
 * grammar reads the UTF-8 bytes as code points and yields a list of elements, each a text run or a
 * Tag. Parse runs that grammar for both public functions, which then walk the list and convert its
 * pieces back to UTF-8.
 */
#include "lib/util/markup.h"

#include <boost/fusion/include/adapt_struct.hpp>
#include <boost/locale/encoding_utf.hpp>
#include <boost/regex/pending/unicode_iterator.hpp>
#include <boost/spirit/include/qi.hpp>
#include <boost/variant.hpp>

#include <iostream>

namespace {

struct Tag {
  std::u32string name;
  std::u32string value;  // empty when the tag has none
  std::u32string text;   // empty when the tag has none
  std::u32string end;    // the name in the closing tag
};

}  // namespace

// The tag rule fills these members by position, so their order must stay that of the parts in the
// rule.
BOOST_FUSION_ADAPT_STRUCT(Tag, name, value, text, end)

namespace {

namespace qi = boost::spirit::qi;
namespace wide = boost::spirit::standard_wide;

using CodePoints = boost::u8_to_u32_iterator<std::string::const_iterator>;
using Element = boost::variant<std::u32string, Tag>;
using Elements = std::vector<Element>;

// Text runs keep their white space; inside the brackets of a tag white space is
// skipped before each token but belongs to a name or value once it has started.
struct MarkupGrammar : qi::grammar<CodePoints, Elements()> {
  MarkupGrammar() : MarkupGrammar::base_type(markup) {
    // At least one code point is required: a run that could match nothing would keep the
    // repetition in markup going for ever.
    text = +(wide::char_ - L'[');
    untilBracket = +(wide::char_ - L']');
    // A name ends at "]" or "=", a value only at "]", so [link=a=b] has the value "a=b". White
    // space before the "=" stays in the name: [link =a] is named "link ", which ParseMarkup does
    // not take for a link.
    name = qi::lexeme[+(wide::char_ - L']' - L'=')];
    value = qi::lexeme[untilBracket];
    // The text ends at the next "[", which must begin "[/", so a tag inside a tag does not match.
    tag = L'[' >> !qi::lit(L'/') >> name >> -(L'=' >> value) >> L']' >> -qi::no_skip[text] >> qi::lit(L"[/") >>
          qi::no_skip[untilBracket] >> L']';
    markup = *(text | qi::skip(wide::space)[tag]);
  }

  qi::rule<CodePoints, std::u32string()> text, untilBracket;
  qi::rule<CodePoints, std::u32string(), wide::space_type> name, value;
  qi::rule<CodePoints, Tag(), wide::space_type> tag;
  qi::rule<CodePoints, Elements()> markup;
};

std::string Utf8(const std::u32string& text) { return boost::locale::conv::utf_to_utf<char>(text); }

// Parses text; returns whether it was consumed to its end (trailing white space
// aside) and where parsing stopped.
bool Parse(const std::string& text, Elements& elements, std::string::const_iterator& stop) {
  static const MarkupGrammar grammar;
  CodePoints first(text.begin(), text.begin(), text.end());
  const CodePoints last(text.end(), text.begin(), text.end());
  // The grammar is a repetition and succeeds even on no match, so only the position reached tells
  // the outcome. A tag that fails leaves first at its "[": "ab[x" stops at offset 2.
  qi::parse(first, last, grammar, elements);
  qi::parse(first, last, *wide::space);
  stop = first.base();
  return first == last;
}

}  // namespace

bool ParseMarkup(const std::string& text, MarkupText* out) {
  Elements elements;
  std::string::const_iterator stop;
  if (!Parse(text, elements, stop)) return false;
  out->text.clear();
  out->links.clear();
  for (const Element& element : elements) {
    if (const std::u32string* run = boost::get<std::u32string>(&element)) {
      out->text += Utf8(*run);
      continue;
    }
    const Tag& tag = boost::get<Tag>(element);
    const std::string tagText = Utf8(tag.text);
    if (tag.name == U"link" && !tag.value.empty()) {
      // The start is the size of the text so far, so the tag's own text must be appended
      // afterwards. "ab[link=x]cd[/link]" gives start 2, length 2 and the text "abcd".
      out->links.push_back(
          MarkupLink{static_cast<int>(out->text.size()), static_cast<int>(tagText.size()), Utf8(tag.value)});
    }
    out->text += tagText;
  }
  return true;
}

void DumpMarkup(const std::string& text) {
  static const char* const rule = "-------------------------\n";
  Elements elements;
  std::string::const_iterator stop;
  if (!Parse(text, elements, stop)) {
    const std::string rest(stop, text.end());
    std::cout << rule << "Parsing failed\n"
              << "stopped at: \": " << rest.substr(0, 30) << "...\"\n"
              << rule << "\n";
    return;
  }
  std::cout << rule << "Parsing succeeded\n" << rule;
  for (const Element& element : elements) {
    if (const std::u32string* run = boost::get<std::u32string>(&element)) {
      std::cout << "text: " << Utf8(*run) << "\n";
    } else {
      const Tag& tag = boost::get<Tag>(element);
      std::cout << "tag: name " << Utf8(tag.name) << ", value " << Utf8(tag.value) << ", text " << Utf8(tag.text)
                << ", end " << Utf8(tag.end) << "\n";
    }
  }
  std::cout << "\n";
}
