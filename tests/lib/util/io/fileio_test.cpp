/*
 * Checks reading, opening, listing, measuring and path helpers on a small tree of real files. Most
 * tests use a fixture that fills a fresh folder and makes it the working directory, so relative
 * names such as "res/config" reach that tree. Failures come in three forms, and the tests keep
 * them apart: a null result with a reason or errno, an exception carrying the file name, and a
 * range_error for text that is not UTF-8. The check that could block on a FIFO runs in a child
 * process and reports through its exit code.
 */
#include "lib/util/io/fileio.h"

#include "lib/core/exception.h"
#include "test_support.h"

#include <boost/exception/get_error_info.hpp>
#include <boost/filesystem/operations.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <stdexcept>
#include <utility>
#include <vector>

namespace fs = boost::filesystem;
using testing::UnorderedElementsAre;

namespace {

// A small game-like tree in a fresh folder, which is the working directory.
class FileIoTest : public testing::Test {
 protected:
  // Each file holds 4 bytes, on which the folder size test counts. The names probe the extension
  // filter: x.LUA differs in case only, lua has no dot, and sub/c.lua is found by recursion alone.
  FileIoTest() : m_cwd(m_dir.Path()) {
    for (const char* file : {"res/config/a.lua", "res/config/b.lua", "res/config/x.LUA", "res/config/lua",
                             "res/config/notes.txt", "res/config/sub/c.lua", "mods/a_1/mod.lua", "mods/b_2/x"}) {
      test_support::WriteFile(m_dir / file, "1234");
    }
  }

  // Compares paths by their exact spelling. Path equality goes element by element and would let a
  // doubled separator pass.
  std::vector<std::string> Strings(const std::vector<fs::path>& paths) {
    std::vector<std::string> result;
    for (const fs::path& p : paths) result.push_back(p.string());
    return result;
  }

