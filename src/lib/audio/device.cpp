/*
 * Opens the OpenAL device, makes a context on it and lets callers switch that context on and off.
 * A failed open or creation leaves a null handle, which the members test before they use it.
 * Destroy the context before its device, since OpenAL does not close a device that still has
 * contexts.
 */
#include "lib/audio/device.h"

#include <iostream>

namespace audio {

Device::Device(const char* name) : m_device(alcOpenDevice(name)) {
  const char* specifier = m_device != nullptr ? alcGetString(m_device, ALC_DEVICE_SPECIFIER) : nullptr;
  std::cout << "opened device " << (specifier != nullptr ? specifier : "(null)") << "\n";
}

Device::~Device() {
  if (m_device != nullptr) alcCloseDevice(m_device);
}

Context::Context(const Device& device, const ALCint* attributes) {
  if (device.Get() == nullptr) return;
  m_context = alcCreateContext(device.Get(), attributes);
  if (m_context == nullptr) return;
  ALCint frequency = 0;
  alcGetIntegerv(device.Get(), ALC_FREQUENCY, 1, &frequency);
  std::cout << "sampling rate: " << frequency << " Hz\n\n";
}

Context::~Context() {
  if (m_context == nullptr) return;
  // A current context must be released before it is destroyed; another context that is current
  // stays so.
  if (GetCurrent() == m_context) ReleaseCurrent();
  alcDestroyContext(m_context);
}

void Context::MakeCurrent() {
  if (m_context != nullptr) alcMakeContextCurrent(m_context);
}

void Context::Process() {
  if (m_context != nullptr) alcProcessContext(m_context);
}

void Context::Suspend() {
  if (m_context != nullptr) alcSuspendContext(m_context);
}

void Context::ReleaseCurrent() { alcMakeContextCurrent(nullptr); }

ALCcontext* Context::GetCurrent() { return alcGetCurrentContext(); }

ALenum CheckError() {
  // Reading the error also clears it, so a second call reports only what went wrong since.
  ALenum error = alGetError();
  if (error != AL_NO_ERROR) std::cerr << "AL error 0x" << std::hex << error << std::dec << "\n";
  return error;
}

}  // namespace audio
