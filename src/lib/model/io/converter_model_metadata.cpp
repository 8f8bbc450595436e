/*
 * Converts metadata records between Lua tables and C++ structs. Most records are described by a
 * constexpr list that ties each file key to a member, and RecordConverter uses that one list for
 * reading and for writing, so the two directions stay in step. Records whose file form differs
 * from their memory form have a hand-written reader and writer instead, which must be changed as a
 * pair. Nested records go through the Converter of their own type, so reading a transport vehicle
 * leads on to its cargo entries, their load indicators and the parameters of those.
 */
#include "lib/model/io/converter_model_metadata.h"

#include "lib/model/io/converter_record.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

using namespace model_metadata;

// --- descriptive and economic records ----------------------------------------------

template <>
struct Fields<Description> {
  // Name and description are Tagged because their text is written wrapped with a marker, while the
  // icon keys hold plain values. Turning a Tagged entry into an Optional one would change the
  // written file, not just the reader.
  static constexpr auto kList =
      std::make_tuple(Tagged("name", &Description::name), Tagged("description", &Description::description),
                      Optional("icon", &Description::icon), Optional("smallIcon", &Description::smallIcon),
                      Optional("icon20", &Description::icon20));
};
// The explicit instantiation places this converter's member functions in this source file, since
// the header only names RecordConverter as the base. It has to follow the Fields specialization,
// whose kList those functions use. A new record of this kind needs all three: the Converter in the
// header, the list of keys and this line.
template struct RecordConverter<Description>;

template <>
struct Fields<Availability> {
  // The two years are independent: a file with yearFrom alone leaves yearTo at the record's
  // default, and both keys are then written back.
  static constexpr auto kList =
      std::make_tuple(Optional("yearFrom", &Availability::yearFrom), Optional("yearTo", &Availability::yearTo));
};
template struct RecordConverter<Availability>;

template <>
struct Fields<Cost> {
  static constexpr auto kList = std::make_tuple(Optional("price", &Cost::price));
};
template struct RecordConverter<Cost>;

template <>
struct Fields<Maintenance> {
  static constexpr auto kList = std::make_tuple(Optional("runningCosts", &Maintenance::runningCosts),
                                                Optional("lifespan", &Maintenance::lifespan));
};
template struct RecordConverter<Maintenance>;

template <>
struct Fields<Category> {
  static constexpr auto kList = std::make_tuple(Optional("categories", &Category::categories));
};
template struct RecordConverter<Category>;

template <>
struct Fields<ColorConfig> {
  static constexpr auto kList = std::make_tuple(Optional("configs", &ColorConfig::configs));
};
template struct RecordConverter<ColorConfig>;

// Each element of positions is a record of its own, converted by
// Converter<CameraConfig::Position>, whose keys are listed next.
template <>
struct Fields<CameraConfig> {
  static constexpr auto kList = std::make_tuple(Optional("positions", &CameraConfig::positions));
};
template struct RecordConverter<CameraConfig>;

template <>
struct Fields<CameraConfig::Position> {
  static constexpr auto kList = std::make_tuple(Optional("group", &CameraConfig::Position::group),
                                                Optional("transf", &CameraConfig::Position::transf),
                                                Optional("fov", &CameraConfig::Position::fov));
};
template struct RecordConverter<CameraConfig::Position>;

// --- transport vehicle ---------------------------------------------------------------

