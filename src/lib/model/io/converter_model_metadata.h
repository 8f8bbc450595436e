#pragma once
// The Lua forms of the metadata records (lib/model/model_metadata.h), used through
// Read<T>, Write<T>, Get<T> and GetOptional<T> of the converter vocabulary.
//
// A record is a table with one key per field, named as the field. Reading starts
// from the default-constructed record and takes each key that is present (a few
// keys are required, named in the .cpp's field lists); other keys are ignored and
// no value is range-tested. Writing puts every key, defaults included. Lists are
// arrays keyed 1..n (one default element in template mode), enumerations their
// upper-case names.
//
// The exceptions to that shape:
// - "car" and "rock" read any Lua value as the empty record and write {};
// - a sound set reads from {name = ..., horn = ...} ("name" required) or from a
//   plain string (its name); it is always written as a table;
// - a description writes its name and description tagged: {__metatag__ = 0, val = text};
// - a transport vehicle also reads the older "capacities" and "loadConfigs" layouts
//   and writes "compartments" only; a cargo capacity is held in units of four of the
//   file's figure (divided by four on reading, halves up, at least 1; times four on
//   writing), and the older single "loadIndicator" of a cargo entry is read as a
//   one-element "loadIndicators";
// - a load indicator reads and writes "params" for its type only (required for
//   LEVEL and DISCRETE); a discrete list writes "items" when it has them, else "levels";
// - a lane node is the array {first vector, second vector, number}, all three required.

#include "lib/model/io/converter.h"
#include "lib/model/model_metadata.h"

// ---------------------------------------------------------------------------
// Enumerations.

inline constexpr EnumNames<model_metadata::Carrier, 5> kCarrierNames = {"invalid carrier: ",
                                                                        {{model_metadata::Carrier::ROAD, "ROAD"},
                                                                         {model_metadata::Carrier::RAIL, "RAIL"},
                                                                         {model_metadata::Carrier::TRAM, "TRAM"},
                                                                         {model_metadata::Carrier::AIR, "AIR"},
                                                                         {model_metadata::Carrier::WATER, "WATER"}}};

inline constexpr EnumNames<model_metadata::Person::DrivingLicense, 6> kDrivingLicenseNames = {
    "invalid driver type ",
    {{model_metadata::Person::DrivingLicense::BUS, "BUS"},
     {model_metadata::Person::DrivingLicense::TRUCK, "TRUCK"},
     {model_metadata::Person::DrivingLicense::RAIL, "RAIL"},
     {model_metadata::Person::DrivingLicense::TRAM, "TRAM"},
     {model_metadata::Person::DrivingLicense::AIR, "AIR"},
     {model_metadata::Person::DrivingLicense::WATER, "WATER"}}};

inline constexpr EnumNames<model_metadata::Person::Gender, 2> kGenderNames = {
    "invalid gender ",
    {{model_metadata::Person::Gender::FEMALE, "FEMALE"}, {model_metadata::Person::Gender::MALE, "MALE"}}};

inline constexpr EnumNames<RunwayType, 2> kRunwayTypeNames = {
    "invalid runway ", {{RunwayType::LANDING, "LANDING"}, {RunwayType::TAKEOFF, "TAKEOFF"}}};

inline constexpr EnumNames<TerrainAlignmentType, 3> kTerrainAlignmentTypeNames = {
    "invalid terrain alignment type: ",
    {{TerrainAlignmentType::EQUAL, "EQUAL"},
     {TerrainAlignmentType::LESS, "LESS"},
     {TerrainAlignmentType::GREATER, "GREATER"}}};

inline constexpr EnumNames<TransportMode, 11> kTransportModeNames = {"invalid transport mode ",
                                                                     {{TransportMode::PERSON, "PERSON"},
                                                                      {TransportMode::CARGO, "CARGO"},
                                                                      {TransportMode::CAR, "CAR"},
                                                                      {TransportMode::BUS, "BUS"},
                                                                      {TransportMode::TRUCK, "TRUCK"},
                                                                      {TransportMode::TRAM, "TRAM"},
                                                                      {TransportMode::ELECTRIC_TRAM, "ELECTRIC_TRAM"},
                                                                      {TransportMode::TRAIN, "TRAIN"},
                                                                      {TransportMode::ELECTRIC_TRAIN, "ELECTRIC_TRAIN"},
                                                                      {TransportMode::AIRCRAFT, "AIRCRAFT"},
                                                                      {TransportMode::SHIP, "SHIP"}}};

