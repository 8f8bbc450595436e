/*
 * Checks the readers and writers that RegisterMetadata puts into the registry of model metadata
 * kinds. The main path turns a Lua literal into a lua::Table, reads each entry into a boxed
 * record, writes that back as Lua and compares it with the expected normalised form. Other tests
 * cover key lookup, record types, errors with their key paths, and a full save of a vehicle file.
 * Registration is process-wide and may happen just once, so the tests call EnsureRegistered before
 * they use the registry.
 */
#include "game/register_metadata.h"

#include "lib/lua/loader.h"
#include "lib/lua/state.h"
#include "lib/model/io/serialization_util.h"
#include "lib/model/metadatamap.h"
#include "lib/model/model_metadata.h"
#include "test_support.h"

#include "../lib/model/io/conversion_failure.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// In the order of registration.
// clang-format off
const std::vector<std::string> kKinds = {
    "description",      "availability", "cost",           "maintenance", "particleSystem", "person",
    "tree",             "rock",         "transportNetworkProvider",      "terrainAlignmentProvider",
    "signal",           "vehicleDepot", "transportVehicle", "car",       "streetTerminal", "roadVehicle",
    "railVehicle",      "airVehicle",   "soundConfig",    "waterVehicle", "autoGroundTex", "colorConfig",
    "category",         "cameraConfig"};
// clang-format on

// The registry lives for the whole process and takes every key once.
void EnsureRegistered() {
  // A function-local static is initialised on the first call alone, so RegisterMetadata runs once
  // however many tests call this and in whatever order or selection they run. The comma expression
  // gives the static a value to store.
  static const bool registered = (RegisterMetadata(), true);
  (void)registered;
}

// Assigns the expression to a global in a fresh Lua state and converts the value on top of the
// stack, index -1. The state ends with this function while callers go on using the table, so the
// result must not depend on it.
lua::Table LuaTable(const std::string& expression) {
  lua::State state;
  state.DoString("value = " + expression);
  state.GetGlobal("value");
  return state.ToTable(-1);
}

// Every entry of a metadata section through its kind's reader and writer.
lua::Table ReadThenWriteEach(const lua::Table& section) {
  lua::Table written;
  for (const auto& entry : section.entries) {
    // boost::get throws boost::bad_get for a key that is no string, so a section passed here needs
    // string keys throughout.
    const std::string& key = boost::get<std::string>(entry.first);
    const serialization_util::ModelMetadataInfo* info = serialization_util::GetModelMetadataInfo(key);
    if (info == nullptr) {
      ADD_FAILURE() << "not registered: " << key;
      continue;
    }
    // first turns the Lua value into a boost::any holding the kind's record, and second turns that
    // back into a Lua value. The entry keeps its key, so input and output can be compared as whole
    // tables.
    written.Put(entry.first, info->second(info->first(entry.second)));
  }
  return written;
}

