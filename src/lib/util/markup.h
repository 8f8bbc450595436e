#pragma once
// The light tag markup of UI texts: plain runs and tags such as
// [link=target]text[/link]. Parsing gives the plain text (runs and the texts of
// the tags) and the links, the tags named "link" that carry a value. Tags do not
// nest, and the closing name is not compared with the opening one.

#include <string>
#include <vector>

struct MarkupLink {
  int start = 0;   // byte offset of the link's text in the plain text
  int length = 0;  // byte length of the link's text
  std::string target;
};

struct MarkupText {
  std::string text;               // UTF-8
  std::vector<MarkupLink> links;  // in text order
};

// True when the whole text (trailing white space aside) is valid markup; out is
// then replaced by the result, otherwise left untouched. Invalid UTF-8 raises
// std::out_of_range.
bool ParseMarkup(const std::string& text, MarkupText* out);

// Prints what the parser makes of text to standard output, for diagnosis.
void DumpMarkup(const std::string& text);
