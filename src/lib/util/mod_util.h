#pragma once
// Mod ids: the name under which a mod's strings and translations are registered.

#include <string>
#include <utility>

namespace mod_util {

// name for a negative version, else name + "_" + the decimal version.
std::string GetModId(const std::string& name, int version);
std::string GetModId(const std::pair<std::string, int>& mod);

}  // namespace mod_util