// One entry per kind, in the forms files use: older layouts, tags, plain-string
// sound sets, keys no record names, arrays with a gap.
const char* const kAllKinds = R"lua({
  description = {name = {__metatag__ = 1, val = "Bus"}, description = "A bus", icon = "ui/bus.tga", extra = 1},
  availability = {yearFrom = 1950.9, yearTo = 1990},
  cost = {price = 12000},
  maintenance = {runningCosts = -1, lifespan = 20},
  particleSystem = {emitters = {{position = {1, 2, 3}, frequency = 4, size01 = {0.5, 1}}}},
  person = {gender = "MALE", drivingLicenses = {"BUS", "TRUCK", [4] = "AIR"}},
  tree = {broadleaf = true, forest = false},
  rock = "granite",
  transportNetworkProvider = {
    laneLists = {{transportModes = {"BUS"}, speedLimit = 15, nodes = {{{0, 0, 0}, {1, 0, 0}, 2.5}}}},
    terminals = {{vehicleNode = 1, personNodes = {2, 3}, personEdges = {4}, order = 1}},
    runways = {{type = "TAKEOFF", node = 3, edges = {1}}},
  },
  terrainAlignmentProvider = {terrainAlignmentLists = {{type = "GREATER", faces = {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}}}}},
  signal = {type = "WAYPOINT"},
  vehicleDepot = {carrier = "TRAM", capacity = 10, outNodes = {7}},
  transportVehicle = {
    carrier = "RAIL",
    capacities = {{type = "PASSENGERS", capacity = 38, loadIndicator = {type = "LEVEL", params = {id = 5, maxHeight = 0.25}}}},
    loadConfigs = {{{type = "PASSENGERS", capacity = 40}}, {{type = "GOODS", capacity = 6}}},
    loadSpeed = 2, reversible = true,
    seats = {{group = 1, standing = true}, {crew = true, forward = false}},
    crewModels = {"driver.mdl"},
  },
  car = 5,
  streetTerminal = {cargo = true},
  roadVehicle = {topSpeed = 20, weight = 11.5, power = 150, configs = {{axles = {"a1", "a2"}, wheels = {"w1"}}}, soundSet = "bus"},
  railVehicle = {engines = {{type = "ELECTRIC", power = 900, tractiveEffort = 120}},
                 configs = {{axles = {"x"}, forwardLights = {1}, backwardEndLights = {2, 3}}},
                 soundSet = {name = "tram", horn = "bell"}},
  airVehicle = {weight = 40, maxThrust = 100, wingArea = 120.5,
                configs = {{steeringParts = {6}, elevator = {ids = {1, 2}, maxAngle = 0.5}}}},
  soundConfig = {effects = {door = {"open.wav", "close.wav"}}, soundSet = "ship"},
  waterVehicle = {topSpeed = 8, configs = {{rudder = {ids = {9}}, pendulumParts = {{rodId = 1, singleRod = false}}}}},
  autoGroundTex = {categories = {"grass", "sand"}},
  colorConfig = {configs = {{{1, 0, 0}, {0, 0, 1}}}},
  category = {categories = {"bus", "city"}},
  cameraConfig = {positions = {{group = 2, fov = 45}}},
})lua";

