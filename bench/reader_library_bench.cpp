// The pattern functions of the reader interpreters (which count their steps
// against the script time limit) against Lua's own, on a few common uses. Each
// iteration runs the case's loop of Lua code once; both interpreters have the
// same allocator and count hook, so the difference is the matcher's.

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
};

void BM_Pattern(benchmark::State& state, const Case& c, bool ours) {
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
    benchmark::RegisterBenchmark((std::string(c.name) + "/ours").c_str(), BM_Pattern, c, true);
    benchmark::RegisterBenchmark((std::string(c.name) + "/lua").c_str(), BM_Pattern, c, false);
  }
  return true;
}();

}  // namespace
