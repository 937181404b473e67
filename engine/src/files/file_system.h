// Logical file names: the package map (package -> logical name -> file name) and the reader chain
// (pack, zip, loose files) that opens them.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/scoped_lock.h"
#include "base/singleton.h"
#include "files/file.h"
#include "files/name_table.h"

namespace QX {

class FileSystem : public Singleton<FileSystem> {
public:
    enum class Chain {
        Standard,  // pack "data.qxp", archive "data.zip", then loose files of the content folder
        Empty,     // no reader until addReader (tools and tests)
    };

    // Builds the reader chain over the content folder and registers "config" and "filelist.lua".
    explicit FileSystem(Chain chain = Chain::Standard);
    ~FileSystem() override;

    void addReader(std::unique_ptr<FileReader> reader);  // appended to the chain; null is ignored
    // A new open file, or null. "localization" stands for the current language;
    // a name missing from its package is looked up in "default".
    std::unique_ptr<File> openFile(const std::string& name, const std::string& package);
    // The same in the package "default".
    std::unique_ptr<File> openFile(const std::string& name);
    // Literal look-up: no alias and no fall-back.
    bool hasFile(const std::string& package, const std::string& name);
    void registerFile(const std::string& name, const std::string& fileName, const std::string& package = "default");
    // The file name a logical name maps to in a package (literal, like hasFile); empty when absent.
    std::string fileName(const std::string& package, const std::string& name);

    // Fill the map from "filelist.lua" and the package lists of the current platform's directories.
    void loadFileLists();
    void loadFileList(const std::string& directory);
    void loadPackageList(const std::string& fileName);

private:
    // Where a logical name led: the file name and the package that held it; null when nowhere. Once a
    // fixed reader has opened the file, with only fixed readers before it, the reader and the place in
    // it too: no reader before it can come to hold the name, and that reader answers the same for good.
    struct Resolved {
        const std::string* fileName = nullptr;
        const std::string* package = nullptr;
        int64_t place = -1;
        int32_t reader = -1;  // index in mReaders; -1 until known
        int32_t asked = -1;   // the package asked, as an index in mAskedPackages; -1 for none yet
    };
    static_assert(sizeof(std::string) + sizeof(Resolved) <= 64, "a name and its answer share a cache line");
    // The package map's answer for a name asked in a package (`asked` its index), worked out once and
    // kept until the map or the reader chain changes.
    Resolved& resolve(int32_t asked, const std::string& package, const std::string& name);
    // The index of a package name among those asked since the answers were last emptied; "default" is
    // always 0.
    int32_t askedPackage(const std::string& package);
    std::unique_ptr<File> openResolved(const std::string& name, Resolved& found);

    RecursiveMutex mLock;
    std::vector<std::unique_ptr<FileReader>> mReaders;
    std::map<std::string, std::map<std::string, std::string>> mPackages;
    // Logical name -> the answer for the first package it was asked in: the name and the answer fill one
    // cache line of the table. The answers for further packages are kept aside. All of it is emptied by
    // every registerFile and addReader.
    void forgetAnswers();
    NameTable<Resolved> mResolved;
    NameTable<std::vector<Resolved>> mMoreResolved;
    std::vector<std::string> mAskedPackages;
};

// The user's data folder: the XDG data folder, then "/CrenvikEntertainment/", "Tovarne/", the game
// folder and "/", each level created when missing. Returns the path, or an empty string when the
// folder cannot be found or made; callers then skip their file work.
std::string buildUserDataPath(const std::string& gameFolder);

}  // namespace QX
