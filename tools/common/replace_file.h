#pragma once
// For the build's file generators: writes a whole file so that a reader never sees
// half of it.

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <system_error>

namespace tools {

// Creates the parent folders of target, writes bytes to a file beside it and
// renames that over target once it is written and closed. On failure prints
// "<tool>: ..." to the error stream, removes the file beside target and returns
// false; target stays as it was.
inline bool ReplaceFile(const std::filesystem::path& target, const std::string& bytes, const char* tool) {
  const std::filesystem::path temporary = target.string() + ".part";
  std::error_code error;
  if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), error);
  {
    std::ofstream out(temporary, std::ios::binary);
    out << bytes;
    out.close();
    if (!out) {
      std::cerr << tool << ": cannot write " << temporary << "\n";
      std::filesystem::remove(temporary, error);
      return false;
    }
  }
  std::filesystem::rename(temporary, target, error);
  if (error) {
    std::cerr << tool << ": cannot rename " << temporary << " to " << target << ": " << error.message() << "\n";
    std::filesystem::remove(temporary, error);
    return false;
  }
  return true;
}

}  // namespace tools
