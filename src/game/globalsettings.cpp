/*
 * Holds the process-wide settings record, the table of key actions with their defaults, and the
 * field lists that carry the record to and from Lua. The key table is the single source for
 * default bindings, descriptions and listing order, while the key map in the record holds the
 * bindings in force. Loading builds a complete new record first, then repairs its key map in two
 * steps whose order matters. Default keys depend on the keyboard layout SDL reports, so the moment
 * at which a record is built or loaded affects them.
 */
#include "game/globalsettings.h"

#include "lib/lua/loader.h"
#include "lib/core/intl.h"
#include "lib/core/assert.h"
#include "lib/core/exception.h"
#include "lib/model/io/converter_record.h"

#include <SDL_keyboard.h>
#include <SDL_video.h>

#include <cmath>
#include <tuple>

// The header writes the value as a plain number. If SDL's constant differed, an undefined position
// would be taken for a real coordinate, so the build stops instead.
static_assert(AppConfig::kUndefinedWindowPos == SDL_WINDOWPOS_UNDEFINED,
              "windowPos marks an undefined position as SDL does");

// The key map is still empty when the defaults are added, so no default counts as taken. Actions
// that share a default therefore both get it here, as camToolStartRecording and camToolCapture do
// with Return. The camera list starts as nine equal entries of (0, 0, 100, 0, 0).
AppConfig::AppConfig() : cameraPositions(9, CVec5f(0, 0, 100, 0, 0)) { AddDefaultKeycodes(keycodes); }

// The static is constructed inside the first call, so that call also fixes which keyboard layout
// the default key codes follow. Callers share the one object by reference, and a change through it
// is seen by all of them.
AppConfig& GetAppConfig() {
  static AppConfig s_appConfig;
  return s_appConfig;
}

// --- Key bindings -----------------------------------------------------------