// What kAllKinds must become after one read and write. Omitted fields appear with defaults, such
// as child = -1, and unknown keys such as extra are gone. yearFrom loses its fraction, 1950.9 to
// 1950; the licence list stops at its gap, dropping index 4; a plain soundSet string becomes a
// table with an empty horn. Where loadConfigs is given, it and not capacities (38) fills
// compartments: one compartment with two configurations. Capacities are quartered on reading, so
// 40 becomes 10 and returns as 40, while 6 becomes 2 and returns as 8.
const char* const kAllKindsWritten = R"lua({
  description = {name = {__metatag__ = 0, val = "Bus"}, description = {__metatag__ = 0, val = "A bus"},
                 icon = "ui/bus.tga", smallIcon = "", icon20 = ""},
  availability = {yearFrom = 1950, yearTo = 1990},
  cost = {price = 12000},
  maintenance = {runningCosts = -1, lifespan = 20},
  particleSystem = {emitters = {{position = {1, 2, 3}, velocity = {0, 0, 0}, color = {0, 0, 0}, frequency = 4,
                                 lifeTime = 0, size01 = {0.5, 1}, child = -1}}},
  person = {gender = "MALE", drivingLicenses = {"BUS", "TRUCK"}},
  tree = {forest = false, forestBorder = true, broadleaf = true, conifer = false, shrub = false, small = false,
          medium = false, large = false},
  rock = {},
  transportNetworkProvider = {
    laneLists = {{transportModes = {"BUS"}, speedLimit = 15, nodes = {{{0, 0, 0}, {1, 0, 0}, 2.5}}}},
    terminals = {{vehicleNode = 1, personNodes = {2, 3}, personEdges = {4}, order = 1}},
    runways = {{type = "TAKEOFF", node = 3, edges = {1}}},
  },
  terrainAlignmentProvider = {terrainAlignmentLists = {{type = "GREATER", faces = {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}},
                                                         slopeLow = 0.75, slopeHigh = 2.5}}},
  signal = {type = "WAYPOINT"},
  vehicleDepot = {carrier = "TRAM", capacity = 10, inNodes = {}, outNodes = {7}},
  transportVehicle = {
    carrier = "RAIL",
    compartments = {{{{type = "PASSENGERS", capacity = 40, loadIndicators = {}}},
                     {{type = "GOODS", capacity = 8, loadIndicators = {}}}}},
    loadSpeed = 2, multipleUnitOnly = false, reversible = true,
    seats = {{group = 1, transf = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, standing = true, crew = false, forward = true},
             {group = 0, transf = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, standing = false, crew = true, forward = false}},
    crewModels = {"driver.mdl"},
  },
  car = {},
  streetTerminal = {cargo = true},
  roadVehicle = {topSpeed = 20, weight = 11.5, power = 150, tractiveEffort = 0,
                 configs = {{axles = {"a1", "a2"}, wheels = {"w1"}, fakeBogies = {}}}, soundSet = {name = "bus", horn = ""}},
  railVehicle = {topSpeed = 0, weight = 0, engines = {{type = "ELECTRIC", power = 900, tractiveEffort = 120}},
                 configs = {{axles = {"x"}, fakeBogies = {}, forwardLights = {1}, backwardLights = {}, forwardEndLights = {},
                             backwardEndLights = {2, 3}}},
                 soundSet = {name = "tram", horn = "bell"}},
  airVehicle = {weight = 40, maxPayload = 0, maxTakeOffWeight = 0, maxThrust = 100, idleThrust = 0, timeToFullThrust = 0,
                wingArea = 120.5, topSpeed = 0,
                configs = {{axles = {}, wheels = {}, fakeBogies = {}, steeringParts = {6},
                            elevator = {ids = {1, 2}, maxAngle = 0.5}, aileronLeft = {ids = {}, maxAngle = 0},
                            aileronRight = {ids = {}, maxAngle = 0}, flaps = {ids = {}, maxAngle = 0},
                            props = {ids = {}, maxAngle = 0}, rudder = {ids = {}, maxAngle = 0}}}},
  soundConfig = {effects = {door = {"open.wav", "close.wav"}}, soundSet = {name = "ship", horn = ""}},
  waterVehicle = {topSpeed = 8, weight = 0, availPower = 0, maxRpm = 0, area = 0,
                  configs = {{paddles = {ids = {}, maxAngle = 0}, rudder = {ids = {9}, maxAngle = 0},
                              flags = {ids = {}, maxAngle = 0},
                              pendulumParts = {{rodId = 1, bobId = -1, rodLength = 0, bobMass = 0, maxAngle = 0,
                                                singleRod = false}}}}},
  autoGroundTex = {categories = {"grass", "sand"}},
  colorConfig = {configs = {{{1, 0, 0}, {0, 0, 1}}}},
  category = {categories = {"bus", "city"}},
  cameraConfig = {positions = {{group = 2, transf = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, fov = 45}}},
})lua";

TEST(RegisterMetadataTest, FindsEachKindByItsExactKey) {
  EnsureRegistered();
  for (const std::string& key : kKinds) {
    SCOPED_TRACE(key);
    EXPECT_NE(serialization_util::GetModelMetadataInfo(key), nullptr);
  }
  // Lookup is case-sensitive, and a miss gives a null pointer. The name "metadata" belongs to the
  // section that holds the kinds and is not itself a kind.
  EXPECT_EQ(serialization_util::GetModelMetadataInfo("Description"), nullptr);
  EXPECT_EQ(serialization_util::GetModelMetadataInfo("transportvehicle"), nullptr);
  EXPECT_EQ(serialization_util::GetModelMetadataInfo("metadata"), nullptr);
}

TEST(RegisterMetadataTest, EveryKindWritesBackItsNormalisedFormAndASecondPassIsStable) {
  EnsureRegistered();
  const lua::Table input = LuaTable(kAllKinds);
  // The equal count catches a kind that was added to kKinds without a sample entry here.
  ASSERT_EQ(input.entries.size(), kKinds.size());

  const lua::Table written = ReadThenWriteEach(input);
  EXPECT_EQ(written, LuaTable(kAllKindsWritten));
  // The normalised form must be a fixed point, or each save would change the data further. The
  // goods capacity shows the difference: 6 is written as 8, and 8 must then stay 8.
  EXPECT_EQ(ReadThenWriteEach(written), written);
}

