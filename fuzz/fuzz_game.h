#pragma once
// What the data-file fuzz targets share: a copy of the sample game folder (with the
// files the build generates) in a fresh temporary folder that is the working
// directory while the fuzzer runs and is removed when it exits; dialogs answered
// at once; and a script clock on which ten seconds pass in a thousand looks at it
// (some ten million Lua instructions or pattern-matching steps, a thousand calls
// of library functions), so that an endless script or pattern costs a moment, not
// ten seconds.

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// Makes the copy and enters it; later calls do nothing.
void EnterGameCopy();

// Writes the bytes to the file path below the copy, creating its folders.
void WriteFile(const std::string& path, const std::uint8_t* data, std::size_t size);

}  // namespace fuzz
