// Writing into a folder that may hold planted links: folders made only inside
// the root, files replaced through a temporary of their own.

#include "lib/util/io/confined_write.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>

namespace {

namespace fs = boost::filesystem;
using test_support::ReadFile;
using test_support::WriteFile;

// Every entry below the working directory: a file with its content, a link with
// its target, a folder as "(folder)".
std::map<std::string, std::string> Entries() {
  // Keys are unique paths, so comparing two of these maps checks the whole tree at once: a changed
  // content, a vanished entry and a left-over temporary each make them differ.
  std::map<std::string, std::string> entries;
  for (fs::recursive_directory_iterator it("."), end; it != end; ++it) {
    // The status of the entry itself, not of what it points to. With a status that follows links,
    // a link to a file would be recorded with that file's content, and a replaced link would look
    // like an untouched one.
    const fs::file_status status = it->symlink_status();
    // Cuts the leading "./" that iterating over "." puts before each path: "./shots/a.tga" becomes
    // "shots/a.tga".
    const std::string name = it->path().generic_string().substr(2);
    if (fs::is_symlink(status)) {
      entries[name] = "-> " + fs::read_symlink(it->path()).generic_string();
    } else if (fs::is_regular_file(status)) {
      entries[name] = ReadFile(it->path().string());
    } else {
      entries[name] = "(folder)";
    }
  }
  return entries;
}

class ConfinedWriteTest : public testing::Test {
 protected:
  // The body runs after m_cwd is built, so the relative path lands in the temporary folder. The
  // victim stands for a file that no write in these tests may touch.
  ConfinedWriteTest() : m_cwd(m_dir.Path()) { WriteFile("outside/victim", "not ours"); }

