#pragma once
// The settings record of the engine, its key bindings and its Lua form.
//
// `AppConfig` is one plain record with a compiled-in default for every setting.
// One process-wide instance exists (`GetAppConfig`); its readers and writers use
// the fields directly. The Lua form is one table keyed by the field names: reading
// starts from the defaults and takes every key that is present, writing puts every
// key but `cameraPositions` and `trafficDensity`, and `windowPos` only while it is
// defined.
//
// Key bindings: `keycodes` maps each of the 90 action ids to an SDL key code
// (0: no key). The constructor fills it with the defaults, which follow the
// keyboard layout of SDL's video subsystem at that moment (without an initialised
// video subsystem, layout keys come out as 0).

#include "lib/core/mat.h"
#include "lib/model/io/converter.h"

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

// The state of the new-game menu.
struct NewGameMenuState {
  std::string scenario;
  int activeTab = 0;
  std::string map;
  int worldSize = 0;
  int worldFormat = 0;
  int hillyness = 1;
  int difficulty = 0;
  int startYear = 0;
};

struct AppConfig {
  enum AutoOnOff : int { AUTO = 0, ON = 1, OFF = 2 };
  enum MoneyMode : int { RAW = 0, KMB = 1 };
  enum DistanceUnit : int { KM = 0, M = 1, Mile = 2, Yard = 3, Feet = 4 };
  enum SpeedUnit : int { KMH = 0, MPH = 1 };
  enum PowerUnit : int { KW = 0, HP = 1 };
  enum WeightUnit : int { T = 0, KG = 1, TN_SH = 2, LB = 3 };
  enum ForceUnit : int { KN = 0, KGF = 1, LBF = 2 };

  // SDL's mark of an undefined window position: the window system chooses.
  static constexpr int kUndefinedWindowPos = 0x1FFF0000;

  // Every field gets its default; `keycodes` gets the default key bindings last.
  AppConfig();

  NewGameMenuState newGameMenuState;
  std::vector<std::pair<std::string, int>> activeMods;
  std::vector<std::pair<std::string, std::string>> activeFilters;
  int autosaveIntervalMinutes = 10;
  int autosaveKeepNumber = 10;
  bool useHardwareCursor = true;
  bool uploadCrashDumps = true;
  bool showIntelHDwarning = true;
  CVec2i windowPos{kUndefinedWindowPos, kUndefinedWindowPos};
  CVec2i windowSize{0, 0};
  CVec2i oldWindowSize{-1, -1};
  bool fullScreen = true;
  bool oldFullScreen = true;
  int numSamples = 4;
  bool vsync = true;
  float maxDegreeOfAnisotropy = 4.0f;
  bool useHdr = true;
  bool useSsao = true;
  bool useReflection = true;
  int shadowQuality = 1;
  int geometryQuality = 2;  // level 0 to 3
  bool useTextureCompression = true;
  bool useTextureScaleDown = true;
  bool use16bitTextures = false;
  bool musicEnabled = true;
  bool menuMusicEnabled = true;
  bool voiceOverEnabled = true;
  bool musicEraDependent = true;
  float masterVolume = 1.0f;
  float soundVolume = 1.0f;
  float musicVolume = 0.5f;
  float voiceOverVolume = 1.0f;
  bool invertPan = false;
  bool invertRotate = false;
  bool invertRotateKeys = false;
  bool invertTilt = false;
  bool invertZoom = false;
  bool zoomToCursor = false;
  bool perspectivePanning = true;
  bool scrollAtBorder = true;
  float mouseWheelSensitivity = 0.5f;
  std::unordered_map<std::string, int> keycodes;
  MoneyMode moneyMode = KMB;
  std::string moneyPrefix = "$";
  std::string moneySuffix;
  DistanceUnit distanceUnit = M;
  SpeedUnit speedUnit = KMH;
  PowerUnit powerUnit = KW;
  WeightUnit weightUnit = T;
  ForceUnit forceUnit = KN;
  int vehicleLifetimeNotification = 0;
  int vehicleWindowOnPurchase = 1;
  bool experimentalMapSizes = false;
  bool lineAssignVisibleOnly = false;
  bool cameraTool = false;
  bool debugMode = false;
  AutoOnOff intelGraphicsMode = AUTO;
  AutoOnOff macGraphicsMode = AUTO;
  AutoOnOff nvidiaGraphicsMode = AUTO;
  std::vector<CVec5f> cameraPositions;
  float trafficDensity = 1.0f;
  bool uiAutoScaling = true;
  float uiscaling = 1.0f;
};

// The process-wide settings record, built with the defaults on the first call.
AppConfig& GetAppConfig();

// --- Key bindings -----------------------------------------------------------

using Keycodes = std::unordered_map<std::string, int>;

