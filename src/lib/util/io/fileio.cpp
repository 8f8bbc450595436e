#include "lib/util/io/fileio.h"

#include "lib/core/exception.h"

#include <boost/filesystem/operations.hpp>
#include <boost/locale/encoding_utf.hpp>

#include <stdexcept>

namespace fs = boost::filesystem;

namespace io {
namespace {

// File names and modes must convert to the wide form that a wide-character file
// API takes; this platform's API takes the UTF-8 bytes directly.
void RequireUtf8(const char* text) {
  try {
    boost::locale::conv::utf_to_utf<wchar_t>(text, boost::locale::conv::stop);
  } catch (const boost::locale::conv::conversion_error&) {
    throw std::range_error("bad conversion");
  }
}

void RequireExistingDir(const std::string& dir) {
  boost::system::error_code error;
  fs::file_status status = fs::status(dir, error);
  if (error || !fs::exists(status)) {
    BOOST_THROW_EXCEPTION(FileNotFoundException() << error_infos::io::FileName(dir));
  }
}

bool HasExtension(const fs::path& file, const std::string& extension) {
  return extension.empty() || file.extension().string() == extension;
}

}  // namespace

std::string ReadToEnd(const std::string& fileName) {
  FILE* file = FOpen(fileName.c_str(), "r");
  if (file == nullptr) BOOST_THROW_EXCEPTION(OpenException() << error_infos::io::FileName(fileName));
  std::string content;
  char buffer[65536];
  size_t count;
  while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) content.append(buffer, count);
  bool failed = std::ferror(file) != 0;  // e.g. a folder, which opens but cannot be read
  std::fclose(file);
  if (failed) BOOST_THROW_EXCEPTION(OpenException() << error_infos::io::FileName(fileName));
  return content;
}

std::vector<fs::path> GetFilesFromDir(const std::string& dir, bool recursive, const std::string& extension) {
  RequireExistingDir(dir);
  std::vector<fs::path> files;
  auto take = [&](const fs::directory_entry& entry) {
    if (!fs::is_directory(entry.status()) && HasExtension(entry.path(), extension)) files.push_back(entry.path());
  };
  if (recursive) {
    for (fs::recursive_directory_iterator it(dir), end; it != end; ++it) take(*it);
  } else {
    for (fs::directory_iterator it(dir), end; it != end; ++it) take(*it);
  }
  return files;
}

std::vector<std::string> GetFileNamesFromDir(std::string dir, bool recursive, const std::string& extension,
                                             bool fullPath) {
  VANDRELLE_ASSERT(!dir.empty());
  if (dir.back() != '/') dir += '/';
  std::vector<std::string> names;
  for (const fs::path& file : GetFilesFromDir(dir, recursive, extension)) {
    names.push_back(fullPath ? file.string() : file.string().substr(dir.size()));
  }
  return names;
}

std::vector<std::string> GetSubDirs(const std::string& dir) {
  RequireExistingDir(dir);
  const fs::path dirPath(dir);
  const long elements = std::distance(dirPath.begin(), dirPath.end());
  std::vector<std::string> subDirs;
  for (fs::directory_iterator it(dirPath), end; it != end; ++it) {
    if (!fs::is_directory(it->status())) continue;
    const fs::path& entry = it->path();
    fs::path::iterator part = entry.begin();
    std::advance(part, elements - 1);
    fs::path joined;
    for (; part != entry.end(); ++part) joined /= *part;
    subDirs.push_back(joined.string());
  }
  return subDirs;
}

void CreateParentDirectories(const std::string& filePath) {
  fs::path parent = fs::path(filePath).parent_path();
  if (!parent.empty()) fs::create_directories(parent);
}

std::uint64_t GetDirSize(const std::string& dir) {
  std::uint64_t size = 0;
  for (fs::recursive_directory_iterator it(dir), end; it != end; ++it) {
    if (!fs::is_directory(it->status())) size += fs::file_size(it->path());
  }
  return size;
}

fs::path AppendToStem(const fs::path& file, const std::string& suffix) {
  return file.parent_path() / (file.stem().string() + suffix + file.extension().string());
}

FILE* FOpen(const char* fileName, const char* mode) {
  RequireUtf8(fileName);
  RequireUtf8(mode);
  return std::fopen(fileName, mode);
}

FILE* FReopen(const char* fileName, const char* mode, FILE* stream) {
  if (fileName != nullptr) RequireUtf8(fileName);
  RequireUtf8(mode);
  return std::freopen(fileName, mode, stream);
}

}  // namespace io