namespace {

// One key action: its listing group, id, English description and default key. The
// default is the key at a position of the keyboard (a scancode, so it follows the
// layout), a fixed key code, or neither (no key).
struct KeyAction {
  // Only a change of number between neighbouring actions has an effect, so the actions of a group
  // must stand together in the table.
  int group;
  // Serves as the key in Keycodes and so ends up in the settings file. Renaming an id cuts it off
  // from bindings saved under the old one, and the action falls back to its default.
  const char* id;
  const char* description;
  // Takes precedence over fixed whenever it is not kNoPosition.
  SDL_Scancode position;
  SDL_Keycode fixed;
};

constexpr SDL_Scancode kNoPosition = SDL_SCANCODE_UNKNOWN;

KeyAction AtPosition(int group, const char* id, const char* description, SDL_Scancode scancode) {
  return KeyAction{group, id, description, scancode, 0};
}
KeyAction Fixed(int group, const char* id, const char* description, SDL_Keycode keycode) {
  return KeyAction{group, id, description, kNoPosition, keycode};
}
// With neither a position nor a fixed code, DefaultKeyCode returns 0, the value that stands for no
// key throughout the key map.
KeyAction Unbound(int group, const char* id, const char* description) {
  return KeyAction{group, id, description, kNoPosition, 0};
}

// The order of the entries is the order GetKeyActionGroups lists them in. Ids must be unique,
// because the maps built from this table keep the first entry of an id and drop later ones. Being
// a function-local static, the table is ready whenever the first record is constructed, even
// during static initialisation.
const std::vector<KeyAction>& KeyActions() {
  // clang-format off
  static const std::vector<KeyAction> s_actions = {
      AtPosition(1, "uiHelp", "Help", SDL_SCANCODE_H),
      Fixed(1, "uiCloseAll", "Close all", SDLK_DELETE),
      Fixed(2, "gamePause", "Pause", SDLK_PAUSE),
      Fixed(2, "gameCycleSpeed", "Cycle game speed", SDLK_TAB),
      AtPosition(3, "cameraMoveUp", "Camera move up", SDL_SCANCODE_W),
      AtPosition(3, "cameraMoveDown", "Camera move down", SDL_SCANCODE_S),
      AtPosition(3, "cameraMoveLeft", "Camera move left", SDL_SCANCODE_A),
      AtPosition(3, "cameraMoveRight", "Camera move right", SDL_SCANCODE_D),
      AtPosition(3, "cameraRotateLeft", "Camera rotate left", SDL_SCANCODE_Q),
      AtPosition(3, "cameraRotateRight", "Camera rotate right", SDL_SCANCODE_E),
      AtPosition(3, "cameraTiltUp", "Camera tilt up", SDL_SCANCODE_R),
      AtPosition(3, "cameraTiltDown", "Camera tilt down", SDL_SCANCODE_F),
      AtPosition(3, "cameraZoomIn", "Camera zoom in", SDL_SCANCODE_X),
      AtPosition(3, "cameraZoomOut", "Camera zoom out", SDL_SCANCODE_Z),
      Unbound(4, "selectTrack", "Show/hide tracks menu"),
      Unbound(4, "selectTrackBuilder", "Show/hide track builder"),
      Unbound(4, "selectTrackModifier", "Show/hide track modifier"),
      Unbound(4, "selectTrackSignalBuilder", "Show/hide track signal builder"),
      Unbound(4, "selectTrackWaypointBuilder", "Show/hide track waypoint builder"),
      Unbound(5, "selectStreet", "Show/hide street menu"),
      Unbound(5, "selectStreetUpgrade", "Show/hide street upgrade"),
      Unbound(5, "selectStreetBuilder", "Show/hide street builder"),
      Unbound(5, "selectStreetModifier", "Show/hide street modifier"),
      Unbound(5, "selectStreetWaypointBuilder", "Show/hide street waypoint builder"),
      Unbound(6, "selectRail", "Show/hide rail menu"),
      Unbound(6, "selectPassengerRailStation", "Show/hide passenger station builder"),
      Unbound(6, "selectCargoRailStation", "Show/hide cargo station builder"),
      Unbound(6, "selectRailDepot", "Show/hide rail depot builder"),
      Unbound(7, "selectRoad", "Show/hide road menu"),
      Unbound(7, "selectPassengerRoadStation", "Show/hide bus/tram station builder"),
      Unbound(7, "selectCargoRoadStation", "Show/hide truck station builder"),
      Unbound(7, "selectRoadDepot", "Show/hide road depot builder"),
      Unbound(8, "selectWater", "Show/hide water menu"),
      Unbound(8, "selectPassengerWaterStation", "Show/hide passenger harbor builder"),
      Unbound(8, "selectCargoWaterStation", "Show/hide cargo harbor builder"),
      Unbound(8, "selectWaterDepot", "Show/hide water depot builder"),
      Unbound(9, "selectAir", "Show/hide air menu"),
      Unbound(10, "selectTerrain", "Show/hide terrain menu"),
      Unbound(10, "selectTerrainModifier", "Show/hide terrain modifier"),
      Unbound(10, "selectAssetBrush", "Show/hide asset brush"),
      Unbound(10, "selectTrackAssets", "Show/hide track assets builder"),
      AtPosition(11, "selectLineManager", "Show/hide line manager", SDL_SCANCODE_L),
      AtPosition(11, "selectBulldozer", "Toggle bulldozer", SDL_SCANCODE_B),
      Unbound(12, "selectStats", "Show/hide stats panel"),
      AtPosition(12, "selectVehicleTable", "Show/hide vehicle table", SDL_SCANCODE_KP_7),
      AtPosition(12, "selectStationsTable", "Show/hide stations table", SDL_SCANCODE_KP_8),
      AtPosition(12, "selectTownsTable", "Show/hide towns table", SDL_SCANCODE_KP_1),
      AtPosition(12, "selectIndustriesTable", "Show/hide industries table", SDL_SCANCODE_KP_2),
      AtPosition(12, "selectLinesTable", "Show/hide lines table", SDL_SCANCODE_KP_4),
      AtPosition(12, "selectDepotsTable", "Show/hide depots table", SDL_SCANCODE_KP_5),
      Unbound(13, "selectLayers", "Show/hide data layers"),
      AtPosition(13, "selectLandUse", "Show/hide land use", SDL_SCANCODE_KP_9),
      AtPosition(13, "selectContourLines", "Show/hide contours lines", SDL_SCANCODE_KP_6),
      AtPosition(13, "selectNavigableWaters", "Show/hide navigable waters", SDL_SCANCODE_KP_3),
      Unbound(13, "selectTrackSpeedLimits", "Show/hide track speed limits"),
      Unbound(13, "selectStreetTraffic", "Show/hide street traffic"),
      Unbound(14, "selectHudFilter", "Show/hide hud icon filter"),
      AtPosition(14, "selectRailVehicleFilter", "Toggle rail vehicle hud icon filter", SDL_SCANCODE_F1),
      AtPosition(14, "selectRoadVehicleFilter", "Toggle road vehicle hud icon filter", SDL_SCANCODE_F2),
      AtPosition(14, "selectAircraftFilter", "Toggle aircraft hud icon filter", SDL_SCANCODE_F3),
      AtPosition(14, "selectShipFilter", "Toggle ship hud icon filter", SDL_SCANCODE_F4),
      AtPosition(14, "selectStationFilter", "Toggle station hud icon filter", SDL_SCANCODE_F5),
      AtPosition(14, "selectStopFilter", "Toggle bus/tram stop hud icon filter", SDL_SCANCODE_F6),
      AtPosition(14, "selectDepotFilter", "Toggle depot hud icon filter", SDL_SCANCODE_F7),
      AtPosition(14, "selectSignalFilter", "Toggle signal hud icon filter", SDL_SCANCODE_F8),
      AtPosition(14, "selectTownFilter", "Toggle town hud icon filter", SDL_SCANCODE_F9),
      AtPosition(14, "selectIndustryFilter", "Toggle industry hud icon filter", SDL_SCANCODE_F10),
      AtPosition(14, "selectIncomeFilter", "Toggle income hud icon filter", SDL_SCANCODE_F11),
      Unbound(14, "selectCostsFilter", "Toggle costs hud icon filter"),
      Unbound(15, "selectWarnings", "Show/hide warnings window"),
      Unbound(16, "selectAchievements", "Show/hide achievement list"),
      Unbound(17, "selectOptions", "Show/hide options panel"),
      Unbound(17, "selectMusicPlayer", "Show/hide music player"),
      Unbound(17, "selectSettings", "Show/hide in-game settings"),
      Unbound(17, "selectSaveGame", "Show/hide save game dialog"),
      Unbound(17, "selectLoadGame", "Show/hide load game dialog"),
      Unbound(17, "selectQuit", "Show/hide quit dialog"),
      AtPosition(18, "constructOpt1", "Construction option 1", SDL_SCANCODE_M),
      AtPosition(18, "constructOpt2", "Construction option 2", SDL_SCANCODE_N),
      Unbound(19, "camToolPlay", "Play"),
      Unbound(19, "camToolPause", "Pause"),
      AtPosition(19, "camToolStop", "Stop", SDL_SCANCODE_BACKSPACE),
      AtPosition(19, "camToolAddKeyframe", "Add keyframe", SDL_SCANCODE_INSERT),
      AtPosition(19, "camToolClearKeyframes", "Clear keyframes", SDL_SCANCODE_HOME),
      Unbound(19, "camToolPlayStop", "Toggle play/stop"),
      AtPosition(19, "camToolPlayPause", "Toggle play/pause", SDL_SCANCODE_SPACE),
      AtPosition(19, "camToolStartRecording", "Start recording", SDL_SCANCODE_RETURN),
      AtPosition(19, "camToolCapture", "Capture", SDL_SCANCODE_RETURN),
      Unbound(19, "camToolLoad", "Load"),
      Unbound(19, "camToolSave", "Save"),
  };
  // clang-format on
  return s_actions;
}

// A position goes through the current layout: SDL_SCANCODE_W yields the W key on a QWERTY keyboard
// but the Z key on an AZERTY one, so the movement keys keep their place under the hand. Fixed
// codes such as SDLK_TAB skip that lookup.
int DefaultKeyCode(const KeyAction& action) {
  if (action.position != kNoPosition) {
    return SDL_GetKeyFromScancode(action.position);
  }
  return action.fixed;
}

}  // namespace

