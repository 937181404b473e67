// The UI table check: ids, kinds, numeric keys and every name a table gives, read with the loader's
// own readers so that what passes here loads the same way in the game.
#include "ui_table_check.h"

#include <algorithm>
#include <utility>

#include "files/file_system.h"
#include "script/lua_script_2.h"
#include "text/text_manager.h"
#include "ui/ui_manager.h"

namespace {

// Compared with the class of widgets that have no instance; an instanced widget must give a class
// too, but it may be one outside this set.
const std::set<std::string> kClasses = {"UIWidget",     "UISprite",   "UILabel",    "UISceneNode",
                                        "UIParticleFX", "UIButton",   "UICheckBox", "UIProgressBar",
                                        "UIScrollArea", "UIListView", "UITextEdit"};

// "#file:table" as (file, table); empty parts when it is not of that form.
std::pair<std::string, std::string> splitInstance(const std::string& instance) {
    // The text must not be empty, since substr(1) throws on an empty string; both callers test for
    // the leading '#' first. For "#a_lua:ok" the colon is at 6, so the file is the 5 characters
    // "a_lua" and the table is "ok".
    const size_t colon = instance.find(':');
    const std::string file = instance.substr(1, colon == std::string::npos ? std::string::npos : colon - 1);
    const std::string table = colon == std::string::npos ? std::string() : instance.substr(colon + 1);
    return {file, table};
}

// The instances and related tables of the widget on the cursor and of its children, to the nesting the
// loader reads.
void collectLoads(QX::LuaScript& script, std::vector<std::string>& out, int nesting) {
    // The script's cursor must stand in the widget's table and is back there on return, as each
    // table opened here is closed again.
    std::string instance;
    if (script.readString("instance", instance) && !instance.empty() && instance[0] == '#') {
        const auto [file, table] = splitInstance(instance);
        // Stored as "file:table", the form loadsOf() splits again and the windows' own labels
        // have, so the names can be compared as plain strings.
        if (!file.empty() && !table.empty()) out.push_back(file + ":" + table);
    }
    if (script.openTable("related")) {
        script.forEachEntry([&] {
            if (!script.enterTable()) return true;
            std::string file, id;
            // An entry that lacks either part is left out, as it names no table to follow.
            if (script.readString("filename", file) && script.readString("id", id) && !file.empty() && !id.empty())
                out.push_back(file + ":" + id);
            script.closeTable();
            return true;
        });
        script.closeTable();
    }
    // At the limit the widget's own loads are still taken but its children are not, in line with
    // checkWidget(), which does not enter them either.
    if (nesting >= QX::UIManager::kMaxWidgetNesting || !script.openTable("childs")) return;
    script.forEachEntry([&] {
        if (!script.enterTable()) return true;
        collectLoads(script, out, nesting + 1);
        script.closeTable();
        return true;
    });
    script.closeTable();
}

// Text for the loop message: with the chain a, b, c, b and from = 1 it gives "b -> c -> b",
// leaving out the way into the loop.
std::string joined(const std::vector<std::string>& names, size_t from) {
    std::string text;
    for (size_t i = from; i < names.size(); ++i) text += (text.empty() ? "" : " -> ") + names[i];
    return text;
}

// Keys the loader reads as numbers (flags are numbers too: Lua's true and false read as missing).
const char* const kNumberKeys[] = {"modal",
                                   "enabled",
                                   "notSelecting",
                                   "tabOrder",
                                   "hotkey",
                                   "defaultChildTabOrder",
                                   "tabNavigation",
                                   "processMessageReturnValue",
                                   "hideStateDuration",
                                   "captionOrder",
                                   "halign",
                                   "valign",
                                   "wordWrap",
                                   "pixelPrecision",
                                   "xcoeff",
                                   "ycoeff",
                                   "lineHeight",
                                   "kineticSpeed",
                                   "step",
                                   "kinetic",
                                   "locked",
                                   "filterSpecialCharacters",
                                   "maxLength"};

}  // namespace

UITableCheck::UITableCheck(Report report) : mReport(std::move(report)) {}

UITableCheck::~UITableCheck() = default;

