// Reads arbitrary bytes as one of the files a mod or the user brings, chosen by
// VANDRELLE_FUZZ_MOD_FILE: its "mod.lua" (0), its "strings.lua", read with a
// "mod.lua" that translates (1), its "filesystem.lua" (2), or the settings file
// (3). The readers' own errors are Exceptions; anything else escaping is a finding.

#include "fuzz_game.h"
#include "game/globalsettings.h"
#include "game/mod_util.h"
#include "lib/core/exception.h"
#include "lib/util/modrep.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {
const char kModDir[] = "mods/fuzz_1/";
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::EnterGameCopy();
  const std::string modFile = "function data() return { info = { name = _('Fuzz'), description = _('Text') } } end";
  fuzz::WriteFile(std::string(kModDir) + "mod.lua", reinterpret_cast<const std::uint8_t*>(modFile.data()),
                  modFile.size());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const ModRep modRep("userdata/staging_area/");
  static const char* const kFiles[] = {"mod.lua", "strings.lua", "filesystem.lua", "settings.lua"};
  const int kind = VANDRELLE_FUZZ_MOD_FILE;
  const std::string file = kind == 3 ? std::string(kFiles[kind]) : std::string(kModDir) + kFiles[kind];
  fuzz::WriteFile(file, data, size);
  try {
    if (kind == 0 || kind == 1) {
      mod_util::LoadModDesc(modRep, "fuzz", 1, "en");
    } else if (kind == 2) {
      std::vector<std::string> dirs;
      std::vector<std::string> files;
      mod_util::CollectHiddenFiles(modRep, {{"fuzz", 1}}, dirs, files);
    } else {
      AppConfig config;
      LoadAppConfig(config, file.c_str());
    }
  } catch (const Exception&) {
  }
  return 0;
}
