#include "lib/audio/buffer.h"

#include "audio_test_support.h"

#include <AL/alut.h>
#include <boost/filesystem/operations.hpp>

#include <gmock/gmock.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using audio_test::AudioTest;
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

class AudioBufferTest : public AudioTest {};

TEST_F(AudioBufferTest, SampleCountAndDurationComeFromTheBufferData) {
  audio::Buffer buffer;
  std::vector<char> silence(88200);
  alBufferData(buffer.GetId(), AL_FORMAT_STEREO16, silence.data(), static_cast<ALsizei>(silence.size()), 44100);
  EXPECT_EQ(buffer.GetNumSamples(), 22050);
  EXPECT_FLOAT_EQ(buffer.GetDuration(), 0.5f);

  audio::Buffer none(0u);
  EXPECT_EQ(none.GetNumSamples(), 0);
  EXPECT_EQ(none.GetDuration(), 0.0f);
  EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

TEST_F(AudioBufferTest, CacheLoadsANameOnceBelowItsRoot) {
  test_support::TempDir dir;
  audio_test::CopyGenerated(dir, "res/audio/effects/click.wav", "res/audio/effects/vehicle/idle.wav");
  test_support::ScopedWorkingDir cwd(dir.Path());
  audio::BufferCache cache("res/audio/effects/");

  CaptureStderr();
  audio::Buffer* first = cache.Get("vehicle/idle.wav");
  ASSERT_NE(first->GetId(), 0u);
  EXPECT_EQ(first->GetInt(AL_FREQUENCY), 44100);
  EXPECT_EQ(first->GetNumSamples(), 2646);  // 60 ms

  // Cached: the file is not read again.
  boost::filesystem::remove(dir / "res/audio/effects/vehicle/idle.wav");
  EXPECT_EQ(cache.Get("vehicle/idle.wav"), first);
  EXPECT_EQ(GetCapturedStderr(), "");
}

// A name loads once, a failed one too: one warning that says why, then silence.
TEST_F(AudioBufferTest, FilesThatDoNotLoadWarnOnceAndStaySilent) {
  test_support::TempDir dir;
  test_support::WriteFile(dir / "res/audio/effects/noise.wav", "RIFF, but no sound");
  test_support::WriteFile(dir / "res/audio/effects/empty.wav", "");
  test_support::ScopedWorkingDir cwd(dir.Path());
  audio::BufferCache cache("res/audio/effects/");
  for (const std::string name : {"noise.wav", "empty.wav"}) {
    CaptureStderr();
    audio::Buffer* first = cache.Get(name);
    audio::Buffer* second = cache.Get(name);
    const std::string warnings = GetCapturedStderr();
    EXPECT_EQ(first, second) << name;
    EXPECT_EQ(first->GetId(), 0u) << name;
    EXPECT_EQ(first->GetNumSamples(), 0) << name;
    EXPECT_THAT(warnings, testing::MatchesRegex("WARNING: alutCreateBufferFromFile failed for \"res/audio/effects/" +
                                                name + "\": [^\n]+ \\(code 0x[0-9a-f]+\\)\n"))
        << name;
  }
}

// A sound file that is missing or not a regular file, as a mod unpacked from an
// archive can hold one under a name that a vehicle's sounds give (a FIFO would make
// the read wait for a writer), is refused at once with ALUT's own I/O error, once,
// and stays silent (the check runs in a child that an alarm ends).
TEST_F(AudioBufferTest, ASoundThatCannotBeReadFailsAtOnceWithAlutsIoError) {
  test_support::TempDir dir;
  test_support::MakeFifo(dir / "res/audio/effects/vehicle/fifo.wav");
  boost::filesystem::create_directories(dir / "res/audio/effects/vehicle/folder.wav");
  test_support::ScopedWorkingDir cwd(dir.Path());
  EXPECT_EXIT(test_support::ExitAfterCheck(
                  30,
                  [] {
                    audio::BufferCache cache("res/audio/effects/");
                    bool held = true;
                    for (const std::string name : {"vehicle/missing.wav", "vehicle/fifo.wav", "vehicle/folder.wav"}) {
                      CaptureStderr();
                      const unsigned id = cache.Get(name)->GetId();
                      const unsigned again = cache.Get(name)->GetId();
                      const std::string warnings = GetCapturedStderr();
                      const std::string expected = "WARNING: alutCreateBufferFromFile failed for \"res/audio/effects/" +
                                                   name + "\": " + alutGetErrorString(ALUT_ERROR_IO_ERROR) +
                                                   " (code 0x20e)\n";
                      const bool refused = id == 0 && again == 0 && warnings == expected;
                      if (!refused) std::cerr << name << ": " << id << " " << warnings;
                      held = held && refused;
                    }
                    return held;
                  }),
              testing::ExitedWithCode(0), "");
}

}  // namespace