// False means that there is no window index at all. A broken index has been reported and gives
// true, like one that was walked.
bool UITableCheck::checkIndex() {
    if (!QX::FileSystem::instance().hasFile("default", "ui_windows_lua")) return false;
    QX::LuaScript script;
    if (!script.loadScript("ui_windows_lua", "default") || !script.openTable("windows")) {
        mReport("ui_windows_lua has no table 'windows'");
        return true;
    }
    // The windows are gathered first and checked once the walk over the index is over.
    std::vector<std::pair<std::pair<std::string, std::string>, bool>> listed;
    script.forEachEntry([&] {
        std::string file, table;
        double view = 0;
        // Kept because the close below must match a successful enterTable; an entry that is no
        // table is reported and has nothing to close.
        const bool entered = script.enterTable();
        if (!entered || !script.readString("file", file) || !script.readString("table", table)) {
            mReport("ui_windows_lua: an entry lacks 'file' or 'table'");
        } else {
            // A window without 'view' counts as an ordinary one; one with a wrong 'view' is
            // reported and still listed.
            if (script.hasField("view") && !script.readNumber("view", view)) {
                mReport("ui_windows_lua: 'view' of " + file + ":" + table + " is not a number");
            }
            listed.push_back({{file, table}, view != 0});
        }
        if (entered) script.closeTable();
        return true;
    });
    script.closeTable();
    for (const auto& [window, view] : listed) checkWindow(window.first, window.second, view);
    // Has to follow the last window, as a progress bar may stand in a window listed after the one
    // that names it.
    finish();
    return true;
}

// Walks the widget tree first and settles the names afterwards. The Tree gathers ids and
// references for this window alone, while the ids and progress bar names that reach across windows
// are kept in the object.
void UITableCheck::checkWindow(const std::string& file, const std::string& table, bool view) {
    Tree tree;
    tree.where = file + ":" + table;
    QX::LuaScript script;
    if (!QX::FileSystem::instance().hasFile("default", file) || !script.loadScript(file, "default")) {
        mReport(tree.where + ": the UI script cannot be loaded");
        return;
    }
    if (!script.openTable(table)) {
        mReport(tree.where + ": no such table");
        return;
    }
    // Counts the windows whose table was found and opened.
    ++windows;
    if (view) {
        double modal = 1, enabled = 1;
        std::string initial;
        // A missing key keeps the loader's default: modal, enabled.
        if (script.hasField("modal")) script.readNumber("modal", modal);
        if (script.hasField("enabled")) script.readNumber("enabled", enabled);
        // A view window without a 'modal' key is reported as well, because the default of 1 stays
        // in place.
        if (modal != 0) mReport(tree.where + ": a view window must be non-modal (modal = 0)");
        if (enabled == 0) mReport(tree.where + ": a view window must not load disabled (it would stay shown)");
        // An absent 'initialState' passes; just one that is given and differs from "onHide" is
        // reported.
        if (script.readString("initialState", initial) && initial != "onHide") {
            mReport(tree.where + ": a view window must be hidden at start (initialState '" + initial + "')");
        }
    }
    checkWidget(script, tree, "", 0);
    script.closeTable();
    // Done after the whole tree is read, because a state, an event or a scroll area may name a
    // widget that comes later in the table.
    for (const auto& [what, name] : tree.references) {
        if (!tree.ids.count(name)) mReport(tree.where + ": " + what + " names no widget of the tree: '" + name + "'");
    }
    // The loader fails an assertion on a table that loads itself (through "instance" or "related"),
    // and on a chain of loads deeper than it allows.
    std::vector<std::string> chain;
    // The height counts the window's own table as 1: a window that loads A, which loads B, has
    // height 3 and is reported as 2 nested tables. That is why the limit is compared with one
    // added. A loop gives -1, which stays under the limit and was already reported.
    const int height = loadHeight(tree.where, tree.where, chain);
    if (height > QX::UIManager::kMaxLoadDepth + 1) {
        mReport(tree.where + ": loads a chain of " + std::to_string(height - 1) +
                " nested tables through 'instance' and 'related', more than the loader's " +
                std::to_string(QX::UIManager::kMaxLoadDepth));
    }
}

