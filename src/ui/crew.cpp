/*
 * Fills a vehicle's seats with people and returns them as posed model instances. The vehicle's
 * metadata gives a year and a driving licence, which filter a fixed list of person models into
 * candidates; passengers are then drawn into random seats, and drivers into the crew seats after
 * them. One seeded generator serves all the draws, so adding, removing or reordering a draw
 * changes everyone chosen later. SeatPlacer and DrawnLimit are shared by both groups, so they
 * share the cached seat nodes and one drawing budget.
 */
#include "ui/crew.h"

#include "data/editor.h"
#include "game/model/transformator_util.h"
#include "lib/model/metadatamap.h"
#include "lib/model/model.h"
#include "lib/model/model_util.h"
#include "lib/model/modeldata.h"
#include "lib/model/modelinstance.h"
#include "lib/model/modelvisitor.h"
#include "lib/model/nodecounter.h"
#include "lib/util/random.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <map>
#include <random>
#include <string>

namespace {

using model_metadata::Availability;
using model_metadata::Person;
using model_metadata::TransportVehicle;

// The person models, in the order the draws index them.
const char* const kPersonFiles[] = {"cman0016.mdl",     "cman0017.mdl",          "cman0021.mdl",  "cman0022.mdl",
                                    "cwom0018.mdl",     "cwom0019.mdl",          "cwom0023.mdl",  "cwom0024.mdl",
                                    "kvman0001.mdl",    "kvman0001_02.mdl",      "kvwom0001.mdl", "kvwom0002.mdl",
                                    "urban_driver.mdl", "urban_driver_1850.mdl", "wman0001.mdl",  "wman0001_02.mdl",
                                    "wman0002.mdl"};

// A constant seed gives the same people, seats and start times for the same vehicle, share and
// models.
const int kSeed = 123;
// Stand for a vehicle with no availability record, and for one whose record has two negative
// years.
const int kYearWithoutAvailability = 1950;
const int kYearWithoutYears = 1925;
// Start times are drawn in whole steps of this many microseconds.
const std::int64_t kTimeStep = 1000;

// The first year wins over the last: (-1, 1960) gives 1960, but (1920, 1960) gives 1920.
int VehicleYear(const MetadataMap& metadata) {
  if (!metadata.Has("availability")) return kYearWithoutAvailability;
  const Availability& availability = metadata.Get<Availability>("availability");
  if (availability.yearFrom >= 0) return availability.yearFrom;
  if (availability.yearTo >= 0) return availability.yearTo;
  return kYearWithoutYears;
}

// Both bounds are inclusive, and a year of 0 or less leaves its side open. A first year of 1850 is
// open as well, so such a person also fits earlier years.
bool IsAvailableIn(const Availability& availability, int year) {
  const bool from = availability.yearFrom == 1850 || availability.yearFrom <= 0 || availability.yearFrom <= year;
  const bool to = availability.yearTo <= 0 || availability.yearTo >= year;
  return from && to;
}

// Each driver is in passengers too, so a model with the licence can also be drawn for a passenger
// seat.
struct Candidates {
  std::vector<int> passengers;  // model ids
  std::vector<int> drivers;
};

Candidates FindCandidates(Editor& editor, int year, Person::DrivingLicense licence) {
  Candidates candidates;
  for (const char* file : kPersonFiles) {
    const int id = editor.Load(file);
    if (id < 0) continue;
    const MetadataMap& metadata = *editor.GetModelData().models.Get(id)->metadata;
    // A person model needs both records: one for the year test, the other for its licences.
    if (!metadata.Has("availability") || !metadata.Has("person")) continue;
    if (!IsAvailableIn(metadata.Get<Availability>("availability"), year)) continue;
    candidates.passengers.push_back(id);
    const std::vector<Person::DrivingLicense>& licences = metadata.Get<Person>("person").drivingLicenses;
    if (std::find(licences.begin(), licences.end(), licence) != licences.end()) candidates.drivers.push_back(id);
  }
  return candidates;
}

// What a frame draws of the vehicle and the people placed so far, kept within
// what a frame of one model may draw (NodeCounter's bounds): so a vehicle that
// lists many seats does not multiply its people's draws past them.
class DrawnLimit {
 public:
  // The vehicle's own counts open the budget. DrawnBy reads m_modelData, so that member must stay
  // declared before m_drawn.
  DrawnLimit(const ModelData& modelData, int vehicleId) : m_modelData(modelData), m_drawn(DrawnBy(vehicleId)) {}

