#pragma once
// The typed metadata records a model may carry, one per registered metadata key
// (the key is named above each outer record). They are plain value types: default
// construction gives every field the default that reading starts from, and their
// Lua forms are the converters of lib/model/io/converter_model_metadata.
//
// The model code itself relies on two things: the four vehicle records hold in
// `configs` one configuration per level of detail (entry i belongs to level i of the
// model's order; Model keeps them in step with its levels), and the colour
// configurations that model_util applies to instances.
//
// Enumerations keep the value order of their Lua names (the first name is 0).
// The network and terrain records live in the global namespace, the rest here.

#include "lib/core/mat.h"

#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace model_metadata {

// --- descriptive and economic records ---------------------------------------------

// Metadata key "description". Name and description are written tagged ({__metatag__ = 0, val = text}).
struct Description {
  std::string name;
  std::string description;
  std::string icon;
  std::string smallIcon;
  std::string icon20;
};

// Metadata key "availability".
struct Availability {
  int yearFrom = 0;
  int yearTo = 0;
};

// Metadata key "cost".
struct Cost {
  int price = 0;
};

// Metadata key "maintenance".
struct Maintenance {
  int runningCosts = 0;
  int lifespan = 0;
};

// Metadata key "category".
struct Category {
  std::vector<std::string> categories;
};

// Metadata key "colorConfig": per configuration its colours, colour 1 first.
struct ColorConfig {
  std::vector<std::vector<CVec3f>> configs;
};

// Metadata key "cameraConfig".
struct CameraConfig {
  struct Position {
    int group = 0;
    CMat4f transf = CMat4f::Identity();
    float fov = 60.0f;
  };
  std::vector<Position> positions;
};

// --- transport vehicle --------------------------------------------------------------

enum class Carrier : int { ROAD, RAIL, TRAM, AIR, WATER };

// Metadata key "transportVehicle".
struct TransportVehicle {
  struct LoadIndicator {
    enum class Type : int { NONE, LEVEL, DISCRETE };
    struct LevelParamList {
      int id = -1;
      float maxHeight = 0.0f;
    };
    // `items` is the short form of `levels`: level i holds the items from i on.
    struct DiscreteParamList {
      std::vector<std::vector<int>> levels;
      std::vector<int> items;
    };

    Type type = Type::NONE;
    // Both are kept; only the one that `type` names is read and written ("params").
    LevelParamList levelParams;
    DiscreteParamList discreteParams;
  };

  struct CargoEntry {
    std::string type;
    // In units of four of the file's capacity.
    int capacity = 0;
    std::vector<LoadIndicator> loadIndicators;
  };

  struct Seat {
    int group = 0;
    CMat4f transf = CMat4f::Identity();
    bool standing = false;
    bool crew = false;
    bool forward = true;
  };

  // A compartment offers alternative load configurations, each a list of cargo entries.
  typedef std::vector<CargoEntry> LoadConfig;
  typedef std::vector<LoadConfig> Compartment;

  Carrier carrier = Carrier::ROAD;
  // Never empty once read.
  std::vector<Compartment> compartments;
  float loadSpeed = 1.0f;
  bool multipleUnitOnly = false;
  bool reversible = false;
  std::vector<Seat> seats;
  std::vector<std::string> crewModels;
};

// --- vehicle kinds ------------------------------------------------------------------

struct FakeBogie {
  int group = 0;
  float position = 0.0f;
  float offset = 0.0f;
};

struct MovablePart {
  std::vector<int> ids;
  float maxAngle = 0.0f;
};

struct PendulumPart {
  int rodId = -1;
  int bobId = -1;
  float rodLength = 0.0f;
  float bobMass = 0.0f;
  float maxAngle = 0.0f;
  bool singleRod = true;
};

// Read from a table {name, horn} or from a plain string (the name).
struct SoundSet {
  std::string name;
  std::string horn;
};

enum class VehicleEngineType : int { HORSE, STEAM, ELECTRIC, DIESEL };

struct VehicleEngine {
  VehicleEngineType type = VehicleEngineType::HORSE;
  float power = 0.0f;
  float tractiveEffort = 0.0f;
};

// Metadata key "roadVehicle".
struct RoadVehicle {
  struct Config {
    std::vector<std::string> axles;
    std::vector<std::string> wheels;
    std::vector<FakeBogie> fakeBogies;
  };
  float topSpeed = 0.0f;
  float weight = 0.0f;
  float power = 0.0f;
  float tractiveEffort = 0.0f;
  std::vector<Config> configs;
  SoundSet soundSet;
};

// Metadata key "railVehicle".
struct RailVehicle {
  struct Config {
    std::vector<std::string> axles;
    std::vector<FakeBogie> fakeBogies;
    std::vector<int> forwardLights;
    std::vector<int> backwardLights;
    std::vector<int> forwardEndLights;
    std::vector<int> backwardEndLights;
  };
  float topSpeed = 0.0f;
  float weight = 0.0f;
  std::vector<VehicleEngine> engines;
  std::vector<Config> configs;
  SoundSet soundSet;
};