// Answers from the cache when it can. A table that cannot be loaded gets an empty list, also
// remembered, so the height walk treats it as one that loads nothing.
const std::vector<std::string>& UITableCheck::loadsOf(const std::string& name) {
    auto known = mLoads.find(name);
    if (known != mLoads.end()) return known->second;
    std::vector<std::string> loads;
    // Splits at the first colon, undoing the join made in collectLoads().
    const size_t colon = name.find(':');
    const std::string file = name.substr(0, colon), table = name.substr(colon + 1);
    QX::LuaScript script;
    if (QX::FileSystem::instance().hasFile("default", file) && script.loadScript(file, "default") &&
        script.openTable(table)) {
        collectLoads(script, loads, 0);
        script.closeTable();
    }
    return mLoads[name] = std::move(loads);
}

// Depth-first walk over the load graph: "chain" holds the tables between the window and this one,
// and the result is the longest chain of loads from here, this table included, or -1 when a loop
// lies below.
int UITableCheck::loadHeight(const std::string& where, const std::string& name, std::vector<std::string>& chain) {
    auto known = mLoadHeights.find(name);
    // May come before the loop test: a height is stored after its table has left the chain, so a
    // table still on the chain is not found here.
    if (known != mLoadHeights.end()) return known->second;
    const auto loop = std::find(chain.begin(), chain.end(), name);
    if (loop != chain.end()) {
        const size_t from = static_cast<size_t>(loop - chain.begin());
        // Added for the message alone, so that the printed chain ends on the name it started with,
        // and taken off again at once.
        chain.push_back(name);
        mReport(where + ": loads itself without end (the loader would fail): " + joined(chain, from));
        chain.pop_back();
        return -1;
    }
    chain.push_back(name);
    // A table that loads nothing has height 1, and each load can raise it to one more than that
    // load's own height.
    int height = 1;
    // A copy: the walk below may add tables to the cache.
    const std::vector<std::string> loads = loadsOf(name);
    for (const std::string& next : loads) {
        const int below = loadHeight(where, next, chain);
        // A loop anywhere below makes the height meaningless, so -1 goes up through all callers
        // and the remaining loads are not followed.
        if (below < 0) {
            height = -1;
            break;
        }
        height = std::max(height, below + 1);
    }
    // Reached after the break too, so the chain is as the caller left it on either way out.
    chain.pop_back();
    // A table in a loop is not remembered: each window that reaches it reports it.
    if (height > 0) mLoadHeights[name] = height;
    return height;
}

// Settles the 'progressBar' names, which may point into any window's tree. The list is emptied so
// that a later call does not report the same names again; the ids stay.
void UITableCheck::finish() {
    for (const auto& [where, name] : mCrossReferences) {
        if (!mAllIds.count(name)) mReport(where + ": 'progressBar' names no widget of the UI tables: '" + name + "'");
    }
    mCrossReferences.clear();
}

