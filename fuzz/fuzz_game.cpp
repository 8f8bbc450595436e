/*
 * Builds the throwaway game folder that the file-based targets work in and hands its path between
 * setup and cleanup through one function-local static. The first EnterGameCopy call fills the
 * folder, registers its removal and makes it current, so WriteFile's relative paths land inside it
 * only after that call.
 */
#include "fuzz_game.h"

#include "lib/lua/state.h"
#include "lib/util/message_box.h"

#include <boost/filesystem.hpp>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace fuzz {
namespace {

namespace fs = boost::filesystem;

fs::path& CopyDir() {
  static fs::path dir;
  return dir;
}

void RemoveCopy() {
  boost::system::error_code ignored;
  // Steps out of the folder first, since some platforms refuse to remove the current directory.
  fs::current_path(fs::temp_directory_path(), ignored);
  fs::remove_all(CopyDir(), ignored);
}

void CopyTree(const fs::path& from, const fs::path& to) {
  fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

}  // namespace

void EnterGameCopy() {
  if (!CopyDir().empty()) return;
  CopyDir() = fs::temp_directory_path() / fs::unique_path("vandrelle-fuzz-%%%%-%%%%-%%%%");
  fs::create_directories(CopyDir());
  // CopyDir's static already exists here, so it is destroyed only after RemoveCopy has run.
  std::atexit(RemoveCopy);
  CopyTree(VANDRELLE_GAME_DIR, CopyDir());
  // Copied second, so a generated file replaces a sample file of the same name.
  if (fs::exists(VANDRELLE_GENERATED_GAME_DIR)) CopyTree(VANDRELLE_GENERATED_GAME_DIR, CopyDir());
  fs::current_path(CopyDir());
  message_box::SetPresenter([](const message_box::Request&) { return message_box::Answer(); });
  lua::SetScriptClock([] {
    static std::chrono::steady_clock::time_point now;
    return now += std::chrono::milliseconds(10);
  });
}

void WriteFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
  const fs::path parent = fs::path(path).parent_path();
  if (!parent.empty()) fs::create_directories(parent);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace fuzz
