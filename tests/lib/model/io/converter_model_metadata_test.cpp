/*
 * Fixes the file format of the model metadata records: what each reader accepts, which defaults it
 * fills in, and the one form the writer produces. Inputs and expectations are Lua source turned
 * into values by LuaValue, so most record tests read an input, write the result and compare it
 * with a second expression. Template mode is tested by writing default-constructed records while a
 * TemplateMode guard is alive. Failures go through Capture, which makes exception kind, message
 * and key path comparable.
 */
#include "lib/model/io/converter_model_metadata.h"

#include "lib/lua/state.h"

#include "conversion_failure.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace model_metadata;
using conversion_failure::Capture;
using conversion_failure::ExpectFailure;
using conversion_failure::TemplateMode;

// The value of a Lua expression, e.g. LuaValue("{1, 2, name = 'x'}").
lua::Value LuaValue(const std::string& expression) {
  // Each call evaluates in a fresh state, so no global carries over between expressions. The state
  // is destroyed on return, which means the returned value has to stand on its own without it.
  lua::State state;
  state.DoString("value = " + expression);
  state.GetGlobal("value");
  return state.Get(-1);
}

// Has the exact signature of RoundTripCase::readThenWrite, so an instantiation can be stored there
// as a plain function pointer. A default that the input left out becomes visible in the written
// result.
template <class T>
lua::Value ReadThenWrite(const lua::Value& value) {
  return Write(Read<T>(value));
}

// The guard is destroyed after the return value has been built, so the whole write runs in
// template mode and the mode is off again for the caller, even when Write throws.
template <class T>
lua::Value WriteDefaultInTemplateMode() {
  TemplateMode templateMode;
  return Write(T());
}

// Nothing is evaluated until the returned function runs, so an exception arises inside Capture and
// not while a table of cases is being built. The lambda keeps the bare pointer, so the expression
// has to outlive it, as a string literal does.
template <class T>
std::function<void()> Reading(const char* expression) {
  return [expression] { Read<T>(LuaValue(expression)); };
}

// --- enumerations ---------------------------------------------------------------

template <class E>
void ExpectNamesInValueOrder(const std::vector<std::string>& names) {
  // The position in the list is the expected numeric value, so TRAM as the third Carrier must read
  // as 2. Reordering enumerators or inserting one in the middle fails here, whereas a new one
  // appended at the end goes unnoticed until its name is added to the list.
  for (std::size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_EQ(static_cast<int>(Read<E>(lua::Value(names[i]))), static_cast<int>(i));
    EXPECT_EQ(Write(static_cast<E>(i)), lua::Value(names[i]));
  }
}

TEST(MetadataEnumTest, NamesReadAsTheirPositionAndWriteBack) {
  // The same word can have different values: BUS is 0 as a driving licence but 3 as a transport
  // mode, so the numbers cannot be carried from one enumeration to another.
  ExpectNamesInValueOrder<Carrier>({"ROAD", "RAIL", "TRAM", "AIR", "WATER"});
  ExpectNamesInValueOrder<Person::DrivingLicense>({"BUS", "TRUCK", "RAIL", "TRAM", "AIR", "WATER"});
  ExpectNamesInValueOrder<Person::Gender>({"FEMALE", "MALE"});
  ExpectNamesInValueOrder<RunwayType>({"LANDING", "TAKEOFF"});
  ExpectNamesInValueOrder<TerrainAlignmentType>({"EQUAL", "LESS", "GREATER"});
  ExpectNamesInValueOrder<TransportMode>({"PERSON", "CARGO", "CAR", "BUS", "TRUCK", "TRAM", "ELECTRIC_TRAM", "TRAIN",
                                          "ELECTRIC_TRAIN", "AIRCRAFT", "SHIP"});
  ExpectNamesInValueOrder<TransportVehicle::LoadIndicator::Type>({"NONE", "LEVEL", "DISCRETE"});
  ExpectNamesInValueOrder<Signal::Type>({"PATH_SIGNAL", "WAYPOINT"});
  ExpectNamesInValueOrder<VehicleEngineType>({"HORSE", "STEAM", "ELECTRIC", "DIESEL"});
}

