#pragma once
// Sound sources and the pool that reuses finished ones.
//
// Every setter and query is one OpenAL call on the source; they need the context
// the source was made in to be current. Sources are held through shared pointers
// and must be destroyed before the buffers they play.

#include "lib/core/mat.h"

#include <AL/al.h>

#include <memory>
#include <vector>

namespace audio {

class Buffer;

// The process-wide gain factor that every source made with useGlobalGain applies
// to the gains it sets.
extern float s_globalGain;

// One parameter of the source with the given OpenAL id.
void SetSourceParam(unsigned source, ALenum param, float value);
void SetSourceParam(unsigned source, ALenum param, const CVec3f& value);
void SetSourceParam(unsigned source, ALenum param, int value);
void SetSourceParam(unsigned source, ALenum param, bool value);

// Owns one OpenAL source and deletes it with itself, which stops it.
class Source {
 public:
  // Generates the source; with useGlobalGain its gain starts at s_globalGain.
  explicit Source(bool useGlobalGain);
  ~Source();
  Source(const Source&) = delete;
  Source& operator=(const Source&) = delete;

  unsigned GetId() const { return m_id; }
  // One integer source parameter (alGetSourcei).
  int GetInt(ALenum param) const;

  void SetBuffer(const Buffer& buffer);
  void SetBuffer(unsigned buffer);
  void ClearBuffer();
  // The value times s_globalGain when the source uses the global gain.
  void SetGain(float gain);
  void SetPitch(float pitch);
  void SetPosition(const CVec3f& position);
  void SetVelocity(const CVec3f& velocity);
  void SetReferenceDistance(float distance);
  void SetRolloffFactor(float factor);
  void SetSecOffset(float seconds);
  void SetLooping(bool looping);

  void Play();
  void Pause();
  void Stop();

  bool IsInitial() const;
  bool IsPlaying() const;
  bool IsPaused() const;
  bool IsStopped() const;

  // Queues the buffers for streaming; an empty list is a broken invariant.
  void QueueBuffers(const std::vector<unsigned>& buffers);
  void QueueBuffers(int num, const unsigned* ids);
  // Resizes out to the number of processed buffers and unqueues them into it.
  void UnqueueProcessedBuffers(std::vector<unsigned>& out);

 private:
  bool m_useGlobalGain;
  unsigned m_id = 0;
};

using SourcePool = std::vector<std::shared_ptr<Source>>;

// The first source of the pool that has stopped playing; when none has, a new one
// with the global gain, appended to the pool. Sources that were never played, or
// are playing or paused, are never handed out, so the caller starts every source
// it takes. The pool only grows.
Source* GetFreeSource(SourcePool& pool);

}  // namespace audio