// Metadata key "airVehicle".
struct AirVehicle {
  struct Config {
    std::vector<std::string> axles;
    std::vector<std::string> wheels;
    std::vector<FakeBogie> fakeBogies;
    std::vector<int> steeringParts;
    MovablePart elevator;
    MovablePart aileronLeft;
    MovablePart aileronRight;
    MovablePart flaps;
    MovablePart props;
    MovablePart rudder;
  };
  float weight = 0.0f;
  float maxPayload = 0.0f;
  float maxTakeOffWeight = 0.0f;
  float maxThrust = 0.0f;
  float idleThrust = 0.0f;
  float timeToFullThrust = 0.0f;
  float wingArea = 0.0f;
  float topSpeed = 0.0f;
  std::vector<Config> configs;
};

// Metadata key "waterVehicle".
struct WaterVehicle {
  struct Config {
    MovablePart paddles;
    MovablePart rudder;
    MovablePart flags;
    std::vector<PendulumPart> pendulumParts;
  };
  float topSpeed = 0.0f;
  float weight = 0.0f;
  float availPower = 0.0f;
  float maxRpm = 0.0f;
  float area = 0.0f;
  std::vector<Config> configs;
};

// Metadata key "car": no data; any Lua value reads as it.
struct Car {};

// --- stations, depots and signals ---------------------------------------------------

// Metadata key "autoGroundTex".
struct AutoGroundTex {
  std::vector<std::string> categories;
};

// Metadata key "signal".
struct Signal {
  enum class Type : int { PATH_SIGNAL, WAYPOINT };
  Type type = Type::PATH_SIGNAL;
};

// Metadata key "vehicleDepot".
struct VehicleDepot {
  Carrier carrier = Carrier::ROAD;
  // As in the file (not scaled like a cargo capacity).
  int capacity = 0;
  std::vector<int> inNodes;
  std::vector<int> outNodes;
};

// Metadata key "streetTerminal".
struct StreetTerminal {
  bool cargo = false;
};

// --- persons, trees, rocks, particles and sounds ------------------------------------

// Metadata key "person".
struct Person {
  enum class Gender : int { FEMALE, MALE };
  enum class DrivingLicense : int { BUS, TRUCK, RAIL, TRAM, AIR, WATER };
  Gender gender = Gender::FEMALE;
  std::vector<DrivingLicense> drivingLicenses;
};

// Metadata key "tree".
struct Tree {
  bool forest = true;
  bool forestBorder = true;
  bool broadleaf = false;
  bool conifer = false;
  bool shrub = false;
  bool small = false;
  bool medium = false;
  bool large = false;
};

// Metadata key "rock": no data; any Lua value reads as it.
struct Rock {};

// Metadata key "particleSystem".
struct ParticleSystem {
  struct Emitter {
    CVec3f position;
    CVec3f velocity;
    CVec3f color;
    int frequency = 0;
    float lifeTime = 0.0f;
    CVec2f size01;
    int child = -1;
  };
  std::vector<Emitter> emitters;
};

// Metadata key "soundConfig".
struct SoundConfig {
  // Effect name to its sound files.
  std::unordered_map<std::string, std::vector<std::string>> effects;
  SoundSet soundSet;
};

}  // namespace model_metadata

// --- transport networks and terrain (global namespace) ------------------------------

enum class TransportMode : int {
  PERSON,
  CARGO,
  CAR,
  BUS,
  TRUCK,
  TRAM,
  ELECTRIC_TRAM,
  TRAIN,
  ELECTRIC_TRAIN,
  AIRCRAFT,
  SHIP
};

enum class RunwayType : int { LANDING, TAKEOFF };

enum class TerrainAlignmentType : int { EQUAL, LESS, GREATER };

struct LaneList {
  // A lane node: two vectors and a number, in Lua {first, second, number}.
  typedef std::tuple<CVec3f, CVec3f, float> Node;

  std::vector<TransportMode> transportModes;
  float speedLimit = 20.0f;
  std::vector<Node> nodes;
};

struct Terminal {
  int vehicleNode = 0;
  std::vector<int> personNodes;
  std::vector<int> personEdges;
  int order = 0;
};

struct Runway {
  RunwayType type = RunwayType::LANDING;
  int node = -1;
  std::vector<int> edges;
};

// Metadata key "transportNetworkProvider".
struct TransportNetworkProvider {
  std::vector<LaneList> laneLists;
  std::vector<Terminal> terminals;
  std::vector<Runway> runways;
};

// `type` and `faces` are required in Lua.
struct TerrainAlignmentList {
  TerrainAlignmentType type = TerrainAlignmentType::EQUAL;
  // Each face is a list of points.
  std::vector<std::vector<CVec3f>> faces;
  float slopeLow = 0.75f;
  float slopeHigh = 2.5f;
};

// Metadata key "terrainAlignmentProvider".
struct TerrainAlignmentProvider {
  std::vector<TerrainAlignmentList> terrainAlignmentLists;
};
