#pragma once
// TextureManager: the reference-counted textures of models, materials,
// environment maps and user-interface images, keyed by their description.
//
// A user takes a reference with AddRef (the first one loads the texture through
// tex_util::Load, which always ends with a loaded texture, in the worst case the
// fallback image), looks the texture up with Get whenever it binds it and gives
// the reference back with RemoveRef. A texture that nobody references is
// released once Update has counted 3,000,000 microseconds of frame time for it
// (the idle time adds up over every unreferenced stretch and is never reset), or
// at once by PurgeUnused. Textures the program makes itself come in through
// AddCustom with their first reference.
//
// Get and RemoveRef of a description the manager does not hold, and AddCustom of
// one it does, are assertion failures. The manager must be destroyed while the GL
// context is current; its destructor names every texture still referenced
// ("AAAARRRGGHH <file name>") and releases all of them.

#include "lib/renderer/tex_util.h"
#include "lib/renderer/texturedesc.h"

#include <array>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <utility>

class FileSystem;

class TextureManager {
 public:
  // Unreferenced textures are released after this much accumulated frame time.
  static constexpr std::int64_t kIdleMicroseconds = 3000000;

  // No file system: names resolve against the texture folder and the working directory.
  TextureManager();
  ~TextureManager();
  TextureManager(const TextureManager&) = delete;
  TextureManager& operator=(const TextureManager&) = delete;

  // Texture names resolve through fs (the active mods) from now on; null: the
  // texture folder and the working directory again. Not owned.
  void SetFileSystem(const FileSystem* fs) { m_fileSystem = fs; }

  // The step that loads a texture for AddRef: tex_util::Load. A test stands in a
  // loader that raises, to see that the callers of AddRef survive one.
  using Loader = std::function<Texture(const FileSystem*, const engine::TextureDesc&)>;
  void SetLoader(Loader loader) { m_loader = std::move(loader); }

  void AddRef(const engine::TextureDesc& desc);
  // Valid until the entry is erased (by Update or PurgeUnused once unreferenced).
  const Texture& Get(const engine::TextureDesc& desc) const;
  // The count never goes below 0; the texture stays loaded.
  void RemoveRef(const engine::TextureDesc& desc);
  // Registers a texture made elsewhere, holding one reference.
  void AddCustom(const engine::TextureDesc& desc, const Texture& texture);

  // Once per frame: counts the elapsed time for every unreferenced texture and
  // releases those idle for kIdleMicroseconds or more.
  void Update(std::int64_t elapsedMicroseconds);
  // Releases every unreferenced texture now.
  void PurgeUnused();

  // Per texture outside "ui/": name, kilobytes, scaleDownAllowed, redGreen,
  // compressionAllowed; then kilobytes per folder in name order.
  void PrintStats() const;
  std::int64_t GetTotalSize() const;
  // The references held on the description; 0 when the manager does not hold it.
  int GetRefCount(const engine::TextureDesc& desc) const;

 private:
  struct Entry {
    Texture texture;
    int refCount = 0;
    std::int64_t idleMicroseconds = 0;
  };

  using Map = std::unordered_map<engine::TextureDesc, Entry, engine::TextureDescHash, engine::TextureDescEqual>;

  Entry& Find(const engine::TextureDesc& desc);
  const Entry& Find(const engine::TextureDesc& desc) const;
  // The entry of one of the two descriptions looked up last that equals desc, or
  // null: a tree of components takes one reference on the same frame image for
  // each component, and an image view looks its image up right after, so most
  // lookups compare one description instead of hashing one.
  Entry* FindRecent(const engine::TextureDesc& desc) const;
  void Remember(Map::value_type& entry);

  const FileSystem* m_fileSystem = nullptr;
  Loader m_loader = tex_util::Load;
  Map m_textures;
  // Entries of m_textures (nodes stay put until erased); emptied by every erase.
  std::array<Map::value_type*, 2> m_recent{};
};
