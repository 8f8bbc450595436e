#pragma once
// Quantities as display text in the units the settings select, and the OpenGL
// internal format of a texture from the settings' texture options.
//
// Every function reads the process-wide settings record (GetAppConfig) at each
// call. Numbers use the formatting locale of lang_util (digit grouping); unit
// labels pass through the translation lookup.

#include <cstdint>
#include <string>

namespace GlobalUtil {

// Base units: metres, metres per second, kilowatts, tonnes, kilonewtons.
std::string FormatLength(float metres);
std::string FormatSpeed(float metresPerSecond);
std::string FormatPower(float kilowatts);
std::string FormatWeight(float tonnes);
std::string FormatForce(float kilonewtons);

// The converted speed as a whole number, without a label.
std::string FormatSpeedNumber(float metresPerSecond);

// moneyPrefix + the amount in moneyMode + moneySuffix.
std::string FormatMoney(int64_t amount);
// The same frame with the amount in the other money mode.
std::string FormatMoneyOtherMode(int64_t amount);
// The amount in moneyMode alone.
std::string FormatMoneyNumber(int64_t amount);

// With useTextureCompression: GL_RED, GL_RGB and GL_RGBA become their generic
// compressed formats (other formats are a programming error); without it, any
// format comes back unchanged.
int CompressFormat(unsigned int format);
// With use16bitTextures: GL_RGB becomes GL_RGB5 (other formats are a programming
// error); without it, any format comes back unchanged.
int DowngradeFormat(unsigned int format);

}  // namespace GlobalUtil
