/*
 * Gives tests private files to work on and scoped replacements of process-wide state. The working
 * directory, the dialog presenter and the file transaction's operations are swapped in a
 * constructor and put back in the destructor, so nested scopes of one kind must end in reverse
 * order. ExitAfterCheck and LimitFileSize undo nothing and belong in a child process.
 */
#include "test_support.h"

#include <boost/filesystem.hpp>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = boost::filesystem;

namespace test_support {

namespace {

// Copies the file or folder from to the path to, creating parent folders and
// replacing files that are there.
void CopyTree(const fs::path& from, const fs::path& to) {
  fs::create_directories(to.parent_path());
  if (!fs::is_directory(from)) {
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
    return;
  }
  fs::create_directories(to);
  for (fs::recursive_directory_iterator it(from), end; it != end; ++it) {
    // Keeps the layout below from: with from "game/data" and to "tmp/data", the entry
    // "game/data/a/b.txt" lands in "tmp/data/a/b.txt".
    fs::path target = to / fs::relative(it->path(), from);
    if (fs::is_directory(it->path())) {
      fs::create_directories(target);
    } else {
      fs::create_directories(target.parent_path());
      fs::copy_file(it->path(), target, fs::copy_options::overwrite_existing);
    }
  }
}

}  // namespace

std::string GameDir() {
  const char* dir = std::getenv("VANDRELLE_GAME_DIR");
  if (dir == nullptr) throw std::runtime_error("VANDRELLE_GAME_DIR is not set; run the tests through ctest");
  return std::string(dir) + "/";
}

std::string GeneratedGameDir() { return VANDRELLE_GENERATED_GAME_DIR; }

TempDir::TempDir() {
  fs::path path = fs::temp_directory_path() / fs::unique_path("vandrelle-test-%%%%-%%%%-%%%%");
  fs::create_directories(path);
  m_path = path.string() + "/";
}

TempDir::~TempDir() {
  // With an error code remove_all reports a failure instead of throwing, which in a destructor
  // would end the process.
  boost::system::error_code ignored;
  fs::remove_all(m_path, ignored);
}

std::string TempFilePath(const std::string& name) {
  const fs::path file(name);
  // An empty name equals its own filename(), so it needs the separate test; "a/b.png" fails the
  // comparison because its filename() is "b.png".
  if (name.empty() || file.filename() != file) throw std::invalid_argument("not a bare file name: " + name);
  const fs::path unique = fs::unique_path(file.stem().string() + "-%%%%-%%%%" + file.extension().string());
  return (fs::temp_directory_path() / unique).string();
}

void CopyFromGame(const TempDir& dir, const std::vector<std::string>& relativePaths) {
  for (const std::string& relative : relativePaths) {
    const fs::path to = fs::path(dir.Path()) / relative;
    // Throws when the path is absent from the game folder, even if a generated one exists. The
    // generated files come second and replace those of the same name.
    CopyTree(fs::path(GameDir()) / relative, to);
    const fs::path generated = fs::path(GeneratedGameDir()) / relative;
    if (fs::exists(generated)) CopyTree(generated, to);
  }
}

void WriteFile(const std::string& path, const std::string& bytes) {
  fs::path parent = fs::path(path).parent_path();
  if (!parent.empty()) fs::create_directories(parent);
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream text;
  // An empty file sets failbit on text, yet str() still returns the empty string.
  text << in.rdbuf();
  return text.str();
}

void MakeFifo(const std::string& path) {
  fs::path parent = fs::path(path).parent_path();
  if (!parent.empty()) fs::create_directories(parent);
  if (::mkfifo(path.c_str(), 0600) != 0) throw std::runtime_error("cannot make the FIFO " + path);
}

void ExitAfterCheck(int seconds, const std::function<bool()>& check) {
  ::alarm(static_cast<unsigned>(seconds));
  // std::exit does not unwind the stack, so destructors of the caller's locals, such as a TempDir,
  // do not run.
  std::exit(check() ? 0 : 1);
}

void LimitFileSize(std::size_t bytes) {
  // By default this signal ends the process; ignored, it lets the write return an error.
  std::signal(SIGXFSZ, SIG_IGN);
  // Lowers the hard limit too, so an unprivileged process cannot raise it again.
  const struct rlimit limit = {static_cast<rlim_t>(bytes), static_cast<rlim_t>(bytes)};
  if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) throw std::runtime_error("cannot limit the file size");
}

ScopedWorkingDir::ScopedWorkingDir(const std::string& dir) : m_previous(fs::current_path().string()) {
  fs::current_path(dir);
}

ScopedWorkingDir::~ScopedWorkingDir() { fs::current_path(m_previous); }

DialogRecorder::DialogRecorder(int answerButtonId) : m_answer(answerButtonId) {
  // The presenter holds this, so the recorder must stay in place while installed. It reads
  // m_answer at each dialog, so SetAnswer affects the dialogs that follow.
  m_previous = message_box::SetPresenter([this](const message_box::Request& request) {
    m_shown.push_back(request);
    message_box::Answer answer;
    answer.result = 0;
    answer.buttonId = m_answer;
    return answer;
  });
}

DialogRecorder::~DialogRecorder() { message_box::SetPresenter(m_previous); }

RenameFault::RenameFault(std::function<bool(int)> before) : m_before(std::move(before)) {
  io::FileTransaction::Operations operations;
  operations.rename = [this](const std::string& from, const std::string& to) {
    // Passes the count before raising it, so the first rename sees 0; refused renames count too.
    // errno is set after the callback, which might change it.
    if (m_before(m_calls++)) {
      errno = EIO;
      return -1;
    }
    return std::rename(from.c_str(), to.c_str());
  };
  m_previous = io::FileTransaction::SetOperations(operations);
}

RenameFault::~RenameFault() { io::FileTransaction::SetOperations(m_previous); }

}  // namespace test_support
