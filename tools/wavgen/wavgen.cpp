// Writes a sine tone as a 16-bit PCM mono WAV file, for the sound files that the
// build generates instead of keeping them in the repository.
//
//   wavgen <output.wav> <frequency in Hz> <duration in ms> [<sample rate in Hz>]
//
// The tone has half the full amplitude and fades in and out over 5 ms, so it
// starts and ends without a click. Parent folders are created; the file is written
// beside its target and renamed into place, so a reader never sees half a file.

#include "replace_file.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

namespace {

void PutLE(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

std::string MakeWav(double frequency, double milliseconds, std::uint32_t sampleRate) {
  const double pi = 3.14159265358979323846;
  const std::uint32_t count = static_cast<std::uint32_t>(std::lround(milliseconds * sampleRate / 1000.0));
  const double fade = std::min(0.005 * sampleRate, count / 2.0);
  std::vector<std::int16_t> samples(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    double envelope = std::min({1.0, (i + 0.5) / fade, (count - i - 0.5) / fade});
    samples[i] =
        static_cast<std::int16_t>(std::lround(16383.0 * envelope * std::sin(2 * pi * frequency * i / sampleRate)));
  }
  const std::uint32_t dataBytes = count * 2;
  std::string out = "RIFF";
  PutLE(out, 36 + dataBytes, 4);
  out += "WAVEfmt ";
  PutLE(out, 16, 4);  // format chunk size
  PutLE(out, 1, 2);   // PCM
  PutLE(out, 1, 2);   // mono
  PutLE(out, sampleRate, 4);
  PutLE(out, sampleRate * 2, 4);  // bytes per second
  PutLE(out, 2, 2);               // bytes per frame
  PutLE(out, 16, 2);              // bits per sample
  out += "data";
  PutLE(out, dataBytes, 4);
  for (std::int16_t s : samples) PutLE(out, static_cast<std::uint16_t>(s), 2);
  return out;
}

bool ParsePositive(const char* text, double& out) {
  char* end = nullptr;
  out = std::strtod(text, &end);
  return end != text && *end == '\0' && out > 0 && std::isfinite(out);
}

}  // namespace

int main(int argc, char** argv) {
  double frequency = 0, milliseconds = 0, rate = 44100;
  if ((argc != 4 && argc != 5) || !ParsePositive(argv[2], frequency) || !ParsePositive(argv[3], milliseconds) ||
      (argc == 5 && !ParsePositive(argv[4], rate)) || milliseconds > 600000 || rate > 384000) {
    std::cerr << "usage: wavgen <output.wav> <frequency in Hz> <duration in ms (up to 600000)> "
                 "[<sample rate in Hz (up to 384000)>]\n";
    return 2;
  }
  const std::string wav = MakeWav(frequency, milliseconds, static_cast<std::uint32_t>(rate));
  return tools::ReplaceFile(argv[1], wav, "wavgen") ? 0 : 1;
}
