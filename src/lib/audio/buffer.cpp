/*
 * Loads sound files into OpenAL buffers through ALUT and keeps them by name. A request to the
 * cache goes to the single Alut object, which reads the bytes, lets ALUT decode them and wraps the
 * resulting id, 0 on failure. Length queries are worked out from the buffer's own parameters.
 */
#include "lib/audio/buffer.h"

#include "lib/util/io/fileio.h"

#include <AL/alut.h>

#include <cstdint>
#include <iostream>
#include <limits>
#include <string>
#include <vector>

namespace audio {

Buffer::Buffer() { alGenBuffers(1, &m_id); }

Buffer::Buffer(unsigned id) : m_id(id) {}

Buffer::~Buffer() {
  if (m_id != 0) alDeleteBuffers(1, &m_id);
}

int Buffer::GetInt(ALenum param) const {
  ALint value = 0;
  if (m_id != 0) alGetBufferi(m_id, param, &value);
  return value;
}

// A negative member means not computed yet. 176400 bytes of 16-bit stereo give 176400 * 8 / (2 *
// 16) = 44100 samples. A 0 found before the buffer has data is kept too, so ask only once it is
// filled.
int Buffer::GetNumSamples() {
  if (m_numSamples < 0) {
    int size = GetInt(AL_SIZE);
    int channels = GetInt(AL_CHANNELS);
    int bits = GetInt(AL_BITS);
    // 64-bit so that buffers beyond 256 MB do not overflow.
    m_numSamples =
        size == 0 || channels == 0 || bits == 0 ? 0 : static_cast<int>(std::int64_t(size) * 8 / (channels * bits));
  }
  return m_numSamples;
}

float Buffer::GetDuration() {
  if (m_duration < 0.0f) {
    int samples = GetNumSamples();
    int frequency = GetInt(AL_FREQUENCY);
    m_duration = samples == 0 || frequency == 0 ? 0.0f : float(samples) / float(frequency);
  }
  return m_duration;
}

Alut& Alut::Get() {
  static Alut s_alut;
  return s_alut;
}

Alut::Alut() {
  if (alutInitWithoutContext(nullptr, nullptr) != AL_TRUE) std::cerr << "WARNING: alutInitWithoutContext failed\n";
}

Alut::~Alut() {
  if (alutExit() != AL_TRUE) std::cerr << "WARNING: alutExit failed\n";
}

std::unique_ptr<Buffer> Alut::CreateBuffer(const char* fileName) {
  std::vector<unsigned char> bytes;
  ALuint id = AL_NONE;
  // A file that is refused or cannot be read fails as ALUT fails on a file it cannot open.
  ALenum error = ALUT_ERROR_IO_ERROR;
  // ALUT takes the length as a signed ALsizei, so a larger file is refused before the cast below
  // could change its size.
  if (io::ReadBytes(fileName, &bytes) && bytes.size() <= std::size_t(std::numeric_limits<ALsizei>::max())) {
    // ALUT reads no image of 0 bytes, but needs an address all the same.
    const unsigned char none = 0;
    id = alutCreateBufferFromFileImage(bytes.empty() ? &none : bytes.data(), static_cast<ALsizei>(bytes.size()));
    if (id == AL_NONE) error = alutGetError();
  }
  if (id == AL_NONE) {
    std::cerr << "WARNING: alutCreateBufferFromFile failed for \"" << fileName << "\": " << alutGetErrorString(error)
              << " (code 0x" << std::hex << error << std::dec << ")\n";
  }
  return std::make_unique<Buffer>(id);
}

BufferCache::BufferCache(std::string rootFolder) : m_rootFolder(std::move(rootFolder)) {}

BufferCache::~BufferCache() = default;

Buffer* BufferCache::Get(const std::string& name) {
  // A new name gets a null entry here. A failed load replaces it with a non-null Buffer of id 0,
  // which is why the null test does not load that file again.
  std::unique_ptr<Buffer>& buffer = m_buffers[name];
  if (buffer == nullptr) buffer = Alut::Get().CreateBuffer((m_rootFolder + name).c_str());
  return buffer.get();
}

}  // namespace audio
