#include "audio_test_support.h"

#include <chrono>
#include <thread>

namespace audio_test {

void AudioTest::SetUp() {
  testing::internal::CaptureStdout();  // the device and context report themselves
  m_device = std::make_unique<audio::Device>(nullptr);
  m_context = std::make_unique<audio::Context>(*m_device, nullptr);
  testing::internal::GetCapturedStdout();
  ASSERT_NE(m_context->Get(), nullptr) << "no OpenAL device; run with ALSOFT_DRIVERS=null";
  m_context->MakeCurrent();
}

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
  float value = -1.0f;
  alGetSourcef(source.GetId(), param, &value);
  return value;
}

CVec3f GetSourceVec(const audio::Source& source, ALenum param) {
  CVec3f value;
  alGetSource3f(source.GetId(), param, &value.x, &value.y, &value.z);
  return value;
}

bool WaitUntilStopped(const audio::Source& source) {
  for (int i = 0; i < 500 && !source.IsStopped(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return source.IsStopped();
}

}  // namespace audio_test
