// Key bindings of the settings record, with SDL's default (US) keyboard layout.

#include "game/globalsettings.h"

#include "settings_test_util.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <unistd.h>

namespace {

// Used by the tests that compare default keys, which depend on the keyboard layout.
class KeycodesTest : public settings_test::WithSdlKeyboard {};

// The actions with a default key, as key codes of the US layout.
const std::map<std::string, int>& ExpectedDefaults() {
  // Built once and returned by reference, so iterators from separate calls belong to the same map
  // and may be compared.
  static const std::map<std::string, int> s_defaults = {
      {"uiHelp", SDLK_h},
      {"uiCloseAll", 127},
      {"gamePause", 0x40000048},
      {"gameCycleSpeed", 9},
      {"cameraMoveUp", SDLK_w},
      {"cameraMoveDown", SDLK_s},
      {"cameraMoveLeft", SDLK_a},
      {"cameraMoveRight", SDLK_d},
      {"cameraRotateLeft", SDLK_q},
      {"cameraRotateRight", SDLK_e},
      {"cameraTiltUp", SDLK_r},
      {"cameraTiltDown", SDLK_f},
      {"cameraZoomIn", SDLK_x},
      {"cameraZoomOut", SDLK_z},
      {"selectLineManager", SDLK_l},
      {"selectBulldozer", SDLK_b},
      {"selectVehicleTable", SDLK_KP_7},
      {"selectStationsTable", SDLK_KP_8},
      {"selectTownsTable", SDLK_KP_1},
      {"selectIndustriesTable", SDLK_KP_2},
      {"selectLinesTable", SDLK_KP_4},
      {"selectDepotsTable", SDLK_KP_5},
      {"selectLandUse", SDLK_KP_9},
      {"selectContourLines", SDLK_KP_6},
      {"selectNavigableWaters", SDLK_KP_3},
      {"selectRailVehicleFilter", SDLK_F1},
      {"selectRoadVehicleFilter", SDLK_F2},
      {"selectAircraftFilter", SDLK_F3},
      {"selectShipFilter", SDLK_F4},
      {"selectStationFilter", SDLK_F5},
      {"selectStopFilter", SDLK_F6},
      {"selectDepotFilter", SDLK_F7},
      {"selectSignalFilter", SDLK_F8},
      {"selectTownFilter", SDLK_F9},
      {"selectIndustryFilter", SDLK_F10},
      {"selectIncomeFilter", SDLK_F11},
      {"constructOpt1", SDLK_m},
      {"constructOpt2", SDLK_n},
      {"camToolStop", SDLK_BACKSPACE},
      {"camToolAddKeyframe", SDLK_INSERT},
      {"camToolClearKeyframes", SDLK_HOME},
      {"camToolPlayPause", SDLK_SPACE},
      {"camToolStartRecording", SDLK_RETURN},
      {"camToolCapture", SDLK_RETURN},
  };
  return s_defaults;
}

// Every listed action: its expected default, 0 for the unbound ones.
void ExpectDefaultsExcept(const Keycodes& keycodes, const std::map<std::string, int>& overrides) {
  for (const std::string& action : GetKeyActionGroups()) {
    // Empty strings only separate the groups and are not actions.
    if (action.empty()) continue;
    auto over = overrides.find(action);
    auto def = ExpectedDefaults().find(action);
    // An override wins over the default, and an action in neither map is expected to be present
    // with key 0.
    const int expected = over != overrides.end() ? over->second : def != ExpectedDefaults().end() ? def->second : 0;
    auto it = keycodes.find(action);
    // Stops before the iterator is dereferenced when the action is missing.
    ASSERT_NE(it, keycodes.end()) << action;
    EXPECT_EQ(it->second, expected) << action;
  }
}

TEST_F(KeycodesTest, FreshRecordBindsEveryActionToItsDefault) {
  const AppConfig config;
  EXPECT_EQ(config.keycodes.size(), 90u);
  // The other 46 of the 90 actions start unbound.
  EXPECT_EQ(ExpectedDefaults().size(), 44u);
  ExpectDefaultsExcept(config.keycodes, {});
  EXPECT_EQ(GetKeyCode(config, "camToolStartRecording"), SDLK_RETURN);
  EXPECT_EQ(GetKeyCode(config, "camToolCapture"), SDLK_RETURN);
  // An unbound action has an entry with key 0, unlike an unknown name, which fails an assertion.
  EXPECT_EQ(GetKeyCode(config, "selectQuit"), 0);
}

// What loading a file does to the bindings it read.
void AsLoaded(Keycodes& keycodes) {
  // Conflicts are resolved before defaults are added. In the other order the two camera tool
  // actions that share the return key by default would count as a conflict, and one would lose it.
  ResolveKeycodeConflicts(keycodes);
  AddDefaultKeycodes(keycodes);
}

TEST_F(KeycodesTest, LoadedKeyIsNotBoundAgainByDefault) {
  // The loaded binding takes h, the default of uiHelp, so uiHelp is added with key 0 instead of a
  // second binding to h.
  Keycodes keycodes = {{"selectQuit", SDLK_h}};
  AsLoaded(keycodes);
  EXPECT_EQ(keycodes.size(), 90u);
  ExpectDefaultsExcept(keycodes, {{"selectQuit", SDLK_h}, {"uiHelp", 0}});
}

TEST_F(KeycodesTest, ConflictLeavesOneActionOnTheKey) {
  // 'e' is also the default of cameraRotateRight, which must not get it either.
  Keycodes keycodes = {{"cameraMoveUp", SDLK_e}, {"cameraZoomIn", SDLK_e}};
  AsLoaded(keycodes);
  // Which of the two wins is left open; the expectations below follow the actual winner.
  const bool upKeeps = keycodes["cameraMoveUp"] == SDLK_e;
  const int kept = keycodes["cameraMoveUp"] + keycodes["cameraZoomIn"];
  // The loser holds 0, so the sum equals the key only if one action kept it: both would give twice
  // the key, neither would give 0.
  EXPECT_EQ(kept, SDLK_e) << "exactly one of the two keeps the key";
  // The loser stays at 0 and does not fall back to its own default, w or x, because its entry
  // already exists.
  ExpectDefaultsExcept(keycodes, {{"cameraMoveUp", upKeeps ? SDLK_e : 0},
                                  {"cameraZoomIn", upKeeps ? 0 : SDLK_e},
                                  {"cameraRotateRight", 0}});
  // Defaults may share a key among themselves, never with a loaded binding.
  EXPECT_EQ(keycodes["camToolStartRecording"], SDLK_RETURN);
  EXPECT_EQ(keycodes["camToolCapture"], SDLK_RETURN);
}

TEST_F(KeycodesTest, ActionsLoadedUnboundStayUnboundAndDoNotConflict) {
  // An entry with key 0 is a choice to keep: defaults fill in missing actions only. Several zeros
  // are no conflict, and camToolStartRecording still gets the return key although camToolCapture
  // is unbound.
  Keycodes keycodes = {{"uiHelp", 0}, {"cameraMoveUp", 0}, {"camToolCapture", 0}};
  AsLoaded(keycodes);
  ExpectDefaultsExcept(keycodes, {{"uiHelp", 0}, {"cameraMoveUp", 0}, {"camToolCapture", 0}});
}

TEST_F(KeycodesTest, ResolvingLeavesDistinctKeysAlone) {
  // The two zeros must both survive, and the names need not be known actions.
  Keycodes keycodes = {{"a", 1}, {"b", 2}, {"c", 0}, {"d", 0}};
  const Keycodes before = keycodes;
  ResolveKeycodeConflicts(keycodes);
  EXPECT_EQ(keycodes, before);
}

TEST(KeyActionListTest, GroupsSeparateTheActionsWithEmptyStrings) {
  const std::vector<std::string> groups = GetKeyActionGroups();
  ASSERT_EQ(groups.size(), 108u);
  // 108 entries less 18 separators leave the 90 actions that a fresh record binds.
  EXPECT_EQ(std::count(groups.begin(), groups.end(), std::string()), 18);
  EXPECT_EQ(groups.front(), "uiHelp");
  EXPECT_EQ(groups.back(), "camToolSave");
  for (const char* alone : {"selectAir", "selectWarnings", "selectAchievements"}) {
    auto it = std::find(groups.begin(), groups.end(), alone);
    ASSERT_NE(it, groups.end()) << alone;
    // Looking at both neighbours is valid because the list starts with uiHelp and ends with
    // camToolSave, so none of these three is at an end.
    EXPECT_EQ(*(it - 1), "") << alone;
    EXPECT_EQ(*(it + 1), "") << alone;
  }
  EXPECT_EQ(groups[2], "") << "uiHelp and uiCloseAll form the first group";
}

TEST(KeyActionListTest, DescriptionsCoverEveryAction) {
  const auto descriptions = GetKeyActionDescriptions();
  EXPECT_EQ(descriptions.size(), 90u);
  EXPECT_EQ(descriptions.at("uiHelp"), "Help");
  EXPECT_EQ(descriptions.at("selectPassengerRoadStation"), "Show/hide bus/tram station builder");
  EXPECT_EQ(descriptions.at("camToolPause"), "Pause");
}

TEST(KeyActionListDeathTest, KeyCodeOfUnknownActionIsAnAssertion) {
  const AppConfig config;
  // The expected text is a regular expression, so the parentheses of end() are escaped. It quotes
  // the asserted expression, so renaming a variable in that expression breaks this test.
  EXPECT_DEATH((dup2(2, 1), GetKeyCode(config, "noSuchAction")),
               "Assertion `it != appConfig.keycodes.end\\(\\)' failed");
}

TEST(DerivedSettingsTest, MouseWheelFactorAndMusicVolume) {
  AppConfig config;
  // The three points fit 3^(2s - 1) for a sensitivity s: the middle setting leaves the wheel
  // unchanged, and the ends divide or multiply by three.
  const std::vector<std::pair<float, float>> wheel = {{0.0f, 1.0f / 3.0f}, {0.5f, 1.0f}, {1.0f, 3.0f}};
  for (const auto& c : wheel) {
    config.mouseWheelSensitivity = c.first;
    EXPECT_FLOAT_EQ(GetMouseWheelFactor(config), c.second) << c.first;
  }
  // The default volume of 0.5 gives 0.25 and the full 1.0 gives 0.5, so the effective volume is
  // half the setting.
  EXPECT_FLOAT_EQ(GetEffectiveMusicVolume(config), 0.25f);
  config.musicVolume = 1.0f;
  EXPECT_FLOAT_EQ(GetEffectiveMusicVolume(config), 0.5f);
}

}  // namespace
