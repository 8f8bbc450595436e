/*
 * Opens and reads files, lists folders and derives paths from others. An open for reading goes
 * through OpenForReading, which takes regular files only, while other modes go straight to
 * std::fopen. ReadToEnd and ReadBytes share ReadAll, which opens with OpenFile and draws the bytes
 * through a SizedReader, bounded by the size measured when the reader was made. The opening
 * helpers pass the cause of a failure up in errno, so cleanup on the way saves and restores it.
 */
#include "lib/util/io/fileio.h"

#include "lib/core/exception.h"

#include <boost/filesystem/operations.hpp>
#include <boost/locale/encoding_utf.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace fs = boost::filesystem;

namespace io {
namespace {

// File names and modes must convert to the wide form that a wide-character file
// API takes; this platform's API takes the UTF-8 bytes directly.
void RequireUtf8(const char* text) {
  try {
    // The converted text is dropped; the call is made for stop, which throws at a malformed
    // sequence where the default method would skip it.
    boost::locale::conv::utf_to_utf<wchar_t>(text, boost::locale::conv::stop);
  } catch (const boost::locale::conv::conversion_error&) {
    throw std::range_error("bad conversion");
  }
}

void RequireExistingDir(const std::string& dir) {
  // The status follows links, so a dangling link counts as missing; the error_code form keeps
  // filesystem_error from escaping here.
  boost::system::error_code error;
  fs::file_status status = fs::status(dir, error);
  if (error || !fs::exists(status)) {
    BOOST_THROW_EXCEPTION(FileNotFoundException() << error_infos::io::FileName(dir));
  }
}

// Goes by the first letter: "r", "rb" and "r+" read, while "w+" and "a+" do not count.
bool IsReadingMode(const char* mode) { return mode[0] == 'r'; }

// What opening a file for reading found.
struct ReadOpening {
  int fd = -1;
  bool notRegular = false;
};

// The file descriptor of a regular file opened for reading (and writing with "+")
// without waiting for a writer, then made blocking again; -1 with errno set when
// the file does not open or is not a regular file (notRegular).
ReadOpening OpenForReading(const char* fileName, const char* mode) {
  ReadOpening opening;
  const int access = std::strchr(mode, '+') != nullptr ? O_RDWR : O_RDONLY;
  // The type is checked on the descriptor afterwards, not on the name before, so the file checked
  // is the file read. O_NOCTTY keeps a terminal from becoming the controlling one.
  const int fd = ::open(fileName, access | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return opening;
  struct stat status;
  const bool measured = ::fstat(fd, &status) == 0;
  opening.notRegular = measured && !S_ISREG(status.st_mode);
  // A failed fstat, a file that is not regular and a failed fcntl all end as -1, so one branch
  // cleans up.
  const int flags = measured && !opening.notRegular ? ::fcntl(fd, F_GETFL) : -1;
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    // For a file that is not regular no call has failed, so errno would be stale; EINVAL stands
    // in.
    const int error = opening.notRegular ? EINVAL : errno;
    ::close(fd);
    errno = error;
    return opening;
  }
  opening.fd = fd;
  return opening;
}

// std::fopen with the rule for reading modes.
std::FILE* Open(const char* fileName, const char* mode, bool* notRegular) {
  *notRegular = false;
  if (!IsReadingMode(mode)) return std::fopen(fileName, mode);
  const ReadOpening opening = OpenForReading(fileName, mode);
  *notRegular = opening.notRegular;
  if (opening.fd < 0) return nullptr;
  std::FILE* file = ::fdopen(opening.fd, mode);
  // fdopen takes over the descriptor only on success.
  if (file == nullptr) {
    const int error = errno;
    ::close(opening.fd);
    errno = error;
  }
  return file;
}

// The whole file appended to out, or false with the reason (when given).
template <class Bytes>
bool ReadAll(const std::string& fileName, Bytes* out, std::string* reason) {
  const File file = OpenFile(fileName, "rb", reason);
  if (!file) return false;
  SizedReader reader(file.get());
  char buffer[65536];
  // A file of 100000 bytes comes as 65536, then 34464, then 0.
  std::size_t count;
  while ((count = reader.Read(buffer, sizeof buffer)) > 0) out->insert(out->end(), buffer, buffer + count);
  // A count of 0 means the end or a failure; only Error tells them apart. After a failure, out
  // keeps what was read before it.
  if (reader.Error().empty()) return true;
  if (reason != nullptr) *reason = reader.Error();
  return false;
}

// The extension includes its dot and case matters: ".gz" takes "a.tar.gz" but not "a.GZ".
bool HasExtension(const fs::path& file, const std::string& extension) {
  return extension.empty() || file.extension().string() == extension;
}

}  // namespace

std::string ReadToEnd(const std::string& fileName) {
  std::string content;
  std::string reason;
  if (!ReadAll(fileName, &content, &reason)) {
    BOOST_THROW_EXCEPTION(OpenException() << error_infos::ErrorMessage(reason) << error_infos::io::FileName(fileName));
  }
  return content;
}

bool ReadBytes(const std::string& fileName, std::vector<unsigned char>* bytes, std::string* reason) {
  return ReadAll(fileName, bytes, reason);
}

// The order is the file system's, so a caller that needs a fixed one must sort.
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
  // The slash makes dir.size() the length to cut: "data" becomes "data/", 5 characters, and
  // "data/a/b.txt" gives "a/b.txt".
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
    // Keeps dir's own last part in the result: for "a/b" (2 elements) the entry "a/b/c" gives
    // "b/c".
    std::advance(part, elements - 1);
    fs::path joined;
    for (; part != entry.end(); ++part) joined /= *part;
    subDirs.push_back(joined.string());
  }
  return subDirs;
}

