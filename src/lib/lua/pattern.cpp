#include "lib/lua/pattern.h"

#include "lib/lua/state.h"

// Lua is built as C++ here: its headers are included without extern "C".
#include <lauxlib.h>
#include <lua.h>

#include <cctype>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace lua {
namespace {

const char kEscape = '%';
// The characters that make a pattern more than plain text.
const char kSpecials[] = "^$*+?.([%-";
// How deep a match nests (one level per pending choice and per capture), and how
// many captures it has: as many as Lua's own library allows.
const int kMaxDepth = 200;
const int kMaxCaptures = 32;
// How many steps a match takes between two looks at the script clock.
const unsigned kStepsPerLook = 10000;
// A back-reference compares this many bytes per step.
const std::size_t kBytesPerStep = 64;

// The length of a capture that is not yet closed, and of a position capture.
const std::ptrdiff_t kOpen = -1;
const std::ptrdiff_t kPosition = -2;

unsigned char Byte(char c) { return static_cast<unsigned char>(c); }

// Whether c is of the class %letter (%a, %d, ...; an upper-case letter is the
// complement). Any other character after the escape stands for itself. The
// letters are ASCII: setting the lower-case bit finds them without asking the
// locale, which costs a call per byte.
bool IsOfClass(unsigned char c, unsigned char letter) {
  const unsigned char lowerCaseBit = 0x20;
  int is = 0;
  // clang-format off
  switch (letter | lowerCaseBit) {
    case 'a': is = std::isalpha(c); break;
    case 'c': is = std::iscntrl(c); break;
    case 'd': is = std::isdigit(c); break;
    case 'g': is = std::isgraph(c); break;
    case 'l': is = std::islower(c); break;
    case 'p': is = std::ispunct(c); break;
    case 's': is = std::isspace(c); break;
    case 'u': is = std::isupper(c); break;
    case 'w': is = std::isalnum(c); break;
    case 'x': is = std::isxdigit(c); break;
    case 'z': is = c == 0; break;  // the zero byte, kept from Lua 5.1
    default: return letter == c;
  }
  // clang-format on
  return (letter & lowerCaseBit) == 0 ? is == 0 : is != 0;
}

// Whether c is in the set that runs from open ('[') to close (its ']').
bool IsInSet(unsigned char c, const char* open, const char* close) {
  const char* p = open + 1;
  const bool complement = *p == '^';
  if (complement) ++p;
  for (; p < close; ++p) {
    if (*p == kEscape) {
      ++p;
      if (IsOfClass(c, Byte(*p))) return !complement;
    } else if (p[1] == '-' && p + 2 < close) {
      if (Byte(p[0]) <= c && c <= Byte(p[2])) return !complement;
      p += 2;
    } else if (Byte(*p) == c) {
      return !complement;
    }
  }
  return complement;
}

// A backtracking matcher of one pattern against one subject.
class Matcher {
 public:
  Matcher(lua_State* L, const char* subject, std::size_t subjectLength, const char* pattern, std::size_t patternLength)
      : m_L(L),
        m_subject(subject),
        m_subjectEnd(subject + subjectLength),
        m_pattern(pattern),
        m_patternEnd(pattern + patternLength) {}

  // The end of a match of the whole pattern that begins at s, or null. Forgets
  // the captures of the match before.
  const char* MatchAt(const char* s) {
    m_level = 0;
    m_depth = 0;
    return Match(s, m_pattern);
  }

  // Pushes capture i of the match from s to e: a string, or the position of a
  // position capture. Capture 0 of a pattern without captures is the match.
  void PushCapture(int i, const char* s, const char* e) {
    if (i >= m_level) {
      if (i != 0) luaL_error(m_L, "invalid capture index");
      lua_pushlstring(m_L, s, e - s);
      return;
    }
    const Capture& capture = m_captures[i];
    if (capture.length == kOpen) luaL_error(m_L, "unfinished capture");
    if (capture.length == kPosition) {
      lua_pushinteger(m_L, capture.begin - m_subject + 1);
    } else {
      lua_pushlstring(m_L, capture.begin, capture.length);
    }
  }

