// The library functions of the reader interpreters against Lua's own, on a few
// common uses: the pattern functions (which count their steps against the script
// time limit), sort, insert and remove (which count their comparisons and moves),
// and the base, string and table functions that look at the script clock before
// each call. Each iteration runs the case's loop of Lua code once; both
// interpreters have the same allocator and count hook, so the difference is the
// libraries'.

#include "lib/lua/sandbox.h"
#include "lib/lua/state.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Text of 1,000 short lines such as a data file holds.
const char kText[] = R"(
  local lines = {}
  for i = 1, 1000 do
    lines[i] = ('  key_%d = %d.%d  -- entry number %d of the table'):format(i, i * 7, i % 10, i)
  end
  text = table.concat(lines, '\n')
  line = lines[500]
)";

struct Case {
  const char* name;
  // The body of the loop that runs once per iteration.
  const char* body;
};

const Case kCases[] = {
    {"find_plain", "for i = 1, 20 do text:find('number 999 of', 1, true) end"},
    {"find_pattern", "for i = 1, 20 do text:find('key_999%s*=%s*%d+') end"},
    {"match_trim", "for i = 1, 2000 do line:match('^%s*(.-)%s*$') end"},
    {"match_key_value", "for i = 1, 2000 do line:match('(%w+)%s*=%s*([%d%.]+)') end"},
    {"gmatch_words", "for word in text:gmatch('%a+') do end"},
    {"gsub_spaces", "text:gsub('%s+', ' ')"},
    {"gsub_function", "text:gsub('%d+', function(d) return d end)"},
    {"sort_numbers", "local t = {} for i = 1, 1000 do t[i] = (i * 7919) % 1000 end table.sort(t)"},
    {"sort_with_function",
     "local t = {} for i = 1, 1000 do t[i] = (i * 7919) % 1000 end table.sort(t, function(a, b) return a > b end)"},
    {"insert_remove_last",
     "local t = {} for i = 1, 1000 do table.insert(t, i) end for i = 1, 1000 do table.remove(t) end"},
    {"insert_first", "local t = {} for i = 1, 200 do table.insert(t, 1, i) end"},
    {"string_calls", "for i = 1, 1000 do local s = ('%d'):format(i):sub(1, 2):upper():rep(2) end"},
    {"base_calls", "for i = 1, 1000 do local a, b, c = type(i), tostring(i), select('#', i, i) end"},
};

void BM_Library(benchmark::State& state, const Case& c, bool ours) {
  lua::State lua(ours ? lua::OpenReaderLibraries : nullptr);
  lua.DoString(kText);
  lua.DoString(std::string("function run() ") + c.body + " end");
  for (auto _ : state) {
    lua.GetGlobal("run");
    lua.Call(0, 0);
  }
}

const bool s_registered = [] {
  for (const Case& c : kCases) {
    benchmark::RegisterBenchmark((std::string(c.name) + "/ours").c_str(), BM_Library, c, true);
    benchmark::RegisterBenchmark((std::string(c.name) + "/lua").c_str(), BM_Library, c, false);
  }
  return true;
}();

}  // namespace
