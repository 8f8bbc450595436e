// The pattern functions of the reader interpreters against Lua's own: the same
// expressions, run in a reader interpreter and in one with every standard
// library, must give the same values, captures, positions and errors. Then the
// limits that only ours have.

#include "lib/lua/pattern.h"

#include "fast_script_clock.h"
#include "lib/lua/sandbox.h"
#include "lib/lua/state.h"
#include "lua_failure.h"
#include "stock_outcome.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using lua::State;
using lua_test::FailureMessageOf;
using lua_test::Outcome;

// With outcome (stock_outcome.h): all(iterator): what each call of a gmatch
// iterator gives, up to the call that gives nothing. bytes: every byte value once.
const char kHelpers[] = R"(
  function all(iterator)
    local steps = {}
    for i = 1, 100 do
      local step = table.pack(iterator())
      steps[#steps + 1] = describe(true, table.unpack(step, 1, step.n))
      if step[1] == nil then break end
    end
    return table.concat(steps, ' | ')
  end
  local t = {}
  for i = 0, 255 do t[#t + 1] = string.char(i) end
  bytes = table.concat(t)
  -- every(): the outcomes of the pattern functions on the globals S and P.
  local forms = {
    function() return S:find(P) end,
    function() return S:find(P, 3) end,
    function() return S:match(P) end,
    function() return S:match(P, -2) end,
    function() return all(S:gmatch(P)) end,
    function() return S:gsub(P, '<%0>') end,
    function() return S:gsub(P, function(...) return '<' .. select('#', ...) .. '>' end, 2) end,
  }
  function every()
    local parts = {}
    for _, form in ipairs(forms) do parts[#parts + 1] = describe(pcall(form)) end
    return table.concat(parts, ' / ')
  end
)";

class PatternTest : public lua_test::OursAgainstStock {
 protected:
  PatternTest() : OursAgainstStock(kHelpers) {}

  using OursAgainstStock::ExpectSameOutcomes;

  // Every form of every() gives the same on the subject and the pattern.
  void ExpectSameOutcomes(const std::string& subject, const std::string& pattern) {
    for (State* state : {&m_ours, &m_stock}) {
      state->PushString(subject);
      state->SetGlobal("S");
      state->PushString(pattern);
      state->SetGlobal("P");
    }
    EXPECT_EQ(Outcome(m_ours, "every()"), Outcome(m_stock, "every()")) << "'" << subject << "' '" << pattern << "'";
  }
};

TEST_F(PatternTest, ClassesAndSetsTakeTheSameBytes) {
  std::vector<std::string> expressions;
  // Each class and each set over all 256 bytes: what is left and how many went.
  // clang-format off
  for (const char* item :
       {"%a", "%c", "%d", "%g", "%l", "%p", "%s", "%u", "%w", "%x", "%z", "%A", "%C", "%D", "%G", "%L", "%P", "%S",
        "%U", "%W", "%X", "%Z", "%q", "%Q", "%.", "%%", "%]", "%[", "%-", ".", "[abc]", "[^abc]", "[a-f]", "[%a_]",
        "[]]", "[^]]", "[a-]", "[-a]", "[%]]", "[%-x]", "[a-c-e]", "[z-a]", "[^%d%s]", "[%w%p]", "[%A]", "[\\0-\\31]",
        "[\\200-\\255]", "[%z]", "[]-a]", "[^-]", "[%^]", "[a%-z]", "[.]", "[%.]"}) {
    // clang-format on
    expressions.push_back(std::string("bytes:gsub('") + item + "', '')");
  }
  // Bytes above 127 and zero bytes in subjects and patterns.
  for (const char* expression : {"('a\\0b\\0c'):find('\\0', 1, true)", "('a\\0b'):find('%z')",
                                 "('a\\0b'):match('.%z.')", "('a\\0b'):match('(.)\\0(.)')", "('\\0\\0x'):find('\\0*x')",
                                 "('\\200\\201\\255'):match('[\\200-\\201]+')", "('abc\\0'):find('%f[%z]')"}) {
    expressions.push_back(expression);
  }
  ExpectSameOutcomes(expressions);
}

TEST_F(PatternTest, QuantifiersAnchorsAndFindsStart) {
  // clang-format off
  ExpectSameOutcomes({
      "('aaab'):match('a*')", "('aaab'):match('a-b')", "('aaab'):match('a+')", "('aaab'):match('a+?')",
      "('baaa'):match('a*')", "('baaa'):match('a+')", "('<a><b>'):match('<(.-)>')", "('<a><b>'):match('<(.*)>')",
      "('abc'):find('b?c')", "('ac'):find('ab?c')", "('ab'):find('a?a?ab')", "('aaa'):find('a-$')",
      "('abc'):match('.-')", "('abc'):match('.-$')", "('  x  '):match('^%s*(.-)%s*$')",
      "('key = value'):match('^(%w+)%s*=%s*(%w+)$')", "('2024-01-31'):match('(%d+)-(%d+)-(%d+)')",
      "('a.b.c'):find('.', 1, true)", "('a.b.c'):find('%.')", "('a+b'):find('+', 1, true)", "('a+b'):find('a+b')",
      // anchors: '^' only at the start, '$' only at the end
      "('hello'):find('^h')", "('hello'):find('^e')", "('hello'):find('o$')", "('hello$'):find('o$')",
      "('a$b'):find('$b')", "('a^b'):find('a^b')", "('^a'):find('^^a')", "(''):find('^$')", "('x'):find('^$')",
      "('x'):find('$')", "('x'):find('^')", "('ab'):match('^(a)(b)$')",
      // init: positive, zero, negative, at the end, beyond the end, not a whole number
      "('abc'):find('', 3)", "('abc'):find('', 4)", "('abc'):find('', 5)", "('abc'):find('', 10)",
      "('abc'):find('c', -1)", "('abc'):find('b', -1)", "('abc'):find('a', -10)", "('abc'):find('b', 0)",
      "('abc'):match('.', 4)", "('abc'):match('', 4)", "('abc'):match('', 5)", "('abc'):match('^b', 2)",
      "('abc'):find('%w', 1.9)", "('abc'):find('c', '3')", "('abc'):find('', -100)", "('abc'):find('x*', 4)",
      // plain: specials are text, an empty pattern is found at the start
      "('abc'):find('', 2, true)", "('a[b'):find('[', 1, true)", "('abc'):find('[')", "('a%b'):find('%', 1, 1)",
      "('abc'):find('b', 1, false)", "('abc'):find('c', 4, true)", "('aaa'):find('aa', 2, true)",
      // arguments: numbers are strings, missing ones fail
      "string.find(12345, 3)", "string.match(3.5, '%.')", "string.find('a')", "string.find()",
      "string.match(nil, 'a')", "string.find({}, 'a')", "string.find('a', 'a', {})",
  });
  // clang-format on
}

TEST_F(PatternTest, CapturesAndBackReferences) {
  // clang-format off
  ExpectSameOutcomes({
      "('abcd'):match('((a)(b))(c)')", "('abcd'):find('((a)(b))(c)')", "('abcd'):match('(a(b(c)))')",
      "('hello'):match('()ll()')", "('hello'):find('()ll()')", "('abc'):match('()')", "('abc'):match('(%w-)')",
      "('abc'):match('(%w-)$')", "('abc'):match('()(a)()')", "('a'):rep(40):match(('(a)'):rep(32))",
      "('a'):rep(40):match(('(a)'):rep(33))", "('a'):rep(40):match(('()'):rep(33))",
      "('a'):find('(a')", "('b'):find('(a')", "('a'):match('a)')", "('a'):find('(()')", "('a'):match(')')",
      "('a'):match('(a))')", "('ab'):match('(a)b)')", "('a'):find('a)')",
      // back-references, also to a position capture and to captures not closed or not there
      "('abcabc'):match('(abc)%1')", "('xyzyx'):find('(.)(.).%2%1')", "('aa'):find('()%1')", "('aa'):find('()a%1')",
      "('aa'):find('(a)%2')", "('a'):find('%0')", "('a'):find('(a%1)')", "('abab'):match('(a)(b)%1%2')",
      "('\"hi\" and \\'x\\''):match('([\"\\'])(.-)%1')", "('aaaa'):match('(a*)%1')", "('abcab'):match('(.+)%1')",
      "('aXa'):match('(a)(.)%1')", "('a'):find('%9')",
  });
  // clang-format on
}

TEST_F(PatternTest, BalancesFrontiersAndMalformedPatterns) {
  // clang-format off
  ExpectSameOutcomes({
      "('f(a(b)c) d'):match('%b()')", "('(('):match('%b()')", "('[x]'):find('%b[]')", "(\"'a'b'\"):match(\"%b''\")",
      "('(a)(b)'):gsub('%b()', '')", "('x(y'):find('%b()')", "('))(('):find('%b)(')", "('{a{b}}'):match('{(%b{})}')",
      "('THE (quick) fox'):gsub('%f[%a]%a+', 'W')", "('hello'):find('%f[%a]')", "('hello'):find('%f[%z]')",
      "('hello'):find('%f[^%a]')", "('hello'):find('%f[%a]', 2)", "('a b'):gsub('%f[%w]', '|')",
      "('a b'):gsub('%f[%W]', '|')", "(''):find('%f[%z]')", "(''):find('%f[^%z]')", "('x'):find('%f[x]x%f[%z]')",
      // malformed patterns
      "('x'):find('%')", "('x'):find('x%')", "('x'):find('[a')", "('x'):find('[')", "('x'):find('[^')",
      "('x'):find('[]')", "('x'):find('[a%')", "('x'):find('[a%]')", "('x'):find('%b')", "('x'):find('%bx')",
      "('x'):find('%fx')", "('x'):find('%f')", "('x'):find('%f[x')", "('x'):match('(')", "('y'):find('x%')",
      "('y'):find('x[')", "('x'):gsub('[', '')", "all(('x'):gmatch('%'))", "('x'):match('%b()%')",
  });
  // clang-format on
}

TEST_F(PatternTest, NestingIsBoundedAsInLua) {
  // clang-format off
  ExpectSameOutcomes({
      "('a'):rep(150):find(('a?'):rep(150))", "('a'):rep(199):find(('a?'):rep(199))",
      "('a'):rep(200):find(('a?'):rep(200))", "('a'):rep(201):find(('a?'):rep(201))",
      "('a'):rep(300):find(('a?'):rep(300))", "('b'):rep(300):find(('a?'):rep(300))",
      "('a'):rep(199):find(('a*'):rep(199))", "('a'):rep(200):find(('a-'):rep(200))",
      "('x'):rep(300):match(('.?'):rep(300))", "('ab'):rep(100):find(('(a)b'):rep(20))",
      "('ab'):rep(150):find(('a?b'):rep(150))", "(('a'):rep(1000) .. 'b'):find('a-b')",
      "('x'):rep(10000):gsub('x', 'yy')", "('x'):rep(10000):find('.-$')",
  });
  // clang-format on
}

TEST_F(PatternTest, GmatchIteratesOverEveryMatch) {
  // clang-format off
  ExpectSameOutcomes({
      "all(('hello world from Lua'):gmatch('%a+'))", "all(('k=v, a=b'):gmatch('(%w+)=(%w+)'))",
      "all(('abc'):gmatch(''))", "all(('abc'):gmatch('x*'))", "all(('baaac'):gmatch('a*'))",
      "all(('^a^a'):gmatch('^a'))", "all(('aaa'):gmatch('^a'))", "all(('abc'):gmatch('()'))",
      "all(('abc'):gmatch('()(.)'))", "all(string.gmatch(12345, '%d'))", "all((''):gmatch(''))",
      "all(('a,b,,c'):gmatch('([^,]*)'))", "all(('one two'):gmatch('%f[%w]%w+'))", "all(('x'):gmatch('$'))",
      "all(('ab'):gmatch('.-'))", "string.gmatch(nil, 'x')", "string.gmatch('x')",
      "(function() local f = ('ab'):gmatch('.') f() f() return f(), f() end)()",
  });
  // clang-format on
}

TEST_F(PatternTest, GsubReplacesWithStringsTablesAndFunctions) {
  // clang-format off
  ExpectSameOutcomes({
      // strings, with the number of replacements and their limit
      "('hello world'):gsub('o', '0')", "('hello world'):gsub('(o)', '[%1]')", "('hello'):gsub('', '-')",
      "('abc'):gsub('%w*', '-')", "('abc'):gsub('b*', '-')", "('hello world'):gsub('%w+', '%0 %0', 1)",
      "('abc'):gsub('%w', 'x', 0)", "('abc'):gsub('%w', 'x', -1)", "('abc'):gsub('%w', 'x', 1.5)",
      "('abc'):gsub('%w', 'x', '2')", "('abc'):gsub('%w', '%%')", "('abc'):gsub('%w', '%')",
      "('abc'):gsub('%w', '%x')", "('abc'):gsub('%w', '%2')", "('abc'):gsub('(%w)', '%2')",
      "('abc'):gsub('%w', '%1')", "('abc'):gsub('()', '%1')", "('abc'):gsub('(b)()', '%2%1')",
      "('abc'):gsub('b', 5)", "('abc'):gsub('b', 1.5)", "('a.b'):gsub('%.', '%%.')",
      // anchored, empty subjects
      "('aaa'):gsub('^a', 'b')", "('aaa'):gsub('^a*', 'b')", "('aaa'):gsub('^', '>')", "(''):gsub('', 'x')",
      "(''):gsub('^$', 'x')", "('abc'):gsub('$', '!')", "('abc'):gsub('^x', '!')",
      // tables: false and nil keep the match; a metatable's __index is asked
      "('$name is $age'):gsub('%$(%w+)', { name = 'Ann', age = 7 })", "('a b c'):gsub('%w', { a = '1', b = false })",
      "('a b'):gsub('%w', { a = {} })", "('a b'):gsub('%w', { a = true })",
      "('a b'):gsub('%w', setmetatable({}, { __index = function(t, k) return k:upper() end }))",
      "('abc'):gsub('()', { [1] = 'x', [3] = 'y' })", "('ab'):gsub('(a)(b)', { a = 'first capture' })",
      // functions: called with the captures; false and nil keep the match
      "('hello world'):gsub('%w+', function(w) return w:upper() end)",
      "('hello world'):gsub('(%w)(%w*)', function(a, b) return b .. a end)",
      "('a b c'):gsub('%w', function(w) if w == 'b' then return nil end return false end)",
      "('a b'):gsub('%w', function(w) return 42 end)", "('a b'):gsub('%w', function(w) return print end)",
      "('a b'):gsub('%w', function() end)", "('ab'):gsub('()', function(p) return '<' .. p .. '>' end)",
      "('a b'):gsub('%w', function(w) error('boom ' .. w) end)",
      "('x,y'):gsub('%w', function(w) return (('[' .. w .. ']'):gsub('%p', '|')) end)",
      // arguments
      "('abc'):gsub('b')", "('abc'):gsub('b', true)", "('abc'):gsub('b', 'x', 'y')", "('abc'):gsub('b', true, 'y')", "string.gsub()",
      "string.gsub(123, 2, 0)", "('abc'):gsub('[', true)",
  });
  // clang-format on
}

TEST_F(PatternTest, CommonPatternsOnSubjectsOfEveryKind) {
  // clang-format off
  const char* const patterns[] = {
      "",          "a",          "a*",        "a-",        "a+",         "a?",       "^a",        "a$",
      "^$",        ".",          ".-",        "(.)",       "()",         "(a*(.)%w(%s*))", "%s*(%S+)%s*", "(%w+)=(%w+)",
      "%b()",      "%f[%w]%w+",  "%f[%W]",    "[%a_][%w_]*", "[^%s]+",    "(.)%1",    "(%a+)%s+%1", "%d+%.?%d*",
      "x*$",       "[]%-]",      "%(.-%)",    "^(%s*)(.-)(%s*)$", "(a)(b)?", "[a-c]+",   "%p",       "%u%l+",
  };
  const char* const subjects[] = {
      "",     "a",        "aaa",     "b",        "banana",        "  two words  ", "x=1, y=22", "f(a(b)c) [d]",
      "aXa",  "the the",  "3.14 15", "-]-",      "\t\n\0\255", "THE (quick) fox", "ab",      "a=b=c",
  };
  // clang-format on
  for (const char* subject : subjects) {
    for (const char* pattern : patterns) ExpectSameOutcomes(subject, pattern);
  }
}

// Random strings of the pattern language's own characters: whatever they mean,
// both libraries agree on it, errors included.
TEST_F(PatternTest, RandomPatternsOnRandomSubjects) {
  std::mt19937 random(13);
  const auto randomText = [&random](const std::string& alphabet, int maxLength) {
    std::string text(std::uniform_int_distribution<int>(0, maxLength)(random), ' ');
    for (char& c : text) c = alphabet[std::uniform_int_distribution<size_t>(0, alphabet.size() - 1)(random)];
    return text;
  };
  for (int i = 0; i < 3000; ++i) {
    const std::string subject = randomText("ab()[] ", 8);
    ExpectSameOutcomes(subject, randomText("ab()%.[]^$*+-?1fzs", 8));
  }
}

// A match that never ends in Lua's own library fails here once the scripts' time
// is up, however it is called and even when the script catches errors.
TEST(PatternLimitsTest, MatchesThatWouldNotEndRunOutOfTime) {
  const lua_test::FastScriptClock clock;
  const char* const subjects =
      "local s, p = ('a'):rep(40), ('a*'):rep(10) .. 'b' "
      "local open = ('('):rep(200000) "
      "local text = ('a'):rep(3000) ";
  const char* const calls[] = {
      "string.find(s, p)",
      "s:match(p)",
      "s:gsub(p, '')",
      "for m in s:gmatch(p) do end",
      "pcall(string.find, s, p) pcall(string.find, s, p)",
      "xpcall(string.find, function() while true do end end, s, p)",
      "open:find('%b()')",
      "text:find('(.-)(.-)%2%1b')",
  };
  State state(lua::OpenReaderLibraries);
  for (const char* call : calls) {
    EXPECT_EQ(FailureMessageOf([&] { state.DoString(std::string(subjects) + call); }), "script took too long") << call;
    state.DoString("assert(('abc'):find('b') == 2)");  // the next run has its own time
  }
}

}  // namespace
