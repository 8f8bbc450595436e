#pragma once
// What a mod says about itself: its description in "mod.lua", the folders and
// files its "filesystem.lua" hides from the resource tree, tag lists, and the label
// under which a mod is listed.
//
// Every key of these files is optional and unknown keys are ignored; lists are read
// from index 1 up to the first missing one. Errors are raised with the key path
// (innermost first) and, for the readers of one file, that file's name. A malformed
// "authors" list is no error: the description is read without authors.

#include "lib/model/io/converter.h"

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class ModRep;

namespace lua {
class Loader;
}

namespace mod_util {

enum ModSeverity : int { NONE = 0, WARNING = 1, CRITICAL = 2 };

struct ModDesc {
  struct Info {
    struct Author {
      std::string name;
      std::string role;
    };

    int minorVersion = 0;
    ModSeverity severityAdd = CRITICAL;
    ModSeverity severityRemove = CRITICAL;
    std::string name;
    std::string description;
    std::vector<std::string> tags;
    std::vector<Author> authors;
    bool visible = true;
  };

  struct Category {
    std::string key;
    std::string name;
  };

  // The mod the description was loaded for; never read from a file.
  std::string modName;
  int modVersion = 0;
  Info info;
  std::vector<Category> categories;
  std::unordered_map<std::string, std::vector<std::pair<std::string, std::string>>> options;
};

struct ModTagList {
  struct Category {
    std::string name;
    std::vector<std::string> tags;
  };

  std::vector<Category> categories;
};

// The description of the mod (name, version), read through the given loader, its
// texts translated. For a negative version no file is read: only modName and
// modVersion are set. With loadStrings the mod's translations are loaded first.
ModDesc LoadModDesc(const ModRep& modRep, const std::string& name, int version, lua::Loader& loader, bool loadStrings);
// The same through a loader of its own over the single mod, in the given language.
ModDesc LoadModDesc(const ModRep& modRep, const std::string& name, int version, const std::string& language);

// The description in the file, read without a mod repository.
ModDesc ReadModDesc(const std::string& fileName);

// The tag list in the file, read through the loader; nothing is translated.
ModTagList ReadModTagList(const lua::Loader& loader, const std::string& fileName);

// Appends what each mod's "filesystem.lua" hides, mod by mod, to the two lists
// (duplicates stay). A mod without the file adds nothing.
void CollectHiddenFiles(const ModRep& modRep, const std::vector<std::pair<std::string, int>>& mods,
                        std::vector<std::string>& hiddenDirs, std::vector<std::string>& hiddenFiles);

// The text under which a mod is listed.
std::string GetModLabel(const ModDesc& desc);

}  // namespace mod_util

inline constexpr EnumNames<mod_util::ModSeverity, 3> kModSeverityNames = {
    "invalid severity: ", {{mod_util::NONE, "NONE"}, {mod_util::WARNING, "WARNING"}, {mod_util::CRITICAL, "CRITICAL"}}};

template <>
struct Converter<mod_util::ModSeverity> : EnumConverter<mod_util::ModSeverity, kModSeverityNames> {};
