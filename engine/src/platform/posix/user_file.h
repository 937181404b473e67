// The program's own files in the user's folder: written whole through a temporary file and a rename,
// read whole with a size limit, and deleted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace QX::Platform {

// Writes the bytes to a new temporary file beside the path, syncs it, renames it over the path and
// syncs the folder, so the path holds either its old contents or all of the new ones. False on any
// failure; the temporary file is then removed and the old file is left as it was.
bool writeFileAtomically(const std::string& path, const uint8_t* bytes, size_t count);

// A test seam: called with the temporary file's path once it is written and synced, just before the
// rename; returning false fails the write as a failed rename would. An empty function clears it.
void setBeforeRenameHook(std::function<bool(const std::string& temporaryPath)> hook);

// The whole of a regular file, or nothing when it is missing, is not a regular file, cannot be read,
// or is longer than maxSize bytes.
std::optional<std::vector<uint8_t>> readWholeFile(const std::string& path, uint64_t maxSize);

// Removes a file; true when it is gone (also when it was not there).
bool deleteFile(const std::string& path);

// Whether anything exists at the path.
bool pathExists(const std::string& path);

// The names of the regular files in a folder, sorted; empty when it cannot be read.
std::vector<std::string> listFiles(const std::string& folder);

// Moves a file into keptFolder (made when missing) as its own name, ".", the tag and the UTC time
// ("savegame0.sav.damaged-20261227-215500"), with "-2", "-3"... when that is taken, never over another
// file. The new path, or empty when the file could not be moved.
std::string moveAside(const std::string& path, const std::string& keptFolder, const std::string& tag);

}  // namespace QX::Platform