TEST(RegisterMetadataTest, ReadersBoxTheRecordTypeOfTheirKey) {
  EnsureRegistered();
  const lua::Table input = LuaTable(kAllKinds);
  // Runs just the reader of a key, so the casts below see the boxed record itself. boost::any_cast
  // to a value type throws unless the box holds exactly that type, which makes each cast a type
  // check.
  auto read = [&](const char* key) { return serialization_util::GetModelMetadataInfo(key)->first(input.Get(key)); };

  const auto transport = boost::any_cast<model_metadata::TransportVehicle>(read("transportVehicle"));
  EXPECT_EQ(transport.carrier, model_metadata::Carrier::RAIL);
  ASSERT_EQ(transport.compartments.size(), 1u);
  // Compartment 0, configuration 1, entry 0 is the goods entry: 6 / 4 = 1.5, kept as 2.
  EXPECT_EQ(transport.compartments[0][1][0].capacity, 2);
  EXPECT_EQ(boost::any_cast<model_metadata::RoadVehicle>(read("roadVehicle")).configs.size(), 1u);
  EXPECT_EQ(boost::any_cast<model_metadata::ColorConfig>(read("colorConfig")).configs[0][1], CVec3f(0, 0, 1));
  EXPECT_NO_THROW(boost::any_cast<TransportNetworkProvider>(read("transportNetworkProvider")));
  EXPECT_NO_THROW(boost::any_cast<TerrainAlignmentProvider>(read("terrainAlignmentProvider")));
  EXPECT_NO_THROW(boost::any_cast<model_metadata::Car>(read("car")));

  // A writer handed another record type does not guess.
  EXPECT_THROW(serialization_util::GetModelMetadataInfo("cost")->second(boost::any(model_metadata::Car())),
               boost::bad_any_cast);
}

TEST(RegisterMetadataTest, TheRegistryAddsNoKeyToAReadersError) {
  EnsureRegistered();
  const auto* info = serialization_util::GetModelMetadataInfo("description");
  // Calling the reader directly leaves out ReadModelMetadata, whose errors carry the kind and
  // "metadata" in the next test. The path must be missing altogether here; a key added by the
  // registry as well would turn up twice there.
  try {
    info->first(lua::Value(5));
    FAIL() << "no exception";
  } catch (const ConversionException& e) {
    EXPECT_EQ(*boost::get_error_info<error_infos::ErrorMessage>(e), "Wrong data type (table expected)");
    EXPECT_EQ(boost::get_error_info<error_infos::KeyPath>(e), nullptr);
  }
}

TEST(RegisterMetadataTest, AKindsErrorEndsItsKeyPathWithTheKindAndMetadataOnce) {
  EnsureRegistered();
  // clang-format off
  const struct {
    const char* section;
    // ConversionException goes with a value of the wrong Lua type or a missing key,
    // ConfigException with a value of the right type that is not allowed: signal type 1 gives the
    // first, 'NONE' the second.
    const char* kind;
    const char* message;
    // Innermost key first. List positions are not part of the path: the bad group sits in the
    // second seat, yet the path goes from group straight to seats.
    std::vector<std::string> keyPath;
  } cases[] = {
      {"{description = 5}", "ConversionException", "Wrong data type (table expected)", {"description", "metadata"}},
      {"{roadVehicle = {topSpeed = 'fast'}}", "ConversionException", "Wrong data type (number expected)",
       {"topSpeed", "roadVehicle", "metadata"}},
      {"{transportVehicle = {seats = {{}, {group = 'x'}}}}", "ConversionException",
       "Wrong data type (number expected)", {"group", "seats", "transportVehicle", "metadata"}},
      {"{signal = {type = 1}}", "ConversionException", "Wrong data type (string expected)",
       {"type", "signal", "metadata"}},
      {"{signal = {type = 'NONE'}}", "ConfigException", "invalid signal type: NONE", {"type", "signal", "metadata"}},
      {"{transportVehicle = {capacities = {{loadIndicator = {type = 'LEVEL', params = {maxHeight = 1}}}}}}",
       "ConversionException", "Required key not found: id",
       {"id", "params", "loadIndicator", "capacities", "transportVehicle", "metadata"}},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.section);
    const lua::Table section = LuaTable(c.section);
    // The caller owns what ReadModelMetadata returns. The delete keeps a case that unexpectedly
    // succeeds from leaking it; when the call throws, the delete is not reached.
    conversion_failure::ExpectFailure(
        conversion_failure::Capture([&] { delete serialization_util::ReadModelMetadata(&section, ""); }), c.kind,
        c.message, c.keyPath);
  }
}

