/*
 * Exercises opening an output device and a context on it against the real OpenAL library: what is
 * printed, which context is current, and what a failed open leaves behind. Each test builds the
 * Device before the Context, so destruction runs the other way round, context first.
 */
#include "lib/audio/device.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

TEST(AudioDeviceTest, OpensTheDefaultDeviceAndReportsIt) {
  CaptureStdout();
  {
    audio::Device device(nullptr);
    audio::Context context(device, nullptr);
    ASSERT_NE(context.Get(), nullptr);
    context.MakeCurrent();
    EXPECT_EQ(audio::Context::GetCurrent(), context.Get());
  }
  // Leaving the block destroyed the context, which must also have stopped being the current one.
  EXPECT_EQ(audio::Context::GetCurrent(), nullptr);
  EXPECT_THAT(GetCapturedStdout(), testing::MatchesRegex("opened device [^\n]+\nsampling rate: [1-9][0-9]* Hz\n\n"));
}

TEST(AudioDeviceTest, WithoutADeviceNothingBecomesCurrent) {
  CaptureStdout();
  audio::Device device("no such device");
  audio::Context context(device, nullptr);
  // On a null context these three calls are expected to print nothing and leave no context
  // current.
  context.MakeCurrent();
  context.Process();
  context.Suspend();
  EXPECT_EQ(GetCapturedStdout(), "opened device (null)\n");
  EXPECT_EQ(device.Get(), nullptr);
  EXPECT_EQ(context.Get(), nullptr);
  EXPECT_EQ(audio::Context::GetCurrent(), nullptr);
}

TEST(AudioDeviceTest, CheckErrorReportsAndClearsThePendingError) {
  CaptureStdout();
  audio::Device device(nullptr);
  audio::Context context(device, nullptr);
  // Ends the capture begun above and drops the opening report.
  GetCapturedStdout();
  context.MakeCurrent();
  ALint state = 0;
  alGetSourcei(12345, AL_SOURCE_STATE, &state);  // no such source
  CaptureStderr();
  EXPECT_EQ(audio::CheckError(), AL_INVALID_NAME);
  EXPECT_EQ(audio::CheckError(), AL_NO_ERROR);
  EXPECT_EQ(GetCapturedStderr(), "AL error 0xa001\n");
}

}  // namespace
