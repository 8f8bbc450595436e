// Writing and reading a data file of 100,000 table entries through the game's
// serialisation script: 10,000 records of numbers, strings and nested tables.
//
// Runs in the sample game folder (for "res/scripts/serialize.lua") and writes its
// file to the system's temporary folder.

#include "lib/lua/loader.h"
#include "lib/lua/value.h"

#include <benchmark/benchmark.h>
#include <boost/filesystem/operations.hpp>

#include <string>

namespace {

const int kRecords = 10000;
const int kEntriesPerRecord = 10;  // the record's own entry and the nine inside it

lua::Table MakeTable() {
  lua::Table table;
  for (int i = 1; i <= kRecords; ++i) {
    lua::Table& record = table.Put("vehicle_" + std::to_string(i), lua::Table());
    record.Put("id", i);
    record.Put("name", "Vehicle number " + std::to_string(i));
    record.Put("speed", i * 0.37);
    lua::Table& position = record.Put("position", lua::Table());
    position.Put(1, i / 3.0);
    position.Put(2, -i * 1e-3);
    position.Put(3, 1e5 + i);
    record.Put("tags", lua::Table()).Put(1, i % 2 == 0 ? "city" : "regional");
  }
  return table;
}

// Where the file goes, and the working directory the scripts need.
struct Setup {
  Setup() : table(MakeTable()) {
    fileName = (boost::filesystem::temp_directory_path() / boost::filesystem::unique_path("lua-table-bench-%%%%.lua"))
                   .string();
    boost::filesystem::current_path(VANDRELLE_GAME_DIR);
  }
  ~Setup() {
    boost::system::error_code ignored;
    boost::filesystem::remove(fileName, ignored);
  }

  lua::Table table;
  std::string fileName;
};

Setup& TheSetup() {
  static Setup setup;
  return setup;
}

void BM_WriteTable(benchmark::State& state) {
  Setup& setup = TheSetup();
  for (auto _ : state) lua::SerializeToFile(setup.fileName.c_str(), setup.table);
  state.SetItemsProcessed(state.iterations() * kRecords * kEntriesPerRecord);
  state.counters["file_bytes"] = static_cast<double>(boost::filesystem::file_size(setup.fileName));
}
BENCHMARK(BM_WriteTable)->Unit(benchmark::kMillisecond);

void BM_ReadTable(benchmark::State& state) {
  Setup& setup = TheSetup();
  lua::SerializeToFile(setup.fileName.c_str(), setup.table);
  lua::Table read;
  for (auto _ : state) {
    read = lua::DeserializeFile(setup.fileName.c_str());
    benchmark::DoNotOptimize(read);
  }
  if (read != setup.table) state.SkipWithError("the table read back differs");
  state.SetItemsProcessed(state.iterations() * kRecords * kEntriesPerRecord);
}
BENCHMARK(BM_ReadTable)->Unit(benchmark::kMillisecond);

}  // namespace
