#pragma once
// FileTransaction: replaces a set of files all together or not at all, also when
// the program is killed or the machine stops half-way, as a save of a model needs.
// One file that the tool can make again and that need not outlast a machine stop
// (a cache entry, a screenshot) goes through io::ReplaceFile (confined_write.h)
// instead: a temporary renamed over the name, without journal or flush.
//
// The caller names every target first; the transaction writes a journal (a small
// file whose path the caller gives, beside the model file of a save) that lists,
// per target, its temporary file and the name under which the old target is kept
// aside, both hidden beside it: "<folder>/.<name>.<token>.saving" and
// "<folder>/.<name>.<token>.old" for the target "<folder>/<name>". Then:
// 1. Open and Close each target's temporary: created exclusively beside the target
//    (never through a link), written by the caller and checked.
// 2. Commit: every temporary is flushed to disk; the journal is marked committed
//    and flushed; for each target in order the old target is kept aside (a
//    second link to it, or where the file system has none, renamed) and the
//    temporary renamed over the target; then the folders are flushed, the journal
//    marked done, the kept-aside files and the journal removed, in that order. A
//    rename that fails puts every replaced target back (the journal is marked as
//    undoing first) and raises.
// Whatever a kill leaves, RecoverFileTransaction finishes or undoes from the
// journal: before the commit mark it removes the temporaries; after it, it
// finishes the renames when every target has been replaced or still has its
// temporary, and otherwise (a temporary has gone missing) puts the kept-aside
// files back; once marked done it removes what is left. A transaction recovers an
// earlier journal at its path before it starts.
//
// Paths are relative to the working directory, UTF-8, "/" as separator. Failures
// raise io::IOException tagged with the target (or the journal) at fault. Files
// are opened, linked and flushed with the POSIX calls.

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace io {

class FileTransaction {
 public:
  // Recovers a journal left at journal, makes the targets' folders and writes the
  // journal. Every target must be distinct and valid UTF-8.
  FileTransaction(std::string journal, std::vector<std::string> targets);
  // Without a Commit: removes the temporaries and the journal, leaving the targets.
  ~FileTransaction();
  FileTransaction(const FileTransaction&) = delete;
  FileTransaction& operator=(const FileTransaction&) = delete;

  const std::string& Target(std::size_t index) const;
  // A new temporary file for target index, open for writing (binary). It stays
  // the transaction's: write into it, then Close it.
  std::FILE* Open(std::size_t index);
  // Ends the writing of the temporary (the stream is not to be used again); raises
  // when anything written failed to reach the file. The disk starts on it at
  // once, and Commit waits for all of them together.
  void Close(std::size_t index);
  // Flushes every temporary to disk and closes it, then replaces every target by
  // its temporary; all must be closed.
  void Commit();

  // The file operations the commit and the recovery use; tests replace them to
  // make a step fail or stop. Each returns 0 on success, else -1 with errno set.
  struct Operations {
    std::function<int(const std::string& from, const std::string& to)> rename;
    std::function<int(const std::string& existing, const std::string& link)> link;
  };
  // Replaces the operations and returns the previous ones; empty members restore
  // the system's.
  static Operations SetOperations(Operations operations);

 private:
  struct File {
    std::string target;
    std::string temporary;
    std::string keptAside;
    std::FILE* stream = nullptr;
    bool written = false;
  };

  void UndoCommit(std::size_t replaced);

  std::string m_journal;
  std::vector<File> m_files;
  bool m_done = false;
};

// A new file at path, created exclusively (O_EXCL) and never through a link
// (O_NOFOLLOW), open for binary writing; null, with errno set, when something is
// already there or the file cannot be made. The transaction's temporaries are
// made this way, and so is every other temporary that is renamed into place.
std::FILE* CreateExclusive(const std::string& path);

// Finishes or undoes the transaction whose journal lies at journal (see
// FileTransaction) and removes the journal; nothing when there is none. Reports
// which on standard output ("<journal>: an interrupted save was completed" or
// "... undone"). A journal it cannot read, or a step that fails, raises
// io::IOException tagged with the journal or the file at fault; the journal stays.
void RecoverFileTransaction(const std::string& journal);

}  // namespace io
