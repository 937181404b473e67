// The content check of UI description tables: the tables the index "ui_windows_lua" names are read as
// the loader reads them, and what the loader would turn into a failed assertion, a silent default or a
// window that blocks the game is reported instead.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace QX {
class LuaScript;
class TextManager;
}  // namespace QX

class UITableCheck {
public:
    using Report = std::function<void(const std::string&)>;
    // String ids are looked up in the documents of the configured language.
    explicit UITableCheck(Report report);
    ~UITableCheck();

    // Every table of the index; false when there is no index (nothing to check).
    bool checkIndex();
    // One top-level table of a UI script; a view window must also be non-modal and hidden at start.
    void checkWindow(const std::string& file, const std::string& table, bool view);
    // Names that other trees may refer to ("progressBar"), checked once every tree is read.
    void finish();

    int windows = 0;

private:
    struct Tree {
        std::string where;  // "file:table"
        std::set<std::string> ids;
        std::vector<std::pair<std::string, std::string>> references;  // (what, name) inside this tree
    };
    void checkWidget(QX::LuaScript& script, Tree& tree, const std::string& path, int nesting);
    // The tables ("file:table") that loading this one loads in turn: its widgets' instances and
    // related tables.
    const std::vector<std::string>& loadsOf(const std::string& name);
    // How many tables deep loading this one goes (1: none below it); -1 once a table was found to load
    // itself, reported under `where` with the tables of the loop.
    int loadHeight(const std::string& where, const std::string& name, std::vector<std::string>& chain);
    void checkNumbers(QX::LuaScript& script, const std::string& where, const std::string& className);
    void checkNames(QX::LuaScript& script, const std::string& where, const std::string& className);
    // True when the widget gives a state "onHide" of its own.
    bool checkStates(QX::LuaScript& script, Tree& tree, const std::string& where);
    void checkEvents(QX::LuaScript& script, Tree& tree, const std::string& where);
    bool hasTable(const std::string& file, const std::string& table, const std::string& package);
    bool hasText(const std::string& id);

    Report mReport;
    std::unique_ptr<QX::TextManager> mTexts;  // read at the first "#id"
    std::set<std::string> mAllIds;
    std::vector<std::pair<std::string, std::string>> mCrossReferences;  // (where, name)
    std::map<std::string, std::vector<std::string>> mLoads;
    std::map<std::string, int> mLoadHeights;
};