void AddDefaultKeycodes(Keycodes& keycodes) {
  // Conflicts are checked against this copy and not the growing map. Otherwise the first of two
  // missing actions with the same default, such as the two on Return, would take the key from the
  // second.
  const Keycodes snapshot = keycodes;
  // The map is keyed by action, so finding a key code means scanning the values.
  auto boundInSnapshot = [&snapshot](int code) {
    for (const auto& entry : snapshot) {
      if (entry.second == code) return true;
    }
    return false;
  };
  for (const KeyAction& action : KeyActions()) {
    int code = DefaultKeyCode(action);
    // If the map binds gamePause to the H key and lacks uiHelp, whose default is that key on a
    // QWERTY layout, uiHelp is added with 0 and the existing binding wins.
    if (code != 0 && boundInSnapshot(code)) code = 0;
    // emplace does nothing for an id that is already present, so the code worked out above is
    // dropped for it. An action stored with 0 thus stays without a key instead of getting its
    // default back.
    keycodes.emplace(action.id, code);
  }
}

// Works in place on the values only, so the nested iteration over the same map stays valid. With
// codes 97, 97 and 98 in iteration order, the first entry keeps 97, the second drops to 0 and the
// third is untouched. The iteration order of an unordered map is unspecified, so callers can't
// rely on which action keeps a shared key.
void ResolveKeycodeConflicts(Keycodes& keycodes) {
  for (auto& entry : keycodes) {
    // Skips actions without a key, which may be many, and also those that an earlier round of this
    // loop has just set to 0.
    if (entry.second == 0) continue;
    for (auto& other : keycodes) {
      // The address comparison keeps the entry from clearing itself, since its own code is equal
      // too.
      if (&other != &entry && other.second == entry.second) other.second = 0;
    }
  }
}

