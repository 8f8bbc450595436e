#pragma once
// Which files a texture name stands for.
//
// A name is relative to a folder (the texture folder), unless it begins with "/":
// then the rest is relative to the working directory. With a file system the name
// resolves through the active mods (FileSystem::Resolve); without one it is the
// folder + name. A file exists when its status is neither an error nor "not found".
// Extensions are compared exactly (".tga", not ".TGA").

#include <string>
#include <vector>

class FileSystem;

namespace tex_load {

bool FileExists(const std::string& path);

// The path of fileName (not empty: an assertion). Without keepMissing a file that
// does not exist gives the empty string.
std::string Resolve2(const FileSystem* fs, const std::string& folder, const std::string& fileName, bool keepMissing);

// Resolve2 against the texture folder.
std::string ResolveName(const FileSystem* fs, const std::string& fileName, bool keepMissing);

// folder + "default_normal_map.tga": what a texture that cannot be loaded shows.
std::string FallbackName(const std::string& folder);

// The image file of a 2D texture or a cube face: the resolved name when it exists
// and ends in ".tga" or ".hdr", the fallback otherwise (an empty name, no "." in
// the resolved name, another extension, a missing file). Only while the setting
// debugMode is on, each fallback prints "texture load error: " with its reason.
std::string ResolveTexture(const FileSystem* fs, const std::string& folder, const std::string& fileName);

// fileName resolved with suffix inserted before its extension, split into
// base (the resolved name without suffix and extension) and ext (with its dot).
// False when fileName or the resolved name has no extension, or the resolved name
// is too short to hold the suffix.
bool ResolveWithSuffix(const FileSystem* fs, const std::string& fileName, const std::string& suffix,
                       std::string* resolved, std::string* base, std::string* ext);

// base + "_0" + ext, base + "_1" + ext, ... while the files exist.
std::vector<std::string> ListNumberedFiles(const std::string& base, const std::string& ext);

// How many of base + "_mm_1" + ext, "_mm_2", ... exist, up to the first gap.
int CountMipmapFiles(const std::string& base, const std::string& ext);

// base + "_mm_" + level + ext.
std::string MipmapFileName(const std::string& base, const std::string& ext, int level);

// 1 + the number of halvings of max(width, height) down to 1.
int MipLevelCount(int width, int height);

// (name up to its last ".", the extension from the "."), or false without a ".".
bool SplitExtension(const std::string& name, std::string* base, std::string* ext);

}  // namespace tex_load
