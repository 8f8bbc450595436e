/*
 * Checks who GetCrewAndPassengers puts on a vehicle's seats and where, by running it on tiny
 * models written as Lua text. The helpers build that text, the fixture writes it into a temporary
 * game folder, an Editor loads the vehicle, and the test reads seat, model, event and start time
 * from the returned instances. Passengers come first in that list and crew after them. A document
 * keeps the persons it has read, so a test that changes a person file between two calls needs a
 * new document in between. The last test uses the sample vehicles and persons instead.
 */
#include "ui/crew.h"

#include "data/editor.h"
#include "lib/model/model.h"
#include "lib/model/modeldata.h"
#include "lib/model/modelinstance.h"
#include "lib/model/nodecounter.h"
#include "lib/util/random.h"

#include "../data/document_fixture.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <cstdint>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using document_test::Capture;
using model_metadata::Carrier;
using model_metadata::Person;

// One person model to write. Both durations default to whole seconds, so a test that doesn't care
// about start times can leave them out.
struct PersonFile {
  std::string file;
  std::string metadata;         // Lua text of the metadata section
  std::int64_t idle = 4000000;  // event durations (µs); < 0: no such event
  std::int64_t sitting = 3000000;
};

// Elements 12 to 14 hold the translation, in the same layout as the transf lists in the Lua text,
// so the results can be compared element by element.
CMat4f Translation(float x, float y, float z) {
  CMat4f m = CMat4f::Identity();
  m.m[12] = x;
  m.m[13] = y;
  m.m[14] = z;
  return m;
}

// Writes the years as they stand, 0 and negative ones included, because their meaning is what the
// year test is after.
std::string Availability(int from, int to) {
  return "availability = { yearFrom = " + std::to_string(from) + ", yearTo = " + std::to_string(to) + " }";
}

// The list is Lua text with its own quotes, such as "\"TRUCK\", \"BUS\"". An empty string gives a
// person section with no licence, which is not the same as having no section.
std::string Licences(const std::string& list) { return "person = { drivingLicenses = { " + list + " } }"; }

std::string PersonMetadata(int from, int to, const std::string& licences) {
  return "{ " + Availability(from, to) + ", " + Licences(licences) + " }";
}

// The duration decides just whether the event exists. Its length comes from the animation of the
// same name, so both helpers must get the same value.
std::string Event(const std::string& name, std::int64_t duration) {
  if (duration < 0) return "";
  return name + " = { [0] = { name = \"" + name + "\", forward = true } },";
}

// Keyframe times are written in milliseconds: 4000000 becomes 4000.000000 and 999 becomes
// 0.999000. The last keyframe sets the length of the animation.
std::string Animation(const std::string& name, std::int64_t duration) {
  if (duration < 0) return "";
  return name +
         " = { type = \"KEYFRAME\", params = { origin = { 0, 0, 0 }, keyframes = { { time = 0, rot = { 0, 0, 0 } },"
         " { time = " +
         std::to_string(duration / 1000.0) + ", rot = { 0, 0, 1 } } } } },";
}

// A game folder with small persons and vehicles as the working directory, and a
// document over it.
class CrewTest : public testing::Test {
 protected:
  // The editor member is already built when this body runs, so these files, like the models the
  // tests add, are found at a later load and not at its construction.
  CrewTest() : m_game({"res/scripts"}) {
    document_test::WriteMaterial(m_game.Dir().Path(), "t.mtl", document_test::kPhysical);
    document_test::WriteTriangleMesh(m_game.Dir().Path(), "t.msh", "t.mtl");
  }

  void WritePerson(const PersonFile& person) {
    // The level has a single mesh, so a person counts as one drawn sub-mesh, which the frame bound
    // test relies on.
    test_support::WriteFile(
        m_game / ("res/models/model/" + person.file),
        "function data() return { lods = { { children = { { type = \"MESH\", id = \"t.msh\" } }, matConfigs = { { 0 } },"
        " animations = { " +
            Animation("idle", person.idle) + Animation("sitting", person.sitting) +
            " },"
            " events = { " +
            Event("idle", person.idle) + Event("sitting", person.sitting) +
            " } } },"
            " metadata = " +
            person.metadata + " } end");
  }

