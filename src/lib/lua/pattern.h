#pragma once
// Lua 5.2's pattern matching for the interpreters that run files from outside:
// string.find, string.match, string.gmatch and string.gsub (the string methods
// are the same functions). They give the results and the errors of Lua's own
// string library, with two limits that keep a pattern from hanging the tool:
// - a match nests at most 200 levels deep (one level per pending choice of a
//   quantifier and per capture); deeper it fails with "pattern too complex";
// - a match counts its steps and looks at the script clock every so many, so
//   once the scripts are out of time it fails as the count hook does (see
//   lua::FailIfOutOfTime): the call reports "script took too long".
// gsub builds its result in Lua's memory, so the memory budget holds too.

struct lua_State;

namespace lua {

// Sets find, gmatch, gsub and match in the table on top of the stack.
void SetPatternFunctions(lua_State* L);

}  // namespace lua
