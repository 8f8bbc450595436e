#include "lib/util/modrep.h"

#include "lib/core/exception.h"
#include "lib/util/mod_util.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

// Fills the workshop table the way the repository's refresh does.
class ModRepTest : public testing::Test {
 protected:
  static void AddWorkshopItem(ModRep& rep, const std::string& id, const std::string& folder) {
    rep.m_workshopId2path["*" + id] = folder;
  }

  ModRep m_rep{"userdata/staging_area/"};
};

namespace {

const char* MessageOf(const Exception& e) {
  const std::string* message = boost::get_error_info<error_infos::ErrorMessage>(e);
  return message != nullptr ? message->c_str() : "";
}

TEST_F(ModRepTest, FoldersOfEveryKind) {
  AddWorkshopItem(m_rep, "123", "W/123/");
  struct Case {
    std::string name;
    int version;
    std::string folder;
  };
  const Case cases[] = {
      {"name", -1, "mods/name/"},
      {"name", 0, "mods/name_0/"},
      {"foo", 2, "mods/foo_2/"},
      {"_pack", 1, "dlcs/pack_1/"},
      {"?abc", 1, "userdata/staging_area/abc_1/"},
      {"?abc", 0, "userdata/staging_area/abc_0/"},
      {"*123", 1, "W/123/"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name + " " + std::to_string(k.version));
    EXPECT_EQ(m_rep.GetModDir(k.name, k.version), k.folder);
    EXPECT_EQ(m_rep.GetModDir(std::make_pair(k.name, k.version)), k.folder);
  }
  EXPECT_EQ(m_rep.GetDlcDir("pack"), "dlcs/pack_1/");
}

TEST_F(ModRepTest, MalformedModsRaiseWithTheirName) {
  AddWorkshopItem(m_rep, "123", "W/123/");
  struct Case {
    std::string name;
    int version;
    std::string message;
  };
  const Case cases[] = {
      {"", -1, "empty mod name:  (version -1)"},
      {"foo", -2, "invalid mod version: foo (version -2)"},
      {"_pack", 2, "a DLC has version 1: _pack (version 2)"},
      {"_pack", -1, "a DLC has version 1: _pack (version -1)"},
      {"?abc", -1, "a staging-area mod needs a version: ?abc (version -1)"},
      {"*123", 2, "a workshop item has version 1: *123 (version 2)"},
      {"*999", 1, "unknown workshop item: *999 (version 1)"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name + " " + std::to_string(k.version));
    try {
      m_rep.GetModDir(k.name, k.version);
      ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
      EXPECT_STREQ(MessageOf(e), k.message.c_str());
    }
  }
}

TEST_F(ModRepTest, ModOfAPath) {
  AddWorkshopItem(m_rep, "123", "W/123/");
  struct Case {
    std::string path;
    std::string modId;
  };
  const Case cases[] = {
      {"mods/foo_2/res/strings.lua", "foo_2"},
      {"mods/foo/res/a.lua", "foo"},
      {"mods/foobar/x", "foobar"},
      {"dlcs/bar_1/x", "_bar_1"},
      {"userdata/staging_area/baz_3/x", "?baz_3"},
      {"W/123/res/a.lua", "*123_1"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.path);
    std::string modId = "unchanged";
    EXPECT_TRUE(m_rep.IsModDirPath(k.path, &modId));
    EXPECT_EQ(modId, k.modId);
    EXPECT_TRUE(m_rep.IsModDirPath(k.path, nullptr));
  }

  std::string modId = "unchanged";
  EXPECT_FALSE(m_rep.IsModDirPath("res/models/x.mdl", &modId));
  EXPECT_FALSE(m_rep.IsModDirPath("modsfoo/x", &modId));
  EXPECT_EQ(modId, "unchanged");
}

TEST_F(ModRepTest, PathDirectlyInABaseFolderRaisesWithThePath) {
  for (const std::string path : {"mods/readme", "dlcs/", "userdata/staging_area/x.lua"}) {
    SCOPED_TRACE(path);
    std::string modId = "unchanged";
    try {
      m_rep.IsModDirPath(path, &modId);
      ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
      EXPECT_EQ(MessageOf(e), "no mod folder in path: " + path);
      const std::string* fileName = boost::get_error_info<error_infos::io::FileName>(e);
      ASSERT_NE(fileName, nullptr);
      EXPECT_EQ(*fileName, path);
    }
    EXPECT_EQ(modId, "unchanged");
  }
}

// A mod's id is the folder name with the kind prefix in front, so the folder of a
// pair leads back to the pair's id.
TEST_F(ModRepTest, FolderIdAndPathAgree) {
  AddWorkshopItem(m_rep, "77", "W/77/");
  for (const auto& mod : {std::make_pair(std::string("foo"), 2), std::make_pair(std::string("foo"), -1),
                          std::make_pair(std::string("_bar"), 1), std::make_pair(std::string("?baz"), 3),
                          std::make_pair(std::string("*77"), 1)}) {
    SCOPED_TRACE(mod.first);
    std::string modId;
    ASSERT_TRUE(m_rep.IsModDirPath(m_rep.GetModDir(mod) + "res/strings.lua", &modId));
    EXPECT_EQ(modId, mod_util::GetModId(mod));
  }
}

TEST(ModRepDeathTest, StagingFolderMustEndInASlash) {
  EXPECT_DEATH((dup2(2, 1), ModRep("userdata/staging_area")),
               "Assertion `!m_stagingPath.empty\\(\\) && m_stagingPath.back\\(\\) == '/'' failed.");
}

}  // namespace
