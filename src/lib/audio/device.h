#pragma once
// The OpenAL output device and its context.
//
// Opening can fail (no sound card, no server): the handles then stay null, every
// operation on them does nothing, and no context becomes current. Code that plays
// sound asks Context::GetCurrent() first, so the system runs on without sound.

#include <AL/al.h>
#include <AL/alc.h>

namespace audio {

// One owner; closes the device with itself.
class Device {
 public:
  // Opens the named device, null meaning the default one, and prints
  // "opened device <specifier>" ("(null)" when opening failed) to standard output.
  explicit Device(const char* name);
  ~Device();
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  // Null when opening failed.
  ALCdevice* Get() const { return m_device; }

 private:
  ALCdevice* m_device;
};

// One owner; destroys the context with itself (releasing it first when it is current).
class Context {
 public:
  // Creates a context on an open device with the attribute list (may be null) and
  // prints "sampling rate: <frequency> Hz" and an empty line to standard output.
  // Without an open device, or when creation fails, the context stays null.
  Context(const Device& device, const ALCint* attributes);
  ~Context();
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  // Null when there is no context.
  ALCcontext* Get() const { return m_context; }

  // Each does nothing without a context.
  void MakeCurrent();
  void Process();
  void Suspend();

  static void ReleaseCurrent();
  // The current context or null: null means no sound can be played.
  static ALCcontext* GetCurrent();

 private:
  ALCcontext* m_context = nullptr;
};

// Takes the pending OpenAL error; when there is one, prints "AL error 0x<code>" to
// the error stream. Returns the error (AL_NO_ERROR when there was none).
ALenum CheckError();

}  // namespace audio
