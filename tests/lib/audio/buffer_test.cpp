#include "lib/audio/buffer.h"

#include "audio_test_support.h"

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
  const std::string undecodable = "WARNING: alutCreateBufferFromFile failed for \"res/audio/effects/";
  const std::pair<const char*, std::string> cases[] = {
      {"missing.wav", "res/audio/effects/missing.wav: No such file or directory\n"},
      {"noise.wav", undecodable + "noise.wav\": [^\n]+ \\(code 0x[0-9a-f]+\\)\n"},
      {"empty.wav", undecodable + "empty.wav\": [^\n]+ \\(code 0x[0-9a-f]+\\)\n"},
  };
  for (const auto& [name, warning] : cases) {
    CaptureStderr();
    audio::Buffer* first = cache.Get(name);
    audio::Buffer* second = cache.Get(name);
    const std::string warnings = GetCapturedStderr();
    EXPECT_EQ(first, second) << name;
    EXPECT_EQ(first->GetId(), 0u) << name;
    EXPECT_EQ(first->GetNumSamples(), 0) << name;
    EXPECT_THAT(warnings, testing::MatchesRegex(warning)) << name;
  }
}

// A sound file that is not a regular file, as a mod unpacked from an archive can
// hold one under a name that a vehicle's sounds give: a FIFO would make the read
// wait for a writer. It is refused at once and stays silent (the check runs in a
// child that an alarm ends).
TEST_F(AudioBufferTest, ASoundThatIsNotARegularFileIsRefusedAtOnce) {
  test_support::TempDir dir;
  test_support::MakeFifo(dir / "res/audio/effects/vehicle/fifo.wav");
  boost::filesystem::create_directories(dir / "res/audio/effects/vehicle/folder.wav");
  test_support::ScopedWorkingDir cwd(dir.Path());
  EXPECT_EXIT(test_support::ExitAfterCheck(30, [] {
    audio::BufferCache cache("res/audio/effects/");
    bool held = true;
    for (const std::string name : {"vehicle/fifo.wav", "vehicle/folder.wav"}) {
      CaptureStderr();
      const unsigned id = cache.Get(name)->GetId();
      const std::string warnings = GetCapturedStderr();
      const bool refused = id == 0 && warnings == "res/audio/effects/" + name + ": not a regular file\n";
      if (!refused) std::cerr << name << ": " << id << " " << warnings;
      held = held && refused;
    }
    return held;
  }), testing::ExitedWithCode(0), "");
}

}  // namespace