  // Declared before m_cwd, which is built from its path and destroyed before it.
  test_support::TempDir m_dir;
  test_support::ScopedWorkingDir m_cwd;
};

TEST_F(FileIoTest, ReadsWholeFileAndNamesTheFileItCannotOpen) {
  // The length is given because a string built from the bare literal would end at the zero byte: 3
  // + 1 + 3 + 1 + 5 = 13. Reading must not stop there either.
  test_support::WriteFile("t.txt", std::string("one\ntwo\0three", 13));
  EXPECT_EQ(io::ReadToEnd("t.txt"), std::string("one\ntwo\0three", 13));

  // A folder is refused with the same exception as a missing file, and the name comes back as the
  // caller wrote it.
  for (const char* name : {"missing.txt", "res/config"}) {
    try {
      io::ReadToEnd(name);
      ADD_FAILURE() << name << " was read";
    } catch (const io::OpenException& e) {
      const std::string* fileName = boost::get_error_info<error_infos::io::FileName>(e);
      ASSERT_NE(fileName, nullptr);
      EXPECT_EQ(*fileName, name);
    }
  }
}

// A file is read no further than one byte past the size that it reports. The
// system's files report none and yield more, some without end, and a mod can
// carry a link to one.
TEST_F(FileIoTest, ReadingStopsAtAFileThatYieldsMoreThanItReports) {
  fs::create_symlink("/proc/self/status", "status.txt");
  test_support::WriteFile("empty.txt", "");
  // Both files report size 0, so only trying to read past that size tells them apart. An empty
  // expected reason stands for success, which is how the loop derives the result that it wants
  // from ReadBytes.
  const std::pair<const char*, const char*> cases[] = {{"status.txt", io::kFileGrows}, {"empty.txt", ""}};
  for (const auto& [name, expected] : cases) {
    std::vector<unsigned char> bytes;
    std::string reason;
    EXPECT_EQ(io::ReadBytes(name, &bytes, &reason), *expected == '\0') << name;
    EXPECT_EQ(reason, expected) << name;
  }
  // ReadToEnd passes the same reason on as an exception, with the name of the link and not of its
  // target.
  try {
    io::ReadToEnd("status.txt");
    ADD_FAILURE() << "status.txt was read";
  } catch (const io::OpenException& e) {
    EXPECT_EQ(*boost::get_error_info<error_infos::ErrorMessage>(e), io::kFileGrows);
    EXPECT_EQ(*boost::get_error_info<error_infos::io::FileName>(e), "status.txt");
  }
}

TEST_F(FileIoTest, ListsFilesByExactExtension) {
  // The second argument asks for recursion, the last for the folder in front of each name. A
  // recursive listing without it still keeps the part below the folder, as in sub/c.lua.
  EXPECT_THAT(io::GetFileNamesFromDir("res/config", false, ".lua", false), UnorderedElementsAre("a.lua", "b.lua"));
  EXPECT_THAT(io::GetFileNamesFromDir("res/config/", false, ".lua", true),
              UnorderedElementsAre("res/config/a.lua", "res/config/b.lua"));
  EXPECT_THAT(io::GetFileNamesFromDir("res/config", true, ".lua", false),
              UnorderedElementsAre("a.lua", "b.lua", "sub/c.lua"));
  // An empty extension takes files of whatever name, "lua" included, but not the folder sub.
  EXPECT_THAT(Strings(io::GetFilesFromDir("res/config/", false, "")),
              UnorderedElementsAre("res/config/a.lua", "res/config/b.lua", "res/config/x.LUA", "res/config/lua",
                                   "res/config/notes.txt"));
}

TEST_F(FileIoTest, ListsSubFolders) {
  // The trailing slash decides the form of the result: with it bare names come back, without it
  // the names carry the folder in front.
  EXPECT_THAT(io::GetSubDirs("mods/"), UnorderedElementsAre("a_1", "b_2"));
  EXPECT_THAT(io::GetSubDirs("mods"), UnorderedElementsAre("mods/a_1", "mods/b_2"));
  EXPECT_THAT(io::GetSubDirs("res/config/"), UnorderedElementsAre("sub"));
}

TEST_F(FileIoTest, ListingAMissingFolderRaisesWithItsName) {
  // Generic because the callables passed in are distinct lambda types. The name is expected with
  // its slash, just as it was passed.
  auto expectNotFound = [](auto&& list) {
    try {
      list();
      ADD_FAILURE() << "no exception";
    } catch (const io::FileNotFoundException& e) {
      const std::string* fileName = boost::get_error_info<error_infos::io::FileName>(e);
      ASSERT_NE(fileName, nullptr);
      EXPECT_EQ(*fileName, "nowhere/");
    }
  };
  expectNotFound([] { io::GetFilesFromDir("nowhere/", true, ""); });
  expectNotFound([] { io::GetFileNamesFromDir("nowhere/", false, ".lua", false); });
  expectNotFound([] { io::GetSubDirs("nowhere/"); });
}

TEST_F(FileIoTest, CreatesMissingParentFoldersOnly) {
  // The last component is taken as a file name, so it is never made into a folder.
  io::CreateParentDirectories("out/a/b/file.txt");
  EXPECT_TRUE(fs::is_directory("out/a/b"));
  EXPECT_FALSE(fs::exists("out/a/b/file.txt"));
  io::CreateParentDirectories("out/a/b/file.txt");  // already there
  io::CreateParentDirectories("file.txt");          // no folder to make
}

// Six files lie under res/, the one in sub included, and the two under mods/ are left out: 6 * 4 =
// 24.
TEST_F(FileIoTest, SumsSizesOfFilesAtEveryLevel) { EXPECT_EQ(io::GetDirSize("res/"), 6u * 4u); }

TEST(FileIo, AppendToStemInsertsBeforeTheLastExtension) {
  EXPECT_EQ(io::AppendToStem("x/y.z.tga", "_s").string(), "x/y.z_s.tga");
  EXPECT_EQ(io::AppendToStem("ui/cursor.tga", "@2x").string(), "ui/cursor@2x.tga");
  EXPECT_EQ(io::AppendToStem("name", "@2x").string(), "name@2x");
}

TEST_F(FileIoTest, OpensUtf8NamesAndRefusesMalformedOnes) {
  // The bytes C3 A9 form one valid UTF-8 character. The lone E9 further down starts a sequence
  // that the following dot breaks.
  const std::string name = "caf\xC3\xA9.txt";
  test_support::WriteFile(name, "x");
  FILE* file = io::FOpen(name.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(std::fgetc(file), 'x');
  // Reopening reuses the same FILE and starts at the beginning, so 'x' is read a second time.
  // There is one stream to close in the end, not two.
  FILE* again = io::FReopen(name.c_str(), "r", file);
  ASSERT_EQ(again, file);
  EXPECT_EQ(std::fgetc(again), 'x');
  std::fclose(again);

  // A missing file gives null, while a malformed name or mode throws. Callers have to expect both.
  EXPECT_EQ(io::FOpen("missing.txt", "r"), nullptr);
  // The unary plus turns each lambda into a plain function pointer. Without it the three would
  // have different types and could not share one list.
  for (auto open : {+[] { io::FOpen("caf\xE9.txt", "r"); }, +[] { io::FOpen("a.txt", "r\xFF"); },
                    +[] { io::FReopen("caf\xE9.txt", "r", stdin); }}) {
    try {
      open();
      ADD_FAILURE() << "no exception";
    } catch (const std::range_error& e) {
      EXPECT_STREQ(e.what(), "bad conversion");
    }
  }
}

// Only regular files are read, and the rest is refused at once: a FIFO would wait
// for a writer (the check runs in a child that an alarm ends).
TEST_F(FileIoTest, ReadingRefusesWhatIsNotARegularFileAtOnce) {
  test_support::MakeFifo("fifo");
  EXPECT_EXIT(test_support::ExitAfterCheck(
                  30,
                  [] {
                    // Expectations failing in the child do not reach the parent, so results are
                    // gathered here and returned. A failed check is printed and the rest still
                    // run.
                    bool held = true;
                    const auto expect = [&held](bool ok, const std::string& what) {
                      if (!ok) std::cerr << what << "\n";
                      held = held && ok;
                    };
                    const std::pair<const char*, const char*> cases[] = {{"fifo", "r"},
                                                                         {"fifo", "rb"},
                                                                         {"fifo", "r+"},
                                                                         {"res/config", "rb"},
                                                                         {"/dev/null", "r"}};
                    for (const auto& [name, mode] : cases) {
                      const std::string what = std::string(name) + " " + mode;
                      std::string reason;
                      expect(!io::OpenFile(name, mode, &reason) && reason == "not a regular file",
                             what + ": " + reason);
                      // Cleared so that EINVAL must come from this call and not from an earlier
                      // one.
                      errno = 0;
                      expect(io::FOpen(name, mode) == nullptr && errno == EINVAL, what + " through FOpen");
                      // Each call gets a newly opened regular file as its stream, so the refusal
                      // can only be due to the name being opened.
                      expect(io::FReopen(name, mode, std::fopen("res/config/a.lua", "r")) == nullptr,
                             what + " through FReopen");
                    }
                    try {
                      io::ReadToEnd("fifo");
                      expect(false, "ReadToEnd read the FIFO");
                    } catch (const io::OpenException& e) {
                      const std::string* message = boost::get_error_info<error_infos::ErrorMessage>(e);
                      expect(message != nullptr && *message == "not a regular file", "ReadToEnd's message");
                    }
                    const io::File writable = io::OpenFile("/dev/null", "w");  // writing modes open as std::fopen does
                    expect(writable != nullptr, "/dev/null for writing");
                    return held;
                  }),
              testing::ExitedWithCode(0), "");
}

}  // namespace
