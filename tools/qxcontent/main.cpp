// qxcontent: checks built content. Every package list named by "filelist.lua" for the configured
// platform, and every file those lists name, must resolve exactly to an entry of the pack. The two lists
// themselves may lie loose beside the pack, as the game finds them. Then every UI table the index
// "ui_windows_lua" names is checked (ui_table_check.h), the view list (view_list_check.h) and the
// settings documents against their key tables (settings_check.h).
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "files/base_paths.h"
#include "files/config_manager.h"
#include "files/file_system.h"
#include "files/local_reader.h"
#include "files/qxp_reader.h"
#include "minigame_settings_check.h"
#include "script/lua_script_2.h"
#include "settings_check.h"
#include "ui_table_check.h"
#include "view_list_check.h"
#include "writers/tool_assertions.h"

namespace {

// Returns the exit code for a wrong command line, so that main can print and leave in one
// statement.
int usage() {
    std::fprintf(stderr, "usage: qxcontent check PACK\n");
    return 2;
}

// Carries the error count through the whole run: the later checks report through error() as well,
// and main looks at the count after each stage.
struct Checker {
    QX::QXPReader* pack = nullptr;  // owned by the file system
    int errors = 0;
    int files = 0;

    // Asks the pack's reader directly instead of the file system, so a loose file on disk cannot
    // hide a missing entry.
    bool inPack(const std::string& fileName) { return pack->open(fileName) != nullptr; }
    // In the pack or loose in the pack's folder.
    bool found(const std::string& fileName) { return inPack(fileName) || loose.open(fileName) != nullptr; }
    QX::LocalReader loose;
    // Reports and counts but does not stop, so one run can show several defects of the same stage.
    void error(const std::string& text) {
        std::fprintf(stderr, "qxcontent: %s\n", text.c_str());
        ++errors;
    }

    // The package-list names of one directory of "filelist.lua".
    std::vector<std::string> listsOf(const std::string& directory) {
        std::vector<std::string> lists;
        QX::LuaScript script;
        if (!script.loadScript("filelist.lua", "default")) {
            error("filelist.lua cannot be loaded");
            // The empty result lets the caller's loop pass over this directory; the error is
            // already counted.
            return lists;
        }
        // The second table is opened inside the first, so the path is directories, then the
        // directory's name, and the order matters.
        if (!script.openTable("directories") || !script.openTable(directory)) {
            error("filelist.lua has no list for directory '" + directory + "'");
            return lists;
        }
        script.forEachEntry([&] {
            std::string name;
            // Remembered because closeTable below must match a table that was really entered;
            // closing after a failed enter would upset the nesting.
            const bool entered = script.enterTable();
            if (!entered || !script.readStringAt(1, name)) {
                error("filelist.lua: an entry of '" + directory + "' is not a one-element table");
            } else {
                lists.push_back(name);
            }
            if (entered) script.closeTable();
            return true;
        });
        return lists;
    }

    // The list itself must be in the pack; unlike "filelist.lua", a loose copy is not enough.
    void checkList(const std::string& list) {
        if (!inPack(list)) {
            error("filelist.lua names a missing file: " + list);
            return;
        }
        // Registered under its own name, as the file system does before loading it.
        QX::FileSystem::instance().registerFile(list, list, "default");
        QX::LuaScript script;
        if (!script.loadScript(list, "default")) {
            error(list + " cannot be loaded");
            return;
        }
        std::string package;
        // A missing package name is counted, but the check goes on, as the entries can still be
        // looked up without it. A missing 'filelist' table leaves nothing to walk and ends the
        // check.
        if (!script.readString("name", package)) error(list + " has no package name");
        if (!script.openTable("filelist")) {
            error(list + " has no table 'filelist'");
            return;
        }
        script.forEachEntry([&] {
            if (!script.enterTable()) {
                error(list + ": an entry is not a table");
            } else {
                std::string name, fileName;
                // Both fields are required, but only 'filename' is looked up in the pack.
                if (!script.readString("name", name) || !script.readString("filename", fileName)) {
                    error(list + ": an entry lacks 'name' or 'filename'");
                } else if (!inPack(fileName)) {
                    error(list + " names a missing file: " + fileName);
                } else {
                    // Counts entries that resolve, not distinct files: one named by two lists
                    // counts twice.
                    ++files;
                }
                script.closeTable();
            }
            return true;
        });
        script.closeTable();
    }
};

}  // namespace

