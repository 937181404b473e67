// Whole-file access to the program's own files in the user's folder (profiles, options, saved games).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace QX {

// Through a temporary file in the same folder that is synced and renamed over the path: a crash or a
// full disk leaves the old file whole. False when any step failed.
bool writeFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes);

// The file's bytes; nothing when it is missing, unreadable or larger than maxSize.
std::optional<std::vector<uint8_t>> readWholeFile(const std::string& path, uint64_t maxSize);

// True when the file is gone afterwards (also when it never was).
bool deleteFile(const std::string& path);

// Whether anything exists at the path.
bool pathExists(const std::string& path);

// The names of the regular files in a folder, sorted; empty when it cannot be read.
std::vector<std::string> listFiles(const std::string& folder);

// Moves a file into keptFolder (made when missing) under its name, the tag and the UTC time, never
// over another file; the new path, or empty when it could not be moved.
std::string moveAside(const std::string& path, const std::string& keptFolder, const std::string& tag);

}  // namespace QX