// Gives every action missing from the map its default key code. A default key
// that the map already binds to some action (as it was on entry) is not bound a
// second time: that action gets 0. Present actions keep their code, 0 included.
void AddDefaultKeycodes(Keycodes& keycodes);

// Leaves at most one action on each non-zero key code: of the actions that share a
// code, the first in the map's iteration order keeps it, the others get 0.
void ResolveKeycodeConflicts(Keycodes& keycodes);

// The key code bound to the action; the action must be in the map.
int GetKeyCode(const AppConfig& appConfig, const std::string& action);

// Each action id with its (translated) description.
std::unordered_map<std::string, std::string> GetKeyActionDescriptions();

// The action ids in listing order, with an empty string between two groups.
std::vector<std::string> GetKeyActionGroups();

// 9 to the power of mouseWheelSensitivity, divided by 3.
float GetMouseWheelFactor(const AppConfig& appConfig);

// musicVolume times 0.5.
float GetEffectiveMusicVolume(const AppConfig& appConfig);

// --- Lua form ---------------------------------------------------------------

// Reads the Lua data file into the record: the record is replaced only when the
// whole file has been read, then key conflicts are resolved and missing actions
// get their defaults. An error carries the file name and leaves the record as it was.
void LoadAppConfig(AppConfig& appConfig, const char* fileName);

// Writes the record to the file through the game's serialisation script.
void SaveAppConfig(const AppConfig& appConfig, const char* fileName);

// Enumerations travel as their enumerator names, compared exactly.
inline constexpr EnumNames<AppConfig::AutoOnOff, 3> kAutoOnOffNames = {
    "invalid auto/on/off mode: ", {{AppConfig::AUTO, "AUTO"}, {AppConfig::ON, "ON"}, {AppConfig::OFF, "OFF"}}};
inline constexpr EnumNames<AppConfig::MoneyMode, 2> kMoneyModeNames = {
    "invalid money mode: ", {{AppConfig::RAW, "RAW"}, {AppConfig::KMB, "KMB"}}};
inline constexpr EnumNames<AppConfig::DistanceUnit, 5> kDistanceUnitNames = {"invalid distance unit: ",
                                                                             {{AppConfig::KM, "KM"},
                                                                              {AppConfig::M, "M"},
                                                                              {AppConfig::Mile, "Mile"},
                                                                              {AppConfig::Yard, "Yard"},
                                                                              {AppConfig::Feet, "Feet"}}};
inline constexpr EnumNames<AppConfig::SpeedUnit, 2> kSpeedUnitNames = {
    "invalid speed unit: ", {{AppConfig::KMH, "KMH"}, {AppConfig::MPH, "MPH"}}};
inline constexpr EnumNames<AppConfig::PowerUnit, 2> kPowerUnitNames = {"invalid power unit: ",
                                                                       {{AppConfig::KW, "KW"}, {AppConfig::HP, "HP"}}};
inline constexpr EnumNames<AppConfig::WeightUnit, 4> kWeightUnitNames = {
    "invalid weight unit: ",
    {{AppConfig::T, "T"}, {AppConfig::KG, "KG"}, {AppConfig::TN_SH, "TN_SH"}, {AppConfig::LB, "LB"}}};
inline constexpr EnumNames<AppConfig::ForceUnit, 3> kForceUnitNames = {
    "invalid force unit: ", {{AppConfig::KN, "KN"}, {AppConfig::KGF, "KGF"}, {AppConfig::LBF, "LBF"}}};

template <>
struct Converter<AppConfig::AutoOnOff> : EnumConverter<AppConfig::AutoOnOff, kAutoOnOffNames> {};
template <>
struct Converter<AppConfig::MoneyMode> : EnumConverter<AppConfig::MoneyMode, kMoneyModeNames> {};
template <>
struct Converter<AppConfig::DistanceUnit> : EnumConverter<AppConfig::DistanceUnit, kDistanceUnitNames> {};
template <>
struct Converter<AppConfig::SpeedUnit> : EnumConverter<AppConfig::SpeedUnit, kSpeedUnitNames> {};
template <>
struct Converter<AppConfig::PowerUnit> : EnumConverter<AppConfig::PowerUnit, kPowerUnitNames> {};
template <>
struct Converter<AppConfig::WeightUnit> : EnumConverter<AppConfig::WeightUnit, kWeightUnitNames> {};
template <>
struct Converter<AppConfig::ForceUnit> : EnumConverter<AppConfig::ForceUnit, kForceUnitNames> {};

// Every key optional, read over the record's own defaults; every key written.
template <>
struct Converter<NewGameMenuState> : RecordConverter<NewGameMenuState> {};

// Every key optional, read over a default record (default key bindings included);
// lists and the key map are replaced as a whole. Written without cameraPositions
// and trafficDensity, and without windowPos while either coordinate is undefined.
template <>
struct Converter<AppConfig> : RecordConverter<AppConfig> {};
