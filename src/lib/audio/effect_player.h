#pragma once
// Plays single sound files as UI effects on a pool of sources that it reuses once
// they have finished. Without a current OpenAL context every play request does
// nothing: no file is loaded and no source is made.
//
// The player does not own the buffer cache; the cache must outlive it (the sources
// are deleted with the player, before the buffers they play).

#include "lib/audio/source.h"

#include <string>

namespace audio {

class BufferCache;

class EffectPlayer {
 public:
  explicit EffectPlayer(BufferCache* cache);

  // Plays the file (relative to the cache's root) at the listener, with gain 0.667.
  void Play(const std::string& file);
  // Plays the file at a position with the given reference distance, gain 0.667.
  void Play(const std::string& file, const CVec3f& position, float referenceDistance);

  // Deletes every pooled source, which stops it.
  void ReleaseSources();

  // The sources played on so far: as many as ever played at the same time.
  const SourcePool& Sources() const { return m_pool; }

 private:
  BufferCache* m_cache;
  SourcePool m_pool;
};

}  // namespace audio
