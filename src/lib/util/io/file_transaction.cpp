#include "lib/util/io/file_transaction.h"

#include "lib/core/assert.h"
#include "lib/core/exception.h"
#include "lib/util/io/fileio.h"
#include "lib/util/utf8_util.h"

#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <iterator>
#include <set>
#include <utility>

namespace io {
namespace {

const char kJournalHeader[] = "vandrelle file transaction 1";
const char kJournalEnd[] = "end";

// What the journal says has happened: nothing replaced yet (temporaries being
// written), the renames begun, every target replaced (the kept-aside files to be
// removed), or the renames being undone.
enum class State { PREPARE, COMMIT, DONE, UNDO };

const char* const kStateNames[] = {"prepare", "commit", "done", "undo"};

const char* StateName(State state) { return kStateNames[static_cast<int>(state)]; }

struct Entry {
  std::string temporary;
  std::string keptAside;
  std::string target;
  bool hadOld = false;  // whether the target existed when the commit began
};

struct Journal {
  State state = State::PREPARE;
  std::vector<Entry> entries;
};

[[noreturn]] void Fail(const std::string& fileName, const std::string& message) {
  BOOST_THROW_EXCEPTION(IOException() << error_infos::ErrorMessage(message) << error_infos::io::FileName(fileName));
}

std::string SystemError() { return std::strerror(errno); }

std::string MessageOf(const IOException& e) {
  const std::string* message = boost::get_error_info<error_infos::ErrorMessage>(e);
  return message != nullptr ? *message : std::string();
}

FileTransaction::Operations& CurrentOperations() {
  static FileTransaction::Operations operations;
  return operations;
}

int Rename(const std::string& from, const std::string& to) {
  const auto& rename = CurrentOperations().rename;
  return rename ? rename(from, to) : ::rename(from.c_str(), to.c_str());
}

int Link(const std::string& existing, const std::string& link) {
  const auto& operation = CurrentOperations().link;
  return operation ? operation(existing, link) : ::link(existing.c_str(), link.c_str());
}

// Whether anything (a link too) is at path.
bool Exists(const std::string& path) {
  struct stat status;
  return ::lstat(path.c_str(), &status) == 0;
}

// Removes the file at path; false (errno set) when it is there and stays.
bool Remove(const std::string& path) { return ::unlink(path.c_str()) == 0 || errno == ENOENT; }

// Whether both paths are links to one file.
bool SameFile(const std::string& a, const std::string& b) {
  struct stat first, second;
  return ::lstat(a.c_str(), &first) == 0 && ::lstat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

bool IsFolder(const std::string& path) {
  struct stat status;
  return ::lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

std::string FolderOf(const std::string& path) {
  const std::string folder = boost::filesystem::path(path).parent_path().string();
  return folder.empty() ? "." : folder;
}

// A hidden name beside target: "<folder>/.<file name><suffix>".
std::string HiddenBeside(const std::string& target, const std::string& suffix) {
  const boost::filesystem::path path(target);
  return (path.parent_path() / ("." + path.filename().string() + suffix)).generic_string();
}

// Writes the folder's entries to disk, so that renames in it survive a stop of the
// machine. Some file systems cannot flush a folder; they lose no more than the
// flush would have kept.
void FlushFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

void FlushFolders(const std::vector<Entry>& entries) {
  std::set<std::string> folders;
  for (const Entry& entry : entries) folders.insert(FolderOf(entry.target));
  for (const std::string& folder : folders) FlushFolder(folder);
}

// Flushes the stream to disk and closes it; false (errno set) when anything
// written did not reach the file.
bool FlushAndClose(std::FILE* file) {
  errno = 0;
  const bool flushed = std::fflush(file) == 0 && std::ferror(file) == 0 && ::fsync(::fileno(file)) == 0;
  const int error = errno != 0 ? errno : EIO;
  const bool closed = std::fclose(file) == 0;
  if (!flushed) errno = error;  // the first failure names the cause
  return flushed && closed;
}

// --- the journal ---------------------------------------------------------------------

void AppendString(std::string& out, const std::string& text) { out += std::to_string(text.size()) + ":" + text + "\n"; }

std::string FormatJournal(const Journal& journal) {
  std::string out = std::string(kJournalHeader) + "\n" + StateName(journal.state) + "\n" +
                    std::to_string(journal.entries.size()) + "\n";
  for (const Entry& entry : journal.entries) {
    out += journal.state == State::PREPARE ? "0\n" : (entry.hadOld ? "1\n" : "0\n");
    AppendString(out, entry.temporary);
    AppendString(out, entry.keptAside);
    AppendString(out, entry.target);
  }
  return out + kJournalEnd + "\n";
}

// Reads the journal's text; false when it is not one this program writes.
class JournalParser {
 public:
  explicit JournalParser(const std::string& text) : m_text(text) {}

  bool Parse(Journal& journal) {
    std::string line;
    if (!Line(line) || line != kJournalHeader || !Line(line)) return false;
    const auto* name = std::find(std::begin(kStateNames), std::end(kStateNames), line);
    if (name == std::end(kStateNames)) return false;
    journal.state = static_cast<State>(name - std::begin(kStateNames));
    std::size_t count = 0;
    if (!Line(line) || !Number(line, count)) return false;
    for (std::size_t i = 0; i < count; ++i) {
      Entry entry;
      if (!Line(line) || (line != "0" && line != "1")) return false;
      entry.hadOld = line == "1";
      if (!String(entry.temporary) || !String(entry.keptAside) || !String(entry.target)) return false;
      journal.entries.push_back(std::move(entry));
    }
    return Line(line) && line == kJournalEnd && m_position == m_text.size();
  }

 private:
  bool Line(std::string& line) {
    const std::size_t end = m_text.find('\n', m_position);
    if (end == std::string::npos) return false;
    line = m_text.substr(m_position, end - m_position);
    m_position = end + 1;
    return true;
  }

  static bool Number(const std::string& text, std::size_t& value) {
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    value = std::stoul(text);
    return true;
  }

  // "<length>:<bytes>\n"
  bool String(std::string& out) {
    const std::size_t colon = m_text.find(':', m_position);
    std::size_t length = 0;
    if (colon == std::string::npos || !Number(m_text.substr(m_position, colon - m_position), length)) return false;
    if (length == 0 || colon + 1 + length >= m_text.size() || m_text[colon + 1 + length] != '\n') return false;
    out = m_text.substr(colon + 1, length);
    m_position = colon + 2 + length;
    return true;
  }

  const std::string& m_text;
  std::size_t m_position = 0;
};

Journal ReadJournal(const std::string& path) {
  std::string text;
  try {
    text = ReadToEnd(path);
  } catch (const OpenException&) {
    Fail(path, "cannot read the save journal: " + SystemError());
  }
  Journal journal;
  if (!JournalParser(text).Parse(journal)) {
    Fail(path, "the save journal is damaged; check the files it names, then remove it");
  }
  return journal;
}

// Replaces the journal as a whole (through "<path>.new"), flushed to disk with its
// folder when flush is set.
void WriteJournal(const std::string& path, const Journal& journal, bool flush) {
  const std::string next = path + ".new";
  const std::string text = FormatJournal(journal);
  if (!Remove(next)) Fail(next, "cannot remove the file: " + SystemError());
  std::FILE* file = CreateExclusive(next);
  if (file == nullptr) Fail(path, "cannot write the save journal: " + SystemError());
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  if (!(flush ? FlushAndClose(file) : std::fclose(file) == 0) || !written) {
    const std::string error = SystemError();
    Remove(next);
    Fail(path, "cannot write the save journal: " + error);
  }
  if (::rename(next.c_str(), path.c_str()) != 0) {
    const std::string error = SystemError();
    Remove(next);
    Fail(path, "cannot write the save journal: " + error);
  }
  if (flush) FlushFolder(FolderOf(path));
}

// --- the steps -----------------------------------------------------------------------

// Keeps the old target aside unless that is done or there is none: a second link,
// or a rename where the file system has no links.
void KeepAside(const Entry& entry) {
  if (Exists(entry.keptAside) || !Exists(entry.target)) return;
  if (Link(entry.target, entry.keptAside) == 0) return;
  if (errno != EPERM && errno != EOPNOTSUPP && errno != EMLINK && errno != ENOSYS) {
    Fail(entry.target, "cannot keep the old file aside: " + SystemError());
  }
  if (Rename(entry.target, entry.keptAside) != 0) {
    Fail(entry.target, "cannot keep the old file aside: " + SystemError());
  }
}

void Replace(const Entry& entry) {
  if (Rename(entry.temporary, entry.target) != 0) Fail(entry.target, "cannot replace the file: " + SystemError());
}

// Undoes what the commit did to the entry, whatever of it happened: the kept-aside
// file goes back over the target; a target that is new is removed once its
// temporary has been renamed to it. Safe to repeat.
void PutBack(const Entry& entry) {
  if (Exists(entry.keptAside)) {
    // Two links to one file: the rename does nothing, and the second link goes.
    if (Rename(entry.keptAside, entry.target) != 0 || !Remove(entry.keptAside)) {
      Fail(entry.target, "cannot put the old file back: " + SystemError());
    }
  } else if (!entry.hadOld && !Exists(entry.temporary)) {
    if (!Remove(entry.target)) Fail(entry.target, "cannot remove the new file: " + SystemError());
  }
}

// Removes each of the entries' files that member names; false when one stays.
bool RemoveAll(const std::vector<Entry>& entries, std::string Entry::*member) {
  bool removed = true;
  for (const Entry& entry : entries) removed = Remove(entry.*member) && removed;
  return removed;
}

// Puts every target back and removes the temporaries and the journal; raises when
// a step fails, leaving the journal for the next attempt.
void Undo(const std::string& path, Journal& journal) {
  if (journal.state != State::UNDO) {
    // Without the mark a recovery still undoes what is put back before it stops:
    // a target put back lacks its kept-aside file, which a commit to finish has.
    journal.state = State::UNDO;
    try {
      WriteJournal(path, journal, true);
    } catch (const IOException&) {
      journal.state = State::COMMIT;
    }
  }
  for (const Entry& entry : journal.entries) PutBack(entry);
  if (!RemoveAll(journal.entries, &Entry::temporary)) Fail(path, "cannot remove a temporary file: " + SystemError());
  FlushFolders(journal.entries);
  if (!Remove(path)) Fail(path, "cannot remove the save journal: " + SystemError());
}

// The last steps of a commit that replaced every target: the journal says so, and
// the old files and the journal go. The save has succeeded: what cannot be done
// now is left to the next recovery, which finds the journal.
void FinishCommit(const std::string& path, Journal& journal) {
  FlushFolders(journal.entries);
  try {
    if (journal.state != State::DONE) {
      journal.state = State::DONE;
      WriteJournal(path, journal, false);
    }
    if (!RemoveAll(journal.entries, &Entry::keptAside)) {
      Fail(path, "cannot remove an old file kept aside: " + SystemError());
    }
    if (!Remove(path)) Fail(path, "cannot remove the save journal: " + SystemError());
  } catch (const IOException& e) {
    std::cerr << "warning: the save is complete, but " << MessageOf(e) << "; the next open of the model tidies up ("
              << path << ")" << std::endl;
  }
}

// Whether the entry's temporary has been renamed over its target: it is gone, and
// the target is a new file, not the old one kept aside.
bool IsReplaced(const Entry& entry) {
  if (Exists(entry.temporary) || !Exists(entry.target)) return false;
  return !entry.hadOld || (Exists(entry.keptAside) && !SameFile(entry.target, entry.keptAside));
}

// Whether the renames can be finished: every target is replaced or still has its
// temporary to be renamed.
bool CanFinish(const Journal& journal) {
  return std::all_of(journal.entries.begin(), journal.entries.end(),
                     [](const Entry& entry) { return Exists(entry.temporary) || IsReplaced(entry); });
}

}  // namespace

FileTransaction::FileTransaction(std::string journal, std::vector<std::string> targets)
    : m_journal(std::move(journal)) {
  RecoverFileTransaction(m_journal);
  const std::string token = boost::filesystem::unique_path("%%%%%%%%").string();
  std::set<std::string> seen;
  for (std::string& target : targets) {
    try {
      utf8_util::Validate(target);
    } catch (const InvalidUtf8Exception&) {
      Fail(target, "the file name is not valid UTF-8");
    }
    if (!seen.insert(target).second) Fail(target, "the file is written twice in one save");
    File file;
    file.temporary = HiddenBeside(target, "." + token + ".saving");
    file.keptAside = HiddenBeside(target, "." + token + ".old");
    if (Exists(file.temporary) || Exists(file.keptAside)) Fail(target, "a file is in the way of the save");
    file.target = std::move(target);
    m_files.push_back(std::move(file));
  }
  for (const File& file : m_files) {
    try {
      CreateParentDirectories(file.target);
    } catch (const boost::filesystem::filesystem_error& e) {
      Fail(file.target, std::string("cannot create the folder: ") + e.what());
    }
  }
  try {
    CreateParentDirectories(m_journal);
  } catch (const boost::filesystem::filesystem_error& e) {
    Fail(m_journal, std::string("cannot create the folder: ") + e.what());
  }
  // Not flushed: should the machine stop before the commit, the temporaries are
  // all that is left over, and the targets are untouched.
  Journal prepared;
  for (const File& file : m_files) prepared.entries.push_back({file.temporary, file.keptAside, file.target, false});
  WriteJournal(m_journal, prepared, false);
}

FileTransaction::~FileTransaction() {
  if (m_done) return;
  for (File& file : m_files) {
    if (file.stream != nullptr) std::fclose(file.stream);
    Remove(file.temporary);
  }
  Remove(m_journal);
}

const std::string& FileTransaction::Target(std::size_t index) const { return m_files.at(index).target; }

std::FILE* FileTransaction::Open(std::size_t index) {
  File& file = m_files.at(index);
  VANDRELLE_ASSERT(!m_done && file.stream == nullptr && !file.written);
  file.stream = CreateExclusive(file.temporary);
  if (file.stream == nullptr) Fail(file.target, "cannot create the file " + file.temporary + ": " + SystemError());
  return file.stream;
}

void FileTransaction::Close(std::size_t index) {
  File& file = m_files.at(index);
  VANDRELLE_ASSERT(file.stream != nullptr && !file.written);
  if (std::fflush(file.stream) != 0 || std::ferror(file.stream) != 0) {
    Fail(file.target, "cannot write the file " + file.temporary + ": " + SystemError());
  }
  // The disk starts on it now; the commit waits for it with the others.
  ::sync_file_range(::fileno(file.stream), 0, 0, SYNC_FILE_RANGE_WRITE);
  file.written = true;
}

void FileTransaction::Commit() {
  VANDRELLE_ASSERT(!m_done);
  for (File& file : m_files) {
    VANDRELLE_ASSERT(file.written);
    std::FILE* stream = file.stream;
    file.stream = nullptr;
    if (!FlushAndClose(stream)) Fail(file.target, "cannot write the file " + file.temporary + ": " + SystemError());
  }
  Journal journal;
  journal.state = State::COMMIT;
  for (const File& file : m_files) {
    if (IsFolder(file.target)) Fail(file.target, "a folder is in the way of the file");
    journal.entries.push_back({file.temporary, file.keptAside, file.target, Exists(file.target)});
  }
  WriteJournal(m_journal, journal, true);
  m_done = true;
  try {
    for (const Entry& entry : journal.entries) {
      KeepAside(entry);
      Replace(entry);
    }
  } catch (const IOException&) {
    try {
      Undo(m_journal, journal);
    } catch (const IOException& e) {
      std::cerr << "error: " << MessageOf(e) << "; the next open of the model tries again to put the old files back ("
                << m_journal << ")" << std::endl;
    }
    throw;
  }
  FinishCommit(m_journal, journal);
}

FileTransaction::Operations FileTransaction::SetOperations(Operations operations) {
  std::swap(CurrentOperations(), operations);
  return operations;
}

std::FILE* CreateExclusive(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  std::FILE* file = ::fdopen(fd, "wb");
  if (file == nullptr) ::close(fd);
  return file;
}

void RecoverFileTransaction(const std::string& path) {
  if (!Exists(path)) {
    Remove(path + ".new");
    return;
  }
  Journal journal = ReadJournal(path);
  bool finished = false;
  if (journal.state == State::PREPARE) {
    if (!RemoveAll(journal.entries, &Entry::temporary)) Fail(path, "cannot remove a temporary file: " + SystemError());
    if (!Remove(path)) Fail(path, "cannot remove the save journal: " + SystemError());
  } else if (journal.state == State::DONE || (journal.state == State::COMMIT && CanFinish(journal))) {
    for (const Entry& entry : journal.entries) {
      if (!Exists(entry.temporary)) continue;
      KeepAside(entry);
      Replace(entry);
    }
    FinishCommit(path, journal);
    finished = true;
  } else {
    Undo(path, journal);
  }
  Remove(path + ".new");
  std::cout << path << ": an interrupted save was " << (finished ? "completed" : "undone") << std::endl;
}

}  // namespace io