TransportVehicle Converter<TransportVehicle>::operator()(const lua::Value& value) const {
  // Three layouts end up in record.compartments. The older keys are read first and build one
  // compartment, then "compartments" replaces that result if the file has it. Each later step
  // overrides the earlier one, so the order of the reads is the order of precedence, lowest first.
  const lua::Table& table = AsTable(value);
  TransportVehicle record;
  GetOptional(record.carrier, table, "carrier");

  // The older layouts describe a single compartment: "loadConfigs" its load
  // configurations, or else "capacities" one configuration per cargo entry.
  TransportVehicle::Compartment compartment;
  // With capacities = {A, B} the compartment gets two load configurations, the first holding just
  // A and the second just B, not one configuration with both.
  std::vector<TransportVehicle::CargoEntry> capacities;
  GetOptional(capacities, table, "capacities");
  for (const TransportVehicle::CargoEntry& entry : capacities) compartment.push_back({entry});
  // Overrides what "capacities" built; if the key is absent, the configurations pushed above stay.
  GetOptional(compartment, table, "loadConfigs");
  // Without either older key, or with empty lists, the compartment gets one default configuration,
  // so that the fallback vehicle has one compartment with one configuration.
  if (compartment.empty()) compartment.emplace_back();
  // The local compartment is moved from here and must not be read again further down.
  record.compartments.push_back(std::move(compartment));

  GetOptional(record.compartments, table, "compartments");
  // One compartment was pushed above, so the list can only be empty here if the file itself gave
  // an empty "compartments". It then gets the same shape as a file without any of the three keys:
  // one compartment with one default load configuration.
  if (record.compartments.empty()) record.compartments = {{TransportVehicle::LoadConfig()}};

  GetOptional(record.loadSpeed, table, "loadSpeed");
  GetOptional(record.multipleUnitOnly, table, "multipleUnitOnly");
  GetOptional(record.reversible, table, "reversible");
  GetOptional(record.seats, table, "seats");
  GetOptional(record.crewModels, table, "crewModels");
  return record;
}

// Writes the current layout alone. A vehicle read from capacities = {A, B} comes out as one
// compartment with two load configurations, and reading that back gives the same compartments
// without the older keys.
lua::Value Converter<TransportVehicle>::operator()(const TransportVehicle& record) const {
  lua::Table table;
  table.Put("carrier", Write(record.carrier));
  table.Put("compartments", Write(record.compartments));
  table.Put("loadSpeed", Write(record.loadSpeed));
  table.Put("multipleUnitOnly", Write(record.multipleUnitOnly));
  table.Put("reversible", Write(record.reversible));
  table.Put("seats", Write(record.seats));
  table.Put("crewModels", Write(record.crewModels));
  return lua::Value(std::move(table));
}

// The capacity is converted from the file's figure to the coarser unit in memory, and either
// spelling of the indicators ends up in one list. Rounding makes this lossy: a file figure of 10
// gives 2.5 + 0.5 = 3 and is written back as 12, while 9 gives floor(2.75) = 2 and is written as
// 8.
TransportVehicle::CargoEntry Converter<TransportVehicle::CargoEntry>::operator()(const lua::Value& value) const {
  const lua::Table& table = AsTable(value);
  TransportVehicle::CargoEntry record;
  GetOptional(record.type, table, "type");
  // Stays 0 if the key is absent, which the lower bound below turns into 1; zero and negative
  // figures end up as 1 too. The largest int becomes 536870912 after the division, so the cast
  // back to int cannot overflow.
  int capacity = 0;
  GetOptional(capacity, table, "capacity");
  // A quarter of the file's figure, halves up, in single precision; never below 1.
  record.capacity = std::max(1, static_cast<int>(std::floor(static_cast<float>(capacity) * 0.25f + 0.5f)));
  // The single form wins: if "loadIndicator" is present, "loadIndicators" is not looked at, even
  // if the file has both.
  if (table.Find("loadIndicator") != nullptr) {
    record.loadIndicators = {Get<TransportVehicle::LoadIndicator>(table, "loadIndicator")};
  } else {
    GetOptional(record.loadIndicators, table, "loadIndicators");
  }
  return record;
}

// Undoes the scaling of the reader, so the written capacity is a multiple of four. An entry read
// without a capacity is held as 1 and therefore written as 4.
lua::Value Converter<TransportVehicle::CargoEntry>::operator()(const TransportVehicle::CargoEntry& record) const {
  lua::Table table;
  table.Put("type", Write(record.type));
  // In double: four times the largest int does not fit an int.
  table.Put("capacity", Write(static_cast<double>(record.capacity) * 4));
  // Written as a list even if the entry was read from the single "loadIndicator".
  table.Put("loadIndicators", Write(record.loadIndicators));
  return lua::Value(std::move(table));
}