  // A vehicle whose nearest level holds the mesh at (0, 5, 0) as node 1; a farther
  // level has it at (0, 9, 0). seats: Lua text of the seat list.
  void WriteVehicle(const std::string& file, const std::string& carrier, const std::string& availability,
                    const std::string& seats) {
    // The matrix is left open after its x of 0. Each use below appends y, z and the closing 1, so
    // "5,0,1" puts the mesh at y = 5. The farther level comes first in the list, so taking the
    // first one would give y = 9.
    const std::string mesh = "{ type = \"MESH\", id = \"t.msh\", transf = { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,";
    test_support::WriteFile(m_game / ("res/models/model/" + file),
                            "function data() return { lods = {"
                            " { children = { " +
                                mesh +
                                "9,0,1 } } }, matConfigs = { { 0 } }, visibleTo = 1000 },"
                                " { children = { " +
                                mesh +
                                "5,0,1 } } }, matConfigs = { { 0 } }, visibleTo = 100 } },"
                                " metadata = { " +
                                availability + (availability.empty() ? "" : ", ") +
                                "transportVehicle = { carrier = \"" + carrier + "\", seats = { " + seats +
                                " } } } } end");
  }

  // A seat on node group at (x, 0, 0) relative to it.
  static std::string Seat(int group, float x, bool crew, bool standing = false) {
    // The trailing comma lets seats be joined by plain string addition. x lands in element 12 of
    // the matrix, where the tests read it back to tell which seat a person got.
    return "{ group = " + std::to_string(group) + ", transf = { 1,0,0,0, 0,1,0,0, 0,0,1,0, " + std::to_string(x) +
           ",0,0,1 }, standing = " + (standing ? "true" : "false") + ", crew = " + (crew ? "true" : "false") + " },";
  }

  // Passenger seats sit at x = 0, 1, 2 and so on, crew seats from x = 100. The tests tell the two
  // apart by x alone, which holds for up to 100 passenger seats.
  static std::string Seats(int passengers, int crew) {
    std::string seats;
    for (int i = 0; i < passengers; ++i) seats += Seat(1, static_cast<float>(i), false);
    for (int i = 0; i < crew; ++i) seats += Seat(1, 100.0f + i, true);
    return seats;
  }

  // A fresh document, which reads the person files again.
  void NewDocument() { m_editor.reset(new Editor(document_test::Folders(), {})); }

  // Loads the vehicle and returns its people.
  std::vector<ModelInstance> People(const std::string& file, float share,
                                    const CMat4f& placement = CMat4f::Identity()) {
    ModelInstance vehicle;
    vehicle.modelId = m_editor->Load(file);
    vehicle.transf = placement;
    // A function that returns a value can't use a fatal assertion, so a failed load is recorded
    // here and the check below keeps the negative id from being used.
    EXPECT_GE(vehicle.modelId, 0) << file;
    std::vector<ModelInstance> people;
    // Person files the fixture leaves out are reported as they fail to load.
    if (vehicle.modelId >= 0) Capture([&] { people = GetCrewAndPassengers(m_editor.get(), vehicle, share); });
    return people;
  }

  // Model ids belong to the document that loaded them, so this must be asked before NewDocument
  // replaces the editor.
  std::string NameOf(const ModelInstance& instance) const {
    return m_editor->GetModelData().models.GetName(instance.modelId);
  }

  // Declared before the editor, so the folder exists when the editor is built and outlives it on
  // destruction.
  document_test::GameCopy m_game;
  std::unique_ptr<Editor> m_editor{new Editor(document_test::Folders(), {})};
};

TEST(CrewLicence, EachCarrierNeedsItsOwnLicenceAndRoadNeedsBus) {
  const std::pair<Carrier, Person::DrivingLicense> table[] = {{Carrier::ROAD, Person::DrivingLicense::BUS},
                                                              {Carrier::RAIL, Person::DrivingLicense::RAIL},
                                                              {Carrier::TRAM, Person::DrivingLicense::TRAM},
                                                              {Carrier::AIR, Person::DrivingLicense::AIR},
                                                              {Carrier::WATER, Person::DrivingLicense::WATER}};
  for (const auto& row : table) EXPECT_EQ(GetRequiredDrivingLicense(row.first), row.second) << int(row.first);
}

