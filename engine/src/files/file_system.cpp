// The package map and the reader chain; also the content folder and the user's data folder.
#include "files/file_system.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>


#include "base/assertion.h"
#include "files/base_paths.h"
#include "files/config_manager.h"
#include "files/local_reader.h"
#include "base/log_system.h"
#include "script/lua_script_2.h"
#include "files/qxp_reader.h"
#include "files/zip_reader.h"
#include "platform/posix/paths.h"

namespace QX {

// The lock is recursive: addReader and registerFile take it again while it is held here. The order
// of the readers is their priority, so a file in an earlier one hides the same name in a later
// one.
FileSystem::FileSystem(Chain chain) {
    ScopedLock lock(mLock);
    forgetAnswers();
    if (chain == Chain::Standard) {
        addReader(std::make_unique<QXPReader>());
        addReader(std::make_unique<ZipReader>());
        addReader(std::make_unique<LocalReader>());
    }
    registerFile("config", "/config.lua", "default");
    registerFile("filelist.lua", "/filelist.lua", "default");
}

FileSystem::~FileSystem() {
    ScopedLock lock(mLock);
    mReaders.clear();
}

void FileSystem::addReader(std::unique_ptr<FileReader> reader) {
    ScopedLock lock(mLock);
    if (!reader) return;
    mReaders.push_back(std::move(reader));
    // A remembered place was found with the old chain.
    forgetAnswers();
}

namespace {

const std::string& defaultPackage() {
    static const std::string kDefault = "default";
    return kDefault;
}

}  // namespace

// Turns a package name into a small index, so that cached answers compare integers instead of
// strings. After a reset "default" is 0; asking for "en" and then "ui" gives 1 and 2.
int32_t FileSystem::askedPackage(const std::string& package) {
    for (size_t i = 0; i < mAskedPackages.size(); ++i) {
        if (mAskedPackages[i] == package) return static_cast<int32_t>(i);
    }
    mAskedPackages.push_back(package);
    return static_cast<int32_t>(mAskedPackages.size() - 1);
}

// The three are emptied together: answers hold indices into mAskedPackages, and an old index could
// otherwise come to mean another package. The list restarts with "default" because openFile(name)
// passes index 0 without a look-up.
void FileSystem::forgetAnswers() {
    mResolved.clear();
    mMoreResolved.clear();
    mAskedPackages.assign(1, defaultPackage());
}

// The caller holds mLock. A miss is kept too, as an answer with a null file name, so asking again
// skips the package map. The reference lasts only until another answer is added or all are
// forgotten.
FileSystem::Resolved& FileSystem::resolve(int32_t asked, const std::string& package, const std::string& name) {
    // The common case, a name asked again in the package it was first asked in: one probe.
    if (Resolved* known = mResolved.find(name); known && known->asked == asked) return *known;
    // A new name gets an entry whose asked is -1, which marks it as free to take this answer.
    Resolved& first = mResolved[name];
    // Most names are asked in one package only: that answer is held in the table's own entry.
    if (first.asked == asked) return first;
    std::vector<Resolved>* more = nullptr;
    if (first.asked >= 0) {
        // The main entry already belongs to another package. If "logo" was first asked in
        // "default", its answer for "en" goes into this side list.
        more = &mMoreResolved[name];
        for (Resolved& answer : *more) {
            if (answer.asked == asked) return answer;
        }
    }
    // Look-ups use find: asking for a name never creates a package or an entry.
    auto findIn = [&](const std::string& p) -> Resolved {
        auto pkg = mPackages.find(p);
        if (pkg == mPackages.end()) return {};
        auto entry = pkg->second.find(name);
        if (entry == pkg->second.end()) return {};
        Resolved found;
        // Pointers into map nodes stay valid when other entries are added. registerFile, which can
        // change the text behind them, drops all answers.
        found.fileName = &entry->second;
        found.package = &pkg->first;
        return found;
    };
    Resolved found = findIn(package);
    // When "en" lacks "logo" but "default" has it, the package field names "default" while asked
    // remains the index of "en", so the next request for "en" hits this answer.
    if (!found.fileName) found = findIn(defaultPackage());
    found.asked = asked;
    if (!more) {
        first = found;
        return first;
    }
    return more->emplace_back(found);
}

std::unique_ptr<File> FileSystem::openFile(const std::string& name) {
    ScopedLock lock(mLock);
    return openResolved(name, resolve(0, defaultPackage(), name));
}

std::unique_ptr<File> FileSystem::openFile(const std::string& name, const std::string& package) {
    static const std::string kLocalization = "localization";
    ScopedLock lock(mLock);
    // The alias is replaced before resolving, so answers are kept under the real language. After a
    // change from "en" to "de" the index differs and no answer for "en" is reused.
    const std::string& asked = package == kLocalization ? ConfigManager::instance().currentLanguage : package;
    return openResolved(name, resolve(askedPackage(asked), asked, name));
}

// Takes the cached answer by reference, so a reader and place found here serve the next open of
// the same name. A name the map does not know returns null without a log line.
std::unique_ptr<File> FileSystem::openResolved(const std::string& name, Resolved& found) {
    if (!found.fileName) return nullptr;
    if (found.reader >= 0) {
        if (std::unique_ptr<File> file = mReaders[static_cast<size_t>(found.reader)]->openPlace(found.place)) {
            return file;
        }
        // The remembered place did not open, so it is dropped and the whole chain is searched
        // again.
        found.reader = -1;
    }

    bool fixedSoFar = true;  // every reader before this one is fixed
    for (size_t i = 0; i < mReaders.size(); ++i) {
        FileReader& reader = *mReaders[i];
        fixedSoFar = fixedSoFar && reader.fixedContents();
        // From the first non-fixed reader on, files are opened by name and never remembered. In a
        // chain of fixed, loose, fixed, a file from the third is searched for each time, because
        // the second could gain it later.
        if (!fixedSoFar) {
            if (std::unique_ptr<File> file = reader.open(*found.fileName)) return file;
            continue;
        }
        const int64_t place = reader.findPlace(*found.fileName);
        // Zero is a valid place; only a negative one means the reader lacks the file.
        if (place < 0) continue;
        if (std::unique_ptr<File> file = reader.openPlace(place)) {
            // Remembered only after a successful open; a place that fails to open lets the next
            // reader try.
            found.reader = static_cast<int32_t>(i);
            found.place = place;
            return file;
        }
    }
    // Reached when the map knows the name but no reader could open its file. The package logged is
    // the one that held the name, which may be "default" instead of the one asked.
    log("WARNING: Failed to find '%s' in package '%s'. Content directory: %s", name.c_str(), found.package->c_str(),
        contentFolder().c_str());
    return nullptr;
}

// Asks the package map alone; a registered name may still have no file that a reader can open.
bool FileSystem::hasFile(const std::string& package, const std::string& name) {
    ScopedLock lock(mLock);
    auto pkg = mPackages.find(package);
    return pkg != mPackages.end() && pkg->second.count(name) != 0;
}

std::string FileSystem::fileName(const std::string& package, const std::string& name) {
    ScopedLock lock(mLock);
    auto pkg = mPackages.find(package);
    if (pkg == mPackages.end()) return std::string();
    auto entry = pkg->second.find(name);
    return entry == pkg->second.end() ? std::string() : entry->second;
}

void FileSystem::registerFile(const std::string& name, const std::string& fileName, const std::string& package) {
    ScopedLock lock(mLock);
    // Creates the package when it is new and overwrites an earlier file name, so the last
    // registration wins.
    mPackages[package][name] = fileName;
    // Any answer may change: a name may now be found in its own package instead of "default".
    forgetAnswers();
}

void FileSystem::loadFileLists() {
    ScopedLock lock(mLock);
    const std::vector<std::string>* directories = ConfigManager::instance().getCurrentDirectories();
    if (!directories) return;
    // Directories load in their configured order, so a later one overrides an earlier one for the
    // same package and name.
    for (const std::string& directory : *directories) loadFileList(directory);
}

void FileSystem::loadFileList(const std::string& directory) {
    ScopedLock lock(mLock);
    LuaScript script;
    if (!script.loadScript("filelist.lua", "default")) QX_FAIL("Failed to load filelist.lua");
    if (!script.openTable("directories") || !script.openTable(directory)) QX_FAIL("");
    // The names are collected first, so that this script is closed before loadPackageList runs a
    // script for each list.
    std::vector<std::string> lists;
    script.forEachEntry([&] {
        if (!script.enterTable()) QX_FAIL("");
        std::string list;
        if (!script.readStringAt(1, list)) QX_FAIL("");
        lists.push_back(list);
        script.closeTable();
        return true;
    });
    script.closeTable();
    script.closeTable();
    script.close();
    for (const std::string& list : lists) {
        // A list is registered under its own file name, since loadPackageList asks for it in
        // "default" by that name and would not find it otherwise.
        registerFile(list, list, "default");
        loadPackageList(list);
    }
}

void FileSystem::loadPackageList(const std::string& fileName) {
    ScopedLock lock(mLock);
    LuaScript script;
    // A list that does not load is skipped, whereas a loaded one without its name, table or entry
    // fields fails the assertion.
    if (!script.loadScript(fileName, "default")) return;
    std::string package;
    if (!script.readString("name", package)) QX_FAIL("");
    if (!script.openTable("filelist")) QX_FAIL("");
    script.forEachEntry([&] {
        if (!script.enterTable()) QX_FAIL("");
        std::string name, file;
        if (!script.readString("name", name) || !script.readString("filename", file)) QX_FAIL("");
        registerFile(name, file, package);
        script.closeTable();
        return true;
    });
    script.closeTable();
}

namespace {

// A folder level: made when missing; fine when it is already a folder.
using Platform::makeFolder;

std::string dataHome() {
    // The XDG rules: a relative XDG_DATA_HOME is ignored.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return xdg;
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') return std::string();
    // Without a usable XDG_DATA_HOME the folder is ".local/share" under an absolute HOME. The
    // outer level is made before the inner one, and an empty string reports failure.
    const std::string local = std::string(home) + "/.local";
    const std::string share = local + "/share";
    if (!makeFolder(local, 0700) || !makeFolder(share, 0700)) return std::string();
    return share;
}

}  // namespace

// Each level is made before the next is appended, and the first failure gives an empty string. The
// result ends in a slash, so a file name can be appended directly.
std::string buildUserDataPath(const std::string& gameFolder) {
    std::string path = dataHome();
    if (path.empty()) return path;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    // A data folder taken from XDG_DATA_HOME may not exist yet; it is made for the owner only,
    // while the levels below it get 0755.
    if (!makeFolder(path, 0700)) return std::string();
    path += "/CrenvikEntertainment/";
    if (!makeFolder(path, 0755)) return std::string();
    path += "Tovarne/";
    if (!makeFolder(path, 0755)) return std::string();
    path += gameFolder + "/";
    if (!makeFolder(path, 0755)) return std::string();
    return path;
}

}  // namespace QX