inline constexpr EnumNames<model_metadata::TransportVehicle::LoadIndicator::Type, 3> kLoadIndicatorTypeNames = {
    "invalid load indicator type: ",
    {{model_metadata::TransportVehicle::LoadIndicator::Type::NONE, "NONE"},
     {model_metadata::TransportVehicle::LoadIndicator::Type::LEVEL, "LEVEL"},
     {model_metadata::TransportVehicle::LoadIndicator::Type::DISCRETE, "DISCRETE"}}};

inline constexpr EnumNames<model_metadata::Signal::Type, 2> kSignalTypeNames = {
    "invalid signal type: ",
    {{model_metadata::Signal::Type::PATH_SIGNAL, "PATH_SIGNAL"}, {model_metadata::Signal::Type::WAYPOINT, "WAYPOINT"}}};

inline constexpr EnumNames<model_metadata::VehicleEngineType, 4> kVehicleEngineTypeNames = {
    "invalid rail vehicle engine type: ",
    {{model_metadata::VehicleEngineType::HORSE, "HORSE"},
     {model_metadata::VehicleEngineType::STEAM, "STEAM"},
     {model_metadata::VehicleEngineType::ELECTRIC, "ELECTRIC"},
     {model_metadata::VehicleEngineType::DIESEL, "DIESEL"}}};

template <>
struct Converter<model_metadata::Carrier> : EnumConverter<model_metadata::Carrier, kCarrierNames> {};
template <>
struct Converter<model_metadata::Person::DrivingLicense>
    : EnumConverter<model_metadata::Person::DrivingLicense, kDrivingLicenseNames> {};
template <>
struct Converter<model_metadata::Person::Gender> : EnumConverter<model_metadata::Person::Gender, kGenderNames> {};
template <>
struct Converter<RunwayType> : EnumConverter<RunwayType, kRunwayTypeNames> {};
template <>
struct Converter<TerrainAlignmentType> : EnumConverter<TerrainAlignmentType, kTerrainAlignmentTypeNames> {};
template <>
struct Converter<TransportMode> : EnumConverter<TransportMode, kTransportModeNames> {};
template <>
struct Converter<model_metadata::TransportVehicle::LoadIndicator::Type>
    : EnumConverter<model_metadata::TransportVehicle::LoadIndicator::Type, kLoadIndicatorTypeNames> {};
template <>
struct Converter<model_metadata::Signal::Type> : EnumConverter<model_metadata::Signal::Type, kSignalTypeNames> {};
template <>
struct Converter<model_metadata::VehicleEngineType>
    : EnumConverter<model_metadata::VehicleEngineType, kVehicleEngineTypeNames> {};

// ---------------------------------------------------------------------------
// Records.

// The records on RecordConverter are instantiated in the .cpp, each beside its
// list of keys.

// A record without data: any Lua value reads as it; written as {}.
template <class R>
struct EmptyRecordConverter : TableConverter {
  R operator()(const lua::Value&) const { return R(); }
  lua::Value operator()(const R&) const { return lua::Value(lua::Table()); }
};

template <>
struct Converter<model_metadata::Description> : RecordConverter<model_metadata::Description> {};
template <>
struct Converter<model_metadata::Availability> : RecordConverter<model_metadata::Availability> {};
template <>
struct Converter<model_metadata::Cost> : RecordConverter<model_metadata::Cost> {};
template <>
struct Converter<model_metadata::Maintenance> : RecordConverter<model_metadata::Maintenance> {};
template <>
struct Converter<model_metadata::Category> : RecordConverter<model_metadata::Category> {};
template <>
struct Converter<model_metadata::ColorConfig> : RecordConverter<model_metadata::ColorConfig> {};
template <>
struct Converter<model_metadata::CameraConfig> : RecordConverter<model_metadata::CameraConfig> {};
template <>
struct Converter<model_metadata::CameraConfig::Position> : RecordConverter<model_metadata::CameraConfig::Position> {};

template <>
struct Converter<model_metadata::TransportVehicle> : TableConverter {
  model_metadata::TransportVehicle operator()(const lua::Value& value) const;
  lua::Value operator()(const model_metadata::TransportVehicle& record) const;
};
template <>
struct Converter<model_metadata::TransportVehicle::CargoEntry> : TableConverter {
  model_metadata::TransportVehicle::CargoEntry operator()(const lua::Value& value) const;
  lua::Value operator()(const model_metadata::TransportVehicle::CargoEntry& record) const;
};
template <>
struct Converter<model_metadata::TransportVehicle::LoadIndicator> : TableConverter {
  model_metadata::TransportVehicle::LoadIndicator operator()(const lua::Value& value) const;
  lua::Value operator()(const model_metadata::TransportVehicle::LoadIndicator& record) const;
};
template <>
struct Converter<model_metadata::TransportVehicle::LoadIndicator::LevelParamList>
    : RecordConverter<model_metadata::TransportVehicle::LoadIndicator::LevelParamList> {};