// The texts are compared exactly, including that some have a colon after the prefix and some do
// not. Names are matched whole, with case and spaces counting: ' ROAD' is refused, and its message
// therefore shows two spaces in a row.
TEST(MetadataEnumTest, UnlistedNamesRaiseTheEnumerationsOwnText) {
  const struct {
    std::function<void()> read;
    const char* message;
  } cases[] = {
      {[] { Read<Carrier>(lua::Value("road")); }, "invalid carrier: road"},
      {[] { Read<Carrier>(lua::Value(" ROAD")); }, "invalid carrier:  ROAD"},
      {[] { Read<Carrier>(lua::Value("ROADS")); }, "invalid carrier: ROADS"},
      {[] { Read<Carrier>(lua::Value("BUS")); }, "invalid carrier: BUS"},
      {[] { Read<TransportMode>(lua::Value("RAIL")); }, "invalid transport mode RAIL"},
      {[] { Read<Person::DrivingLicense>(lua::Value("ELECTRIC_TRAM")); }, "invalid driver type ELECTRIC_TRAM"},
      {[] { Read<Person::Gender>(lua::Value("OTHER")); }, "invalid gender OTHER"},
      {[] { Read<RunwayType>(lua::Value("TAXI")); }, "invalid runway TAXI"},
      {[] { Read<TerrainAlignmentType>(lua::Value("ABOVE")); }, "invalid terrain alignment type: ABOVE"},
      {[] { Read<TransportVehicle::LoadIndicator::Type>(lua::Value("FULL")); }, "invalid load indicator type: FULL"},
      {[] { Read<Signal::Type>(lua::Value("NONE")); }, "invalid signal type: NONE"},
      {[] { Read<VehicleEngineType>(lua::Value("NUCLEAR")); }, "invalid rail vehicle engine type: NUCLEAR"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    ExpectFailure(Capture(c.read), "ConfigException", c.message);
  }
  // A value of the wrong Lua type is a ConversionException, which keeps it apart from a string
  // that is merely not listed.
  ExpectFailure(Capture([] { Read<Carrier>(lua::Value(1)); }), "ConversionException",
                "Wrong data type (string expected)");
}

// --- records: read, then write ------------------------------------------------------

struct RoundTripCase {
  // The function pointer fixes the record type for a case, so one list can mix cases for different
  // records.
  const char* what;
  lua::Value (*readThenWrite)(const lua::Value&);
  const char* input;
  const char* expected;
};

void ExpectRoundTrips(const std::vector<RoundTripCase>& cases) {
  for (const RoundTripCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Both sides are Lua values, so spacing and quoting in the expected text do not matter.
    EXPECT_EQ(c.readThenWrite(LuaValue(c.input)), LuaValue(c.expected));
  }
}

// Compartments nest three lists deep: compartments, the load configurations of each, and the cargo
// entries of each configuration. Two entries a and b in capacities become one compartment with two
// configurations of one entry each, {{{a}, {b}}}. A loadConfigs list becomes the configurations of
// a single compartment and overrides capacities even when empty, and compartments overrides both.
// An empty compartments list turns into one compartment with one empty configuration, while {{}}
// keeps its compartment without configurations.
TEST(MetadataRecordTest, TransportVehicleFoldsTheOlderCapacityLayoutsIntoCompartments) {
  const char* kRest = "loadSpeed = 1, multipleUnitOnly = false, reversible = false, seats = {}, crewModels = {}";
  auto vehicle = [&](const std::string& compartments) {
    return "{carrier = 'ROAD', compartments = " + compartments + ", " + kRest + "}";
  };
  // The capacities are multiples of four, so the scaling in CargoEntry gives them back unchanged:
  // 8 is held as 2 and written as 8.
  const std::string a = "{type = 'A', capacity = 8, loadIndicators = {}}";
  const std::string b = "{type = 'B', capacity = 4, loadIndicators = {}}";
  const std::string c = "{type = 'C', capacity = 12, loadIndicators = {}}";
  // Each entry is a pair: the input expression, then the expected one.
  const std::vector<std::string> inputs[] = {
      {"{}", vehicle("{{{}}}")},
      {"{capacities = {" + a + ", " + b + "}}", vehicle("{{{" + a + "}, {" + b + "}}}")},
      {"{capacities = {" + a + "}, loadConfigs = {{" + b + ", " + c + "}}}", vehicle("{{{" + b + ", " + c + "}}}")},
      {"{capacities = {" + a + "}, loadConfigs = {{" + b + "}}, compartments = {{{" + c + "}}, {{" + a + "}}}}",
       vehicle("{{{" + c + "}}, {{" + a + "}}}")},
      {"{capacities = {" + a + "}, loadConfigs = {}}", vehicle("{{{}}}")},
      {"{compartments = {}}", vehicle("{{{}}}")},
      {"{compartments = {{}}}", vehicle("{{}}")},
  };
  for (const auto& io : inputs) {
    SCOPED_TRACE(io[0]);
    EXPECT_EQ(ReadThenWrite<TransportVehicle>(LuaValue(io[0])), LuaValue(io[1]));
  }

  // An error in an older key still fails the record when "compartments" is given.
  ExpectFailure(Capture(Reading<TransportVehicle>("{capacities = {{type = 1}}, compartments = {{{}}}}")),
                "ConversionException", "Wrong data type (string expected)", {"type", "capacities"});
}

// The file value is divided by four, a half is rounded up and the result is raised to at least 1.
// So 5 (1.25) is held as 1, 6 (1.5) as 2 and 10 (2.5) as 3, while 0, -8 and an absent key all give
// 1. The largest int must give 536870912, which rules out adding 2 in int arithmetic before the
// division, as that would overflow.
TEST(MetadataRecordTest, CargoCapacityIsHeldInQuartersHalvesUpAtLeastOne) {
  // clang-format off
  const struct {
    const char* fileCapacity;  // nil: absent
    int stored;
  } cases[] = {{"nil", 1}, {"0", 1}, {"1", 1}, {"2", 1}, {"5", 1}, {"6", 2},
               {"10", 3},  {"14", 4}, {"-8", 1}, {"10.7", 3}, {"2147483647", 536870912}};
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fileCapacity);
    // Inside a table constructor nil leaves the key out, so the first case tests an absent
    // capacity.
    const lua::Value entry = LuaValue(std::string("{type = 'GOODS', capacity = ") + c.fileCapacity + "}");
    const TransportVehicle::CargoEntry read = Read<TransportVehicle::CargoEntry>(entry);
    EXPECT_EQ(read.capacity, c.stored);
    // Writing multiplies by four, so 5 comes back as 4 and 6 as 8. The product is formed in double
    // because 4 x 536870912 is one more than the largest int.
    EXPECT_EQ(boost::get<lua::Table>(Write(read)).Get("capacity"), lua::Value(4.0 * c.stored));
  }

  // A number beyond the int range is an error at its key; it is not cut down to the limit.
  ExpectFailure(Capture(Reading<TransportVehicle::CargoEntry>("{capacity = 1e10}")), "ConversionException",
                "Number out of range (int expected): 10000000000", {"capacity"});
}