// The sample bus, read as the importer reads it, saved through the game's
// serialisation script and read again.
TEST(RegisterMetadataTest, TheSampleVehiclesMetadataSurvivesASave) {
  EnsureRegistered();
  // The test overwrites the model file, so it works on a copy. The working directory changes once
  // the copy is in place, which makes relative resource paths resolve inside it, and inGame is
  // destroyed before dir because it is declared later.
  test_support::TempDir dir;
  test_support::CopyFromGame(dir, {"res/scripts", "res/models/model/vehicle/bus/city_bus.mdl"});
  test_support::ScopedWorkingDir inGame(dir.Path());
  const char* const kBus = "res/models/model/vehicle/bus/city_bus.mdl";

  lua::Table model = lua::Loader().Deserialize(kBus, "loadModel", false);
  std::unique_ptr<MetadataMap> metadata(serialization_util::ReadModelMetadata(&model.GetTable("metadata"), ""));
  for (const char* kind :
       {"description", "availability", "cost", "maintenance", "colorConfig", "transportVehicle", "roadVehicle"}) {
    EXPECT_TRUE(metadata->Has(kind)) << kind;
  }
  // A key without a registered kind is not visible through Has, yet it is not lost: the written
  // table below must hold it unchanged.
  EXPECT_FALSE(metadata->Has("editorNotes"));
  EXPECT_EQ(metadata->Get<model_metadata::RoadVehicle>("roadVehicle").soundSet.name, "bus_diesel_1950");
  EXPECT_EQ(metadata->Get<model_metadata::Description>("description").name, "City bus");
  const auto& vehicle = metadata->Get<model_metadata::TransportVehicle>("transportVehicle");
  ASSERT_EQ(vehicle.seats.size(), 2u);
  EXPECT_TRUE(vehicle.seats[0].crew);
  EXPECT_EQ(vehicle.compartments.at(0).at(0).at(0).capacity, 10);  // a quarter of the file's 40

  const lua::Table written = serialization_util::WriteModelMetadata(*metadata);
  EXPECT_EQ(written.Get("editorNotes"), model.GetTable("metadata").Get("editorNotes"));
  // The file keeps the layout that a save writes.
  EXPECT_EQ(written.Get("transportVehicle"), model.GetTable("metadata").Get("transportVehicle"));
  model.entries.erase(lua::Value("metadata"));
  model.Put("metadata", written);
  lua::SerializeToFile(kBus, lua::Value(model));

  const lua::Table reread = lua::Loader().Deserialize(kBus, "loadModel", false);
  std::unique_ptr<MetadataMap> again(serialization_util::ReadModelMetadata(&reread.GetTable("metadata"), ""));
  // Compares with the first written form, not with the file as loaded, since reading may normalise
  // what it finds; after that, a trip through the disk must change nothing.
  EXPECT_EQ(serialization_util::WriteModelMetadata(*again), written);
}

TEST(RegisterMetadataDeathTest, RegisteringTheKindsTwiceEndsTheProgram) {
  // GoogleTest runs suites whose names end in DeathTest ahead of the others, so this test cannot
  // count on an earlier one having registered the kinds.
  EnsureRegistered();
  // EXPECT_DEATH runs the statement in a child process and matches its standard error alone. dup2
  // points standard output there too, so the assertion text is found whichever stream it goes to.
  EXPECT_DEATH((dup2(2, 1), RegisterMetadata()), "Assertion `pr.second' failed.");
}

}  // namespace
