/*
 * Converts the Lua table of effects into a map once and answers lookups from it.
 */
#include "lib/audio/sound_effects.h"

#include "lib/model/io/converter.h"
#include "lib/lua/loader.h"
#include "lib/lua/value.h"

namespace audio {

SoundEffects::SoundEffects(const char* fileName) : SoundEffects(lua::Value(lua::DeserializeFile(fileName))) {}

SoundEffects::SoundEffects(const lua::Value& value)
    : m_effects(Read<std::unordered_map<std::string, std::vector<std::string>>>(value)) {}

const std::vector<std::string>& SoundEffects::Get(const std::string& effect) const {
  // Static because the function returns a reference, which must stay valid after an unknown name
  // was asked for.
  static const std::vector<std::string> s_none;
  auto found = m_effects.find(effect);
  return found != m_effects.end() ? found->second : s_none;
}

}  // namespace audio