  // Pushes every capture, or the match from s to e when there are none and s is
  // given; how many.
  int PushCaptures(const char* s, const char* e) {
    const int count = m_level == 0 && s != nullptr ? 1 : m_level;
    luaL_checkstack(m_L, count, "too many captures");
    for (int i = 0; i < count; ++i) PushCapture(i, s, e);
    return count;
  }

 private:
  struct Capture {
    const char* begin;
    std::ptrdiff_t length;  // or kOpen, kPosition
  };

  void Step(std::size_t steps = 1) {
    m_steps += steps;
    if (m_steps < kStepsPerLook) return;
    m_steps = 0;
    FailIfOutOfTime(m_L);
  }

  const char* Match(const char* s, const char* p) {
    if (++m_depth > kMaxDepth) luaL_error(m_L, "pattern too complex");
    const char* end = MatchItems(s, p);
    --m_depth;
    return end;
  }

  // Matches the items from p on, looping along the pattern while there is one way
  // to go and nesting where an item leaves a choice.
  const char* MatchItems(const char* s, const char* p) {
    while (p != m_patternEnd) {
      Step();
      switch (*p) {
        case '(':
          return p + 1 != m_patternEnd && p[1] == ')' ? OpenCapture(s, p + 2, kPosition) : OpenCapture(s, p + 1, kOpen);
        case ')':
          return CloseCapture(s, p + 1);
        case '$':
          if (p + 1 == m_patternEnd) return s == m_subjectEnd ? s : nullptr;
          break;  // elsewhere a '$' is itself
        case kEscape:
          if (p + 1 == m_patternEnd) break;  // ClassEnd reports it
          if (p[1] == 'b') {
            s = MatchBalanced(s, p + 2);
            if (s == nullptr) return nullptr;
            p += 4;
            continue;
          }
          if (p[1] == 'f') {
            p += 2;
            if (p == m_patternEnd || *p != '[') luaL_error(m_L, "missing '[' after '%%f' in pattern");
            const char* setEnd = ClassEnd(p);
            const unsigned char before = s == m_subject ? '\0' : Byte(s[-1]);
            const unsigned char after = s == m_subjectEnd ? '\0' : Byte(*s);
            if (IsInSet(before, p, setEnd - 1) || !IsInSet(after, p, setEnd - 1)) return nullptr;
            p = setEnd;
            continue;
          }
          if (std::isdigit(Byte(p[1]))) {
            s = MatchBackReference(s, p[1]);
            if (s == nullptr) return nullptr;
            p += 2;
            continue;
          }
          break;
        default:
          break;
      }
      // A single class with an optional quantifier.
      const char* classEnd = ClassEnd(p);
      const char quantifier = classEnd != m_patternEnd ? *classEnd : '\0';
      const char* rest = quantifier == '\0' ? classEnd : classEnd + 1;
      const bool once = MatchesOne(s, p, classEnd);
      switch (quantifier) {
        case '?':
          if (once) {
            if (const char* end = Match(s + 1, rest)) return end;
          }
          p = rest;
          continue;
        case '*':
          return MatchLongest(s, p, classEnd);
        case '+':
          return once ? MatchLongest(s + 1, p, classEnd) : nullptr;
        case '-':
          return MatchShortest(s, p, classEnd);
        default:
          if (!once) return nullptr;
          ++s;
          p = classEnd;
      }
    }
    return s;
  }

  // Where the class that begins at p ends (at its quantifier, if any).
  const char* ClassEnd(const char* p) {
    const char c = *p++;
    if (c == kEscape) {
      if (p == m_patternEnd) luaL_error(m_L, "malformed pattern (ends with '%%')");
      return p + 1;
    }
    if (c == '[') {
      if (p != m_patternEnd && *p == '^') ++p;
      do {  // the first member may be ']'
        if (p == m_patternEnd) luaL_error(m_L, "malformed pattern (missing ']')");
        if (*p++ == kEscape && p != m_patternEnd) ++p;
      } while (p == m_patternEnd || *p != ']');
      return p + 1;
    }
    return p;
  }

