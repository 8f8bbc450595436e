/*
 * Builds a mod's id from its name and version: ("foo", 2) gives "foo_2".
 */
#include "lib/util/mod_util.h"

namespace mod_util {

std::string GetModId(const std::string& name, int version) {
  return version < 0 ? name : name + "_" + std::to_string(version);
}

std::string GetModId(const std::pair<std::string, int>& mod) { return GetModId(mod.first, mod.second); }

}  // namespace mod_util