// Expects the cursor in the widget's table and leaves it there. The path holds the ids of the
// parents and helps to place a widget that has no id of its own.
void UITableCheck::checkWidget(QX::LuaScript& script, Tree& tree, const std::string& path, int nesting) {
    std::string id, className, instance;
    if (!script.readString("id", id) || id.empty()) {
        mReport(tree.where + ": a widget under '" + path + "' has no id");
        // Stands in for the id in later messages; it is not put in the tree's ids, so two widgets
        // without an id are not also reported as duplicates.
        id = "?";
    } else if (!tree.ids.insert(id).second) {
        mReport(tree.where + ": the id '" + id + "' is used twice");
    }
    mAllIds.insert(id);
    const std::string where = tree.where + ": '" + id + "'";
    const bool instanced = script.readString("instance", instance) && !instance.empty() && instance[0] == '#';
    if (!script.readString("class", className)) {
        mReport(where + " has no class");
    } else if (!instanced && !kClasses.count(className)) {
        mReport(where + " has an unknown class '" + className + "'");
    }
    if (instanced) {
        const auto [file, table] = splitInstance(instance);
        if (file.empty() || table.empty()) {
            mReport(where + " has a bad instance '" + instance + "'");
        } else if (!hasTable(file, table, "default")) {
            mReport(where + " instances a missing table '" + instance + "'");
        }
    }
    checkNumbers(script, where, className);
    checkNames(script, where, className);
    // Just noted here and compared with the tree's ids by checkWindow(), once those are complete.
    for (const char* key : {"bar", "thumb"}) {
        std::string name;
        if (script.readString(key, name)) tree.references.push_back({where + " '" + key + "'", name});
    }
    std::string bar;
    if (script.readString("progressBar", bar)) mCrossReferences.push_back({where, bar});

    std::set<std::string> childIds;
    // The limit is tested before the table is opened: children below it are reported as one fault
    // of this widget and not checked themselves.
    if (nesting >= QX::UIManager::kMaxWidgetNesting && script.hasField("childs")) {
        mReport(where + " nests widgets deeper than " + std::to_string(QX::UIManager::kMaxWidgetNesting) +
                " levels (the loader leaves its children out)");
    } else if (script.openTable("childs")) {
        script.forEachEntry([&] {
            if (!script.enterTable()) {
                mReport(where + ": an entry of 'childs' is not a table");
                return true;
            }
            std::string childId;
            // Direct children only; used below to see whether the table supplies the part that the
            // loader would otherwise add.
            if (script.readString("id", childId)) childIds.insert(childId);
            // The root passes its bare id, and deeper levels join with a slash, as in
            // "window/panel".
            checkWidget(script, tree, path.empty() ? id : path + "/" + id, nesting + 1);
            script.closeTable();
            return true;
        });
        script.closeTable();
    }
    const bool ownHide = checkStates(script, tree, where);
    // The default hide states are handed down only from a widget without one of its own, so the
    // part the loader adds to such a widget would never hide: it stays drawn over a hidden window.
    const char* added = className == "UIListView" ? "childScrollArea"
                        : (className == "UIButton" || className == "UICheckBox" || className == "UITextEdit")
                            ? "caption"
                            : nullptr;
    if (ownHide && added && !instanced && !childIds.count(added)) {
        mReport(where + " has its own 'onHide' state but no '" + added + "' child of its table: the '" + added +
                "' the loader adds would never hide");
    }
    checkEvents(script, tree, where);
}

// The values read are thrown away; what counts is whether the read succeeds. hasField() comes
// first so that a key left out, which is allowed, is not taken for a wrong one.
void UITableCheck::checkNumbers(QX::LuaScript& script, const std::string& where, const std::string& className) {
    double number = 0;
    for (const char* key : kNumberKeys) {
        if (script.hasField(key) && !script.readNumber(key, number)) {
            mReport(where + ": '" + key + "' is not a number");
        }
    }
    // A scroll area's orientation is a word; the progress bar's a number.
    if (className != "UIScrollArea" && script.hasField("orientation") && !script.readNumber("orientation", number)) {
        mReport(where + ": 'orientation' is not a number");
    }
    QX::Vector2f vector;
    for (const char* key : {"position", "size"}) {
        if (script.hasField(key) && !script.readVector2(key, vector)) {
            mReport(where + ": '" + key + "' is not a pair of numbers");
        }
    }
    QX::Color colour;
    if (script.hasField("color") && !script.readColor("color", colour)) {
        mReport(where + ": 'color' is not four numbers");
    }
}

