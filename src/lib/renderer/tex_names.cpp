/*
 * Turns a texture name into the path of a file on disk and finds the numbered files that belong to
 * it. A name goes through Resolve2, which picks the working directory, the mod file system or a
 * plain folder prefix; ResolveTexture then tests the result and gives the fallback path when it
 * cannot be used, without testing that the fallback exists. The helpers for numbered files take a
 * base and extension that are already resolved and probe the disk one name at a time. No result is
 * kept here between calls.
 */
#include "lib/renderer/tex_names.h"

#include "game/globalsettings.h"
#include "lib/core/assert.h"
#include "lib/renderer/tex_load.h"
#include "lib/util/filesystem.h"

#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <iostream>

namespace tex_load {

namespace {

void ReportFallback(const std::string& reason) {
  if (GetAppConfig().debugMode) std::cout << "texture load error: " << reason << "\n";
}

}  // namespace

bool FileExists(const std::string& path) {
  // With an error_code the query reports a failure as status_error instead of throwing, so such a
  // path counts as missing. A directory counts as existing.
  boost::system::error_code error;
  const boost::filesystem::file_status status = boost::filesystem::status(path, error);
  return status.type() != boost::filesystem::status_error && status.type() != boost::filesystem::file_not_found;
}

std::string Resolve2(const FileSystem* fs, const std::string& folder, const std::string& fileName, bool keepMissing) {
  VANDRELLE_ASSERT(!fileName.empty());
  if (fileName[0] == '/') {
    const std::string rest = fileName.substr(1);
    return keepMissing || FileExists(rest) ? rest : std::string();
  }
  // The file system gives the file of the mod that supplies the name, or the
  // name itself when none does.
  const std::string path = fs != nullptr ? fs->Resolve(folder, fileName, nullptr, true) : folder + fileName;
  return keepMissing || FileExists(path) ? path : std::string();
}

std::string ResolveName(const FileSystem* fs, const std::string& fileName, bool keepMissing) {
  return Resolve2(fs, GetTexturePath(), fileName, keepMissing);
}

std::string FallbackName(const std::string& folder) { return folder + "default_normal_map.tga"; }

std::string ResolveTexture(const FileSystem* fs, const std::string& folder, const std::string& fileName) {
  if (fileName.empty()) {
    ReportFallback("file name empty");
    return FallbackName(folder);
  }
  // Missing files are kept at this step so that the messages below can name the path that was
  // tried.
  const std::string resolved = Resolve2(fs, folder, fileName, true);
  std::string base, ext;
  if (!SplitExtension(resolved, &base, &ext)) {
    ReportFallback("file name without extension: " + resolved);
  } else if (ext != ".tga" && ext != ".hdr") {
    ReportFallback("file with unknown extension: " + resolved);
  } else if (!FileExists(resolved)) {
    ReportFallback("file not found: " + resolved);
  } else {
    return resolved;
  }
  return FallbackName(folder);
}

bool ResolveWithSuffix(const FileSystem* fs, const std::string& fileName, const std::string& suffix,
                       std::string* resolved, std::string* base, std::string* ext) {
  std::string nameBase;
  if (!SplitExtension(fileName, &nameBase, ext)) return false;
  *resolved = ResolveName(fs, nameBase + suffix + *ext, true);
  std::string resolvedBase, resolvedExt;
  // The length test keeps the subtraction below from wrapping. For "sky.tga" and "_0", a resolved
  // "tex/sky_0.tga" has the base "tex/sky_0", and cutting 2 characters leaves "tex/sky".
  if (!SplitExtension(*resolved, &resolvedBase, &resolvedExt) || resolvedBase.size() < suffix.size()) return false;
  *base = resolvedBase.substr(0, resolvedBase.size() - suffix.size());
  *ext = resolvedExt;
  return true;
}

std::vector<std::string> ListNumberedFiles(const std::string& base, const std::string& ext) {
  std::vector<std::string> names;
  for (int i = 0;; ++i) {
    std::string name = base + "_" + std::to_string(i) + ext;
    // The first gap ends the list, so without a "_0" file it is empty even if "_1" exists.
    if (!FileExists(name)) break;
    names.push_back(std::move(name));
  }
  return names;
}

std::string MipmapFileName(const std::string& base, const std::string& ext, int level) {
  return base + "_mm_" + std::to_string(level) + ext;
}

int CountMipmapFiles(const std::string& base, const std::string& ext) {
  int count = 0;
  while (FileExists(MipmapFileName(base, ext, count + 1))) ++count;
  return count;
}

int MipLevelCount(int width, int height) {
  int levels = 1;
  // The larger side decides: 5 by 3 runs through 5, 2, 1 and gives 3 levels. A size of 0 gives 1.
  for (int size = std::max(width, height); size > 1; size >>= 1) ++levels;
  return levels;
}

bool SplitExtension(const std::string& name, std::string* base, std::string* ext) {
  const std::size_t pos = name.rfind('.');
  if (pos == std::string::npos) return false;
  *base = name.substr(0, pos);
  *ext = name.substr(pos);
  return true;
}

}  // namespace tex_load