// The type has to be read before the parameters, because it decides which member "params" is read
// into. With NONE, a "params" key in the file is ignored; the parameter member of a type that was
// not chosen keeps its default.
TransportVehicle::LoadIndicator Converter<TransportVehicle::LoadIndicator>::operator()(const lua::Value& value) const {
  const lua::Table& table = AsTable(value);
  TransportVehicle::LoadIndicator record;
  GetOptional(record.type, table, "type");
  switch (record.type) {
    case TransportVehicle::LoadIndicator::Type::NONE:
      break;
    case TransportVehicle::LoadIndicator::Type::LEVEL:
      Get(record.levelParams, table, "params");
      break;
    case TransportVehicle::LoadIndicator::Type::DISCRETE:
      Get(record.discreteParams, table, "params");
      break;
  }
  return record;
}

// Follows the same choice as the reader. Parameters held for another type are dropped, so a record
// of type LEVEL with filled discreteParams loses those when it is written. A new type needs a case
// in both switches.
lua::Value Converter<TransportVehicle::LoadIndicator>::operator()(const TransportVehicle::LoadIndicator& record) const {
  lua::Table table;
  table.Put("type", Write(record.type));
  switch (record.type) {
    case TransportVehicle::LoadIndicator::Type::NONE:
      break;
    case TransportVehicle::LoadIndicator::Type::LEVEL:
      table.Put("params", Write(record.levelParams));
      break;
    case TransportVehicle::LoadIndicator::Type::DISCRETE:
      table.Put("params", Write(record.discreteParams));
      break;
  }
  return lua::Value(std::move(table));
}

// Both keys are required, unlike those of most records here: an indicator of type LEVEL cannot
// fall back to a default id or height.
template <>
struct Fields<TransportVehicle::LoadIndicator::LevelParamList> {
  typedef TransportVehicle::LoadIndicator::LevelParamList R;
  static constexpr auto kList = std::make_tuple(Required("id", &R::id), Required("maxHeight", &R::maxHeight));
};
template struct RecordConverter<TransportVehicle::LoadIndicator::LevelParamList>;

// The file gives either "items", a shorthand from which the levels are derived, or "levels"
// spelled out. If both are present, "items" wins and "levels" is not read.
TransportVehicle::LoadIndicator::DiscreteParamList
Converter<TransportVehicle::LoadIndicator::DiscreteParamList>::operator()(const lua::Value& value) const {
  const lua::Table& table = AsTable(value);
  TransportVehicle::LoadIndicator::DiscreteParamList record;
  if (table.Find("items") != nullptr) {
    // Level i holds the items from position i on; the last level is empty.
    Get(record.items, table, "items");
    // The end test comes after the append, so the end position itself still yields a level. Items
    // {a, b, c} give the four levels {a, b, c}, {b, c}, {c} and {}; an empty list of items gives
    // one empty level. The iterators stay valid because the loop changes only record.levels.
    for (auto from = record.items.begin();; ++from) {
      record.levels.emplace_back(from, record.items.end());
      if (from == record.items.end()) break;
    }
  } else {
    Get(record.levels, table, "levels");
  }
  return record;
}

lua::Value Converter<TransportVehicle::LoadIndicator::DiscreteParamList>::operator()(
    const TransportVehicle::LoadIndicator::DiscreteParamList& record) const {
  lua::Table table;
  // Levels derived from items are not written, since the reader rebuilds them. Code that edits
  // levels must therefore clear items first, or its changes do not reach the file. A record read
  // from an empty "items" list is written as "levels" with one empty level.
  if (!record.items.empty()) {
    table.Put("items", Write(record.items));
  } else {
    table.Put("levels", Write(record.levels));
  }
  return lua::Value(std::move(table));
}

template <>
struct Fields<TransportVehicle::Seat> {
  typedef TransportVehicle::Seat R;
  static constexpr auto kList =
      std::make_tuple(Optional("group", &R::group), Optional("transf", &R::transf), Optional("standing", &R::standing),
                      Optional("crew", &R::crew), Optional("forward", &R::forward));
};
template struct RecordConverter<TransportVehicle::Seat>;

// --- vehicle kinds -------------------------------------------------------------------

template <>
struct Fields<RoadVehicle> {
  // R is just a local shorthand that keeps the member pointers in the list short.
  typedef RoadVehicle R;
  static constexpr auto kList =
      std::make_tuple(Optional("topSpeed", &R::topSpeed), Optional("weight", &R::weight), Optional("power", &R::power),
                      Optional("tractiveEffort", &R::tractiveEffort), Optional("configs", &R::configs),
                      Optional("soundSet", &R::soundSet));
};
template struct RecordConverter<RoadVehicle>;

