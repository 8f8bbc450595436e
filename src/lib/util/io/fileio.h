#pragma once
// File and directory helpers.
//
// File names are UTF-8 strings with "/" as separator, relative to the working
// directory (the game's folder). Every file of the system is opened through
// io::FOpen (or io::OpenFile), so UTF-8 names work on every platform and only
// regular files are read. Listings come in the order the platform's directory
// walk yields them; nothing here sorts.

#include <boost/filesystem/path.hpp>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace io {

// The whole content of the file, read as text. Raises io::OpenException tagged
// with the file name and the reason of ReadBytes as its message when the file
// cannot be opened or read.
std::string ReadToEnd(const std::string& fileName);

// The whole content of the file through OpenFile and a SizedReader, or false with
// reason (when given) saying why: OpenFile's reason or the SizedReader's.
bool ReadBytes(const std::string& fileName, std::vector<unsigned char>* bytes, std::string* reason = nullptr);

// The full path of every file below dir: its direct entries, or every level when
// recursive. Folders are skipped; a non-empty extension (dot included, e.g. ".mdl")
// keeps only files whose extension is exactly that, case-sensitive. Raises
// io::FileNotFoundException tagged with dir when dir does not exist; errors of the
// walk itself surface as boost::filesystem::filesystem_error.
std::vector<boost::filesystem::path> GetFilesFromDir(const std::string& dir, bool recursive,
                                                     const std::string& extension);

// GetFilesFromDir over dir with a "/" appended when missing, as strings: the whole
// path with fullPath, otherwise the name relative to dir. dir must not be empty.
std::vector<std::string> GetFileNamesFromDir(std::string dir, bool recursive, const std::string& extension,
                                             bool fullPath);

// The folders directly inside dir. For a dir ending in "/" these are bare names;
// without it each is prefixed with the last element of dir and a separator.
// Raises io::FileNotFoundException tagged with dir when dir does not exist.
std::vector<std::string> GetSubDirs(const std::string& dir);

// Creates the folder that will hold filePath and every missing folder above it;
// a failure raises boost::filesystem::filesystem_error.
void CreateParentDirectories(const std::string& filePath);

// The sum of the sizes of every entry below dir, at every level, that is not a folder.
std::uint64_t GetDirSize(const std::string& dir);

// file with suffix inserted between its stem and its extension, in the same folder:
// "x/y.z.tga" + "_s" gives "x/y.z_s.tga".
boost::filesystem::path AppendToStem(const boost::filesystem::path& file, const std::string& suffix);

// Opening files. Reading is only from regular files: in a reading mode ("r",
// "rb", "r+", ...) the file is opened without waiting (a FIFO would wait for a
// writer) and anything that is not a regular file (a folder, a FIFO, a device, a
// socket) is refused at once, before a byte is read. Writing modes open as
// std::fopen does.

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// The file open in mode, or null when it does not open; reason (when given) then
// says why: "not a regular file", the system's error text, or "the name is not
// valid UTF-8". Reports put the file's name in front: "<file>: <reason>".
File OpenFile(const std::string& fileName, const char* mode, std::string* reason = nullptr);
inline constexpr char kNotRegularFile[] = "not a regular file";

// Reads an open file no further than the size that fstat reports for it when the
// reader is made, plus one byte to see whether the file ends there. A file that
// yields more than it reports (one that grows while it is read, or a file of the
// system that reports no size and never ends) stops the reading with the reason
// kFileGrows instead of being read without end; a file that yields less simply
// ends early.
class SizedReader {
 public:
  explicit SizedReader(std::FILE* file);

  // Up to count bytes into buffer; 0 at the end of the file and once reading has
  // stopped for a reason.
  std::size_t Read(void* buffer, std::size_t count);
  // Empty while reading goes well, else why it stopped: kFileGrows, or the
  // system's reason of a failed read (or of a size that cannot be found).
  const std::string& Error() const { return m_error; }

 private:
  void Stop(std::string reason);

  std::FILE* m_file;
  std::uint64_t m_left = 0;
  std::string m_error;
};
inline constexpr char kFileGrows[] = "the file grows while it is read";

// std::fopen and std::freopen for UTF-8 names, with the rule above for reading
// modes: a file that is not regular gives null with errno EINVAL (OpenFile names
// the reason). A name or mode that is not valid UTF-8 raises
// std::range_error("bad conversion"); a file that cannot be opened gives null, as
// the standard functions do. FReopen passes a null name through (changing the
// mode of stream).
FILE* FOpen(const char* fileName, const char* mode);
FILE* FReopen(const char* fileName, const char* mode, FILE* stream);

}  // namespace io
