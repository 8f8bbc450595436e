/*
 * Wraps OpenAL sources and picks reusable ones from a pool. Setters go through the SetSourceParam
 * overloads, which choose the OpenAL call by value type, and state queries go through GetInt.
 * Gains are scaled by one shared factor for the sources that opted in.
 */
#include "lib/audio/source.h"

#include "lib/audio/buffer.h"
#include "lib/core/assert.h"

namespace audio {

// Read only when a gain is set: after a change, existing sources keep their old loudness until
// their next SetGain.
float s_globalGain = 1.0f;

void SetSourceParam(unsigned source, ALenum param, float value) { alSourcef(source, param, value); }

void SetSourceParam(unsigned source, ALenum param, const CVec3f& value) {
  alSource3f(source, param, value.x, value.y, value.z);
}

void SetSourceParam(unsigned source, ALenum param, int value) { alSourcei(source, param, value); }

void SetSourceParam(unsigned source, ALenum param, bool value) { alSourcei(source, param, value ? AL_TRUE : AL_FALSE); }

Source::Source(bool useGlobalGain) : m_useGlobalGain(useGlobalGain) {
  alGenSources(1, &m_id);
  // OpenAL starts a source at gain 1, so the global factor has to be applied explicitly.
  if (m_useGlobalGain) SetGain(1.0f);
}

Source::~Source() {
  if (m_id != 0) alDeleteSources(1, &m_id);
}

int Source::GetInt(ALenum param) const {
  ALint value = 0;
  alGetSourcei(m_id, param, &value);
  return value;
}

void Source::SetBuffer(const Buffer& buffer) { SetBuffer(buffer.GetId()); }
// The cast selects the int overload; an unsigned argument would be ambiguous between float, int
// and bool.
void Source::SetBuffer(unsigned buffer) { SetSourceParam(m_id, AL_BUFFER, static_cast<int>(buffer)); }
void Source::ClearBuffer() { SetBuffer(0u); }

// With a global gain of 0.5, a requested 0.8 reaches OpenAL as 0.4.
void Source::SetGain(float gain) { SetSourceParam(m_id, AL_GAIN, m_useGlobalGain ? gain * s_globalGain : gain); }
void Source::SetPitch(float pitch) { SetSourceParam(m_id, AL_PITCH, pitch); }
void Source::SetPosition(const CVec3f& position) { SetSourceParam(m_id, AL_POSITION, position); }
void Source::SetVelocity(const CVec3f& velocity) { SetSourceParam(m_id, AL_VELOCITY, velocity); }
void Source::SetReferenceDistance(float distance) { SetSourceParam(m_id, AL_REFERENCE_DISTANCE, distance); }
void Source::SetRolloffFactor(float factor) { SetSourceParam(m_id, AL_ROLLOFF_FACTOR, factor); }
void Source::SetSecOffset(float seconds) { SetSourceParam(m_id, AL_SEC_OFFSET, seconds); }
void Source::SetLooping(bool looping) { SetSourceParam(m_id, AL_LOOPING, looping); }

void Source::Play() { alSourcePlay(m_id); }
void Source::Pause() { alSourcePause(m_id); }
void Source::Stop() { alSourceStop(m_id); }

bool Source::IsInitial() const { return GetInt(AL_SOURCE_STATE) == AL_INITIAL; }
bool Source::IsPlaying() const { return GetInt(AL_SOURCE_STATE) == AL_PLAYING; }
bool Source::IsPaused() const { return GetInt(AL_SOURCE_STATE) == AL_PAUSED; }
bool Source::IsStopped() const { return GetInt(AL_SOURCE_STATE) == AL_STOPPED; }

void Source::QueueBuffers(const std::vector<unsigned>& buffers) {
  VANDRELLE_ASSERT(!buffers.empty());
  QueueBuffers(static_cast<int>(buffers.size()), buffers.data());
}

void Source::QueueBuffers(int num, const unsigned* ids) {
  VANDRELLE_ASSERT(num > 0);
  alSourceQueueBuffers(m_id, num, ids);
}

void Source::UnqueueProcessedBuffers(std::vector<unsigned>& out) {
  // Asking for more buffers than are processed is an OpenAL error that unqueues none, so the count
  // is taken first. Buffers that finish after this query wait for the next call.
  out.resize(static_cast<size_t>(GetInt(AL_BUFFERS_PROCESSED)));
  if (!out.empty()) alSourceUnqueueBuffers(m_id, static_cast<ALsizei>(out.size()), out.data());
}

Source* GetFreeSource(SourcePool& pool) {
  for (const std::shared_ptr<Source>& source : pool) {
    // A stopped source stays stopped until it is played, so a second call before that returns the
    // same one.
    if (source->IsStopped()) return source.get();
  }
  // The pool holds pointers, so the returned address survives when the vector grows; it ends when
  // the pool drops the source.
  pool.push_back(std::make_shared<Source>(true));
  return pool.back().get();
}

}  // namespace audio
