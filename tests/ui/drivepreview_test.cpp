/*
 * Drives a vehicle preview with a steam engine's figures and checks its motion and sounds.
 * StartVehiclePreview resets the preview and the model instance and starts two loops; after it,
 * each StepVehiclePreview turns elapsed seconds into effort, acceleration, speed and distance.
 * Distance sets the animation time and triggers chuffs and the horn, while speed sets gain and
 * pitch of the loops. A step returns the effect files it triggered, so timing can be checked apart
 * from the sources. The last two tests run without the fixture: one with no sound, one in a child
 * process that writes a wave file.
 */
#include "ui/drivepreview.h"

#include "ui/vehiclepreview.h"
#include "lib/audio/buffer.h"
#include "lib/audio/source.h"
#include "lib/model/modelinstance.h"

#include "audio_test_support.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <iostream>
#include <thread>
#include <memory>
#include <string>
#include <vector>

namespace {

using audio_test::GetSourceFloat;

const std::string kSteam = "vehicle/train_steam_old/";
const float kFrame = 1.0f / 60.0f;

// The preview over the generated steam sounds with a current OpenAL context.
class DrivePreviewTest : public audio_test::AudioTest {
 protected:
  void SetUp() override {
    AudioTest::SetUp();
    // Comes after the base set-up, because OpenAL buffers need a current context.
    m_sounds = std::make_unique<audio::BufferCache>(test_support::GeneratedGameDir() + "res/audio/effects/");
  }
  void TearDown() override {
    // The order matters: sources go first, since OpenAL refuses to delete a buffer still attached
    // to a source, then the buffers, then the context.
    m_preview = VehiclePreview();
    m_sounds.reset();
    AudioTest::TearDown();
  }

  std::vector<std::string> Step(float dt) { return StepVehiclePreview(m_preview, m_vehicle, *m_sounds, dt); }

  unsigned BufferOf(const std::string& file) { return m_sounds->Get(kSteam + file)->GetId(); }