TEST_F(CrewTest, TheVehicleYearDecidesWhoMayRide) {
  struct Case {
    std::string vehicle;  // availability entry, "" for none
    int from, to;         // the one person's years
    bool rides;
  };
  // The vehicle's year must lie within the person's years, both ends included: 1925 fits 1920 to
  // 1925, and 1969 is too early an end for 1970. A person's yearTo of 0 leaves the end open.
  const Case cases[] = {
      {"", 1940, 1960, true},  // no availability: 1950
      {"", 1951, 0, false},
      {Availability(-1, 1970), 1960, 1969, false},  // yearTo stands in: 1970
      {Availability(-1, 1970), 1965, 0, true},
      {Availability(-1, -1), 1920, 1925, true},  // both negative: 1925
      {Availability(-1, -1), 1926, 0, false},
      {Availability(1830, 1900), 1850, 1900, true},  // 1850 fits any earlier year
      {Availability(1830, 1900), 1851, 0, false},
      {Availability(1830, 1900), 1850, 1820, false},
      {Availability(2000, 0), 0, 0, true},
      {Availability(2000, 0), -5, 2000, true},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string file = "v" + std::to_string(n++) + ".mdl";
    // With one crew seat and no passenger seat, the result is one person or none, whatever the
    // share.
    WriteVehicle(file, "ROAD", c.vehicle, Seats(0, 1));
    // The person holds the licence for ROAD, so the years alone decide. The same file is rewritten
    // for each case, hence the new document on the next line.
    WritePerson({"cman0016.mdl", PersonMetadata(c.from, c.to, "\"BUS\"")});
    NewDocument();
    EXPECT_EQ(People(file, 1.0f).size(), c.rides ? 1u : 0u) << c.vehicle << " person " << c.from << ".." << c.to;
  }
}

TEST_F(CrewTest, ShareFillsCeilOfPassengerSeatsOnceEachAndEveryCrewSeatGetsADriver) {
  WriteVehicle("bus.mdl", "ROAD", Availability(1950, 0), Seats(10, 2));
  // Neither this person nor the one with just a TRUCK licence may drive a ROAD vehicle, so both
  // crew seats must go to the one with BUS, while all three may ride as passengers.
  WritePerson({"cman0016.mdl", PersonMetadata(1850, 0, "")});
  WritePerson({"urban_driver.mdl", PersonMetadata(1850, 0, "\"TRUCK\", \"BUS\"")});
  WritePerson({"cman0022.mdl", PersonMetadata(1850, 0, "\"TRUCK\"")});
  // Of 10 passenger seats, a share of 0.25 gives 2.5, rounded up to 3. Shares above 1 stop at 10
  // and negative ones at 0. The two crew seats come on top in each case.
  const struct {
    float share;
    size_t passengers;
  } cases[] = {{0.0f, 0}, {0.25f, 3}, {1.0f, 10}, {1.75f, 10}, {-1.0f, 0}};
  for (const auto& c : cases) {
    const std::vector<ModelInstance> people = People("bus.mdl", c.share);
    ASSERT_EQ(people.size(), c.passengers + 2) << c.share;
    std::set<float> seats;
    for (size_t i = 0; i < people.size(); ++i) {
      // Passengers come before crew, so the index tells which kind of seat to expect.
      const bool crew = i >= c.passengers;
      const float x = people[i].transf.m[12];
      EXPECT_EQ(crew, x >= 100.0f) << c.share << " person " << i;
      // Seats have distinct x values, so a seat given out twice would make the set smaller than
      // the list.
      seats.insert(x);
      if (crew) {
        EXPECT_EQ(NameOf(people[i]), "urban_driver.mdl");
      }
      EXPECT_EQ(people[i].event, "sitting");
      EXPECT_TRUE(people[i].loop);
      EXPECT_EQ(people[i].matConfig, 0);
    }
    EXPECT_EQ(seats.size(), people.size()) << "a seat used twice at share " << c.share;
  }
}

