#include "lib/audio/buffer.h"

#include "audio_test_support.h"

#include <boost/filesystem/operations.hpp>

#include <gmock/gmock.h>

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

TEST_F(AudioBufferTest, MissingFileWarnsOnceAndStaysSilent) {
  test_support::TempDir dir;
  test_support::ScopedWorkingDir cwd(dir.Path());
  audio::BufferCache cache("res/audio/effects/");

  CaptureStderr();
  audio::Buffer* first = cache.Get("missing.wav");
  audio::Buffer* second = cache.Get("missing.wav");
  std::string warnings = GetCapturedStderr();

  EXPECT_EQ(first, second);
  EXPECT_EQ(first->GetId(), 0u);
  EXPECT_EQ(first->GetNumSamples(), 0);
  EXPECT_THAT(warnings, testing::MatchesRegex("WARNING: alutCreateBufferFromFile failed for "
                                              "\"res/audio/effects/missing.wav\": [^\n]+ \\(code 0x[0-9a-f]+\\)\n"));
}

}  // namespace
