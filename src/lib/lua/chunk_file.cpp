#include "lib/lua/chunk_file.h"

#include "lib/util/io/fileio.h"

// Lua is built as C++ here: its headers are included without extern "C".
#include <lauxlib.h>
#include <lua.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace lua {
namespace {

// An open Lua file: what its first bytes leave for the parser, and the rest.
class ChunkSource {
 public:
  explicit ChunkSource(const char* fileName) : m_file(io::OpenFile(fileName, "rb", &m_error)) {
    if (m_file) ReadHead();
  }

  // Null when the file did not open; Error() says why.
  std::FILE* File() const { return m_file.get(); }
  const std::string& Error() const { return m_error; }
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
    if (std::feof(source.m_file.get())) return nullptr;
    *size = std::fread(source.m_buffer, 1, sizeof source.m_buffer, source.m_file.get());
    return *size > 0 ? source.m_buffer : nullptr;
  }

 private:
  // A partly matched byte order mark stays for the parser; a whole one goes, and
  // so does a first line that begins with "#", but for its line end.
  void ReadHead() {
    int c = std::fgetc(m_file.get());
    for (const char* bom = "\xEF\xBB\xBF"; *bom != '\0' && c == static_cast<unsigned char>(*bom); ++bom) {
      m_head += static_cast<char>(c);
      c = std::fgetc(m_file.get());
    }
    if (m_head.size() == 3) m_head.clear();
    if (c == '#') {
      while (c != EOF && c != '\n') c = std::fgetc(m_file.get());
      c = std::fgetc(m_file.get());
      m_head += '\n';
    }
    m_first = c;
    if (c != EOF) m_head += static_cast<char>(c);
  }

  std::string m_error;
  io::File m_file;
  std::string m_head;
  bool m_headGiven = false;
  int m_first = EOF;
  char m_buffer[BUFSIZ];
};

}  // namespace

int LoadTextFile(lua_State* L, const char* fileName) {
  ChunkSource source(fileName);
  if (source.File() == nullptr) {
    lua_pushfstring(L, "cannot open %s: %s", fileName, source.Error().c_str());
    return LUA_ERRFILE;
  }
  const std::string chunkName = std::string("@") + fileName;
  const int status = lua_load(L, &ChunkSource::Read, &source, chunkName.c_str(), "t");
  if (std::ferror(source.File()) != 0) {
    lua_pop(L, 1);
    lua_pushfstring(L, "cannot read %s: %s", fileName, std::strerror(errno));
    return LUA_ERRFILE;
  }
  return status;
}

bool IsPrecompiledFile(const char* fileName) {
  const ChunkSource source(fileName);
  return source.File() != nullptr && source.First() == LUA_SIGNATURE[0];
}

}  // namespace lua