TEST(MetadataRecordTest, LoadIndicatorsAndSeats) {
  // The older loadIndicator key replaces the whole loadIndicators list, so two entries shrink to
  // one. In the same case the absent capacity is written as 4, the held minimum of 1 times four.
  // For DISCRETE, items takes precedence over levels and is written back as items, except that an
  // empty items list is written as one empty level. A seat's forward defaults to true, unlike
  // standing and crew.
  ExpectRoundTrips({
      {"the older single indicator wins", ReadThenWrite<TransportVehicle::CargoEntry>,
       "{loadIndicator = {type = 'LEVEL', params = {id = 3, maxHeight = 0.5}}, loadIndicators = {{}, {}}}",
       "{type = '', capacity = 4, loadIndicators = {{type = 'LEVEL', params = {id = 3, maxHeight = 0.5}}}}"},
      {"NONE drops its params", ReadThenWrite<TransportVehicle::LoadIndicator>, "{type = 'NONE', params = {id = 1}}",
       "{type = 'NONE'}"},
      {"absent type is NONE", ReadThenWrite<TransportVehicle::LoadIndicator>, "{}", "{type = 'NONE'}"},
      {"empty items give one empty level", ReadThenWrite<TransportVehicle::LoadIndicator>,
       "{type = 'DISCRETE', params = {items = {}}}", "{type = 'DISCRETE', params = {levels = {{}}}}"},
      {"items are written as items", ReadThenWrite<TransportVehicle::LoadIndicator>,
       "{type = 'DISCRETE', params = {items = {4, 7, 9}, levels = {{1}}}}",
       "{type = 'DISCRETE', params = {items = {4, 7, 9}}}"},
      {"levels without items", ReadThenWrite<TransportVehicle::LoadIndicator>,
       "{type = 'DISCRETE', params = {levels = {{1, 2}, {2}}}}",
       "{type = 'DISCRETE', params = {levels = {{1, 2}, {2}}}}"},
      {"a seat without transf or forward", ReadThenWrite<TransportVehicle::Seat>, "{group = 2, crew = true}",
       "{group = 2, transf = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, standing = false, crew = true, "
       "forward = true}"},
  });

  // Items expand into the levels that remain as entries are dropped from the front, down to the
  // empty level. Three items therefore give four levels: {4, 7, 9}, {7, 9}, {9} and {}.
  const auto discrete = Read<TransportVehicle::LoadIndicator::DiscreteParamList>(LuaValue("{items = {4, 7, 9}}"));
  EXPECT_EQ(discrete.levels, (std::vector<std::vector<int>>{{4, 7, 9}, {7, 9}, {9}, {}}));
}

