// Plays a generated tone through OpenAL Soft's wave-file backend and checks that
// the written file is not silent. The backend is chosen by environment variables
// that OpenAL reads once per process, before the first device opens, so the test
// runs in a child process of its own.

#include "lib/audio/buffer.h"
#include "lib/audio/device.h"
#include "lib/audio/effect_player.h"

#include "audio_test_support.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

namespace {

std::uint32_t ReadLE(const std::string& bytes, size_t at, int size) {
  std::uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// The largest absolute sample of a 16-bit PCM or 32-bit float WAV file, in [0, 1];
// -1 when the file is not such a WAV file.
double PeakOfWav(const std::string& bytes) {
  if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) return -1;
  unsigned format = 0, bits = 0;
  for (size_t at = 12; at + 8 <= bytes.size();) {
    const std::string id = bytes.substr(at, 4);
    const size_t size = std::min<size_t>(ReadLE(bytes, at + 4, 4), bytes.size() - at - 8);
    const size_t body = at + 8;
    if (id == "fmt " && size >= 16) {
      format = ReadLE(bytes, body, 2);
      bits = ReadLE(bytes, body + 14, 2);
      if (format == 0xFFFE && size >= 26) format = ReadLE(bytes, body + 24, 2);  // extensible: the sub-format
    } else if (id == "data") {
      double peak = 0;
      if (format == 1 && bits == 16) {
        for (size_t i = 0; i + 2 <= size; i += 2) {
          peak = std::max(peak, std::abs(static_cast<std::int16_t>(ReadLE(bytes, body + i, 2)) / 32768.0));
        }
      } else if (format == 3 && bits == 32) {
        for (size_t i = 0; i + 4 <= size; i += 4) {
          std::uint32_t word = ReadLE(bytes, body + i, 4);
          float sample;
          std::memcpy(&sample, &word, 4);
          peak = std::max(peak, std::fabs(double(sample)));
        }
      } else {
        return -1;
      }
      return peak;
    }
    at = body + size + (size & 1);
  }
  return -1;
}

// Runs in the child: 0 when the tone reached the file, 1 otherwise.
int PlayToneIntoWaveFile() {
  test_support::TempDir dir;
  test_support::WriteFile(dir / "alsoft.conf", "[general]\ndrivers=wave\n[wave]\nfile=" + (dir / "out.wav") + "\n");
  setenv("ALSOFT_CONF", (dir / "alsoft.conf").c_str(), 1);
  setenv("ALSOFT_DRIVERS", "wave", 1);
  audio_test::CopyGenerated(dir, "res/audio/effects/click.wav");
  test_support::ScopedWorkingDir cwd(dir.Path());
  {
    audio::Device device(nullptr);
    audio::Context context(device, nullptr);
    if (context.Get() == nullptr) return 1;
    context.MakeCurrent();
    audio::BufferCache cache("res/audio/effects/");
    audio::EffectPlayer player(&cache);
    player.Play("click.wav");
    if (player.Sources().size() != 1 || !audio_test::WaitUntilStopped(*player.Sources()[0])) return 1;
  }  // closing the device completes the file
  const double peak = PeakOfWav(test_support::ReadFile(dir / "out.wav"));
  std::cerr << "peak " << peak << "\n";
  return peak > 0.05 ? 0 : 1;
}

TEST(AudioWaveOutputTest, GeneratedToneReachesTheOutputFile) {
  EXPECT_EXIT(_exit(PlayToneIntoWaveFile()), testing::ExitedWithCode(0), "peak");
}

}  // namespace