  // Whether the byte at s (if any) is of the class from p to classEnd.
  bool MatchesOne(const char* s, const char* p, const char* classEnd) const {
    if (s == m_subjectEnd) return false;
    const unsigned char c = Byte(*s);
    switch (*p) {
      case '.':
        return true;
      case kEscape:
        return IsOfClass(c, Byte(p[1]));
      case '[':
        return IsInSet(c, p, classEnd - 1);
      default:
        return Byte(*p) == c;
    }
  }

  // class*: as many bytes of the class as there are, then fewer, until the rest
  // of the pattern matches.
  const char* MatchLongest(const char* s, const char* p, const char* classEnd) {
    std::size_t count = 0;
    while (MatchesOne(s + count, p, classEnd)) {
      Step();
      ++count;
    }
    for (;;) {
      if (const char* end = Match(s + count, classEnd + 1)) return end;
      if (count == 0) return nullptr;
      --count;
    }
  }

  // class-: as few bytes of the class as let the rest of the pattern match.
  const char* MatchShortest(const char* s, const char* p, const char* classEnd) {
    for (;;) {
      if (const char* end = Match(s, classEnd + 1)) return end;
      if (!MatchesOne(s, p, classEnd)) return nullptr;
      ++s;
    }
  }

  // %bxy at p (pointing at x): from an x at s to the y that balances it.
  const char* MatchBalanced(const char* s, const char* p) {
    if (m_patternEnd - p < 2) luaL_error(m_L, "malformed pattern (missing arguments to '%%b')");
    if (s == m_subjectEnd || *s != p[0]) return nullptr;
    int open = 1;
    while (++s != m_subjectEnd) {
      Step();
      if (*s == p[1]) {
        if (--open == 0) return s + 1;
      } else if (*s == p[0]) {
        ++open;
      }
    }
    return nullptr;
  }

  // %1 to %9: the text of that closed capture again. A position capture matches
  // nothing.
  const char* MatchBackReference(const char* s, char digit) {
    const int i = digit - '1';
    if (i < 0 || i >= m_level || m_captures[i].length == kOpen) {
      luaL_error(m_L, "invalid capture index %%%d", i + 1);
    }
    const Capture& capture = m_captures[i];
    if (capture.length == kPosition) return nullptr;
    const std::size_t length = static_cast<std::size_t>(capture.length);
    Step(1 + length / kBytesPerStep);
    if (static_cast<std::size_t>(m_subjectEnd - s) < length || std::memcmp(capture.begin, s, length) != 0) {
      return nullptr;
    }
    return s + length;
  }

  const char* OpenCapture(const char* s, const char* p, std::ptrdiff_t length) {
    if (m_level >= kMaxCaptures) luaL_error(m_L, "too many captures");
    m_captures[m_level] = Capture{s, length};
    ++m_level;
    const char* end = Match(s, p);
    if (end == nullptr) --m_level;
    return end;
  }

  // Closes the innermost open capture.
  const char* CloseCapture(const char* s, const char* p) {
    int i = m_level - 1;
    while (i >= 0 && m_captures[i].length != kOpen) --i;
    if (i < 0) luaL_error(m_L, "invalid pattern capture");
    m_captures[i].length = s - m_captures[i].begin;
    const char* end = Match(s, p);
    if (end == nullptr) m_captures[i].length = kOpen;
    return end;
  }

