#include "lib/util/io/file_transaction.h"

#include "lib/core/exception.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = boost::filesystem;
using test_support::ReadFile;
using test_support::WriteFile;

const char kJournal[] = "m.save-journal";

// A working directory holding a.txt ("old a") and b/b.txt ("old b").
class FileTransactionTest : public testing::Test {
 protected:
  FileTransactionTest() : m_cwd(m_dir.Path()) {
    WriteFile("a.txt", "old a");
    WriteFile("b/b.txt", "old b");
  }

  // Every file below the working directory with its content.
  static std::map<std::string, std::string> Files() {
    std::map<std::string, std::string> files;
    for (fs::recursive_directory_iterator it("."), end; it != end; ++it) {
      if (fs::is_regular_file(it->path())) files[it->path().generic_string().substr(2)] = ReadFile(it->path().string());
    }
    return files;
  }

  // Writes "new a", "new b" and "new c" into a transaction over a.txt, b/b.txt and
  // c/c.txt (which is new) and commits it.
  static void SaveNew() {
    io::FileTransaction save(kJournal, {"a.txt", "b/b.txt", "c/c.txt"});
    for (std::size_t i = 0; i < 3; ++i) {
      std::fputs(("new " + std::string(1, "abc"[i])).c_str(), save.Open(i));
      save.Close(i);
    }
    save.Commit();
  }

  const std::map<std::string, std::string> kOld = {{"a.txt", "old a"}, {"b/b.txt", "old b"}};
  const std::map<std::string, std::string> kNew = {{"a.txt", "new a"}, {"b/b.txt", "new b"}, {"c/c.txt", "new c"}};

 private:
  test_support::TempDir m_dir;
  test_support::ScopedWorkingDir m_cwd;
};

// Where links cannot be made, the old file is renamed aside, and a failure after
// that still puts it back.
TEST_F(FileTransactionTest, WithoutLinksTheOldFilesAreRenamedAsideAndPutBack) {
  io::FileTransaction::Operations noLinks;
  noLinks.link = [](const std::string&, const std::string&) {
    errno = EPERM;
    return -1;
  };
  const io::FileTransaction::Operations previous = io::FileTransaction::SetOperations(noLinks);
  {
    // Renames: a.txt aside, its temporary over it, b/b.txt aside (fails).
    const test_support::RenameFault fault([](int call) { return call == 2; });
    EXPECT_THROW(SaveNew(), io::IOException);
  }
  EXPECT_EQ(Files(), kOld);
  SaveNew();
  EXPECT_EQ(Files(), kNew);
  io::FileTransaction::SetOperations(previous);
}

// A save that stops while its temporaries are written leaves the targets alone,
// and the next recovery removes what it left.
TEST_F(FileTransactionTest, AStopBeforeTheCommitIsUndoneByTheNextRecovery) {
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    io::FileTransaction save(kJournal, {"a.txt", "b/b.txt"});
    std::fputs("half of the new", save.Open(0));
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_NE(Files(), kOld);

  testing::internal::CaptureStdout();
  io::RecoverFileTransaction(kJournal);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string(kJournal) + ": an interrupted save was undone\n");
  EXPECT_EQ(Files(), kOld);
  io::RecoverFileTransaction(kJournal);  // nothing more to do
  EXPECT_EQ(Files(), kOld);
}

TEST_F(FileTransactionTest, ADamagedJournalIsReportedAndKept) {
  for (const char* text : {"", "vandrelle file transaction 1\ncommit\n1\n0\n3:a.t", "not a journal\n"}) {
    WriteFile(kJournal, text);
    try {
      io::RecoverFileTransaction(kJournal);
      ADD_FAILURE() << "read: " << text;
    } catch (const io::IOException& e) {
      EXPECT_EQ(*boost::get_error_info<error_infos::io::FileName>(e), kJournal);
    }
    EXPECT_EQ(ReadFile(kJournal), text);
  }
  // A save over the damaged journal refuses too, and changes nothing.
  EXPECT_THROW(SaveNew(), io::IOException);
  fs::remove(kJournal);
  EXPECT_EQ(Files(), kOld);
}

TEST_F(FileTransactionTest, TargetsThatCannotBeSavedAreRefusedBeforeAnythingIsWritten) {
  WriteFile("d", "a file where a folder must go");
  const struct {
    std::vector<std::string> targets;
    const char* fileName;
  } cases[] = {
      {{"a.txt", "b/b.txt", "a.txt"}, "a.txt"},
      {{"a.txt", "caf\xE9.txt"}, "caf\xE9.txt"},
      {{"a.txt", "d/e.txt"}, "d/e.txt"},
  };
  for (const auto& c : cases) {
    try {
      io::FileTransaction save(kJournal, c.targets);
      ADD_FAILURE() << c.fileName << " was taken";
    } catch (const io::IOException& e) {
      EXPECT_EQ(*boost::get_error_info<error_infos::io::FileName>(e), c.fileName);
    }
    std::map<std::string, std::string> files = kOld;
    files["d"] = "a file where a folder must go";
    EXPECT_EQ(Files(), files) << c.fileName;
  }
}

}  // namespace
