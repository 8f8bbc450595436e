#pragma once
// The UI sound effects: effect names and the sound files each stands for, as the
// game's data file "res/config/sound_effects.lua" gives them. Its data() returns
//     { click = { "click.wav", "click_2.wav" }, ... }
// every key an effect name, every value an array of file names relative to the
// buffer cache's root ("res/audio/effects/"). The order of the files is kept; an
// empty array makes the effect silent. The table is filled once and then only read.

#include <string>
#include <unordered_map>
#include <vector>

namespace lua {
class Value;
}

namespace audio {

class SoundEffects {
 public:
  // Reads the data file in a fresh interpreter without mods or game scripts. A
  // missing file or a Lua error raises lua::LuaException; a value of the wrong type
  // raises ConversionException ("Wrong data type (table expected)" or
  // "Wrong data type (string expected)").
  explicit SoundEffects(const char* fileName);
  // The same from the data file's result.
  explicit SoundEffects(const lua::Value& value);

  // The files of the effect; a shared empty list for a name the table lacks.
  const std::vector<std::string>& Get(const std::string& effect) const;

 private:
  std::unordered_map<std::string, std::vector<std::string>> m_effects;
};

}  // namespace audio
