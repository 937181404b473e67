// Logical file names: the package map (package -> logical name -> file name) and the reader chain
// (pack, zip, loose files) that opens them.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "file.h"
#include "scoped_lock.h"
#include "singleton.h"

namespace QX {

class FileSystem : public Singleton<FileSystem> {
public:
    // Builds the reader chain over the content folder and registers "config" and "filelist.lua".
    FileSystem();
    ~FileSystem() override;

    void addReader(FileReader* reader);  // owned from then on, appended to the chain
    // A new open file owned by the caller, or null. "localization" stands for the current language;
    // a name missing from its package is looked up in "default".
    File* openFile(const std::string& name, const std::string& package = "default");
    bool hasFile(const std::string& package, const std::string& name);
    void registerFile(const std::string& name, const std::string& fileName, const std::string& package = "default");
    void loadFileLists();
    void loadFileList(const std::string& directory);
    void loadPackageList(const std::string& fileName);

private:
    RecursiveMutex mLock;
    std::vector<FileReader*> mReaders;
    std::map<std::string, std::map<std::string, std::string>> mPackages;
};

// The user's data folder: the XDG data folder, then "/CrenvikEntertainment/", "Tovarne/", the game
// folder and "/", each level created when missing. Returns the path (empty when it cannot be made).
std::string buildUserDataPath(const std::string& gameFolder);

}  // namespace QX