void CreateParentDirectories(const std::string& filePath) {
  fs::path parent = fs::path(filePath).parent_path();
  // A bare file name has an empty parent and needs no folder.
  if (!parent.empty()) fs::create_directories(parent);
}

std::uint64_t GetDirSize(const std::string& dir) {
  std::uint64_t size = 0;
  for (fs::recursive_directory_iterator it(dir), end; it != end; ++it) {
    if (!fs::is_directory(it->status())) size += fs::file_size(it->path());
  }
  return size;
}

// With "_n", "a/b.png" becomes "a/b_n.png"; only the last extension counts, so "b.tar.gz" becomes
// "b.tar_n.gz".
fs::path AppendToStem(const fs::path& file, const std::string& suffix) {
  return file.parent_path() / (file.stem().string() + suffix + file.extension().string());
}

SizedReader::SizedReader(std::FILE* file) : m_file(file) {
  struct stat status;
  if (::fstat(::fileno(file), &status) != 0) {
    Stop(std::strerror(errno));
  } else {
    // Counted from the file's start whatever the stream's position, so the stream should be fresh.
    // A negative size would wrap to a huge one without the clamp.
    m_left = static_cast<std::uint64_t>(std::max<off_t>(status.st_size, 0));
  }
}

std::size_t SizedReader::Read(void* buffer, std::size_t count) {
  if (!m_error.empty() || count == 0) return 0;
  // A file that reports size 0 yet holds bytes, as many under /proc do, also ends here with
  // kFileGrows.
  if (m_left == 0) {
    // The one byte more: there should be none.
    if (std::fgetc(m_file) != EOF) Stop(kFileGrows);
    if (std::ferror(m_file) != 0) Stop(std::strerror(errno));
    return 0;
  }
  const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(count, m_left));
  const std::size_t got = std::fread(buffer, 1, wanted, m_file);
  m_left -= got;
  // A short read alone sets no error: a file cut since it was measured just gives fewer bytes.
  if (got < wanted && std::ferror(m_file) != 0) Stop(std::strerror(errno));
  return got;
}

void SizedReader::Stop(std::string reason) {
  // The first reason stays, and Read then returns 0 for good.
  if (m_error.empty()) m_error = std::move(reason);
}

File OpenFile(const std::string& fileName, const char* mode, std::string* reason) {
  File file;
  std::string why;
  try {
    RequireUtf8(fileName.c_str());
    RequireUtf8(mode);
    bool notRegular = false;
    file.reset(Open(fileName.c_str(), mode, &notRegular));
    if (!file) why = notRegular ? kNotRegularFile : std::strerror(errno);
  } catch (const std::range_error&) {
    why = "the name is not valid UTF-8";
  }
  if (!file && reason != nullptr) *reason = why;
  return file;
}

// Unlike OpenFile, lets the std::range_error for a malformed name or mode pass to the caller, who
// learns other failures from errno.
FILE* FOpen(const char* fileName, const char* mode) {
  RequireUtf8(fileName);
  RequireUtf8(mode);
  bool notRegular = false;
  return Open(fileName, mode, &notRegular);
}

// The reopened stream reads the very file that was checked, through its
// descriptor's name.
FILE* FReopen(const char* fileName, const char* mode, FILE* stream) {
  if (fileName != nullptr) RequireUtf8(fileName);
  RequireUtf8(mode);
  // A null name asks freopen to change the mode of the stream's own file, so there is nothing to
  // check.
  if (fileName == nullptr || !IsReadingMode(mode)) return std::freopen(fileName, mode, stream);
  const ReadOpening opening = OpenForReading(fileName, mode);
  if (opening.fd < 0) {
    const int error = errno;
    // std::freopen closes the old stream even when it fails; doing so here gives callers one rule.
    std::fclose(stream);
    errno = error;
    return nullptr;
  }
  // The descriptor must stay open until this returns, since its name under /proc goes with it.
  std::FILE* file = std::freopen(("/proc/self/fd/" + std::to_string(opening.fd)).c_str(), mode, stream);
  const int error = errno;
  ::close(opening.fd);
  errno = error;
  return file;
}

}  // namespace io