void UITableCheck::checkNames(QX::LuaScript& script, const std::string& where, const std::string& className) {
    QX::FileSystem& files = QX::FileSystem::instance();
    std::string package;
    // The widget's own package applies to its sprite and its scene; selection sprites, fonts,
    // presets and particle effects are looked up in "default".
    if (!script.readString("package", package)) package = "default";
    std::string image, table;
    const bool hasImage = script.readString("imagename", image);
    const bool hasTableName = script.readString("tablename", table);
    if (hasImage || hasTableName) {
        // Half a pair is a fault of its own, and there is then no table to look for.
        if (!hasImage || !hasTableName) {
            mReport(where + " names a sprite without both 'imagename' and 'tablename'");
        } else if (!hasTable(image, table, package)) {
            mReport(where + " names a missing sprite: " + image + ":" + table);
        }
    }
    if (script.readString("selectionImagename", image) && script.readString("selectionTablename", table) &&
        !hasTable(image, table, "default")) {
        mReport(where + " names a missing selection sprite: " + image + ":" + table);
    }
    std::string name;
    if (script.readString("font", name) && !files.hasFile("default", name)) {
        mReport(where + " names a missing font: " + name);
    }
    if (script.readString("fontPreset", name)) {
        // The same file and table form as an instance but without the leading '#', so the file
        // name starts at 0.
        const size_t colon = name.find(':');
        if (colon == std::string::npos || !hasTable(name.substr(0, colon), name.substr(colon + 1), "default")) {
            mReport(where + " names a missing font preset: " + name);
        }
    }
    if (className == "UISceneNode") {
        if (!script.readString("scene", name) || name.empty()) {
            // A scene name containing "@parent" is not looked up as a file.
            mReport(where + " names no scene");
        } else if (name.find("@parent") == std::string::npos && !files.hasFile(package, name)) {
            mReport(where + " names a missing scene: " + name);
        }
    }
    if (className == "UIParticleFX") {
        if (!script.readString("filename", name)) {
            mReport(where + " names no particle effect");
        } else if (!files.hasFile("default", name)) {
            mReport(where + " names a missing particle effect: " + name);
        }
    }
    // A text that starts with '#' is a string id: "#play" is looked up as "play". A lone "#" has
    // no id after it and is not looked up.
    if (script.readString("text", name) && name.size() > 1 && name[0] == '#' && !hasText(name.substr(1))) {
        mReport(where + " names a missing string id: " + name);
    }
}

// Returns whether the widget has an "onHide" state of its own, which checkWidget() needs for the
// parts the loader adds; no 'states' table means false.
bool UITableCheck::checkStates(QX::LuaScript& script, Tree& tree, const std::string& where) {
    if (!script.openTable("states")) return false;
    bool hide = false;
    script.forEachEntry([&] {
        if (!script.enterTable()) return true;
        std::string id;
        if (!script.readString("id", id) || id.empty()) mReport(where + ": a state has no id");
        if (id == "onHide") hide = true;
        if (script.openTable("propertyChanges")) {
            script.forEachEntry([&] {
                if (!script.enterTable()) return true;
                std::string target;
                double number = 0;
                if (script.readString("target", target)) {
                    // Targets are names within the window's tree and wait for checkWindow(), as
                    // the widget may come later. A change without a target adds nothing.
                    tree.references.push_back({where + " state '" + id + "'", target});
                }
                if (script.hasField("duration") && !script.readNumber("duration", number)) {
                    mReport(where + " state '" + id + "': 'duration' is not a number");
                }
                script.closeTable();
                return true;
            });
            script.closeTable();
        }
        script.closeTable();
        return true;
    });
    script.closeTable();
    return hide;
}

// An event need not name an element; one that does is held for the same comparison with the tree's
// ids.
void UITableCheck::checkEvents(QX::LuaScript& script, Tree& tree, const std::string& where) {
    if (!script.openTable("events")) return;
    script.forEachEntry([&] {
        if (!script.enterTable()) return true;
        std::string element;
        if (script.readString("element", element)) tree.references.push_back({where + " event", element});
        script.closeTable();
        return true;
    });
    script.closeTable();
}

bool UITableCheck::hasTable(const std::string& file, const std::string& table, const std::string& package) {
    if (!QX::FileSystem::instance().hasFile(package, file)) return false;
    // A script of its own, so the cursor of the one being walked does not move; the opened table
    // needs no close, as the script ends with the call.
    QX::LuaScript script;
    return script.loadScript(file, package) && script.openTable(table);
}

bool UITableCheck::hasText(const std::string& id) {
    // The texts are loaded at the first string id met and kept for the later ones, so tables
    // without string ids do not load them.
    if (!mTexts) {
        mTexts = std::make_unique<QX::TextManager>();
        mTexts->loadLocale();
    }
    return mTexts->hasText(id);
}
