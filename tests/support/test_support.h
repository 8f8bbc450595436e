#pragma once
// Helpers shared by every test.
//
// Tests never write into the source tree: a test that needs game files copies
// them into a fresh TempDir (CopyFromGame) and works there.

#include "lib/util/io/file_transaction.h"
#include "lib/util/message_box.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace test_support {

// The sample game folder of the source tree (read-only for tests), and the folder
// of its files that the build generates (sounds, mesh blobs) under the same
// relative paths. Both end in "/".
std::string GameDir();
std::string GeneratedGameDir();

// A fresh, empty folder that is removed with everything in it at the end of the scope.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The folder's path, ending in "/".
  const std::string& Path() const { return m_path; }
  // Path() + relative.
  std::string operator/(const std::string& relative) const { return m_path + relative; }

 private:
  std::string m_path;
};

// Where a test leaves a file to look at (a frame as a PNG): below the run's
// temporary folder (TMPDIR, which scripts/test sets per run), named name with a
// random part of its own before the extension ("frame.png" becomes
// "frame-1a2b-3c4d.png"), so that no two tests or runs write the same file. name
// is a bare file name; one with a folder in it raises std::invalid_argument.
std::string TempFilePath(const std::string& name);

// Copies the files or folders named relative to the game folder into dir, under
// the same relative names, together with the generated files that lie under them.
// A test that needs generated files depends on the target that makes them.
void CopyFromGame(const TempDir& dir, const std::vector<std::string>& relativePaths);

// Writes bytes to the file path, creating its parent folders.
void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);

// Makes a FIFO at path, creating its parent folders. Opening one for reading
// waits for a writer, so a test that reads one runs in a child process that an
// alarm ends (ExitAfterCheck).
void MakeFifo(const std::string& path);

// The statement of an EXPECT_EXIT(..., testing::ExitedWithCode(0), ""): runs check
// under an alarm of seconds and exits 0 when it held, 1 when not; a check that
// hangs ends by the alarm's signal.
[[noreturn]] void ExitAfterCheck(int seconds, const std::function<bool()>& check);

// For a child process (the statement of an EXPECT_EXIT or ExitAfterCheck): from
// now on no file may grow beyond bytes, and a write past that fails with EFBIG
// ("File too large") instead of ending the process, as a write fails on a full
// disk; the files of a test need no root and no file system of their own.
void LimitFileSize(std::size_t bytes);

// Makes dir the working directory for the scope and restores the old one after.
class ScopedWorkingDir {
 public:
  explicit ScopedWorkingDir(const std::string& dir);
  ~ScopedWorkingDir();
  ScopedWorkingDir(const ScopedWorkingDir&) = delete;
  ScopedWorkingDir& operator=(const ScopedWorkingDir&) = delete;

 private:
  std::string m_previous;
};

// Records every dialog shown while it lives and answers each with a scripted
// button id (or -1 for "no button"). Without a recorder, a dialog fails the test.
class DialogRecorder {
 public:
  explicit DialogRecorder(int answerButtonId = -1);
  ~DialogRecorder();
  DialogRecorder(const DialogRecorder&) = delete;
  DialogRecorder& operator=(const DialogRecorder&) = delete;

  void SetAnswer(int buttonId) { m_answer = buttonId; }
  const std::vector<message_box::Request>& Shown() const { return m_shown; }

 private:
  int m_answer;
  std::vector<message_box::Request> m_shown;
  message_box::Presenter m_previous;
};

// Stands between io::FileTransaction and its renames while it lives: before(n) is
// asked before the n-th rename of the scope (from 0), and the rename fails (EIO)
// when it answers true. before may also end the process there.
class RenameFault {
 public:
  explicit RenameFault(std::function<bool(int call)> before);
  ~RenameFault();
  RenameFault(const RenameFault&) = delete;
  RenameFault& operator=(const RenameFault&) = delete;

  // The renames asked for so far.
  int Calls() const { return m_calls; }

 private:
  std::function<bool(int)> m_before;
  int m_calls = 0;
  io::FileTransaction::Operations m_previous;
};

}  // namespace test_support
