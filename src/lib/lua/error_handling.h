#pragma once
// How the Lua bridge fails: every failure is written to standard output first
// ("error: <message>" or "error in file <file>: <message>") and then raised as
// lua::LuaException carrying the message (and the file name).

#include "lib/core/exception.h"

#include <string>

namespace lua {

struct LuaException : Exception {};

[[noreturn]] void Fail(const std::string& message);
[[noreturn]] void Fail(const std::string& fileName, const std::string& message);

// When on, every Lua failure also fails an assertion. Off unless a caller turns it on.
void SetAssertOnError(bool on);
bool GetAssertOnError();

}  // namespace lua