  std::unique_ptr<audio::BufferCache> m_sounds;
  VehiclePreview m_preview;
  ModelInstance m_vehicle;
};

TEST_F(DrivePreviewTest, TheSteamSoundsAreInTheGameFolder) {
  std::vector<std::string> files = {"idle.wav", "fast.wav", "horn.wav"};
  for (int k = 1; k <= 10; ++k) files.push_back("chuff_" + std::to_string(k) + ".wav");
  for (const std::string& file : files) {
    // 0 is OpenAL's name for no buffer, so this shows that the file was really loaded.
    EXPECT_NE(BufferOf(file), 0u) << file;
    EXPECT_GT(m_sounds->Get(kSteam + file)->GetDuration(), 0.1f) << file;
  }
}

TEST_F(DrivePreviewTest, PlayStartsFromStandstillWithBothLoopsAndAgainWhileRunning) {
  // Leftovers from an earlier playback, which the start has to overwrite.
  m_vehicle.event = "greet";
  m_vehicle.reverse = true;
  m_vehicle.time = 5;
  StartVehiclePreview(m_preview, m_vehicle, *m_sounds);
  EXPECT_EQ(m_vehicle.event, "drive");
  EXPECT_FALSE(m_vehicle.reverse);
  EXPECT_TRUE(m_vehicle.loop);
  EXPECT_EQ(m_vehicle.time, 0);
  EXPECT_TRUE(m_preview.active);
  EXPECT_EQ(m_preview.mass, 40.0f);
  EXPECT_EQ(m_preview.power, 100.0f);
  EXPECT_EQ(m_preview.maxTractiveEffort, 20.0f);
  EXPECT_EQ(m_preview.maxSpeed, 27.7777786f);
  ASSERT_TRUE(m_preview.idleSound && m_preview.fastSound);
  EXPECT_EQ(static_cast<unsigned>(m_preview.idleSound->GetInt(AL_BUFFER)), BufferOf("idle.wav"));
  EXPECT_EQ(static_cast<unsigned>(m_preview.fastSound->GetInt(AL_BUFFER)), BufferOf("fast.wav"));
  // Both loops play from the start and are mixed by gain, so the fast one runs silently until the
  // speed calls for it.
  for (const auto& loop : {m_preview.idleSound, m_preview.fastSound}) {
    EXPECT_TRUE(loop->IsPlaying());
    EXPECT_EQ(loop->GetInt(AL_LOOPING), AL_TRUE);
  }
  EXPECT_EQ(GetSourceFloat(*m_preview.idleSound, AL_GAIN), 1.0f);
  EXPECT_EQ(GetSourceFloat(*m_preview.fastSound, AL_GAIN), 0.0f);

  // Half a second at 0.5 m/s² covers about 0.065 m, past the first chuff at 0.01 m, so there is an
  // effect source to lose on restart.
  for (int i = 0; i < 30; ++i) Step(kFrame);
  // Weak pointers, so the test itself doesn't keep the old sources alive. Once expired, they show
  // that the restart let go of them.
  const std::weak_ptr<audio::Source> oldIdle = m_preview.idleSound;
  ASSERT_FALSE(m_preview.effectSounds.empty());
  const std::weak_ptr<audio::Source> oldChuff = m_preview.effectSounds[0];
  StartVehiclePreview(m_preview, m_vehicle, *m_sounds);
  EXPECT_TRUE(oldIdle.expired());
  EXPECT_TRUE(oldChuff.expired());
  EXPECT_EQ(m_preview.distance, 0.0f);
  EXPECT_EQ(m_preview.speed, 0.0f);
  EXPECT_TRUE(m_preview.effectSounds.empty());
}

TEST_F(DrivePreviewTest, TheFirstStepPullsWithFullEffortAndKeepsTheIdleLoop) {
  StartVehiclePreview(m_preview, m_vehicle, *m_sounds);
  Step(kFrame);
  EXPECT_EQ(m_preview.tractiveEffort, 20.0f);
  // An effort of 20 on a mass of 40 gives 0.5.
  EXPECT_EQ(m_preview.acceleration, 0.5f);
  EXPECT_EQ(m_preview.speed, 0.5f * kFrame);
  // Distance uses the speed already raised in this step. One metre is 1000000 units of animation
  // time, rounded to the nearest: 0.000139 m gives 139.
  EXPECT_EQ(m_preview.distance, m_preview.speed * kFrame);
  EXPECT_EQ(m_vehicle.time, static_cast<std::int64_t>(std::floor(double(m_preview.distance) * 1e6 + 0.5)));
  EXPECT_EQ(GetSourceFloat(*m_preview.fastSound, AL_GAIN), 0.0f);
  const float idle = GetSourceFloat(*m_preview.idleSound, AL_GAIN);
  EXPECT_LT(idle, 1.0f);
  EXPECT_GT(idle, 0.999f);
}

// Speeds set by hand; gains are read back from the sources.
TEST_F(DrivePreviewTest, EffortLimiterAndLoopsFollowTheSpeed) {
  struct Case {
    float speed;
    float acceleration;
    float fastGain, idleGain;
  };
  // The pull ends slightly above maxSpeed, at 27.9137786.
  const float top = 27.7777786f + 0.136f;
  // Up to 5 m/s the effort is 20, beyond it power divided by speed: 100 / 8 = 12.5, and 12.5 / 40
  // = 0.3125. From the top speed on acceleration is 0, not negative. The idle gain falls evenly to
  // one half at 10.407971, so 4 m/s gives about 0.808. By 3.6734009 above that the fast loop has
  // taken over entirely.
  const Case cases[] = {
      {4.0f, 0.5f, 0.0f, 1.0f - 4.0f / 10.407971f * 0.5f},  // effort still full at power / effort = 5
      {8.0f, 100.0f / 8.0f / 40.0f, 0.0f, 1.0f - 8.0f / 10.407971f * 0.5f},
      {10.407971f + 3.6734009f, 100.0f / 14.0813723f / 40.0f, 1.0f, 0.0f},
      {0.95f * top, 100.0f / (0.95f * top) / 40.0f, 1.0f, 0.0f},
      {top, 0.0f, 1.0f, 0.0f},
      {top + 5.0f, 0.0f, 1.0f, 0.0f},
  };
  StartVehiclePreview(m_preview, m_vehicle, *m_sounds);
  m_preview.speed = 1.0f;
  m_preview.distance = 0.005f;
  Step(0.01f);  // one chuff, to see its gain follow the idle loop
  ASSERT_EQ(m_preview.effectSounds.size(), 1u);
  for (const Case& c : cases) {
    m_preview.speed = c.speed;
    // Far from the horn at 10 m and from the nearest chuff. With a step of a microsecond no new
    // effect is triggered, and the speed stays practically as set.
    m_preview.distance = 20.0f;
    Step(1e-6f);
    EXPECT_NEAR(m_preview.acceleration, c.acceleration, 1e-5f) << c.speed;
    EXPECT_NEAR(GetSourceFloat(*m_preview.fastSound, AL_GAIN), c.fastGain, 1e-5f) << c.speed;
    EXPECT_NEAR(GetSourceFloat(*m_preview.idleSound, AL_GAIN), c.idleGain, 1e-5f) << c.speed;
    EXPECT_NEAR(GetSourceFloat(*m_preview.effectSounds[0], AL_GAIN), c.idleGain, 1e-5f) << c.speed;
    // The pitch is 1 at 15.30584 m/s and follows the square root: at 4 m/s it is about 0.51.
    EXPECT_NEAR(GetSourceFloat(*m_preview.fastSound, AL_PITCH), std::sqrt(m_preview.speed / 15.30584f), 1e-5f);
  }
}

TEST_F(DrivePreviewTest, ChuffsCountFromSixThenOneAndTheHornSoundsOnceAtTenMetres) {
  StartVehiclePreview(m_preview, m_vehicle, *m_sounds);
  std::vector<std::string> chuffs;
  int horns = 0;
  // Distances are those after the step that returned the sound, so they lie at or past its trigger
  // point. For the horn both ends of the step are kept.
  float first = -1.0f, second = -1.0f, hornFrom = -1.0f, hornTo = -1.0f;
  while (m_preview.distance < 30.0f) {
    const float old = m_preview.distance;
    for (const std::string& file : Step(kFrame)) {
      if (file == kSteam + "horn.wav") {
        ++horns;
        hornFrom = old;
        hornTo = m_preview.distance;
        continue;
      }
      chuffs.push_back(file);
      if (chuffs.size() == 1) first = m_preview.distance;
      if (chuffs.size() == 2) second = m_preview.distance;
    }
  }
  // Enough to see the numbering wrap: chuff 6, then 1 to 10, then 1 and 2 again.
  ASSERT_GE(chuffs.size(), 13u);
  std::vector<std::string> expected = {kSteam + "chuff_6.wav"};
  for (size_t i = 1; i < chuffs.size(); ++i)
    expected.push_back(kSteam + "chuff_" + std::to_string((i - 1) % 10 + 1) + ".wav");
  EXPECT_EQ(chuffs, expected);
  // One chuff per stretch of 1.2754866 m from 0.01 m on.
  EXPECT_EQ(chuffs.size(), static_cast<size_t>(std::floor((m_preview.distance - 0.01f) / 1.2754866f)) + 1);
  EXPECT_GE(first, 0.01f);
  // The second chuff is due at 0.01 + 1.2754866 m. The small allowance covers float rounding.
  EXPECT_GE(second, 1.2854866f - 1e-5f);
  EXPECT_EQ(horns, 1);
  // The horn belongs to the step that starts below 10 m and ends at or beyond it.
  EXPECT_LT(hornFrom, 10.0f);
  EXPECT_GE(hornTo, 10.0f);
}

TEST_F(DrivePreviewTest, AStepFromExactlyTenMetresHasNoHorn) {
  StartVehiclePreview(m_preview, m_vehicle, *m_sounds);
  m_preview.speed = 5.0f;
  m_preview.distance = 10.0f;
  // The step moves on by about 0.08 m, but as it doesn't start below 10 m, the horn counts as
  // already sounded.
  for (const std::string& file : Step(kFrame)) EXPECT_NE(file, kSteam + "horn.wav");
}

TEST_F(DrivePreviewTest, ALongFramePlaysEveryChuffInOrderEachOnItsOwnSource) {
  StartVehiclePreview(m_preview, m_vehicle, *m_sounds);
  // 0.5 m/s² for 3 s: 4.5 m, the chuffs of stretches -1 to 2.
  EXPECT_EQ(Step(3.0f), (std::vector<std::string>{kSteam + "chuff_6.wav", kSteam + "chuff_1.wav",
                                                  kSteam + "chuff_2.wav", kSteam + "chuff_3.wav"}));
  // A single step reaches 1.5 m/s and moves 1.5 * 3 = 4.5 m. That passes the chuffs at 0.01,
  // 1.285, 2.561 and 3.836 m; the next is due at 5.112 m.
  ASSERT_EQ(m_preview.effectSounds.size(), 4u);
  const unsigned expected[] = {BufferOf("chuff_6.wav"), BufferOf("chuff_1.wav"), BufferOf("chuff_2.wav"),
                               BufferOf("chuff_3.wav")};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(static_cast<unsigned>(m_preview.effectSounds[i]->GetInt(AL_BUFFER)), expected[i]) << i;
    // A source leaves the initial state once it is played, so this also holds for a chuff that has
    // already ended.
    EXPECT_FALSE(m_preview.effectSounds[i]->IsInitial()) << i;
  }
  EXPECT_EQ(m_vehicle.time, 4500000);
}