int main(int argc, char** argv) {
    QX::installToolAssertHandler("qxcontent");
    QX::showToolScriptStops("qxcontent");
    if (argc != 3 || std::string(argv[1]) != "check") return usage();
    // Starts with an empty chain; the readers are added below, the pack before the loose files.
    QX::FileSystem fileSystem(QX::FileSystem::Chain::Empty);
    Checker checker;
    // Made absolute first because a bare file name has an empty parent path, which would turn the
    // content folder into "/".
    const std::filesystem::path folder = std::filesystem::absolute(argv[2]).parent_path();
    QX::setContentFolder(folder.string() + "/");
    auto pack = std::make_unique<QX::QXPReader>(argv[2]);
    // The plain pointer is taken before the move, which leaves pack empty. It stays valid while
    // fileSystem keeps the reader, and fileSystem is declared before checker, so it is destroyed
    // after it.
    checker.pack = pack.get();
    fileSystem.addReader(std::move(pack));
    fileSystem.addReader(std::make_unique<QX::LocalReader>());
    // Checked before the first lookup, so an unreadable pack gives one clear message instead of a
    // missing-file error for each entry.
    if (!checker.pack->table()) {
        std::fprintf(stderr, "qxcontent: cannot read pack %s\n", argv[2]);
        return 1;
    }
    if (!checker.found("/config.lua") || !checker.found("/filelist.lua")) {
        std::fprintf(stderr, "qxcontent: neither the pack nor its folder holds /config.lua or /filelist.lua\n");
        return 1;
    }
    QX::ConfigManager config;  // a defect in "config.lua" fails its assertion here
    const std::vector<std::string>* directories = config.getCurrentDirectories();
    // The pointer can be null, in which case no list is checked here.
    if (directories) {
        for (const std::string& directory : *directories) {
            for (const std::string& list : checker.listsOf(directory)) checker.checkList(list);
        }
    }
    // Each stage ends the run if anything was counted, so the later stages build only on content
    // that passed the earlier ones.
    if (checker.errors) {
        std::fprintf(stderr, "qxcontent: %d error(s)\n", checker.errors);
        return 1;
    }
    fileSystem.loadFileLists();  // the engine's own reading must accept the lists as well
    std::printf("qxcontent: %d listed files resolve\n", checker.files);
    UITableCheck ui([&](const std::string& text) { checker.error(text); });
    const bool indexed = ui.checkIndex();
    // The count was zero when this stage began, so errors found here come from the UI tables.
    if (checker.errors) {
        std::fprintf(stderr, "qxcontent: %d error(s)\n", checker.errors);
        return 1;
    }
    // Without an index nothing is printed, and that alone is not an error unless the check
    // reported one.
    if (indexed) std::printf("qxcontent: %d UI tables pass\n", ui.windows);
    ViewListCheck viewList([&](const std::string& text) { checker.error(text); });
    // Errors go to the shared count, while warnings are only printed to standard output and leave
    // the exit code alone.
    MinigameSettingsCheck minigames(
        [&](const std::string& text) { checker.error(text); },
        [](const std::string& text) { std::printf("qxcontent: warning: %s\n", text.c_str()); });
    // Must be set before viewList.check() runs. It passes the details it is given on to minigames,
    // which is captured by reference and so has to outlive the check.
    viewList.extensionCheck = [&](const std::string& where, const std::string& className, const std::string& settings,
                                  const std::string& scene, float x,
                                  float y) { minigames.check(where, className, settings, scene, x, y); };
    const bool hasViews = viewList.check();
    if (checker.errors) {
        std::fprintf(stderr, "qxcontent: %d error(s)\n", checker.errors);
        return 1;
    }
    if (hasViews) std::printf("qxcontent: %d views with %d triggers pass\n", viewList.views, viewList.triggers);
    if (minigames.minigames) std::printf("qxcontent: %d minigame settings pass\n", minigames.minigames);
    // The last stage; its errors are counted in the same way, and the exit code is 0 only when the
    // count is still zero after it.
    SettingsCheck settings([&](const std::string& text) { checker.error(text); });
    settings.check();
    if (checker.errors) {
        std::fprintf(stderr, "qxcontent: %d error(s)\n", checker.errors);
        return 1;
    }
    std::printf("qxcontent: %d settings documents pass\n", settings.documents);
    return 0;
}