TEST(MetadataRecordTest, VehicleKindRecords) {
  // A plain string is accepted as a sound set and becomes its name with an empty horn, yet the
  // table form is what gets written. Unknown keys such as other disappear in the cycle. Absent
  // movable parts are written out as parts without ids, and a Car is read from a bare number and
  // written as an empty table.
  ExpectRoundTrips({
      {"empty rail vehicle", ReadThenWrite<RailVehicle>, "{}",
       "{topSpeed = 0, weight = 0, engines = {}, configs = {}, soundSet = {name = '', horn = ''}}"},
      {"sound set as a plain string", ReadThenWrite<RoadVehicle>, "{soundSet = 'bus', other = 1}",
       "{topSpeed = 0, weight = 0, power = 0, tractiveEffort = 0, configs = {}, "
       "soundSet = {name = 'bus', horn = ''}}"},
      {"rail configuration and engine", ReadThenWrite<RailVehicle>,
       "{engines = {{type = 'DIESEL', power = 900}}, configs = {{axles = {'a'}, "
       "fakeBogies = {{group = 1, position = 2.5}}, forwardLights = {4}}}}",
       "{topSpeed = 0, weight = 0, engines = {{type = 'DIESEL', power = 900, tractiveEffort = 0}}, "
       "configs = {{axles = {'a'}, fakeBogies = {{group = 1, position = 2.5, offset = 0}}, forwardLights = {4}, "
       "backwardLights = {}, forwardEndLights = {}, backwardEndLights = {}}}, soundSet = {name = '', horn = ''}}"},
      {"a pendulum part {}", ReadThenWrite<PendulumPart>, "{}",
       "{rodId = -1, bobId = -1, rodLength = 0, bobMass = 0, maxAngle = 0, singleRod = true}"},
      {"absent movable parts", ReadThenWrite<WaterVehicle::Config>, "{rudder = {ids = {3}, maxAngle = 0.5}}",
       "{paddles = {ids = {}, maxAngle = 0}, rudder = {ids = {3}, maxAngle = 0.5}, flags = {ids = {}, maxAngle = 0}, "
       "pendulumParts = {}}"},
      {"a car from a number", ReadThenWrite<Car>, "5", "{}"},
  });
}

