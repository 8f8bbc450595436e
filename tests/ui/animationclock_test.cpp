/*
 * Checks how animation time moves: the length of an event across a model's levels of detail, the
 * step of a single instance, and the step of a whole scene. The fixture registers one model whose
 * levels disagree about their events, and the tests build instances that refer to it by index 0.
 * Times are whole microseconds throughout.
 */
#include "ui/animationclock.h"

#include "renderer/scene.h"
#include "lib/model/metadatamap.h"
#include "lib/model/model.h"
#include "lib/model/modeldata.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

namespace {

// A level of detail that knows each event with its duration (microseconds).
ModelLod LodWith(const std::vector<std::pair<std::string, std::int64_t>>& events) {
  ModelLod lod;
  for (const auto& event : events) {
    // Both maps are filled under the same name, so an event made here always has a duration to go
    // with its entry.
    lod.events[event.first] = {EventConfigEntry{event.first, true}};
    lod.event2duration[event.first] = event.second;
  }
  return lod;
}

// Model 0 with three levels: "drive" lasts 1 s in the first and 0.8 s in the second.
class AnimationClockTest : public testing::Test {
 protected:
  AnimationClockTest() {
    const std::vector<ModelLod> lods = {LodWith({{"drive", 1000000}, {"open_doors", 500000}}),
                                        LodWith({{"drive", 800000}, {"close_doors", 300000}, {"Zebra", 10}}),
                                        LodWith({})};
    // This is the only model added, and both TheModel and Playing rely on it having index 0.
    m_data.models.Add("vehicle/bus.mdl", new Model(lods, new MetadataMap, new BoundingInfo, Collider()));
  }
  ~AnimationClockTest() override { m_data.Clear(); }

  const Model& TheModel() const { return *m_data.models.Get(0); }

  static ModelInstance Playing(const std::string& event, bool loop, std::int64_t time) {
    ModelInstance instance;
    instance.modelId = 0;
    instance.event = event;
    instance.loop = loop;
    instance.time = time;
    return instance;
  }

  ModelData m_data;
};

// "drive" is 1000000 in one level and 800000 in another, and the larger wins. An event that no
// level knows, or an empty name, lasts 0.
TEST_F(AnimationClockTest, AnEventLastsAsLongAsItsLongestLevel) {
  EXPECT_EQ(GetEventDuration(m_data, TheModel(), "drive"), 1000000);
  EXPECT_EQ(GetEventDuration(m_data, TheModel(), "close_doors"), 300000);
  EXPECT_EQ(GetEventDuration(m_data, TheModel(), "missing"), 0);
  EXPECT_EQ(GetEventDuration(m_data, TheModel(), ""), 0);
}

// Byte order puts the capital Z before all lower-case letters, and "drive" appears once although
// two levels have it.
TEST_F(AnimationClockTest, AnimationNamesAreEveryLevelsEventsOnceInByteOrder) {
  EXPECT_EQ(GetAnimationNames(TheModel()), (std::vector<std::string>{"Zebra", "close_doors", "drive", "open_doors"}));
}

// From 999000 a step of 2000 reaches 1001000: a looping instance wraps to 1000, a non-looping one
// is held at 1000000. Landing on 1000000 exactly does not wrap, even when looping. With no
// duration to measure against, the time stays as it was.
TEST_F(AnimationClockTest, AStepAdvancesWrapsOrStopsAtTheEnd) {
  struct Case {
    const char* what;
    ModelInstance instance;
    std::int64_t step;
    std::int64_t time;
  };
  ModelInstance withoutModel = Playing("drive", true, 5);
  withoutModel.modelId = -1;
  const Case cases[] = {
      {"within", Playing("drive", false, 0), 8333, 8333},
      {"looping past the end", Playing("drive", true, 999000), 2000, 1000},
      {"non-looping past the end", Playing("drive", false, 999000), 2000, 1000000},
      {"exactly at the end", Playing("drive", true, 998000), 2000, 1000000},
      {"an event no level has", Playing("honk", true, 7), 2000, 7},
      {"no event", Playing("", true, 7), 2000, 7},
      {"no model", withoutModel, 2000, 5},
  };
  for (const Case& c : cases) {
    ModelInstance instance = c.instance;
    StepInstanceAnimation(c.step, instance, m_data);
    EXPECT_EQ(instance.time, c.time) << c.what;
  }
}

TEST_F(AnimationClockTest, AFrameStepsEveryInstanceAtTheSpeedScaleAndTurnsTheOpenModel) {
  Scene scene;
  scene.mainInstance = Playing("drive", true, 0);
  scene.extraInstances = {Playing("open_doors", false, 100), Playing("close_doors", false, 0)};
  // A marker in an element that a rotation about z leaves at 0: if the turn were written to the
  // extra instances too, the 3 would be lost.
  scene.extraInstances[1].transf.m[12] = 3.0f;
  const CMat4f turn = RotationZ(0.5f);

  // The speed scale of 0.5 halves the frame's 16667 microseconds for main and extra instances
  // alike, so the one that began at 100 ends at 8433.
  StepAnimationClock(scene, m_data, 0.5f, 16667, turn);
  // 8333.5, truncated.
  EXPECT_EQ(scene.mainInstance.time, 8333);
  EXPECT_EQ(scene.extraInstances[0].time, 8433);
  EXPECT_EQ(scene.extraInstances[1].time, 8333);
  EXPECT_EQ(scene.mainInstance.transf, turn);
  EXPECT_EQ(scene.extraInstances[1].transf.m[12], 3.0f);

  // Without an open model the main instance keeps its matrix.
  Scene empty;
  empty.mainInstance.transf.m[12] = 9.0f;
  StepAnimationClock(empty, m_data, 1.0f, 16667, turn);
  EXPECT_EQ(empty.mainInstance.transf.m[12], 9.0f);
}

TEST_F(AnimationClockTest, AnExtraInstanceWithoutAModelIsAProgrammingError) {
  Scene scene;
  scene.extraInstances.push_back(ModelInstance());
  // EXPECT_DEATH matches its pattern against stderr only, so the statement first points stdout
  // there, which catches the assertion text whichever stream it is printed to. This happens in the
  // child process and leaves the test program's own output alone.
  EXPECT_DEATH((dup2(2, 1), StepAnimationClock(scene, m_data, 1.0f, 16667, CMat4f::Identity())),
               "instance.modelId >= 0");
}

}  // namespace
