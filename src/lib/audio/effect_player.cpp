/*
 * Turns a play request into a cached buffer on a free pooled source, checking for a current
 * context before it touches either.
 */
#include "lib/audio/effect_player.h"

#include "lib/audio/buffer.h"
#include "lib/audio/device.h"

namespace audio {

namespace {
const float kEffectGain = 0.667f;
}

EffectPlayer::EffectPlayer(BufferCache* cache) : m_cache(cache) {}

void EffectPlayer::Play(const std::string& file) { Play(file, CVec3f(0.0f), 1.0f); }

void EffectPlayer::Play(const std::string& file, const CVec3f& position, float referenceDistance) {
  if (Context::GetCurrent() == nullptr) return;
  Buffer* buffer = m_cache->Get(file);
  Source* source = GetFreeSource(m_pool);
  // A reused source still has the settings of its last effect, so all four are set again before it
  // starts.
  source->SetBuffer(*buffer);
  source->SetPosition(position);
  source->SetReferenceDistance(referenceDistance);
  source->SetGain(kEffectGain);
  source->Play();
}

void EffectPlayer::ReleaseSources() { m_pool = SourcePool(); }

}  // namespace audio