  lua_State* m_L;
  const char* m_subject;
  const char* m_subjectEnd;
  const char* m_pattern;
  const char* m_patternEnd;
  int m_level = 0;
  int m_depth = 0;
  unsigned m_steps = 0;
  Capture m_captures[kMaxCaptures];
};

// A string argument with its length.
std::string_view CheckedString(lua_State* L, int arg) {
  std::size_t length = 0;
  const char* s = luaL_checklstring(L, arg, &length);
  return std::string_view(s, length);
}

// The pattern without a leading '^', and whether it had one.
bool SkipAnchor(std::string_view& pattern) {
  if (pattern.empty() || pattern[0] != '^') return false;
  pattern.remove_prefix(1);
  return true;
}

// The start of a find or match argument (1 for the first byte; a negative one
// counts from the end), as an offset; more than the length when it lies beyond
// the end.
std::size_t StartOffset(lua_State* L, int arg, std::size_t length) {
  const lua_Integer init = luaL_optinteger(L, arg, 1);
  if (init > 0) return static_cast<std::size_t>(init) - 1;
  const std::size_t back = 0 - static_cast<std::size_t>(init);
  return back == 0 || back > length ? 0 : length - back;
}

// string.find(s, pattern [, init [, plain]]) and string.match(s, pattern [, init]).
int FindOrMatch(lua_State* L, bool find) {
  const std::string_view s = CheckedString(L, 1);
  std::string_view pattern = CheckedString(L, 2);
  const std::size_t start = StartOffset(L, 3, s.size());
  if (start > s.size()) {
    lua_pushnil(L);
    return 1;
  }
  if (find && (lua_toboolean(L, 4) || pattern.find_first_of(std::string_view(kSpecials)) == std::string_view::npos)) {
    // memmem takes linear time, whatever the texts.
    const void* found = memmem(s.data() + start, s.size() - start, pattern.data(), pattern.size());
    if (found == nullptr) {
      lua_pushnil(L);
      return 1;
    }
    const std::size_t at = static_cast<const char*>(found) - s.data();
    lua_pushinteger(L, at + 1);
    lua_pushinteger(L, at + pattern.size());
    return 2;
  }
  const bool anchored = SkipAnchor(pattern);
  Matcher matcher(L, s.data(), s.size(), pattern.data(), pattern.size());
  for (std::size_t at = start; at <= s.size(); ++at) {
    const char* from = s.data() + at;
    if (const char* end = matcher.MatchAt(from)) {
      if (!find) return matcher.PushCaptures(from, end);
      lua_pushinteger(L, at + 1);
      lua_pushinteger(L, end - s.data());
      return 2 + matcher.PushCaptures(nullptr, nullptr);
    }
    if (anchored) break;
  }
  lua_pushnil(L);
  return 1;
}

int Find(lua_State* L) { return FindOrMatch(L, true); }
int MatchFunction(lua_State* L) { return FindOrMatch(L, false); }

// The iterator of gmatch; its upvalues are the subject, the pattern and the
// offset where the next match may begin. A '^' is no anchor here.
int NextMatch(lua_State* L) {
  std::size_t length = 0;
  std::size_t patternLength = 0;
  const char* s = lua_tolstring(L, lua_upvalueindex(1), &length);
  const char* pattern = lua_tolstring(L, lua_upvalueindex(2), &patternLength);
  Matcher matcher(L, s, length, pattern, patternLength);
  for (std::size_t at = static_cast<std::size_t>(lua_tointeger(L, lua_upvalueindex(3))); at <= length; ++at) {
    const char* from = s + at;
    if (const char* end = matcher.MatchAt(from)) {
      // After an empty match the next one begins a byte further on.
      lua_pushinteger(L, end - s + (end == from ? 1 : 0));
      lua_replace(L, lua_upvalueindex(3));
      return matcher.PushCaptures(from, end);
    }
  }
  return 0;
}

// string.gmatch(s, pattern)
int Gmatch(lua_State* L) {
  luaL_checkstring(L, 1);
  luaL_checkstring(L, 2);
  lua_settop(L, 2);
  lua_pushinteger(L, 0);
  lua_pushcclosure(L, NextMatch, 3);
  return 1;
}

// Adds the replacement string (argument 3) with its %0 to %9 and %% filled in.
void AddExpanded(lua_State* L, luaL_Buffer& buffer, Matcher& matcher, const char* s, const char* e) {
  std::size_t length = 0;
  const char* replacement = lua_tolstring(L, 3, &length);
  for (std::size_t i = 0; i < length; ++i) {
    if (replacement[i] != kEscape) {
      luaL_addchar(&buffer, replacement[i]);
      continue;
    }
    const char c = ++i < length ? replacement[i] : '\0';
    if (c == kEscape) {
      luaL_addchar(&buffer, c);
    } else if (c == '0') {
      luaL_addlstring(&buffer, s, e - s);
    } else if (std::isdigit(Byte(c))) {
      matcher.PushCapture(c - '1', s, e);
      luaL_addvalue(&buffer);
    } else {
      luaL_error(L, "invalid use of '%c' in replacement string", kEscape);
    }
  }
}

// Adds what replaces the match from s to e: the expanded string, or the result of
// the function or table (argument 3); false or nil keeps the match.
void AddReplacement(lua_State* L, luaL_Buffer& buffer, Matcher& matcher, const char* s, const char* e) {
  switch (lua_type(L, 3)) {
    case LUA_TFUNCTION: {
      lua_pushvalue(L, 3);
      const int count = matcher.PushCaptures(s, e);
      lua_call(L, count, 1);
      break;
    }
    case LUA_TTABLE:
      matcher.PushCapture(0, s, e);
      lua_gettable(L, 3);
      break;
    default:
      AddExpanded(L, buffer, matcher, s, e);
      return;
  }
  if (!lua_toboolean(L, -1)) {
    lua_pop(L, 1);
    luaL_addlstring(&buffer, s, e - s);
  } else if (!lua_isstring(L, -1)) {
    luaL_error(L, "invalid replacement value (a %s)", luaL_typename(L, -1));
  } else {
    luaL_addvalue(&buffer);
  }
}

// string.gsub(s, pattern, replacement [, n])
int Gsub(lua_State* L) {
  const std::string_view s = CheckedString(L, 1);
  std::string_view pattern = CheckedString(L, 2);
  const int replacementType = lua_type(L, 3);
  // A negative limit is no limit, as in Lua's own library.
  const std::size_t maxReplacements =
      static_cast<std::size_t>(luaL_optinteger(L, 4, static_cast<lua_Integer>(s.size()) + 1));
  luaL_argcheck(L,
                replacementType == LUA_TNUMBER || replacementType == LUA_TSTRING || replacementType == LUA_TFUNCTION ||
                    replacementType == LUA_TTABLE,
                3, "string/function/table expected");
  const bool anchored = SkipAnchor(pattern);
  Matcher matcher(L, s.data(), s.size(), pattern.data(), pattern.size());
  luaL_Buffer buffer;
  luaL_buffinit(L, &buffer);
  std::size_t replaced = 0;
  std::size_t at = 0;
  while (replaced < maxReplacements) {
    const char* from = s.data() + at;
    const char* end = matcher.MatchAt(from);
    if (end != nullptr) {
      ++replaced;
      AddReplacement(L, buffer, matcher, from, end);
    }
    if (end != nullptr && end > from) {
      at = end - s.data();
    } else if (at < s.size()) {
      luaL_addchar(&buffer, s[at++]);
    } else {
      break;
    }
    if (anchored) break;
  }
  luaL_addlstring(&buffer, s.data() + at, s.size() - at);
  luaL_pushresult(&buffer);
  lua_pushinteger(L, replaced);
  return 2;
}

}  // namespace

void SetPatternFunctions(lua_State* L) {
  const luaL_Reg functions[] = {{"find", Find},
                                {"gmatch", Gmatch},
                                {"gsub", Gsub},
                                {"match", MatchFunction},
                                {nullptr, nullptr}};
  luaL_setfuncs(L, functions, 0);
}

}  // namespace lua