// The keys differ between the vehicle kinds, and a key that a list does not name is skipped
// without a message. "wheels" is read here and for aircraft, for instance, but not in a rail
// configuration.
template <>
struct Fields<RoadVehicle::Config> {
  typedef RoadVehicle::Config R;
  static constexpr auto kList = std::make_tuple(Optional("axles", &R::axles), Optional("wheels", &R::wheels),
                                                Optional("fakeBogies", &R::fakeBogies));
};
template struct RecordConverter<RoadVehicle::Config>;

// Power and tractive effort are not keys of the rail vehicle itself, as they are for road
// vehicles; they belong to the entries of "engines". A "power" key placed directly in this table
// is ignored.
template <>
struct Fields<RailVehicle> {
  typedef RailVehicle R;
  static constexpr auto kList = std::make_tuple(Optional("topSpeed", &R::topSpeed), Optional("weight", &R::weight),
                                                Optional("engines", &R::engines), Optional("configs", &R::configs),
                                                Optional("soundSet", &R::soundSet));
};
template struct RecordConverter<RailVehicle>;

template <>
struct Fields<RailVehicle::Config> {
  typedef RailVehicle::Config R;
  static constexpr auto kList =
      std::make_tuple(Optional("axles", &R::axles), Optional("fakeBogies", &R::fakeBogies),
                      Optional("forwardLights", &R::forwardLights), Optional("backwardLights", &R::backwardLights),
                      Optional("forwardEndLights", &R::forwardEndLights),
                      Optional("backwardEndLights", &R::backwardEndLights));
};
template struct RecordConverter<RailVehicle::Config>;

template <>
struct Fields<VehicleEngine> {
  typedef VehicleEngine R;
  static constexpr auto kList = std::make_tuple(Optional("type", &R::type), Optional("power", &R::power),
                                                Optional("tractiveEffort", &R::tractiveEffort));
};
template struct RecordConverter<VehicleEngine>;

template <>
struct Fields<AirVehicle> {
  typedef AirVehicle R;
  static constexpr auto kList =
      std::make_tuple(Optional("weight", &R::weight), Optional("maxPayload", &R::maxPayload),
                      Optional("maxTakeOffWeight", &R::maxTakeOffWeight), Optional("maxThrust", &R::maxThrust),
                      Optional("idleThrust", &R::idleThrust), Optional("timeToFullThrust", &R::timeToFullThrust),
                      Optional("wingArea", &R::wingArea), Optional("topSpeed", &R::topSpeed),
                      Optional("configs", &R::configs));
};
template struct RecordConverter<AirVehicle>;

template <>
struct Fields<AirVehicle::Config> {
  typedef AirVehicle::Config R;
  // Shares axles, wheels and fakeBogies with the road configuration and adds the aircraft parts.
  // The key here is "flaps", one letter away from the "flags" of water vehicles; a mix-up is
  // silently skipped on reading and leaves the default.
  static constexpr auto kList =
      std::make_tuple(Optional("axles", &R::axles), Optional("wheels", &R::wheels),
                      Optional("fakeBogies", &R::fakeBogies), Optional("steeringParts", &R::steeringParts),
                      Optional("elevator", &R::elevator), Optional("aileronLeft", &R::aileronLeft),
                      Optional("aileronRight", &R::aileronRight), Optional("flaps", &R::flaps),
                      Optional("props", &R::props), Optional("rudder", &R::rudder));
};
template struct RecordConverter<AirVehicle::Config>;

template <>
struct Fields<WaterVehicle> {
  typedef WaterVehicle R;
  static constexpr auto kList = std::make_tuple(Optional("topSpeed", &R::topSpeed), Optional("weight", &R::weight),
                                                Optional("availPower", &R::availPower), Optional("maxRpm", &R::maxRpm),
                                                Optional("area", &R::area), Optional("configs", &R::configs));
};
template struct RecordConverter<WaterVehicle>;

template <>
struct Fields<WaterVehicle::Config> {
  typedef WaterVehicle::Config R;
  static constexpr auto kList =
      std::make_tuple(Optional("paddles", &R::paddles), Optional("rudder", &R::rudder), Optional("flags", &R::flags),
                      Optional("pendulumParts", &R::pendulumParts));
};
template struct RecordConverter<WaterVehicle::Config>;