template <>
struct Converter<model_metadata::TransportVehicle::LoadIndicator::DiscreteParamList> : TableConverter {
  model_metadata::TransportVehicle::LoadIndicator::DiscreteParamList operator()(const lua::Value& value) const;
  lua::Value operator()(const model_metadata::TransportVehicle::LoadIndicator::DiscreteParamList& record) const;
};
template <>
struct Converter<model_metadata::TransportVehicle::Seat> : RecordConverter<model_metadata::TransportVehicle::Seat> {};

template <>
struct Converter<model_metadata::RoadVehicle> : RecordConverter<model_metadata::RoadVehicle> {};
template <>
struct Converter<model_metadata::RoadVehicle::Config> : RecordConverter<model_metadata::RoadVehicle::Config> {};
template <>
struct Converter<model_metadata::RailVehicle> : RecordConverter<model_metadata::RailVehicle> {};
template <>
struct Converter<model_metadata::RailVehicle::Config> : RecordConverter<model_metadata::RailVehicle::Config> {};
template <>
struct Converter<model_metadata::VehicleEngine> : RecordConverter<model_metadata::VehicleEngine> {};
template <>
struct Converter<model_metadata::AirVehicle> : RecordConverter<model_metadata::AirVehicle> {};
template <>
struct Converter<model_metadata::AirVehicle::Config> : RecordConverter<model_metadata::AirVehicle::Config> {};
template <>
struct Converter<model_metadata::WaterVehicle> : RecordConverter<model_metadata::WaterVehicle> {};
template <>
struct Converter<model_metadata::WaterVehicle::Config> : RecordConverter<model_metadata::WaterVehicle::Config> {};
template <>
struct Converter<model_metadata::FakeBogie> : RecordConverter<model_metadata::FakeBogie> {};
template <>
struct Converter<model_metadata::MovablePart> : RecordConverter<model_metadata::MovablePart> {};
template <>
struct Converter<model_metadata::PendulumPart> : RecordConverter<model_metadata::PendulumPart> {};
template <>
struct Converter<model_metadata::SoundSet> : TableConverter {
  model_metadata::SoundSet operator()(const lua::Value& value) const;
  lua::Value operator()(const model_metadata::SoundSet& record) const;
};
template <>
struct Converter<model_metadata::Car> : EmptyRecordConverter<model_metadata::Car> {};

template <>
struct Converter<TransportNetworkProvider> : RecordConverter<TransportNetworkProvider> {};
template <>
struct Converter<LaneList> : RecordConverter<LaneList> {};
template <>
struct Converter<LaneList::Node> : TableConverter {
  LaneList::Node operator()(const lua::Value& value) const;
  lua::Value operator()(const LaneList::Node& record) const;
};
template <>
struct Converter<Terminal> : RecordConverter<Terminal> {};
template <>
struct Converter<Runway> : RecordConverter<Runway> {};
template <>
struct Converter<TerrainAlignmentProvider> : RecordConverter<TerrainAlignmentProvider> {};
template <>
struct Converter<TerrainAlignmentList> : RecordConverter<TerrainAlignmentList> {};
template <>
struct Converter<model_metadata::AutoGroundTex> : RecordConverter<model_metadata::AutoGroundTex> {};
template <>
struct Converter<model_metadata::Signal> : RecordConverter<model_metadata::Signal> {};
template <>
struct Converter<model_metadata::VehicleDepot> : RecordConverter<model_metadata::VehicleDepot> {};
template <>
struct Converter<model_metadata::StreetTerminal> : RecordConverter<model_metadata::StreetTerminal> {};

template <>
struct Converter<model_metadata::Person> : RecordConverter<model_metadata::Person> {};
template <>
struct Converter<model_metadata::Tree> : RecordConverter<model_metadata::Tree> {};
template <>
struct Converter<model_metadata::Rock> : EmptyRecordConverter<model_metadata::Rock> {};
template <>
struct Converter<model_metadata::ParticleSystem> : RecordConverter<model_metadata::ParticleSystem> {};
template <>
struct Converter<model_metadata::ParticleSystem::Emitter> : RecordConverter<model_metadata::ParticleSystem::Emitter> {};
template <>
struct Converter<model_metadata::SoundConfig> : RecordConverter<model_metadata::SoundConfig> {};
