/*
 * Creates folders below a root and replaces files by renaming. A folder is checked first by its
 * written path and then by where its links really lead. Each file replacement goes through the
 * callback form of ReplaceFile, which fills a temporary file beside the target and renames it, so
 * until the rename the target's name keeps its old content. Refusals come back as false with a
 * text in reason, which is written without a null test.
 */
#include "lib/util/io/confined_write.h"

#include "lib/util/io/file_transaction.h"
#include "lib/util/io/fileio.h"
#include "lib/util/utf8_util.h"

#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>

#include <cerrno>
#include <cstring>

namespace fs = boost::filesystem;

namespace io {
namespace {

// Whether the path, resolved through every link, lies in the folder (a real path).
bool ResolvesInside(const fs::path& folder, const fs::path& path) {
  boost::system::error_code error;
  const fs::path real = fs::canonical(path, error);
  if (error) return false;
  auto f = folder.begin(), p = real.begin();
  // Compared component by component, so "/data/mods2" does not pass for a path in "/data/mods" as
  // it would by characters.
  for (; f != folder.end(); ++f, ++p) {
    if (p == real.end() || *f != *p) return false;
  }
  return true;
}

bool Refuse(std::string* reason, const std::string& why) {
  *reason = why;
  return false;
}

// what, with the system's reason when there is one.
std::string WithReason(const std::string& what, int error) {
  return error != 0 ? what + ": " + std::strerror(error) : what;
}

}  // namespace

bool NamesPathInside(const std::string& folder, const std::string& path) {
  const fs::path base = fs::path(folder).lexically_normal();
  const fs::path full = fs::path(path).lexically_normal();
  auto b = base.begin(), f = full.begin();
  // A trailing slash can leave a last component that is empty or ".", and the folder "." has only
  // that one; both end the comparison. A ".." in the rest climbs out: "../.." against the folder
  // ".." matches once, then fails on the second.
  for (; b != base.end() && !b->empty() && b->string() != "."; ++b, ++f) {
    if (f == full.end() || *b != *f) return false;
  }
  for (; f != full.end(); ++f) {
    if (f->string() == "..") return false;
  }
  return true;
}

bool CreateFoldersInside(const std::string& root, const std::string& rootName, const std::string& folder,
                         std::string* reason) {
  const fs::path wanted = folder.empty() ? fs::path(".") : fs::path(folder);
  const std::string outside = " lies outside " + rootName;
  if (!NamesPathInside(fs::absolute(root).string(), fs::absolute(wanted).string())) {
    return Refuse(reason, "the folder " + folder + outside);
  }
  boost::system::error_code error;
  if (!root.empty()) fs::create_directories(root, error);
  const fs::path real = error ? fs::path() : fs::canonical(root.empty() ? fs::path(".") : fs::path(root), error);
  if (error) return Refuse(reason, error.message());
  // What is there already of the folder (a link too) decides where the rest is made.
  fs::path existing = wanted;
  // symlink_status looks at a link itself, so a dangling link counts as present and then fails to
  // resolve, instead of being skipped on the way up.
  while (!fs::exists(fs::symlink_status(existing, error)) && existing.has_parent_path()) {
    existing = existing.parent_path();
  }
  if (!ResolvesInside(real, existing)) return Refuse(reason, "the folder " + existing.string() + outside);
  fs::create_directories(wanted, error);
  if (error) return Refuse(reason, error.message());
  // The first check covered only the part that existed then, so the finished folder is resolved
  // again.
  if (!ResolvesInside(real, wanted)) return Refuse(reason, "the folder " + wanted.string() + outside);
  return true;
}

bool ReplaceFile(const std::string& path, const std::function<bool(std::FILE*)>& write, std::string* reason) {
  try {
    utf8_util::Validate(path);
  } catch (const InvalidUtf8Exception&) {
    return Refuse(reason, "the name is not valid UTF-8");
  }
  // A name of its own, made exclusively and never through a link: nothing that
  // lies beside the file already is written through.
  const std::string temporary = path + "." + fs::unique_path("%%%%%%%%").string() + ".part";
  std::FILE* file = CreateExclusive(temporary);
  if (file == nullptr) return Refuse(reason, WithReason("the file cannot be made", errno));
  bool written = false;
  // Cleared because successful calls can leave an old errno standing, which would be reported as
  // the reason for a failure that sets none.
  errno = 0;
  try {
    written = write(file) && std::fflush(file) == 0 && std::ferror(file) == 0;
  } catch (...) {
    std::fclose(file);
    std::remove(temporary.c_str());
    throw;
  }
  // Saved at once, since fclose may change errno.
  int error = errno;
  const bool closed = std::fclose(file) == 0;
  if (written && !closed) error = errno;
  // The rename replaces whatever is at the name, a link too, and follows none.
  if (written && closed && std::rename(temporary.c_str(), path.c_str()) == 0) return true;
  // The text is built before the temporary file is removed, which may overwrite errno.
  const std::string why = written && closed ? WithReason("the file cannot be renamed into place", errno)
                                            : WithReason("the file cannot be written", error);
  std::remove(temporary.c_str());
  return Refuse(reason, why);
}

bool ReplaceFile(const std::string& path, const void* bytes, std::size_t size, std::string* reason) {
  return ReplaceFile(
      path, [&](std::FILE* file) { return std::fwrite(bytes, 1, size, file) == size; }, reason);
}

bool ReplaceFileByCopy(const std::string& path, const std::string& source, std::string* reason) {
  std::string why;
  const File in = OpenFile(source, "rb", &why);
  if (!in) return Refuse(reason, source + ": " + why);
  SizedReader reader(in.get());
  const bool replaced = ReplaceFile(
      path,
      [&](std::FILE* out) {
        char buffer[65536];
        for (std::size_t count; (count = reader.Read(buffer, sizeof buffer)) > 0;) {
          if (std::fwrite(buffer, 1, count, out) != count) return false;
        }
        // The loop ends on a count of 0 whatever the cause; returning false on a read error keeps
        // a partial copy from replacing the target.
        return reader.Error().empty();
      },
      reason);
  // The reader's error replaces the general text that ReplaceFile left for the failed callback.
  if (!reader.Error().empty()) return Refuse(reason, source + ": " + reader.Error());
  return replaced;
}

}  // namespace io
