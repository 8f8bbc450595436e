/*
 * Drives audio::Source and the source pool against a real OpenAL context supplied by the AudioTest
 * fixture. Setters are verified by reading the parameter back from OpenAL, and playback by the
 * reported source state. Tests that need a sound to end use a 10 ms buffer and wait for the
 * stopped state, because OpenAL plays asynchronously. The last test runs its failing calls in
 * child processes, as the assertions end the program.
 */
#include "lib/audio/source.h"

#include "lib/audio/buffer.h"

#include "audio_test_support.h"

#include <unistd.h>

#include <vector>

namespace {

using audio_test::AudioTest;
using audio_test::GetSourceFloat;
using audio_test::GetSourceVec;

// A buffer of 10 ms of a quiet square wave.
std::unique_ptr<audio::Buffer> MakeShortBuffer() {
  auto buffer = std::make_unique<audio::Buffer>();
  std::vector<short> samples(441);
  // The sign flips every 20 samples: 0 to 19 are -1000, 20 to 39 are 1000. A period of 40 samples
  // at 44100 Hz gives about 1100 Hz.
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = (i / 20) % 2 ? 1000 : -1000;
  // The size is in bytes, 441 * 2 = 882. OpenAL copies the data, so the vector may go away on
  // return.
  alBufferData(buffer->GetId(), AL_FORMAT_MONO16, samples.data(), static_cast<ALsizei>(samples.size() * 2), 44100);
  return buffer;
}

class AudioSourceTest : public AudioTest {};

TEST_F(AudioSourceTest, GainIsScaledByTheGlobalGainOnlyWhenAsked) {
  // The global gain is shared by the whole process, so it is saved here and put back below.
  const float previous = audio::s_globalGain;
  audio::s_globalGain = 0.5f;
  audio::Source global(true), plain(false);
  // The scaling already applies on construction, before any SetGain.
  EXPECT_FLOAT_EQ(GetSourceFloat(global, AL_GAIN), 0.5f);
  EXPECT_FLOAT_EQ(GetSourceFloat(plain, AL_GAIN), 1.0f);  // OpenAL's default
  global.SetGain(0.5f);
  plain.SetGain(0.5f);
  // Restored before the readings on purpose: the factor is applied when the gain is set, so the
  // source keeps 0.5 * 0.5 = 0.25.
  audio::s_globalGain = previous;
  EXPECT_FLOAT_EQ(GetSourceFloat(global, AL_GAIN), 0.25f);
  EXPECT_FLOAT_EQ(GetSourceFloat(plain, AL_GAIN), 0.5f);
}

TEST_F(AudioSourceTest, SettersReachTheirOpenALParameters) {
  auto buffer = MakeShortBuffer();
  audio::Source source(true);
  source.SetBuffer(*buffer);
  EXPECT_EQ(static_cast<unsigned>(source.GetInt(AL_BUFFER)), buffer->GetId());
  source.ClearBuffer();
  EXPECT_EQ(source.GetInt(AL_BUFFER), 0);

  source.SetPitch(1.5f);
  source.SetPosition(CVec3f(1, 2, 3));
  source.SetVelocity(CVec3f(-4, 5, -6));
  source.SetReferenceDistance(7.0f);
  source.SetRolloffFactor(0.25f);
  source.SetLooping(true);
  EXPECT_FLOAT_EQ(GetSourceFloat(source, AL_PITCH), 1.5f);
  EXPECT_EQ(GetSourceVec(source, AL_POSITION), CVec3f(1, 2, 3));
  EXPECT_EQ(GetSourceVec(source, AL_VELOCITY), CVec3f(-4, 5, -6));
  EXPECT_FLOAT_EQ(GetSourceFloat(source, AL_REFERENCE_DISTANCE), 7.0f);
  EXPECT_FLOAT_EQ(GetSourceFloat(source, AL_ROLLOFF_FACTOR), 0.25f);
  EXPECT_EQ(source.GetInt(AL_LOOPING), AL_TRUE);
  source.SetLooping(false);
  EXPECT_EQ(source.GetInt(AL_LOOPING), AL_FALSE);
  EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

TEST_F(AudioSourceTest, PlaysPausesAndStops) {
  auto buffer = MakeShortBuffer();
  audio::Source source(true);
  source.SetBuffer(*buffer);
  // Without looping the 10 ms buffer could run out before the states are checked.
  source.SetLooping(true);
  EXPECT_TRUE(source.IsInitial());
  source.Play();
  EXPECT_TRUE(source.IsPlaying());
  source.Pause();
  EXPECT_TRUE(source.IsPaused());
  source.Stop();
  EXPECT_TRUE(source.IsStopped());
}

TEST_F(AudioSourceTest, FreeSourceReusesOnlyStoppedSources) {
  auto buffer = MakeShortBuffer();
  audio::SourcePool pool;
  audio::Source* first = audio::GetFreeSource(pool);
  ASSERT_EQ(pool.size(), 1u);
  EXPECT_FLOAT_EQ(GetSourceFloat(*first, AL_GAIN), audio::s_globalGain);

  // Never played: not handed out again.
  audio::Source* second = audio::GetFreeSource(pool);
  EXPECT_NE(second, first);
  EXPECT_EQ(pool.size(), 2u);

  first->SetBuffer(*buffer);
  first->Play();
  ASSERT_TRUE(audio_test::WaitUntilStopped(*first));
  EXPECT_EQ(audio::GetFreeSource(pool), first);
  EXPECT_EQ(pool.size(), 2u);
}

TEST_F(AudioSourceTest, QueuedBuffersComeBackOncePlayed) {
  auto a = MakeShortBuffer();
  auto b = MakeShortBuffer();
  audio::Source source(false);
  // The leftover 99 shows that the vector is emptied even when no buffer has been processed.
  std::vector<unsigned> processed{99};
  source.UnqueueProcessedBuffers(processed);
  EXPECT_TRUE(processed.empty());

  source.QueueBuffers({a->GetId(), b->GetId()});
  source.Play();
  ASSERT_TRUE(audio_test::WaitUntilStopped(source));
  source.UnqueueProcessedBuffers(processed);
  // Buffers come back in the order they were queued.
  EXPECT_EQ(processed, (std::vector<unsigned>{a->GetId(), b->GetId()}));
}

// The assertion line goes to standard output; death tests read standard error.
void StdoutToStderr() { dup2(2, 1); }

TEST_F(AudioSourceTest, QueueingNothingIsABrokenInvariant) {
  audio::Source source(false);
  // The comma expression puts the redirection inside the child process, so the parent's standard
  // output stays as it was. The outer parentheses keep it a single macro argument.
  EXPECT_DEATH((StdoutToStderr(), source.QueueBuffers({})), "Assertion `!buffers.empty\\(\\)' failed.");
  EXPECT_DEATH((StdoutToStderr(), source.QueueBuffers(0, nullptr)), "Assertion `num > 0' failed.");
}

}  // namespace