  // Whether a person of the model fits; it is counted when it does, else its seat
  // is left empty.
  bool Take(int modelId) {
    // The same few models come up for many seats, so each model's counts are worked out once and
    // kept by id.
    auto it = m_persons.find(modelId);
    if (it == m_persons.end()) it = m_persons.emplace(modelId, DrawnBy(modelId)).first;
    const NodeCounter::Counts& person = it->second;
    // Reaching a bound exactly still fits; going over either one refuses the person and leaves
    // m_drawn unchanged.
    if (m_drawn.subMeshes + person.subMeshes > NodeCounter::kMaxDrawnSubMeshes ||
        m_drawn.triangles + person.triangles > NodeCounter::kMaxDrawnTriangles) {
      LeaveEmpty(1);
      return false;
    }
    m_drawn += person;
    return true;
  }

  void LeaveEmpty(int seats) { m_leftEmpty += seats; }

  // Says how many seats stayed empty for the bounds, if any did.
  void Report() const {
    if (m_leftEmpty == 0) return;
    std::cout << "crew and passengers: " << m_leftEmpty << " seats left empty: the people would draw more than "
              << NodeCounter::kMaxDrawnSubMeshes << " sub-meshes or " << NodeCounter::kMaxDrawnTriangles
              << " triangles with the vehicle" << std::endl;
  }

 private:
  // The model was read within the bounds, so counting it again passes them.
  NodeCounter::Counts DrawnBy(int modelId) const {
    NodeCounter counter(&m_modelData.groups, &m_modelData.meshes);
    for (const ModelLod& lod : m_modelData.models.Get(modelId)->lods) counter.AddLevel(lod);
    return counter.GetCounts();
  }

  const ModelData& m_modelData;
  NodeCounter::Counts m_drawn;
  std::map<int, NodeCounter::Counts> m_persons;
  int m_leftEmpty = 0;
};

// Where the seats of one vehicle are: the world transform of each seat's node in
// the nearest level at the start of its animation, computed once per node.
class SeatPlacer {
 public:
  // The vehicle is copied, so resetting its times here leaves the caller's instance alone.
  SeatPlacer(const ModelData& modelData, const ModelInstance& vehicle, int lod)
      : m_visitor(&modelData, nullptr), m_vehicle(vehicle), m_lod(lod) {
    m_vehicle.time = 0;
    m_vehicle.startTime = -1;
  }

  CMat4f Place(const TransportVehicle::Seat& seat) {
    // Several seats can hang on one node, which then needs a single walk of the model.
    auto it = m_nodes.find(seat.group);
    if (it == m_nodes.end()) {
      const CMat4f node = transformator_util::CalcModelChildTransf(m_visitor, m_vehicle, m_lod, nullptr, 0, seat.group);
      it = m_nodes.emplace(seat.group, node).first;
    }
    // The seat's transform is relative to its node, so it goes on the right.
    return it->second * seat.transf;
  }

 private:
  ModelVisitor m_visitor;
  ModelInstance m_vehicle;
  int m_lod;
  std::map<int, CMat4f> m_nodes;
};

ModelInstance MakePerson(const ModelData& modelData, int modelId, const TransportVehicle::Seat& seat,
                         const CMat4f& transf, std::mt19937& random) {
  ModelInstance person;
  person.modelId = modelId;
  person.matConfig = 0;
  person.transf = transf;
  // The event must match the seat, as its duration also sets the range of the start time below.
  person.event = seat.standing ? "idle" : "sitting";
  person.loop = true;
  const std::int64_t steps = model_util::GetModelAnimDuration(modelData.models, modelId, person.event) / kTimeStep;
  // The draw's range is an int: a longer animation starts within its first 2^31 - 1 steps.
  if (steps >= 1) {
    // The upper bound is exclusive: 2500000 microseconds make 2500 steps, so the start lies
    // between 0 and 2499000. An animation shorter than one step starts at 0 and takes no draw from
    // the generator.
    person.time = Random(random, 0, static_cast<int>(std::min<std::int64_t>(steps, INT32_MAX))) * kTimeStep;
  }
  return person;
}

}  // namespace