TEST(MetadataRecordTest, NetworkStationAndTerrainRecords) {
  // Defaults differ by field: an absent runway node is -1, while a terminal's vehicleNode is 0.
  // The depot keeps its capacity of 10, where a cargo entry would hold 3 and write 12.
  ExpectRoundTrips({
      {"a lane list {}", ReadThenWrite<LaneList>, "{}", "{transportModes = {}, speedLimit = 20, nodes = {}}"},
      {"lane nodes keep their places", ReadThenWrite<LaneList>,
       "{transportModes = {'BUS', 'TRAM'}, nodes = {{{1, 2, 3}, {4, 5, 6}, 7}}}",
       "{transportModes = {'BUS', 'TRAM'}, speedLimit = 20, nodes = {{{1, 2, 3}, {4, 5, 6}, 7}}}"},
      {"a runway {}", ReadThenWrite<Runway>, "{}", "{type = 'LANDING', node = -1, edges = {}}"},
      {"terrain slopes default", ReadThenWrite<TerrainAlignmentList>, "{type = 'LESS', faces = {{{1, 2, 3}}}}",
       "{type = 'LESS', faces = {{{1, 2, 3}}}, slopeLow = 0.75, slopeHigh = 2.5}"},
      {"a depot capacity is not scaled", ReadThenWrite<VehicleDepot>, "{capacity = 10, inNodes = {1, 2}}",
       "{carrier = 'ROAD', capacity = 10, inNodes = {1, 2}, outNodes = {}}"},
      {"a terminal {}", ReadThenWrite<Terminal>, "{}",
       "{vehicleNode = 0, personNodes = {}, personEdges = {}, order = 0}"},
  });

  // Looks at the tuple directly, because a reader and a writer that both swapped the two vectors
  // would still pass the cycle above.
  const auto node = Read<LaneList::Node>(LuaValue("{{1, 2, 3}, {4, 5, 6}, 7}"));
  EXPECT_EQ(std::get<0>(node), CVec3f(1, 2, 3));
  EXPECT_EQ(std::get<1>(node), CVec3f(4, 5, 6));
  EXPECT_EQ(std::get<2>(node), 7.0f);
}

TEST(MetadataRecordTest, DescriptiveRecords) {
  // Name and description may be plain strings or tagged tables, but are written as tagged tables.
  // The tag that was read is not kept, so a record read and written again can differ from its
  // source.
  ExpectRoundTrips({
      {"a description with a name only", ReadThenWrite<Description>, "{name = 'Bus'}",
       "{name = {__metatag__ = 0, val = 'Bus'}, description = {__metatag__ = 0, val = ''}, icon = '', "
       "smallIcon = '', icon20 = ''}"},
      {"a tag of 1 is written as 0", ReadThenWrite<Description>, "{name = {__metatag__ = 1, val = 'Bus'}, icon = 'i'}",
       "{name = {__metatag__ = 0, val = 'Bus'}, description = {__metatag__ = 0, val = ''}, icon = 'i', "
       "smallIcon = '', icon20 = ''}"},
  });
  // The reader does not compare the two years, so code that uses an Availability cannot rely on
  // yearFrom being at most yearTo.
  ExpectRoundTrips({
      {"an availability {}", ReadThenWrite<Availability>, "{}", "{yearFrom = 0, yearTo = 0}"},
      {"years are not range-tested", ReadThenWrite<Availability>, "{yearFrom = 1990, yearTo = 1950}",
       "{yearFrom = 1990, yearTo = 1950}"},
      {"a camera position {}", ReadThenWrite<CameraConfig::Position>, "{}",
       "{group = 0, transf = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, fov = 60}"},
      {"colour sets", ReadThenWrite<ColorConfig>, "{configs = {{{1, 0, 0}, {0, 0.5, 0}}, {}}}",
       "{configs = {{{1, 0, 0}, {0, 0.5, 0}}, {}}}"},
  });
}

TEST(MetadataRecordTest, PersonTreeRockParticleAndSoundRecords) {
  // Licences keep the order of the file, TRAM before BUS, although BUS has the lower enumerator
  // value. The Rock cases show that its reader accepts any of these values without looking for a
  // table. An emitter without a child is written with -1.
  ExpectRoundTrips({
      {"a tree {}", ReadThenWrite<Tree>, "{}",
       "{forest = true, forestBorder = true, broadleaf = false, conifer = false, shrub = false, small = false, "
       "medium = false, large = false}"},
      {"a person {}", ReadThenWrite<Person>, "{}", "{gender = 'FEMALE', drivingLicenses = {}}"},
      {"a person's licences", ReadThenWrite<Person>, "{gender = 'MALE', drivingLicenses = {'TRAM', 'BUS'}}",
       "{gender = 'MALE', drivingLicenses = {'TRAM', 'BUS'}}"},
      {"an emitter {}", ReadThenWrite<ParticleSystem::Emitter>, "{}",
       "{position = {0, 0, 0}, velocity = {0, 0, 0}, color = {0, 0, 0}, frequency = 0, lifeTime = 0, "
       "size01 = {0, 0}, child = -1}"},
      {"a rock from a string", ReadThenWrite<Rock>, "'granite'", "{}"},
      {"a rock from a number", ReadThenWrite<Rock>, "3", "{}"},
      {"a sound configuration", ReadThenWrite<SoundConfig>, "{effects = {horn = {'a.wav', 'b.wav'}}, soundSet = 'x'}",
       "{effects = {horn = {'a.wav', 'b.wav'}}, soundSet = {name = 'x', horn = ''}}"},
  });
}

