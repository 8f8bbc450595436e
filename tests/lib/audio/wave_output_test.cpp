// Plays a generated tone through OpenAL Soft's wave-file backend and checks that
// the written file is not silent. The backend is chosen by environment variables
// that OpenAL reads once per process, before the first device opens, so the test
// runs in a child process of its own.

#include "lib/audio/buffer.h"
#include "lib/audio/effect_player.h"

#include "audio_test_support.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <iostream>
#include <string>

namespace {

// Runs in the child: 0 when the tone reached the file, 1 otherwise.
int PlayToneIntoWaveFile() {
  test_support::TempDir dir;
  audio_test::CopyGenerated(dir, "res/audio/effects/click.wav");
  test_support::ScopedWorkingDir cwd(dir.Path());
  bool stopped = false;
  const double peak = audio_test::PeakOfWaveOutput([&] {
    audio::BufferCache cache("res/audio/effects/");
    audio::EffectPlayer player(&cache);
    player.Play("click.wav");
    stopped = player.Sources().size() == 1 && audio_test::WaitUntilStopped(*player.Sources()[0]);
  });
  std::cerr << "peak " << peak << "\n";
  return stopped && peak > 0.05 ? 0 : 1;
}

TEST(AudioWaveOutputTest, GeneratedToneReachesTheOutputFile) {
  EXPECT_EXIT(_exit(PlayToneIntoWaveFile()), testing::ExitedWithCode(0), "peak");
}

}  // namespace