// Any id from the action table is present after construction or LoadAppConfig, as both end by
// adding the missing ones. The result can be 0, which callers must treat as no key.
int GetKeyCode(const AppConfig& appConfig, const std::string& action) {
  auto it = appConfig.keycodes.find(action);
  VANDRELLE_ASSERT(it != appConfig.keycodes.end());
  return it->second;
}

// The table holds English text, and GetText is applied on each call rather than when the table is
// built. The map has no useful order; GetKeyActionGroups supplies that.
std::unordered_map<std::string, std::string> GetKeyActionDescriptions() {
  std::unordered_map<std::string, std::string> result;
  for (const KeyAction& action : KeyActions()) {
    result.emplace(action.id, GetText(action.description));
  }
  return result;
}

// The result begins uiHelp, uiCloseAll, an empty string, gamePause, gameCycleSpeed, an empty
// string, cameraMoveUp. Separators stand only between groups, never at the start or end.
std::vector<std::string> GetKeyActionGroups() {
  std::vector<std::string> result;
  // Null only for the first action, which keeps a separator from coming first. Later it points
  // into the static table, so it stays valid between rounds.
  const KeyAction* previous = nullptr;
  for (const KeyAction& action : KeyActions()) {
    if (previous != nullptr && previous->group != action.group) result.emplace_back();
    result.emplace_back(action.id);
    previous = &action;
  }
  return result;
}

// The scale is exponential, so equal steps of the setting multiply the factor equally: 0 gives
// 1/3, the default 0.5 gives 3 / 3 = 1, and 1 gives 9 / 3 = 3.
float GetMouseWheelFactor(const AppConfig& appConfig) {
  return static_cast<float>(std::pow(9.0, appConfig.mouseWheelSensitivity) / 3.0);
}

// A setting of 1 yields 0.5 and the default 0.5 yields 0.25. masterVolume is not part of this
// product.
float GetEffectiveMusicVolume(const AppConfig& appConfig) { return appConfig.musicVolume * 0.5f; }

// --- Lua form ---------------------------------------------------------------

namespace {

// One undefined coordinate is enough to make the whole position undefined, so a pair such as (100,
// undefined) is not written and the next load starts from the undefined default.
bool IsDefined(const CVec2i& windowPos) {
  return windowPos.x != AppConfig::kUndefinedWindowPos && windowPos.y != AppConfig::kUndefinedWindowPos;
}

}  // namespace

// Pairs each Lua key with the member it fills. The strings are the file format: renaming a member
// is harmless to saved files, while changing a string is not.
template <>
struct Fields<NewGameMenuState> {
  typedef NewGameMenuState R;
  static constexpr auto kList =
      std::make_tuple(Optional("scenario", &R::scenario), Optional("activeTab", &R::activeTab),
                      Optional("map", &R::map), Optional("worldSize", &R::worldSize),
                      Optional("worldFormat", &R::worldFormat), Optional("hillyness", &R::hillyness),
                      Optional("difficulty", &R::difficulty), Optional("startYear", &R::startYear));
};
// Must come after the Fields specialisation above, since instantiating the converter needs the
// list.
template struct RecordConverter<NewGameMenuState>;