// --- template mode ------------------------------------------------------------------

TEST(MetadataRecordTest, TemplateModeWritesOneDefaultElementIntoEveryEmptyList) {
  // Filling works through every nesting level, so the one compartment holds one configuration with
  // one cargo entry, which in turn holds one load indicator. A map such as effects gets one entry
  // under the empty key. The cargo capacity is 0 here, and not 4, because these objects are
  // default-constructed and never pass through the reader that enforces the minimum of 1.
  const struct {
    const char* what;
    lua::Value (*write)();
    const char* expected;
  } cases[] = {
      {"transport vehicle", WriteDefaultInTemplateMode<TransportVehicle>,
       "{carrier = 'ROAD', compartments = {{{{type = '', capacity = 0, loadIndicators = {{type = 'NONE'}}}}}}, "
       "loadSpeed = 1, multipleUnitOnly = false, reversible = false, seats = {{group = 0, "
       "transf = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, standing = false, crew = false, forward = true}}, "
       "crewModels = {''}}"},
      {"person", WriteDefaultInTemplateMode<Person>, "{gender = 'FEMALE', drivingLicenses = {'BUS'}}"},
      {"lane list", WriteDefaultInTemplateMode<TransportNetworkProvider>,
       "{laneLists = {{transportModes = {'PERSON'}, speedLimit = 20, nodes = {{{0, 0, 0}, {0, 0, 0}, 0}}}}, "
       "terminals = {{vehicleNode = 0, personNodes = {0}, personEdges = {0}, order = 0}}, "
       "runways = {{type = 'LANDING', node = -1, edges = {0}}}}"},
      {"category", WriteDefaultInTemplateMode<Category>, "{categories = {''}}"},
      {"colour configuration", WriteDefaultInTemplateMode<ColorConfig>, "{configs = {{{0, 0, 0}}}}"},
      {"camera configuration", WriteDefaultInTemplateMode<CameraConfig>,
       "{positions = {{group = 0, transf = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, fov = 60}}}"},
      {"particle system", WriteDefaultInTemplateMode<ParticleSystem>,
       "{emitters = {{position = {0, 0, 0}, velocity = {0, 0, 0}, color = {0, 0, 0}, frequency = 0, lifeTime = 0, "
       "size01 = {0, 0}, child = -1}}}"},
      {"sound configuration", WriteDefaultInTemplateMode<SoundConfig>,
       "{effects = {[''] = {''}}, soundSet = {name = '', horn = ''}}"},
      {"movable part", WriteDefaultInTemplateMode<MovablePart>, "{ids = {0}, maxAngle = 0}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.write(), LuaValue(c.expected));
  }
  // A list that is not empty is written as it is.
  TemplateMode templateMode;
  // The guard is created after the loop because each call in the loop switches the mode off when
  // it ends; one made earlier would no longer be in force here. The read runs in template mode as
  // well, and BUS must not be added beside AIR.
  EXPECT_EQ(Write(Read<Person>(LuaValue("{drivingLicenses = {'AIR'}}"))),
            LuaValue("{gender = 'FEMALE', drivingLicenses = {'AIR'}}"));
}

// --- failures -----------------------------------------------------------------------

TEST(MetadataRecordTest, FailuresCarryTheirTextAndKeyPathInnermostFirst) {
  // clang-format off
  const struct {
    // Shown in the trace when a case fails, as several cases share the same message.
    const char* what;
    std::function<void()> read;
    // Wrong types, numbers out of range and missing required keys are expected as
    // ConversionException, and unlisted enumeration names as ConfigException. LuaException covers
    // a lane node with too few elements and a tagged text without val.
    const char* kind;
    const char* message;
    // Keys run from the failing field outwards, and list positions are left out: a bad group in
    // the second seat gives group, seats with no index. A missing required key heads the path
    // itself, as with id in a LEVEL indicator. The LuaException cases name no inner key, so a
    // tagged text without val is reported at name. The path is empty when the record itself has
    // the wrong type.
    std::vector<std::string> keyPath;
  } cases[] = {
      {"record not a table", Reading<Description>("5"), "ConversionException", "Wrong data type (table expected)", {}},
      {"string top speed", Reading<RoadVehicle>("{topSpeed = 'fast'}"), "ConversionException",
       "Wrong data type (number expected)", {"topSpeed"}},
      {"seat group string", Reading<TransportVehicle>("{seats = {{}, {group = 'x'}}}"), "ConversionException",
       "Wrong data type (number expected)", {"group", "seats"}},
      {"seat transform string", Reading<TransportVehicle>("{seats = {{transf = 'x'}}}"), "ConversionException",
       "Wrong data type (table expected)", {"transf", "seats"}},
      {"signal type number", Reading<Signal>("{type = 1}"), "ConversionException", "Wrong data type (string expected)",
       {"type"}},
      {"signal type NONE", Reading<Signal>("{type = 'NONE'}"), "ConfigException", "invalid signal type: NONE",
       {"type"}},
      {"depot carrier", Reading<VehicleDepot>("{carrier = 'ship'}"), "ConfigException", "invalid carrier: ship",
       {"carrier"}},
      {"level without id", Reading<TransportVehicle>("{compartments = {{{{loadIndicators = "
                                                     "{{type = 'LEVEL', params = {maxHeight = 1}}}}}}}}"),
       "ConversionException", "Required key not found: id", {"id", "params", "loadIndicators", "compartments"}},
      {"level without params", Reading<TransportVehicle::LoadIndicator>("{type = 'LEVEL'}"), "ConversionException",
       "Required key not found: params", {"params"}},
      {"discrete without items or levels", Reading<TransportVehicle::LoadIndicator>("{type = 'DISCRETE', params = {}}"),
       "ConversionException", "Required key not found: levels", {"levels", "params"}},
      {"wrong single indicator", Reading<TransportVehicle::CargoEntry>("{loadIndicator = 'LEVEL'}"),
       "ConversionException", "Wrong data type (table expected)", {"loadIndicator"}},
      {"sound set without name", Reading<RailVehicle>("{soundSet = {horn = 'h'}}"), "ConversionException",
       "Required key not found: name", {"name", "soundSet"}},
      {"sound set number", Reading<SoundConfig>("{soundSet = 3}"), "ConversionException",
       "Wrong data type (table expected)", {"soundSet"}},
      {"engine type", Reading<RailVehicle>("{engines = {{type = 'NUCLEAR'}}}"), "ConfigException",
       "invalid rail vehicle engine type: NUCLEAR", {"type", "engines"}},
      {"terrain list without type", Reading<TerrainAlignmentProvider>("{terrainAlignmentLists = {{faces = {}}}}"),
       "ConversionException", "Required key not found: type", {"type", "terrainAlignmentLists"}},
      {"terrain list without faces", Reading<TerrainAlignmentList>("{type = 'EQUAL'}"), "ConversionException",
       "Required key not found: faces", {"faces"}},
      {"lane node of two elements", Reading<TransportNetworkProvider>("{laneLists = {{nodes = {{{1, 2, 3}, {4, 5, 6}}}}}}"),
       "LuaException", "key not found", {"nodes", "laneLists"}},
      {"transport mode", Reading<LaneList>("{transportModes = {'PERSON', 'RAIL'}}"), "ConfigException",
       "invalid transport mode RAIL", {"transportModes"}},
      {"gender", Reading<Person>("{gender = 'male'}"), "ConfigException", "invalid gender male", {"gender"}},
      {"driving licence", Reading<Person>("{drivingLicenses = {'CAR'}}"), "ConfigException", "invalid driver type CAR",
       {"drivingLicenses"}},
      {"effect key not a string", Reading<SoundConfig>("{effects = {{'a.wav'}}}"), "ConversionException",
       "Wrong data type (string expected)", {"effects"}},
      {"metatag without val", Reading<Description>("{name = {__metatag__ = 0}}"), "LuaException", "key not found: val",
       {"name"}},
      {"year out of int range", Reading<Availability>("{yearFrom = 1/0}"), "ConversionException",
       "Number out of range (int expected): inf", {"yearFrom"}},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Capture handles three exception types and returns kind "none" if nothing is raised, so a
    // read that succeeds by mistake shows up as a mismatch in kind.
    ExpectFailure(Capture(c.read), c.kind, c.message, c.keyPath);
  }
}

}  // namespace
