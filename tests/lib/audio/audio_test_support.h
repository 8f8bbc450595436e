#pragma once
// Shared by the audio tests: an output device with a current context (OpenAL
// Soft's null backend under scripts/test), and the generated sound files.

#include "lib/audio/device.h"
#include "lib/audio/source.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace audio_test {

// Opens the default device and makes a context on it current for each test.
class AudioTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::unique_ptr<audio::Device> m_device;
  std::unique_ptr<audio::Context> m_context;
};

// The generated sound files of the game folder ("res/audio/effects/click.wav" ...)
// live in the build tree; copies the one named relative to that folder to
// dir / target (target defaults to the same relative name).
void CopyGenerated(const test_support::TempDir& dir, const std::string& relative, std::string target = "");

// One float or vector parameter of the source, read back from OpenAL.
float GetSourceFloat(const audio::Source& source, ALenum param);
CVec3f GetSourceVec(const audio::Source& source, ALenum param);

// Runs play with a current context on OpenAL Soft's wave-file backend (an
// ALSOFT_CONF written into a fresh folder), closes the device and returns the
// largest absolute sample of the file it wrote, in [0, 1]; -1 when no device
// opened or the file is no 16-bit PCM or 32-bit float WAV file. OpenAL reads its
// configuration when the process opens its first device, so a test calls this in
// a child process of its own. play must release every source and buffer it made.
double PeakOfWaveOutput(const std::function<void()>& play);

// Waits until the source has stopped playing, for at most a few seconds.
bool WaitUntilStopped(const audio::Source& source);

}  // namespace audio_test
