#pragma once
// Writing files into a folder of the tool's own (the texture cache, the
// screenshots, the texture folder that a save copies textures into) that may hold
// links planted by mod content: nothing is made or written outside the folder
// through a link, and no file is written through one.
//
// CreateFoldersInside makes the folders on the way to a file and refuses a way
// that leads out of the root folder, lexically ("..") or through a link, before
// anything is made there; ReplaceFile writes a file into a temporary of its own
// beside it, made exclusively and never through a link, and renames it over the
// name, which replaces whatever lies there (a link too) instead of writing into
// it; ReplaceFileByCopy does so with the bytes of another file. They report
// failures as a reason (the system's where it has one), never by throwing; paths
// are relative to the working directory, "/" as separator.
//
// ReplaceFile is for one file that the tool can make again (a cache entry, a
// screenshot): a kill leaves at the name the old file or the whole new one, but
// nothing is flushed to disk, so a machine stop may lose the new content. Files
// the user cannot make again, or several that must change together (a model's
// save), go through io::FileTransaction (file_transaction.h), which flushes
// every file and keeps a journal to finish or undo the change.

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>

namespace io {

// Whether path names a place inside folder by its text alone: after removing
// "." parts and resolving each ".." against the name before it, path starts with
// folder's parts and no ".." is left. Links are not looked at.
bool NamesPathInside(const std::string& folder, const std::string& path);

// Makes root (as it is named, links included) and folder, a folder inside it
// (root itself, or below it by name once both are taken from the working
// directory), with every missing level. What exists of folder already must
// resolve inside root through every link, and so must folder once made. False
// with the reason otherwise: "the folder <part> lies outside <rootName>" for the
// first part that leads out, or the system's reason.
bool CreateFoldersInside(const std::string& root, const std::string& rootName, const std::string& folder,
                         std::string* reason);

// Writes the file at path: write fills a new temporary "<path>.<random>.part"
// (io::CreateExclusive) and returns whether it wrote everything; the temporary
// is then closed and renamed over path. False with the reason, and no temporary
// left, when the name is not valid UTF-8, the temporary cannot be made, a write
// or the close fails ("the file cannot be written: No space left on device") or
// the rename does; what lay at path is then unchanged. An exception from write
// passes after the temporary is removed.
bool ReplaceFile(const std::string& path, const std::function<bool(std::FILE*)>& write, std::string* reason);
// The same with the file's bytes.
bool ReplaceFile(const std::string& path, const void* bytes, std::size_t size, std::string* reason);
// The same with the bytes of the file source, read through OpenFile and a
// SizedReader. A source that does not open or read gives "<source>: <reason>".
bool ReplaceFileByCopy(const std::string& path, const std::string& source, std::string* reason);

}  // namespace io