template <>
struct Fields<FakeBogie> {
  typedef FakeBogie R;
  static constexpr auto kList =
      std::make_tuple(Optional("group", &R::group), Optional("position", &R::position), Optional("offset", &R::offset));
};
template struct RecordConverter<FakeBogie>;

template <>
struct Fields<MovablePart> {
  typedef MovablePart R;
  static constexpr auto kList = std::make_tuple(Optional("ids", &R::ids), Optional("maxAngle", &R::maxAngle));
};
template struct RecordConverter<MovablePart>;

template <>
struct Fields<PendulumPart> {
  typedef PendulumPart R;
  static constexpr auto kList =
      std::make_tuple(Optional("rodId", &R::rodId), Optional("bobId", &R::bobId), Optional("rodLength", &R::rodLength),
                      Optional("bobMass", &R::bobMass), Optional("maxAngle", &R::maxAngle),
                      Optional("singleRod", &R::singleRod));
};
template struct RecordConverter<PendulumPart>;

// Tries the table form first and otherwise takes the value as the name, leaving horn at its
// default. The reference form of boost::get throws boost::bad_get if the value is neither a table
// nor a string.
SoundSet Converter<SoundSet>::operator()(const lua::Value& value) const {
  SoundSet record;
  if (const lua::Table* table = boost::get<lua::Table>(&value)) {
    Get(record.name, *table, "name");
    GetOptional(record.horn, *table, "horn");
  } else {
    record.name = boost::get<std::string>(value);
  }
  return record;
}

// Does not keep the form that was read: a sound set given as a plain string is written as a table
// with that name and the default horn.
lua::Value Converter<SoundSet>::operator()(const SoundSet& record) const {
  lua::Table table;
  table.Put("name", Write(record.name));
  table.Put("horn", Write(record.horn));
  return lua::Value(std::move(table));
}

// --- transport networks, terrain, stations and signals -------------------------------

template <>
struct Fields<TransportNetworkProvider> {
  typedef TransportNetworkProvider R;
  static constexpr auto kList = std::make_tuple(Optional("laneLists", &R::laneLists),
                                                Optional("terminals", &R::terminals), Optional("runways", &R::runways));
};
template struct RecordConverter<TransportNetworkProvider>;

// Each element of nodes is a three-element array rather than a table with named keys, so it goes
// through the hand-written converter below.
template <>
struct Fields<LaneList> {
  typedef LaneList R;
  static constexpr auto kList = std::make_tuple(Optional("transportModes", &R::transportModes),
                                                Optional("speedLimit", &R::speedLimit), Optional("nodes", &R::nodes));
};
template struct RecordConverter<LaneList>;

// The elements are looked up directly (all three required), the number first.
LaneList::Node Converter<LaneList::Node>::operator()(const lua::Value& value) const {
  const lua::Table& table = AsTable(value);
  // The elements are read last to first, which decides the one that is reported if several are
  // bad. They are separate statements because the evaluation order of function arguments is
  // unspecified in C++; the constructor call then restores the file's order.
  const float number = Read<float>(table.Get(3));
  const CVec3f second = Read<CVec3f>(table.Get(2));
  const CVec3f first = Read<CVec3f>(table.Get(1));
  return LaneList::Node(first, second, number);
}

// Lua keys start at 1 and tuple indices at 0, hence the shift by one between the two.
lua::Value Converter<LaneList::Node>::operator()(const LaneList::Node& record) const {
  lua::Table table;
  table.Put(1, Write(std::get<0>(record)));
  table.Put(2, Write(std::get<1>(record)));
  table.Put(3, Write(std::get<2>(record)));
  return lua::Value(std::move(table));
}

template <>
struct Fields<Terminal> {
  typedef Terminal R;
  // Node and edge values are taken as they stand. A terminal is converted on its own, so they are
  // not compared here with the lane lists of its provider.
  static constexpr auto kList =
      std::make_tuple(Optional("vehicleNode", &R::vehicleNode), Optional("personNodes", &R::personNodes),
                      Optional("personEdges", &R::personEdges), Optional("order", &R::order));
};
template struct RecordConverter<Terminal>;

