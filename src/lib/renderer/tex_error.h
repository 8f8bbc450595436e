#pragma once
// The error of a texture file whose content the loader cannot use: level files
// of the wrong size or format, faces that differ, an odd HDR image to halve, a
// container that does not fit its description, a format that cannot be measured.
//
// Only the loader raises it, and the loader catches it again: tex_load::LoadFile
// prints "texture load error: <file>: <message>" and loads the fallback image in
// the described target instead, so no caller of tex_util::Load ever sees it.
// Every other failure while a texture loads is handled the same way: a name the
// file system refuses, memory that runs out, any other error of the libraries.

#include "lib/core/exception.h"

#include <exception>
#include <new>
#include <string>

namespace tex_load {

struct TextureFileException : Exception {};

// Raises TextureFileException with the message and the file name.
[[noreturn]] void FailTextureFile(const std::string& fileName, const std::string& message);

// "<file>: <message>" of the error: its own file name tag, else fileName; its
// message tag, else what().
std::string DescribeTextureFailure(const Exception& e, const std::string& fileName);

// Runs load: the empty string when it returns, else what stopped it, "<file>:
// <reason>": the description of an Exception, "not enough memory" for memory that
// ran out, what() of any other standard exception.
template <class Load>
std::string FailureOf(const std::string& fileName, Load&& load) {
  try {
    load();
    return std::string();
  } catch (const std::bad_alloc&) {
    return fileName + ": not enough memory";
  } catch (const Exception& e) {
    return DescribeTextureFailure(e, fileName);
  } catch (const std::exception& e) {
    return fileName + ": " + e.what();
  }
}

}  // namespace tex_load