TEST_F(CrewTest, DrawsComeSeatPersonTimeAndRepeatFromCallToCall) {
  WriteVehicle("tram.mdl", "TRAM", Availability(1950, 0),
               Seat(1, 0.0f, false, true) + Seat(1, 1.0f, false) + Seat(1, 2.0f, false) + Seat(1, 3.0f, true));
  // In the order the draws index them: a person draw of 3 means the driver, who may also ride as a
  // passenger.
  const std::vector<std::string> files = {"cman0016.mdl", "cman0017.mdl", "cman0021.mdl", "urban_driver.mdl"};
  for (const std::string& file : files) {
    // Lengths of 9 and 7 ms differ, so a start time drawn from the wrong animation shifts the
    // expected values.
    WritePerson({file, PersonMetadata(1850, 0, file == "urban_driver.mdl" ? "\"TRAM\"" : ""), 9000, 7000});
  }
  const std::vector<ModelInstance> people = People("tram.mdl", 0.5f);

  // Two of three passenger seats, then the driver.
  std::mt19937 random(123);
  // The test repeats the draws with its own generator, so it must make the same calls in the same
  // order. The upper bound of Random is exclusive: 0 to 4 picks one of four files.
  std::vector<float> seats = {0.0f, 1.0f, 2.0f};
  ASSERT_EQ(people.size(), 3u);
  for (int i = 0; i < 2; ++i) {
    const int s = Random(random, 0, static_cast<int>(seats.size()));
    const int m = Random(random, 0, 4);
    const bool standing = seats[s] == 0.0f;
    // A start time is a whole number of milliseconds below the length: 7000 µs allows 0 to 6, that
    // is 0 to 6000.
    const int time = Random(random, 0, standing ? 9 : 7) * 1000;
    EXPECT_EQ(people[i].transf.m[12], seats[s]) << i;
    EXPECT_EQ(NameOf(people[i]), files[m]) << i;
    EXPECT_EQ(people[i].event, standing ? "idle" : "sitting") << i;
    EXPECT_EQ(people[i].time, time) << i;
    // The remaining seats keep their order, since the next index is drawn into the shortened list.
    // Filling the gap with the last seat would make the same index mean another seat.
    seats.erase(seats.begin() + s);
  }
  EXPECT_EQ(NameOf(people[2]), "urban_driver.mdl");
  // There is one possible driver, so this draw can give nothing but 0. It stands before the time
  // draw to keep the sequence, and there is no seat draw, as crew seats are taken in order.
  EXPECT_EQ(Random(random, 0, 1), 0);
  EXPECT_EQ(people[2].time, Random(random, 0, 7) * 1000);

  // The same document and arguments give the same people, so the generator must start from its
  // seed again in each call.
  const std::vector<ModelInstance> again = People("tram.mdl", 0.5f);
  ASSERT_EQ(again.size(), people.size());
  for (size_t i = 0; i < people.size(); ++i) {
    EXPECT_EQ(again[i].modelId, people[i].modelId);
    EXPECT_EQ(again[i].transf, people[i].transf);
    EXPECT_EQ(again[i].time, people[i].time);
  }
}

TEST_F(CrewTest, ASeatSitsOnItsNodeOfTheNearestLevelOfThePlacedVehicle) {
  WriteVehicle("bus.mdl", "ROAD", "", Seat(1, 2.0f, true) + Seat(0, 3.0f, true));
  WritePerson({"urban_driver.mdl", PersonMetadata(0, 0, "\"BUS\"")});
  const CMat4f placement = Translation(10.0f, 0.0f, 0.0f);
  const std::vector<ModelInstance> people = People("bus.mdl", 0.0f, placement);
  ASSERT_EQ(people.size(), 2u);
  // The placement gives 10, the node (0, 5, 0) and the seat 2, together (12, 5, 0). A y of 9 would
  // mean the farther level was used. Group 0 below is the root, which adds no offset of its own.
  EXPECT_EQ(people[0].transf, Translation(12.0f, 5.0f, 0.0f));
  EXPECT_EQ(people[1].transf, Translation(13.0f, 0.0f, 0.0f));
}

TEST_F(CrewTest, AModelThatIsNoVehicleGetsNobody) {
  WritePerson({"urban_driver.mdl", PersonMetadata(0, 0, "\"BUS\"")});
  // The model has years that fit but no transportVehicle section, and a driver is at hand, so the
  // empty result comes from the model alone.
  document_test::WriteOneMeshModel(m_game.Dir().Path(), "bench.mdl", "t.msh", "{ " + Availability(1900, 0) + " }");
  EXPECT_TRUE(People("bench.mdl", 1.0f).empty());
}

// Persons that would have stopped the program: they are left out, and a short
// or missing animation starts at 0.
TEST_F(CrewTest, BrokenPersonsAreLeftOutAndShortAnimationsStartAtZero) {
  WriteVehicle("bus.mdl", "ROAD", "", Seats(1, 1));
  test_support::WriteFile(m_game / "res/models/model/cman0016.mdl", "function data() return { lods = ");
  // This person has a licence but no availability, the next one availability but no person
  // section. Either lack is enough to be left out.
  WritePerson({"cman0017.mdl", "{ " + Licences("\"BUS\"") + " }"});
  WritePerson({"cman0021.mdl", "{ " + Availability(0, 0) + " }"});
  // The only driver: its sitting lasts under 1000, it has no idle.
  WritePerson({"urban_driver.mdl", PersonMetadata(0, 0, "\"BUS\""), -1, 999});
  std::vector<ModelInstance> people = People("bus.mdl", 1.0f);
  // Both seats are still filled: with the others gone, the driver takes the passenger seat as well
  // as his own.
  ASSERT_EQ(people.size(), 2u);
  for (const ModelInstance& person : people) {
    EXPECT_EQ(NameOf(person), "urban_driver.mdl");
    EXPECT_EQ(person.time, 0);
  }

  // A standing seat whose person has no "idle" at all.
  WriteVehicle("tram.mdl", "ROAD", "", Seat(0, 0.0f, false, true));
  people = People("tram.mdl", 1.0f);
  ASSERT_EQ(people.size(), 1u);
  // The event is named after the kind of seat even though this person has no such event. The start
  // time then falls back to 0.
  EXPECT_EQ(people[0].event, "idle");
  EXPECT_EQ(people[0].time, 0);
}