// In declaration order, the order in which the Lua form reads its keys.
template <>
struct Fields<AppConfig> {
  // A setting missing from this list is neither read nor written and silently keeps its default
  // after a load, so a new member of AppConfig needs an entry here as well. The entry's kind
  // decides whether it is saved: ReadOnly entries are taken from a file but not put into one.
  typedef AppConfig R;
  // clang-format off
  static constexpr auto kList = std::make_tuple(
      Optional("newGameMenuState", &R::newGameMenuState),
      Optional("activeMods", &R::activeMods),
      Optional("activeFilters", &R::activeFilters),
      Optional("autosaveIntervalMinutes", &R::autosaveIntervalMinutes),
      Optional("autosaveKeepNumber", &R::autosaveKeepNumber),
      Optional("useHardwareCursor", &R::useHardwareCursor),
      Optional("uploadCrashDumps", &R::uploadCrashDumps),
      Optional("showIntelHDwarning", &R::showIntelHDwarning),
      WrittenIf("windowPos", &R::windowPos, &IsDefined),
      Optional("windowSize", &R::windowSize),
      Optional("oldWindowSize", &R::oldWindowSize),
      Optional("fullScreen", &R::fullScreen),
      Optional("oldFullScreen", &R::oldFullScreen),
      Optional("numSamples", &R::numSamples),
      Optional("vsync", &R::vsync),
      Optional("maxDegreeOfAnisotropy", &R::maxDegreeOfAnisotropy),
      Optional("useHdr", &R::useHdr),
      Optional("useSsao", &R::useSsao),
      Optional("useReflection", &R::useReflection),
      Optional("shadowQuality", &R::shadowQuality),
      Optional("geometryQuality", &R::geometryQuality),
      Optional("useTextureCompression", &R::useTextureCompression),
      Optional("useTextureScaleDown", &R::useTextureScaleDown),
      Optional("use16bitTextures", &R::use16bitTextures),
      Optional("musicEnabled", &R::musicEnabled),
      Optional("menuMusicEnabled", &R::menuMusicEnabled),
      Optional("voiceOverEnabled", &R::voiceOverEnabled),
      Optional("musicEraDependent", &R::musicEraDependent),
      Optional("masterVolume", &R::masterVolume),
      Optional("soundVolume", &R::soundVolume),
      Optional("musicVolume", &R::musicVolume),
      Optional("voiceOverVolume", &R::voiceOverVolume),
      Optional("invertPan", &R::invertPan),
      Optional("invertRotate", &R::invertRotate),
      Optional("invertRotateKeys", &R::invertRotateKeys),
      Optional("invertTilt", &R::invertTilt),
      Optional("invertZoom", &R::invertZoom),
      Optional("zoomToCursor", &R::zoomToCursor),
      Optional("perspectivePanning", &R::perspectivePanning),
      Optional("scrollAtBorder", &R::scrollAtBorder),
      Optional("mouseWheelSensitivity", &R::mouseWheelSensitivity),
      Optional("keycodes", &R::keycodes),
      Optional("moneyMode", &R::moneyMode),
      Optional("moneyPrefix", &R::moneyPrefix),
      Optional("moneySuffix", &R::moneySuffix),
      Optional("distanceUnit", &R::distanceUnit),
      Optional("speedUnit", &R::speedUnit),
      Optional("powerUnit", &R::powerUnit),
      Optional("weightUnit", &R::weightUnit),
      Optional("forceUnit", &R::forceUnit),
      Optional("vehicleLifetimeNotification", &R::vehicleLifetimeNotification),
      Optional("vehicleWindowOnPurchase", &R::vehicleWindowOnPurchase),
      Optional("experimentalMapSizes", &R::experimentalMapSizes),
      Optional("lineAssignVisibleOnly", &R::lineAssignVisibleOnly),
      Optional("cameraTool", &R::cameraTool),
      Optional("debugMode", &R::debugMode),
      Optional("intelGraphicsMode", &R::intelGraphicsMode),
      Optional("macGraphicsMode", &R::macGraphicsMode),
      Optional("nvidiaGraphicsMode", &R::nvidiaGraphicsMode),
      ReadOnly("cameraPositions", &R::cameraPositions),
      ReadOnly("trafficDensity", &R::trafficDensity),
      Optional("uiAutoScaling", &R::uiAutoScaling),
      Optional("uiscaling", &R::uiscaling));
  // clang-format on
};
template struct RecordConverter<AppConfig>;

void LoadAppConfig(AppConfig& appConfig, const char* fileName) {
  try {
    // Read returns a separate record and the assignment comes last, so an exception from parsing
    // or conversion leaves the caller's settings untouched.
    appConfig = Read<AppConfig>(lua::Value(lua::DeserializeFile(fileName)));
  } catch (Exception& e) {
    // The exception is caught by reference and rethrown with a bare throw, so the caller gets the
    // same object, with its type kept and the file name added.
    e << error_infos::io::FileName(fileName);
    throw;
  }
  // Conflicts go first so that they are settled among the loaded bindings alone. In the other
  // order, two missing actions that share a default would both be added and then one would lose
  // its key again.
  ResolveKeycodeConflicts(appConfig.keycodes);
  AddDefaultKeycodes(appConfig.keycodes);
}

// Only what Write puts into the Lua form reaches the file, so cameraPositions and trafficDensity
// values that came from a loaded file are not carried over into a saved one.
void SaveAppConfig(const AppConfig& appConfig, const char* fileName) {
  lua::SerializeToFile(fileName, Write(appConfig));
}
