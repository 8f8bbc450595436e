/*
 * Opens OpenAL devices for the audio tests and reads results back from them. The fixture keeps a
 * device and a current context alive around each test, while PeakOfWaveOutput makes its own pair,
 * lets OpenAL Soft write a wave file and hands the bytes to PeakOfWav, which walks the chunks to
 * find the loudest sample.
 */
#include "audio_test_support.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace audio_test {

namespace {

// Builds the number from the last byte down, so bytes 01 02 give 0x0201. size may be at most 4,
// and the caller makes sure that at + size stays inside the string.
std::uint32_t ReadLE(const std::string& bytes, size_t at, int size) {
  std::uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// The largest absolute sample of a 16-bit PCM or 32-bit float WAV file; -1 for other bytes.
double PeakOfWav(const std::string& bytes) {
  if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) return -1;
  unsigned format = 0, bits = 0;
  for (size_t at = 12; at + 8 <= bytes.size();) {
    const std::string id = bytes.substr(at, 4);
    // A size field larger than the rest of the file is cut to what is there, so the reads below
    // stay in range.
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
          // The cast to int16_t brings back the sign: 0x8000 becomes -32768, a peak of 1.0.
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
    // Chunks are padded to even length: a body of 5 bytes moves on by 6.
    at = body + size + (size & 1);
  }
  return -1;
}

}  // namespace

void AudioTest::SetUp() {
  testing::internal::CaptureStdout();  // the device and context report themselves
  m_device = std::make_unique<audio::Device>(nullptr);
  m_context = std::make_unique<audio::Context>(*m_device, nullptr);
  testing::internal::GetCapturedStdout();
  ASSERT_NE(m_context->Get(), nullptr) << "no OpenAL device; run with ALSOFT_DRIVERS=null";
  m_context->MakeCurrent();
}

// A context belongs to its device, so it is released and destroyed before the device closes.
void AudioTest::TearDown() {
  audio::Context::ReleaseCurrent();
  m_context.reset();
  m_device.reset();
}

void CopyGenerated(const test_support::TempDir& dir, const std::string& relative, std::string target) {
  if (target.empty()) target = relative;
  test_support::WriteFile(dir / target, test_support::ReadFile(test_support::GeneratedGameDir() + relative));
}

float GetSourceFloat(const audio::Source& source, ALenum param) {
  // Stays -1 if OpenAL rejects the query.
  float value = -1.0f;
  alGetSourcef(source.GetId(), param, &value);
  return value;
}

CVec3f GetSourceVec(const audio::Source& source, ALenum param) {
  CVec3f value;
  alGetSource3f(source.GetId(), param, &value.x, &value.y, &value.z);
  return value;
}

double PeakOfWaveOutput(const std::function<void()>& play) {
  test_support::TempDir dir;
  const std::string output = dir / "out.wav";
  test_support::WriteFile(dir / "alsoft.conf", "[general]\ndrivers=wave\n[wave]\nfile=" + output + "\n");
  setenv("ALSOFT_CONF", (dir / "alsoft.conf").c_str(), 1);
  setenv("ALSOFT_DRIVERS", "wave", 1);
  {
    audio::Device device(nullptr);
    audio::Context context(device, nullptr);
    if (context.Get() == nullptr) return -1;
    context.MakeCurrent();
    play();
    audio::Context::ReleaseCurrent();
  }  // closing the device completes the file
  return PeakOfWav(test_support::ReadFile(output));
}

bool WaitUntilStopped(const audio::Source& source) {
  // At most 500 waits of 10 ms, about 5 seconds; the state is read again for the result.
  for (int i = 0; i < 500 && !source.IsStopped(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return source.IsStopped();
}

}  // namespace audio_test
