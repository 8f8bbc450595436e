/*
 * Checks text lookup through gettext catalogues: without any, with the game's own, and with mods
 * layered on top. The fixture writes small binary catalogues into a temporary working folder and
 * then initialises the lookup with a relative path, so the folder has to be entered first. Lookups
 * ask the mods from the last to the first, then the game, and fall back to the input text. That
 * setup is process-wide, so the fixture undoes it when it is destroyed.
 */
#include "lib/core/intl.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <map>

namespace {

TEST(Intl, WithoutCataloguesEveryLookupReturnsItsInput) {
  EXPECT_EQ(GetText("Today, %1%"), "Today, %1%");
  EXPECT_EQ(GetTextRes("Bus"), "Bus");
  EXPECT_EQ(GetTextRes(std::string("Tram")), "Tram");
  EXPECT_EQ(GetTextWithContext("mod-state", "Active"), "Active");
  EXPECT_EQ(GetTextPlural("%1% year", "%1% years", 1), "%1% year");
  // With no catalogue the English rule decides: the singular for 1, the plural for everything
  // else, zero included.
  EXPECT_EQ(GetTextPlural("%1% year", "%1% years", 0), "%1% years");
  EXPECT_EQ(GetTextPlural("%1% year", "%1% years", 2), "%1% years");
}

// A gettext message catalogue: keys are "context\x04message" with a context and
// "singular\0plural" for plural entries, whose values hold the forms split by "\0".
std::string MoFile(std::map<std::string, std::string> entries) {
  // The entry with the empty key is the catalogue's header. Its plural rule picks form 0 for n = 1
  // and form 1 otherwise.
  entries[""] = "Content-Type: text/plain; charset=UTF-8\nPlural-Forms: nplurals=2; plural=(n != 1);\n";
  std::string bytes;
  auto put = [&bytes](std::uint32_t value) {
    // Writes the lowest byte first, whatever the byte order of the machine.
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  const std::uint32_t count = static_cast<std::uint32_t>(entries.size());
  // The header is seven 4-byte numbers, 28 bytes, and each table row takes 8. With three entries,
  // header entry included, the value table starts at 28 + 24 = 52 and the strings at 76.
  const std::uint32_t keyTable = 28, valueTable = keyTable + 8 * count;
  std::uint32_t offset = valueTable + 8 * count;
  put(0x950412de);
  put(0);
  put(count);
  put(keyTable);
  put(valueTable);
  put(0);       // no hash table
  put(offset);  // where it would be
  std::string strings;
  // Keys first, then values, matching the two tables. The map yields its keys sorted, which
  // gettext needs for its binary search when there is no hash table.
  for (bool values : {false, true}) {
    for (const auto& entry : entries) {
      const std::string& text = values ? entry.second : entry.first;
      put(static_cast<std::uint32_t>(text.size()));
      put(offset);
      strings += text;
      strings += '\0';
      // The closing zero is stored but not counted in the length: "Bus" is listed with 3 and moves
      // the offset by 4.
      offset += static_cast<std::uint32_t>(text.size()) + 1;
    }
  }
  return bytes + strings;
}

// Offers just the folder lookup: {"a", 1} becomes "mods/a_1/", the layout the fixture writes.
struct FakeModRep {
  std::string GetModDir(const std::pair<std::string, int>& mod) const {
    return "mods/" + mod.first + "_" + std::to_string(mod.second) + "/";
  }
};

// The game's catalogues and three mods in a fresh working folder, mod c without
// "res/strings".
class IntlCatalogueTest : public testing::Test {
 protected:
  // m_dir is declared before m_cwd, so the folder exists by the time it is entered.
  IntlCatalogueTest() : m_cwd(m_dir.Path()) {
    using test_support::WriteFile;
    // The explicit length keeps the part after the embedded zero: 8 + 1 + 9 = 18 characters.
    const std::string plural = std::string("%1% year\0%1% years", 18);
    // "Active" is joined on separately because its first letters are hex digits, which would
    // otherwise be read as part of the \x04 escape.
    WriteFile("res/strings/de/LC_MESSAGES/game.mo", MoFile({{"Bus", "Omnibus"},
                                                            {"Tram", "Strassenbahn"},
                                                            {"Train", "Zug"},
                                                            {plural, std::string("%1% Jahr\0%1% Jahre", 18)},
                                                            {std::string("mod-state\x04") + "Active", "Aktiv"}}));
    WriteFile("res/strings/de/LC_MESSAGES/res.mo", MoFile({{"Bus", "Bus (res)"}}));
    WriteFile("mods/a_1/res/strings/de/LC_MESSAGES/game.mo",
              MoFile({{"Bus", "Bus A"},
                      {"Tram", "Tram A"},
                      {"Train", "Train A"},
                      {std::string("mod-state\x04") + "Active", "Aktiv A"}}));
    WriteFile("mods/a_1/res/strings/de/LC_MESSAGES/res.mo", MoFile({{"Bus", "Bus A (res)"}}));
    WriteFile("mods/b_2/res/strings/de/LC_MESSAGES/game.mo",
              MoFile({{"Bus", "Bus B"}, {"Train", "Train"}, {plural, std::string("%1% Jahr B\0%1% Jahre B", 22)}}));
    WriteFile("mods/c_0/strings.lua", "");
    GetTextInit("de_DE.UTF-8", "res/strings", "game", "res");
  }

  ~IntlCatalogueTest() override {
    // Drops the mods and then points the lookup at a folder without catalogues, so later tests in
    // this process get their input back.
    GetTextClearMods();
    GetTextInit("de_DE.UTF-8", "nowhere", "game", "res");
  }

  test_support::TempDir m_dir;
  test_support::ScopedWorkingDir m_cwd;
};

TEST_F(IntlCatalogueTest, GameCataloguesAnswerInBothDomains) {
  EXPECT_EQ(GetText("Bus"), "Omnibus");
  EXPECT_EQ(GetTextRes("Bus"), "Bus (res)");
  EXPECT_EQ(GetTextRes("Tram"), "Tram");  // not in the second domain
  EXPECT_EQ(GetTextWithContext("mod-state", "Active"), "Aktiv");
  // The context is part of the key, so another context does not find the entry.
  EXPECT_EQ(GetTextWithContext("steam", "Active"), "Active");
  EXPECT_EQ(GetTextPlural("%1% year", "%1% years", 1), "%1% Jahr");
  EXPECT_EQ(GetTextPlural("%1% year", "%1% years", 3), "%1% Jahre");
  EXPECT_EQ(GetText("Unknown"), "Unknown");
}

TEST_F(IntlCatalogueTest, LaterModWinsAndUnchangedAnswersDoNotCount) {
  GetTextInitMods(FakeModRep(), {{"a", 1}, {"c", 0}, {"b", 2}});
  EXPECT_EQ(GetText("Bus"), "Bus B");           // both mods: the later one
  EXPECT_EQ(GetText("Tram"), "Tram A");         // only the earlier mod, past c and b
  EXPECT_EQ(GetText("Train"), "Train A");       // b's answer equals the input
  EXPECT_EQ(GetTextRes("Bus"), "Bus A (res)");  // b has no second domain
  EXPECT_EQ(GetTextWithContext("mod-state", "Active"), "Aktiv A");
  EXPECT_EQ(GetTextPlural("%1% year", "%1% years", 1), "%1% Jahr B");
  EXPECT_EQ(GetTextPlural("%1% year", "%1% years", 5), "%1% Jahre B");

  // The mods have to be cleared before they can be set up again.
  GetTextClearMods();
  EXPECT_EQ(GetText("Bus"), "Omnibus");
  // With the order reversed, a is now the later mod and wins.
  GetTextInitMods(FakeModRep(), {{"b", 2}, {"a", 1}});
  EXPECT_EQ(GetText("Bus"), "Bus A");
}

TEST_F(IntlCatalogueTest, SameTextInAModLeavesTheGameTranslation) {
  GetTextInitMods(FakeModRep(), {{"b", 2}});
  // b answers "Train" with "Train", which counts as no translation, so the game's catalogue
  // decides.
  EXPECT_EQ(GetText("Train"), "Zug");
}

TEST_F(IntlCatalogueTest, SecondModSetUpWithoutClearingEndsTheProgram) {
  GetTextInitMods(FakeModRep(), {{"a", 1}});
  // The assertion line goes to standard output; death tests read standard error.
  EXPECT_DEATH((dup2(2, 1), GetTextInitMods(FakeModRep(), {{"b", 2}})), "Assertion `g_modLocales.empty\\(\\)' failed.");
}

}  // namespace
