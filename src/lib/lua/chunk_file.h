#pragma once
// Lua files as the interpreters load them. The file is opened through
// io::OpenFile, so only a regular file is read, and read through io::SizedReader,
// so no further than its size says; the parser starts after a UTF-8 byte order
// mark and after a first line that begins with "#" (its line end kept, so that
// line numbers stay right), as Lua itself reads files.

struct lua_State;

namespace lua {

// Loads the file as a text chunk named "@" + fileName and pushes it; another
// status than LUA_OK pushes the message instead: "cannot open <file>: <reason>"
// (the reason "not a regular file" among them), "cannot read <file>: <reason>"
// (the reason io::kFileGrows among them), or the parser's error, which for a
// precompiled chunk is that only text is loaded.
int LoadTextFile(lua_State* L, const char* fileName);

// Whether the file holds a precompiled chunk where Lua would look for one; false
// for a file that does not open.
bool IsPrecompiledFile(const char* fileName);

}  // namespace lua
