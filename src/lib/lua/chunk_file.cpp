#include "lib/lua/chunk_file.h"

#include "lib/util/io/fileio.h"

// Lua is built as C++ here: its headers are included without extern "C".
#include <lauxlib.h>
#include <lua.h>

#include <cstdio>
#include <optional>
#include <string>

namespace lua {
namespace {

// An open Lua file: what its first bytes leave for the parser, and the rest, read
// no further than the file's size says (io::SizedReader).
class ChunkSource {
 public:
  explicit ChunkSource(const char* fileName) : m_file(io::OpenFile(fileName, "rb", &m_error)) {
    if (!m_file) return;
    m_reader.emplace(m_file.get());
    ReadHead();
  }

  // Whether the file opened; Error() says why not, or why reading stopped early.
  bool IsOpen() const { return m_file != nullptr; }
  const std::string& Error() const { return m_file ? m_reader->Error() : m_error; }
  // The first character for the parser (EOF for none).
  int First() const { return m_first; }

  // lua_Reader: the head, then the rest of the file in blocks.
  static const char* Read(lua_State*, void* data, size_t* size) {
    ChunkSource& source = *static_cast<ChunkSource*>(data);
    if (!source.m_headGiven) {
      source.m_headGiven = true;
      if (!source.m_head.empty()) {
        *size = source.m_head.size();
        return source.m_head.data();
      }
    }
    if (source.m_next == source.m_end && !source.Fill()) return nullptr;
    *size = static_cast<size_t>(source.m_end - source.m_next);
    const char* block = source.m_next;
    source.m_next = source.m_end;
    return block;
  }

 private:
  bool Fill() {
    m_next = m_buffer;
    m_end = m_buffer + m_reader->Read(m_buffer, sizeof m_buffer);
    return m_end != m_next;
  }

  int Get() { return m_next != m_end || Fill() ? static_cast<unsigned char>(*m_next++) : EOF; }

  // A partly matched byte order mark stays for the parser; a whole one goes, and
  // so does a first line that begins with "#", but for its line end.
  void ReadHead() {
    int c = Get();
    for (const char* bom = "\xEF\xBB\xBF"; *bom != '\0' && c == static_cast<unsigned char>(*bom); ++bom) {
      m_head += static_cast<char>(c);
      c = Get();
    }
    if (m_head.size() == 3) m_head.clear();
    if (c == '#') {
      while (c != EOF && c != '\n') c = Get();
      c = Get();
      m_head += '\n';
    }
    m_first = c;
    if (c != EOF) m_head += static_cast<char>(c);
  }

  std::string m_error;
  io::File m_file;
  std::optional<io::SizedReader> m_reader;
  std::string m_head;
  bool m_headGiven = false;
  int m_first = EOF;
  char m_buffer[BUFSIZ];
  char* m_next = m_buffer;
  char* m_end = m_buffer;
};

}  // namespace

int LoadTextFile(lua_State* L, const char* fileName) {
  ChunkSource source(fileName);
  if (!source.IsOpen()) {
    lua_pushfstring(L, "cannot open %s: %s", fileName, source.Error().c_str());
    return LUA_ERRFILE;
  }
  const std::string chunkName = std::string("@") + fileName;
  const int status = lua_load(L, &ChunkSource::Read, &source, chunkName.c_str(), "t");
  if (!source.Error().empty()) {
    lua_pop(L, 1);
    lua_pushfstring(L, "cannot read %s: %s", fileName, source.Error().c_str());
    return LUA_ERRFILE;
  }
  return status;
}

bool IsPrecompiledFile(const char* fileName) {
  const ChunkSource source(fileName);
  return source.IsOpen() && source.First() == LUA_SIGNATURE[0];
}

}  // namespace lua