// A value outside the listed carriers falls through to the bus licence.
model_metadata::Person::DrivingLicense GetRequiredDrivingLicense(const model_metadata::Carrier& carrier) {
  // clang-format off
  switch (carrier) {
    case model_metadata::Carrier::ROAD: return Person::DrivingLicense::BUS;
    case model_metadata::Carrier::RAIL: return Person::DrivingLicense::RAIL;
    case model_metadata::Carrier::TRAM: return Person::DrivingLicense::TRAM;
    case model_metadata::Carrier::AIR: return Person::DrivingLicense::AIR;
    case model_metadata::Carrier::WATER: return Person::DrivingLicense::WATER;
  }
  // clang-format on
  return Person::DrivingLicense::BUS;
}

std::vector<ModelInstance> GetCrewAndPassengers(Editor* editor, const ModelInstance& vehicle, float passengerShare) {
  std::vector<ModelInstance> people;
  if (vehicle.modelId < 0) return people;
  const ModelData& modelData = editor->GetModelData();
  const Model& model = *modelData.models.Get(vehicle.modelId);
  if (!model.metadata->Has("transportVehicle")) return people;
  const TransportVehicle& transport = model.metadata->Get<TransportVehicle>("transportVehicle");
  const int year = VehicleYear(*model.metadata);
  const int lod = static_cast<int>(model.lods.size()) - 1;

  std::mt19937 random(kSeed);
  const Candidates candidates = FindCandidates(*editor, year, GetRequiredDrivingLicense(transport.carrier));
  // No passenger candidates means no drivers either, so the crew seats need no separate check.
  if (candidates.passengers.empty()) return people;

  std::vector<int> passengerSeats, crewSeats;
  // Seats are kept as indices into transport.seats, so the passenger list can shrink while the
  // seats themselves stay in place.
  for (int i = 0; i < static_cast<int>(transport.seats.size()); ++i) {
    (transport.seats[i].crew ? crewSeats : passengerSeats).push_back(i);
  }
  SeatPlacer placer(modelData, vehicle, lod);
  DrawnLimit limit(modelData, vehicle.modelId);

  const int free = static_cast<int>(passengerSeats.size());
  // Rounded up, so any positive share of at least one seat places someone: 10 seats at 0.25 give
  // 3. A share above 1 is capped at all the seats, and a negative or NaN share gives 0.
  const float wanted = std::ceil(static_cast<float>(free) * passengerShare);
  const int count = wanted > 0 ? static_cast<int>(std::min(wanted, static_cast<float>(free))) : 0;
  for (int n = 0; n < count; ++n) {
    // Drawn from the seats still free. The list cannot be empty here, as count is at most its
    // starting size.
    const int s = Random(random, 0, static_cast<int>(passengerSeats.size()));
    const int m = Random(random, 0, static_cast<int>(candidates.passengers.size()));
    const TransportVehicle::Seat& seat = transport.seats[passengerSeats[s]];
    if (!limit.Take(candidates.passengers[m])) {
      // Take has already counted this seat. With count 8 and a refusal at n = 5, it adds 1 and
      // this adds 2, for the 3 seats not filled.
      limit.LeaveEmpty(count - n - 1);  // and the passengers' seats after it
      break;
    }
    people.push_back(MakePerson(modelData, candidates.passengers[m], seat, placer.Place(seat), random));
    // Removing the seat keeps it from being drawn twice.
    passengerSeats.erase(passengerSeats.begin() + s);
  }
  if (!candidates.drivers.empty()) {
    // Crew seats go in list order and ignore passengerShare. They come after the passengers, so
    // they get what is left of the budget.
    for (int i : crewSeats) {
      const int m = Random(random, 0, static_cast<int>(candidates.drivers.size()));
      const TransportVehicle::Seat& seat = transport.seats[i];
      // A refusal skips just this seat, unlike above: the next draw may pick a lighter model that
      // still fits.
      if (limit.Take(candidates.drivers[m])) {
        people.push_back(MakePerson(modelData, candidates.drivers[m], seat, placer.Place(seat), random));
      }
    }
  }
  limit.Report();
  return people;
}