TEST(DrivePreviewSilent, WithoutSoundThePreviewStillDrives) {
  audio::BufferCache sounds(test_support::GeneratedGameDir() + "res/audio/effects/");
  VehiclePreview preview;
  ModelInstance vehicle;
  StartVehiclePreview(preview, vehicle, sounds);
  EXPECT_FALSE(preview.idleSound);
  // No context is set up here, so no sources are made. The names still come back, as they depend
  // on distance alone.
  EXPECT_EQ(StepVehiclePreview(preview, vehicle, sounds, 3.0f).size(), 4u);
  EXPECT_TRUE(preview.effectSounds.empty());
  EXPECT_EQ(preview.distance, 4.5f);
}

// Runs in the child: 0 when a few seconds of preview reached the wave file.
int DriveIntoWaveFile() {
  const double peak = audio_test::PeakOfWaveOutput([] {
    audio::BufferCache sounds(test_support::GeneratedGameDir() + "res/audio/effects/");
    VehiclePreview preview;
    ModelInstance vehicle;
    StartVehiclePreview(preview, vehicle, sounds);
    const auto start = std::chrono::steady_clock::now();
    // Steps by the time really elapsed, not a fixed frame, so the motion keeps pace with the sound
    // being written.
    for (auto last = start; last - start < std::chrono::milliseconds(2500);) {
      std::this_thread::sleep_for(std::chrono::milliseconds(16));
      const auto now = std::chrono::steady_clock::now();
      StepVehiclePreview(preview, vehicle, sounds, std::chrono::duration<float>(now - last).count());
      last = now;
    }
    preview = VehiclePreview();
  });
  // The parent's exit check also looks for "peak" in the child's stderr, so this output is part of
  // the test.
  std::cerr << "peak " << peak << "\n";
  return peak > 0.05 ? 0 : 1;
}

TEST(DrivePreviewSound, AFewSecondsOfPreviewReachTheWaveOutput) {
  // _exit ends the child at once, without running the exit handlers and static destructors it
  // shares with the test program.
  EXPECT_EXIT(_exit(DriveIntoWaveFile()), testing::ExitedWithCode(0), "peak");
}

}  // namespace