TEST_F(CrewTest, WithoutADriverTheCrewSeatsStayEmptyAndWithoutAPassengerTheVehicle) {
  WriteVehicle("ship.mdl", "WATER", Availability(1950, 0), Seats(2, 2));
  WritePerson({"cman0016.mdl", PersonMetadata(1850, 0, "\"BUS\"")});
  // Nobody holds a WATER licence, so the two crew seats stay empty while the same person fills
  // both passenger seats.
  const std::vector<ModelInstance> people = People("ship.mdl", 1.0f);
  ASSERT_EQ(people.size(), 2u);
  for (const ModelInstance& person : people) EXPECT_LT(person.transf.m[12], 100.0f);

  // No person model at all.
  WriteVehicle("plane.mdl", "AIR", "", Seats(2, 2));
  // The earlier document has already read the person. The new one reads persons when people are
  // asked for, so the file can still be removed after this line.
  NewDocument();
  boost::filesystem::remove(m_game / "res/models/model/cman0016.mdl");
  EXPECT_TRUE(People("plane.mdl", 1.0f).empty());
}

// A vehicle whose people would draw more than a frame of one model may: the seats
// after the bound stay empty, and the open says how many.
TEST_F(CrewTest, SeatsWhosePeopleWouldDrawPastTheBoundsOfAFrameStayEmpty) {
  WriteVehicle("train.mdl", "RAIL", Availability(1950, 0), Seats(10, 20000));
  WritePerson({"cman0016.mdl", PersonMetadata(1850, 0, "\"RAIL\"")});
  ModelInstance vehicle;
  vehicle.modelId = m_editor->Load("train.mdl");
  ASSERT_GE(vehicle.modelId, 0);
  // Called directly and not through People, which drops the captured text. The fatal assertions
  // stand outside the capture, since leaving the test in between would keep stdout redirected.
  testing::internal::CaptureStdout();
  const std::vector<ModelInstance> people = GetCrewAndPassengers(m_editor.get(), vehicle, 1.0f);
  const std::string out = testing::internal::GetCapturedStdout();
  // The vehicle draws its mesh in each of its two levels, a person in its one.
  ASSERT_EQ(people.size(), static_cast<std::size_t>(NodeCounter::kMaxDrawnSubMeshes - 2));
  // Of 20010 seats, 19998 are filled and 12 left over. Passengers are seated first, so the bound
  // cuts off crew seats.
  for (int i = 0; i < 10; ++i) EXPECT_LT(people[i].transf.m[12], 100.0f) << i;
  EXPECT_NE(out.find("crew and passengers: 12 seats left empty: the people would draw more than 20000 sub-meshes"),
            std::string::npos)
      << out;
}

// The sample vehicles with the game's own persons.
TEST(CrewSample, TheSampleBusAndTruckGetTheirDriverAndTheBusItsPassenger) {
  // Must come before the editor, which works on the folder this sets up.
  document_test::GameCopy game({"res/scripts", "res/models"});
  Editor editor(document_test::Folders(), {});
  const struct {
    const char* vehicle;
    size_t people;
  } cases[] = {{"vehicle/bus/city_bus.mdl", 2}, {"vehicle/truck/delivery_truck.mdl", 1}};
  for (const auto& c : cases) {
    ModelInstance vehicle;
    vehicle.modelId = editor.Load(c.vehicle);
    ASSERT_GE(vehicle.modelId, 0) << c.vehicle;
    const std::vector<ModelInstance> people = GetCrewAndPassengers(&editor, vehicle, 1.0f);
    ASSERT_EQ(people.size(), c.people) << c.vehicle;
    // Crew follow passengers, so the last person is the driver both with and without a passenger.
    EXPECT_EQ(editor.GetModelData().models.GetName(people.back().modelId), "urban_driver.mdl") << c.vehicle;
    for (const ModelInstance& person : people) {
      EXPECT_EQ(person.event, "sitting");
      EXPECT_EQ(person.time % 1000, 0);
    }
  }
}

}  // namespace
