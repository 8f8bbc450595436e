#pragma once
// The file watcher's headless core: which files make up the open model, and
// whether any of them changed on disk since the last look.
//
// Names are resource names as the game resolves them (relative to the game
// folder, before the active mods are searched); a name kept apart by a mod under
// its "_prefix/" folder keeps its "!" + mod folder + "!" marker in front. Each look
// resolves a name through the file system with the active mods, so a mod's copy
// is the file watched.
//
// Times are whole seconds since 1970, -1 when the last read failed. Only a newer
// time counts as a change. A failed read writes "filesystem error: " + the error's
// text to the error stream and counts as one change; while the file stays
// unreadable later looks say nothing, and its first good read counts again. A
// name that does not resolve (a malformed mod marker) reads as such a file.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class Editor;
class FileSystem;
struct ModelInstance;

class FileChangeTracker {
 public:
  // Reads the time of every name; fileSystem is held, not owned.
  FileChangeTracker(const FileSystem* fileSystem, std::vector<std::string> fileNames);

  // True when any watched file has a newer time or became unreadable since the
  // last look. Every name is looked at, also after a first change.
  bool CheckForChanges();

  const std::vector<std::string>& GetFileNames() const { return m_fileNames; }

 private:
  // The time of the file the name stands for; none when the read fails, after
  // writing the error when reportError is set.
  std::optional<std::int64_t> ReadTime(const std::string& fileName, bool reportError) const;

  const FileSystem* m_fileSystem;
  std::vector<std::string> m_fileNames;
  std::vector<std::int64_t> m_lastWriteTimes;
};

// The files of the document's open model as walked from instance (the scene's
// main instance) over every level of detail: the model file, its group, mesh and
// material files, the animation files its groups and meshes refer to, and the
// textures of its materials; ascending and each once. A name beginning with "/"
// counts from the game folder without that slash, one beginning with "?" (or an
// empty one) is not watched. The document must have an open model (assertion).
std::vector<std::string> GetCurrentFileNames2(const Editor* editor, const ModelInstance& instance);