  // Must stay declared before m_cwd: members are built in this order, and m_cwd needs the path.
  // They are destroyed in reverse, so m_cwd goes while the folder still exists.
  test_support::TempDir m_dir;
  test_support::ScopedWorkingDir m_cwd;
};

TEST_F(ConfinedWriteTest, ReplaceFileReplacesALinkAtTheNameAndLeavesItsTarget) {
  fs::create_directories("shots");
  // Writing through this link would put "new" into the victim. Comparing the full tree shows that
  // the link became a regular file and that no temporary stayed beside it.
  fs::create_symlink(m_dir / "outside/victim", "shots/a.tga");
  std::string reason;
  ASSERT_TRUE(io::ReplaceFile("shots/a.tga", "new", 3, &reason)) << reason;
  EXPECT_EQ(Entries(), (std::map<std::string, std::string>{{"outside", "(folder)"},
                                                           {"outside/victim", "not ours"},
                                                           {"shots", "(folder)"},
                                                           {"shots/a.tga", "new"}}));
}

// A write that cannot be finished leaves what lay at the name, and no temporary.
TEST_F(ConfinedWriteTest, AFailedReplacementLeavesWhatWasThere) {
  // One failing replacement: writes is what the writer callback returns, reason the complete text
  // expected.
  struct Case {
    const char* what;
    const char* path;
    bool writes;
    const char* reason;
  };
  const Case cases[] = {
      {"no folder", "missing/a.tga", true, "the file cannot be made: No such file or directory"},
      {"a folder at the name", "shots/in_the_way", true, "the file cannot be renamed into place: Is a directory"},
      {"the writer gives up", "shots/old.tga", false, "the file cannot be written"},
      {"a name that is not UTF-8", "shots/\xff.tga", true, "the name is not valid UTF-8"},
  };
  WriteFile("shots/old.tga", "old");
  WriteFile("shots/in_the_way/x", "");
  // Taken once, after the setup. No case may change the tree, so the cases need no reset between
  // them and share this snapshot.
  const std::map<std::string, std::string> before = Entries();
  for (const Case& c : cases) {
    std::string reason;
    // A writer reports failure by returning false. It sets no system error here, so the expected
    // reason ends without one, unlike that of the full disk below.
    EXPECT_FALSE(io::ReplaceFile(
        c.path, [&](std::FILE*) { return c.writes; }, &reason))
        << c.what;
    EXPECT_EQ(reason, c.reason) << c.what;
    EXPECT_EQ(Entries(), before) << c.what;
  }
  // An exception from the writer reaches the caller unchanged, and the old file and the absence of
  // a temporary are checked for this way out too.
  std::string reason;
  EXPECT_THROW(io::ReplaceFile(
                   "shots/old.tga", [](std::FILE*) -> bool { throw std::runtime_error("x"); }, &reason),
               std::runtime_error);
  EXPECT_EQ(Entries(), before);
}

TEST_F(ConfinedWriteTest, AFullDiskGivesTheSystemsReasonAndKeepsTheOldFile) {
  WriteFile("shots/old.tga", "old");
  // Runs in the child process of EXPECT_EXIT, so the size limit does not outlive the check or
  // reach other tests. A failed EXPECT_EQ in the child is not counted by the parent, which is why
  // the result is repeated in the returned value.
  const auto check = [] {
    test_support::LimitFileSize(8);
    std::string reason;
    // 100 bytes against a limit of 8 make the write fail part of the way. The unnamed string lives
    // until the call has returned, so its data stays valid.
    const bool written = io::ReplaceFile("shots/old.tga", std::string(100, 'x').data(), 100, &reason);
    EXPECT_EQ(reason, "the file cannot be written: File too large");
    return !written && reason == "the file cannot be written: File too large" &&
           Entries() == std::map<std::string, std::string>{{"outside", "(folder)"},
                                                           {"outside/victim", "not ours"},
                                                           {"shots", "(folder)"},
                                                           {"shots/old.tga", "old"}};
  };
  EXPECT_EXIT(test_support::ExitAfterCheck(30, check), testing::ExitedWithCode(0), "");
}

// Whatever the links below the root, nothing is made outside it.
TEST_F(ConfinedWriteTest, FoldersAreMadeOnlyInsideTheRoot) {
  struct Case {
    const char* what;
    const char* link;     // made below the working directory before, or null
    const char* target;   // relative to the link's folder
    const char* folder;   // asked for
    const char* refused;  // the part named in the reason, or null when made
  };
  // Targets resolve from the folder that holds the link: "../outside" in shots/ is the outside
  // folder, "kept" is shots/kept and so still inside. A root that is itself a link is accepted,
  // and its target then counts as the root.
  const Case cases[] = {
      {"no link", nullptr, nullptr, "shots/website/side", nullptr},
      {"the root itself a link", "shots", "elsewhere", "shots/website/side", nullptr},
      {"a folder linked out", "shots/website", "../outside", "shots/website/side", "shots/website"},
      {"a folder linked out and back in", "shots/website", "kept", "shots/website/side", nullptr},
      {"a link that leads nowhere", "shots/website", "../outside/new", "shots/website/side", "shots/website"},
      {"a link deeper than asked", "shots/website/side", "../../outside", "shots/website/side", "shots/website/side"},
      {"a way out by name", nullptr, nullptr, "shots/a/../../outside/new", "shots/a/../../outside/new"},
  };
  for (const Case& c : cases) {
    // Each case starts from a new tree. Where shots is a link, remove_all deletes the link and not
    // its target, so elsewhere has to be emptied separately.
    fs::remove_all("shots");
    fs::remove_all("elsewhere");
    fs::create_directories("shots/kept");
    fs::create_directories("elsewhere");
    if (c.link != nullptr) {
      const fs::path link = c.link;
      // A link named "shots" has no parent path and takes the place of the folder just made, which
      // must go first because a link cannot be made over an existing name. A deeper link needs its
      // parent: shots/website for shots/website/side.
      if (link.parent_path().empty()) {
        fs::remove_all(link);
      } else {
        fs::create_directories(link.parent_path());
      }
      fs::create_symlink(c.target, link);
    }
    // Taken after the link is planted, so a refused call must leave exactly this, without even the
    // first folders of the path made.
    const std::map<std::string, std::string> outside = Entries();
    std::string reason;
    const bool made = io::CreateFoldersInside("shots/", "the screenshot folder", c.folder, &reason);
    if (c.refused != nullptr) {
      EXPECT_FALSE(made) << c.what;
      // The reason names the part that leads out, not always the folder asked for: shots/website
      // when shots/website/side was requested.
      EXPECT_EQ(reason, std::string("the folder ") + c.refused + " lies outside the screenshot folder") << c.what;
      EXPECT_EQ(Entries(), outside) << c.what;
    } else {
      EXPECT_TRUE(made) << c.what << ": " << reason;
      // This follows links, so in the "kept" case it finds the side folder made through
      // shots/website.
      EXPECT_TRUE(fs::is_directory(c.folder)) << c.what;
      EXPECT_EQ(Entries().count("outside/side"), 0u) << c.what;
      EXPECT_EQ(Entries()["outside/victim"], "not ours") << c.what;
    }
  }
}

}  // namespace
