/*
 * Shares loaded textures between users by counting references per description. AddRef creates and
 * loads an entry on first use, Get and RemoveRef look it up, and Update or PurgeUnused drops
 * entries whose count is 0. Lookups try the two entries in m_recent before hashing. Those are raw
 * pointers into m_textures, so code that erases entries must empty m_recent first.
 */
#include "lib/renderer/texturemanager.h"

#include "lib/core/assert.h"

#include <boost/filesystem/path.hpp>

#include <algorithm>
#include <exception>
#include <iostream>
#include <map>
#include <vector>

TextureManager::TextureManager() = default;

TextureManager::~TextureManager() {
  // During stack unwinding, references still held are a consequence of the exception, so they are
  // not reported; the textures are released either way.
  const bool unwinding = std::uncaught_exceptions() > 0;
  for (const auto& entry : m_textures) {
    if (!unwinding && entry.second.refCount > 0) std::cout << "AAAARRRGGHH " << entry.first.fileName << "\n";
    entry.second.texture.Release();
  }
}

TextureManager::Entry* TextureManager::FindRecent(const engine::TextureDesc& desc) const {
  for (Map::value_type* recent : m_recent) {
    if (recent != nullptr && engine::TextureDescEqual()(recent->first, desc)) return &recent->second;
  }
  return nullptr;
}

// Called after a miss in FindRecent, it pushes the older of the two entries out.
void TextureManager::Remember(Map::value_type& entry) {
  if (m_recent[0] == &entry) return;
  m_recent[1] = m_recent[0];
  m_recent[0] = &entry;
}

TextureManager::Entry& TextureManager::Find(const engine::TextureDesc& desc) {
  if (Entry* recent = FindRecent(desc)) return *recent;
  auto it = m_textures.find(desc);
  VANDRELLE_ASSERT(it != m_textures.end());
  Remember(*it);
  return it->second;
}

// The const lookup cannot update m_recent, so repeated Get calls are quick only for entries that
// AddRef or RemoveRef remembered.
const TextureManager::Entry& TextureManager::Find(const engine::TextureDesc& desc) const {
  if (const Entry* recent = FindRecent(desc)) return *recent;
  auto it = m_textures.find(desc);
  VANDRELLE_ASSERT(it != m_textures.end());
  return it->second;
}

void TextureManager::AddRef(const engine::TextureDesc& desc) {
  Entry* found = FindRecent(desc);
  if (found == nullptr) {
    Map::value_type& entry = *m_textures.try_emplace(desc).first;
    Remember(entry);
    found = &entry.second;
  }
  Entry& data = *found;
  // Id 0 marks an entry that is new or whose loader raised. Since the count rises only after
  // loading, such an entry stays at 0 references, the next AddRef tries again, and Update or
  // PurgeUnused can remove it.
  if (data.texture.id == 0) {
    VANDRELLE_ASSERT(data.refCount == 0);
    data.texture = m_loader(m_fileSystem, desc);
  }
  ++data.refCount;
}

const Texture& TextureManager::Get(const engine::TextureDesc& desc) const { return Find(desc).texture; }

void TextureManager::RemoveRef(const engine::TextureDesc& desc) {
  Entry& data = Find(desc);
  data.refCount = std::max(data.refCount - 1, 0);
}

void TextureManager::AddCustom(const engine::TextureDesc& desc, const Texture& texture) {
  Entry entry;
  entry.texture = texture;
  entry.refCount = 1;
  // emplace leaves an existing entry untouched and reports false. Once registered with a nonzero
  // id, the texture is never sent to the loader; AddRef just counts.
  const auto pr = m_textures.emplace(desc, entry);
  VANDRELLE_ASSERT(pr.second);
}

void TextureManager::Update(std::int64_t elapsedMicroseconds) {
  std::vector<engine::TextureDesc> released;
  for (auto& entry : m_textures) {
    Entry& data = entry.second;
    if (data.refCount != 0) continue;
    data.idleMicroseconds += elapsedMicroseconds;
    // At 16,667 microseconds a frame, 179 idle frames give 2,983,393 and the 180th gives
    // 3,000,060, which releases the texture.
    if (data.idleMicroseconds >= kIdleMicroseconds) {
      data.texture.Release();
      // The key is copied and erased after the loop, because erasing here would invalidate the
      // iterator of the range-for.
      released.push_back(entry.first);
    }
  }
  if (released.empty()) return;
  m_recent = {};
  for (const engine::TextureDesc& desc : released) m_textures.erase(desc);
}

void TextureManager::PurgeUnused() {
  m_recent = {};
  for (auto it = m_textures.begin(); it != m_textures.end();) {
    if (it->second.refCount == 0) {
      it->second.texture.Release();
      it = m_textures.erase(it);
    } else {
      ++it;
    }
  }
}

void TextureManager::PrintStats() const {
  std::map<std::string, std::int64_t> folders;
  for (const auto& entry : m_textures) {
    const engine::TextureDesc& desc = entry.first;
    const std::int64_t size = entry.second.texture.byteSize;
    if (desc.fileName.rfind("ui/", 0) != 0) {
      std::cout << desc.fileName << "\t" << (size >> 10) << "\t" << desc.scaleDownAllowed << "\t" << desc.redGreen
                << "\t" << desc.compressionAllowed << "\n";
    }
    // "ui/" images are left out of the lines above but do count here. Bytes are summed before the
    // shift, so two textures of 1,536 bytes print 1 each and 3 for their folder.
    folders[boost::filesystem::path(desc.fileName).parent_path().generic_string()] += size;
  }
  std::cout << "\n";
  for (const auto& folder : folders) std::cout << folder.first << "\t" << (folder.second >> 10) << "\n";
}

std::int64_t TextureManager::GetTotalSize() const {
  std::int64_t total = 0;
  for (const auto& entry : m_textures) total += entry.second.texture.byteSize;
  return total;
}

int TextureManager::GetRefCount(const engine::TextureDesc& desc) const {
  // Searches the map directly, since Find asserts on an unknown description.
  const auto it = m_textures.find(desc);
  return it == m_textures.end() ? 0 : it->second.refCount;
}