template <>
struct Fields<Runway> {
  typedef Runway R;
  static constexpr auto kList =
      std::make_tuple(Optional("type", &R::type), Optional("node", &R::node), Optional("edges", &R::edges));
};
template struct RecordConverter<Runway>;

template <>
struct Fields<TerrainAlignmentProvider> {
  typedef TerrainAlignmentProvider R;
  static constexpr auto kList = std::make_tuple(Optional("terrainAlignmentLists", &R::terrainAlignmentLists));
};
template struct RecordConverter<TerrainAlignmentProvider>;

// An alignment without a type or without faces is refused, while either slope may be left out and
// keeps its default.
template <>
struct Fields<TerrainAlignmentList> {
  typedef TerrainAlignmentList R;
  static constexpr auto kList =
      std::make_tuple(Required("type", &R::type), Required("faces", &R::faces), Optional("slopeLow", &R::slopeLow),
                      Optional("slopeHigh", &R::slopeHigh));
};
template struct RecordConverter<TerrainAlignmentList>;

template <>
struct Fields<AutoGroundTex> {
  static constexpr auto kList = std::make_tuple(Optional("categories", &AutoGroundTex::categories));
};
template struct RecordConverter<AutoGroundTex>;

template <>
struct Fields<Signal> {
  static constexpr auto kList = std::make_tuple(Optional("type", &Signal::type));
};
template struct RecordConverter<Signal>;

// Unlike the capacity of a cargo entry, the capacity here is not scaled: the file's figure and the
// value in memory are the same.
template <>
struct Fields<VehicleDepot> {
  typedef VehicleDepot R;
  static constexpr auto kList = std::make_tuple(Optional("carrier", &R::carrier), Optional("capacity", &R::capacity),
                                                Optional("inNodes", &R::inNodes), Optional("outNodes", &R::outNodes));
};
template struct RecordConverter<VehicleDepot>;

template <>
struct Fields<StreetTerminal> {
  static constexpr auto kList = std::make_tuple(Optional("cargo", &StreetTerminal::cargo));
};
template struct RecordConverter<StreetTerminal>;

// --- persons, trees, particles and sounds --------------------------------------------

template <>
struct Fields<Person> {
  // Licenses have names of their own, which are not those of Carrier: BUS and TRUCK are valid
  // here, but ROAD is not.
  static constexpr auto kList =
      std::make_tuple(Optional("gender", &Person::gender), Optional("drivingLicenses", &Person::drivingLicenses));
};
template struct RecordConverter<Person>;

template <>
struct Fields<Tree> {
  typedef Tree R;
  // The keys are read one by one with no rule between them, so a tree may set several, such as
  // forest and conifer together.
  static constexpr auto kList =
      std::make_tuple(Optional("forest", &R::forest), Optional("forestBorder", &R::forestBorder),
                      Optional("broadleaf", &R::broadleaf), Optional("conifer", &R::conifer),
                      Optional("shrub", &R::shrub), Optional("small", &R::small), Optional("medium", &R::medium),
                      Optional("large", &R::large));
};
template struct RecordConverter<Tree>;

template <>
struct Fields<ParticleSystem> {
  static constexpr auto kList = std::make_tuple(Optional("emitters", &ParticleSystem::emitters));
};
template struct RecordConverter<ParticleSystem>;

template <>
struct Fields<ParticleSystem::Emitter> {
  typedef ParticleSystem::Emitter R;
  // An emitter may give only some of its keys; each one left out keeps the default of a fresh
  // Emitter, not the value of the emitter before it in the list.
  static constexpr auto kList =
      std::make_tuple(Optional("position", &R::position), Optional("velocity", &R::velocity),
                      Optional("color", &R::color), Optional("frequency", &R::frequency),
                      Optional("lifeTime", &R::lifeTime), Optional("size01", &R::size01), Optional("child", &R::child));
};
template struct RecordConverter<ParticleSystem::Emitter>;

template <>
struct Fields<SoundConfig> {
  static constexpr auto kList =
      std::make_tuple(Optional("effects", &SoundConfig::effects), Optional("soundSet", &SoundConfig::soundSet));
};
template struct RecordConverter<SoundConfig>;
