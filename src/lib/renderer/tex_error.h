#pragma once
// The error of a texture file whose content the loader cannot use: level files
// of the wrong size or format, faces that differ, an odd HDR image to halve, a
// container that does not fit its description, a format that cannot be measured.
//
// Only the loader raises it, and the loader catches it again: tex_load::LoadFile
// prints "texture load error: <file>: <message>" and loads the fallback image in
// the described target instead, so no caller of tex_util::Load ever sees it.
// Memory that runs out while a texture loads is handled the same way.

#include "lib/core/exception.h"

#include <new>
#include <string>

namespace tex_load {

struct TextureFileException : Exception {};

// Raises TextureFileException with the message and the file name.
[[noreturn]] void FailTextureFile(const std::string& fileName, const std::string& message);

// "<file>: <message>" of the exception.
std::string DescribeTextureFileException(const TextureFileException& e);

// Runs load: the empty string when it returns, else what stopped it, "<file>:
// <message>" of a TextureFileException or "<fileName>: not enough memory".
template <class Load>
std::string FailureOf(const std::string& fileName, Load&& load) {
  try {
    load();
    return std::string();
  } catch (const TextureFileException& e) {
    return DescribeTextureFileException(e);
  } catch (const std::bad_alloc&) {
    return fileName + ": not enough memory";
  }
}

}  // namespace tex_load
