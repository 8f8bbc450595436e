#pragma once
// UTF-8 checking, Windows-1252 repair and the system's simple dialogs.
//
// All text in the system is UTF-8. Data files are checked before they run; a file
// that is not UTF-8 gets a warning dialog that the user may silence for the rest
// of the process ("Ignore all"). Every dialog goes through message_box::Show.

#include "lib/core/exception.h"

#include <string>

// Malformed UTF-8; the file check tags it with the file name.
struct InvalidUtf8Exception : Exception {};

namespace utf8_util {

// Returns when text is well-formed UTF-8 (the empty text is); otherwise raises
// InvalidUtf8Exception without tags.
void Validate(const std::string& text);

// Validates the file, in pieces of a fixed size (io::SizedReader), and stops at
// the first malformed character, whose InvalidUtf8Exception gets the file name. A
// file that cannot be opened or read to its end passes: the reader that follows
// reports it.
void ValidateFile(const std::string& fileName);

// The number of characters (code points) of text; malformed UTF-8 raises
// InvalidUtf8Exception.
int GetLength(const std::string& text);

}  // namespace utf8_util

// The characters start .. start + length - 1 of text, counted in code points; an
// empty string for length 0. start >= 0, length >= 0 and start + length <=
// utf8_util::GetLength(text) are preconditions; malformed UTF-8 raises
// InvalidUtf8Exception.
std::string GetUtf8Substr(const std::string& text, int start, int length);

// text itself when it is well-formed UTF-8, otherwise text taken as Windows-1252 and
// converted to UTF-8 (bytes without a mapping are dropped).
std::string EnsureUtf8(const std::string& text);

// The warning "Invalid UTF-8 encountered" for fileName with the buttons "Ignore" and
// "Ignore all"; after "Ignore all" it is never shown again in this process.
void ShowInvalidUtf8Dialog(const std::string& fileName);

// A simple modal box without parent window: kind 0 error, 1 warning, 2 information,
// any other value no icon. Returns the window system's result code (0 when shown).
int ShowMessageBox(int kind, const std::string& title, const std::string& text);
