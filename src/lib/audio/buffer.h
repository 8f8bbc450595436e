#pragma once
// Sound buffers and the cache that loads each sound file once.
//
// Loading needs a current OpenAL context (see device.h). A file that cannot be
// loaded gives a buffer with id 0 and one warning on the error stream; a source
// given that buffer plays nothing.

#include <AL/al.h>

#include <memory>
#include <string>
#include <unordered_map>

namespace audio {

// Owns one OpenAL buffer and deletes it with itself.
class Buffer {
 public:
  // Generates a new OpenAL buffer.
  Buffer();
  // Takes over an existing OpenAL buffer (0 for none).
  explicit Buffer(unsigned id);
  ~Buffer();
  Buffer(const Buffer&) = delete;
  Buffer& operator=(const Buffer&) = delete;

  unsigned GetId() const { return m_id; }
  // One integer buffer parameter (alGetBufferi); 0 for a buffer with id 0.
  int GetInt(ALenum param) const;

  // Bytes * 8 / (channels * bits per sample), 0 when any of them is 0. Computed on
  // the first call and kept.
  int GetNumSamples();
  // Seconds: samples / frequency, 0 when either is 0. Computed on the first call and kept.
  float GetDuration();

 private:
  unsigned m_id = 0;
  int m_numSamples = -1;
  float m_duration = -1.0f;
};

// The process-wide use of the ALUT library: initialised (without a context of its
// own) on first use, shut down at program exit.
class Alut {
 public:
  static Alut& Get();

  // Loads a sound file in any format ALUT reads, from its bytes read through
  // io::ReadBytes (so only a regular file is read). A file that cannot be loaded
  // gives a buffer with id 0 and one line on the error stream:
  //   WARNING: alutCreateBufferFromFile failed for "<file>": <ALUT error> (code 0x<code>)
  // A file that is missing, not a regular file or unreadable fails with ALUT's
  // I/O error (ALUT_ERROR_IO_ERROR), as ALUT does for a file it cannot open.
  std::unique_ptr<Buffer> CreateBuffer(const char* fileName);

 private:
  Alut();
  ~Alut();
  Alut(const Alut&) = delete;
  Alut& operator=(const Alut&) = delete;
};

// Sound buffers by file name, relative to a root folder. Each name is loaded at most
// once for the life of the cache, a failed load included, so a missing file warns
// once and then stays silent. Buffers live as long as the cache; destroy every
// source that may play them first.
class BufferCache {
 public:
  // rootFolder ends with "/"; a name is loaded from rootFolder + name.
  explicit BufferCache(std::string rootFolder);
  ~BufferCache();
  BufferCache(const BufferCache&) = delete;
  BufferCache& operator=(const BufferCache&) = delete;

  // The buffer of name, loaded on the first request. Never null; valid for the
  // life of the cache.
  Buffer* Get(const std::string& name);

 private:
  std::string m_rootFolder;
  std::unordered_map<std::string, std::unique_ptr<Buffer>> m_buffers;
};

}  // namespace audio
