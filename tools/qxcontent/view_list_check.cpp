// The view list check: names within their 63 characters, files the entries name present in the
// pack, unique view names and ids, unique trigger ids per view, known trigger kinds, and targets and
// neighbours that name views of the list.
#include "view_list_check.h"

#include <map>
#include <set>
#include <vector>

#include "files/file_system.h"
#include "files/xml_data_reader.h"

namespace {

// Walks the view list once, reports each problem through the callback and carries on, so one run
// can show many of them. check() gathers names and ids in sets as it reads, and holds trigger
// targets back until the walk is over. The neighbour list is read last, against the same set of
// names. The result only says whether there was a list to check; reported problems do not change
// it.
constexpr size_t kMaxText = 63;
// Valid trigger types are 0 to 5, so a type of 6 is already reported.
constexpr int kTriggerKinds = 6;

const char* const kViewTexts[] = {"name",    "backgroundFile", "backgroundTable", "uiFile",
                                  "uiTable", "sceneFile",      "extensionName",   "extensionConfigFile"};
// Each key here is also in kViewTexts, so these values are both measured and looked up.
const char* const kViewFiles[] = {"backgroundFile", "uiFile", "sceneFile", "extensionConfigFile"};
const char* const kTriggerTexts[] = {"backlightParticleFX",
                                     "sceneObjectTriggerSceneNode",
                                     "targetLocation",
                                     "transitionTriggerItemSceneNode",
                                     "itemTriggerItemName",
                                     "itemTriggerApplicableItemName",
                                     "itemTriggerAnimation",
                                     "itemTriggerItemSceneNode",
                                     "itemTriggerMessage",
                                     "itemTriggerWrongItemApplied0",
                                     "itemTriggerWrongItemApplied1",
                                     "itemTriggerWrongItemAppliedMessage0",
                                     "itemTriggerWrongItemAppliedMessage1",
                                     "animTriggerAnimation",
                                     "animTriggerItemSceneNode",
                                     "HOSItemTriggerItemSceneNode",
                                     "HOSItemTriggerRelativeTriggersStr"};

// A missing child and a child without "v" both give an empty string, so callers cannot tell an
// absent field from an empty one.
std::string textOf(const pugi::xml_node& entry, const char* key) {
    const pugi::xml_node node = entry.child(key);
    return node ? node.attribute("v").as_string() : "";
}

// The entries "v0", "v1", ... of a list element, up to the first gap.
std::vector<pugi::xml_node> entriesOf(const pugi::xml_node& list) {
    // With v0, v1 and v3 present the result holds two entries, and v3 is not visited. A null list
    // gives an empty vector, so callers may pass the result of child() without testing it.
    std::vector<pugi::xml_node> entries;
    for (int i = 0;; ++i) {
        const pugi::xml_node entry = list.child(("v" + std::to_string(i)).c_str());
        if (!entry) break;
        entries.push_back(entry);
    }
    return entries;
}

// Presence is tested by opening the file under "default", the same second argument the XML readers
// get below.
bool fileExists(const std::string& name) { return QX::FileSystem::instance().openFile(name, "default") != nullptr; }

}  // namespace

bool ViewListCheck::check() {
    // A missing list is no error and gives false; one that is present but unreadable is reported
    // and gives true.
    if (!fileExists("views_xml")) return false;
    QX::XmlDataReader reader;
    if (!reader.open("views_xml", "default") || !reader.cursor || !reader.cursor.child("views")) {
        error("views_xml has no list 'views'");
        return true;
    }
    if (!fileExists("views_lua")) error("views_xml is listed but views_lua is missing");

    std::set<std::string> names;
    std::set<int> ids;
    // A trigger in the first view may point to the last one, so targets wait here until all names
    // are known.
    std::vector<std::pair<std::string, std::string>> targets;  // (where, view name)
    for (const pugi::xml_node& view : entriesOf(reader.cursor.child("views"))) {
        ++views;
        const std::string name = textOf(view, "name");
        const std::string where = "views_xml: view '" + name + "'";
        for (const char* key : kViewTexts) {
            if (textOf(view, key).size() > kMaxText) error(where + ": " + key + " is longer than 63 characters");
        }
        for (const char* key : kViewFiles) {
            const std::string file = textOf(view, key);
            if (!file.empty() && !fileExists(file)) error(where + ": " + key + " names a missing file: " + file);
        }
        if (name.empty()) error("views_xml: a view has no name");
        // The callback is optional, and calling an empty std::function would throw. A view without
        // a position passes 0, 0.
        if (extensionCheck && !textOf(view, "extensionName").empty()) {
            const pugi::xml_node position = view.child("position");
            extensionCheck(where, textOf(view, "extensionName"), textOf(view, "extensionConfigFile"),
                           textOf(view, "sceneFile"), position.attribute("v0").as_float(0.0f),
                           position.attribute("v1").as_float(0.0f));
        }
        // The insert doubles as the duplicate test. Empty names go in too, so a second nameless
        // view is also reported as a duplicate.
        if (!names.insert(name).second) error(where + ": the name is used twice");
        // A missing id reads as 0, so two views without one clash and the second is reported.
        const int id = view.child("id").attribute("v").as_int(0);
        if (!ids.insert(id).second) error(where + ": the id " + std::to_string(id) + " is used twice");

        // A fresh set for each view lets different views use the same trigger id.
        std::set<int> triggerIds;
        for (const pugi::xml_node& trigger : entriesOf(view.child("areaTriggers"))) {
            ++triggers;
            const int triggerId = trigger.child("triggerID").attribute("v").as_int(0);
            const std::string at = where + ", trigger " + std::to_string(triggerId);
            const int type = trigger.child("type").attribute("v").as_int(0);
            if (type < 0 || type >= kTriggerKinds) error(at + ": unknown type " + std::to_string(type));
            if (!triggerIds.insert(triggerId).second) error(at + ": the trigger id is used twice");
            for (const char* key : kTriggerTexts) {
                if (textOf(trigger, key).size() > kMaxText) error(at + ": " + key + " is longer than 63 characters");
            }
            const std::string effect = textOf(trigger, "backlightParticleFX");
            if (!effect.empty() && !fileExists(effect))
                error(at + ": backlightParticleFX names a missing file: " + effect);
            const std::string target = textOf(trigger, "targetLocation");
            // Only type 2 has its target looked up; for other types the text is merely measured.
            // An empty target is not skipped here.
            if (type == 2) targets.emplace_back(at, target);
        }
    }
    for (const auto& [at, target] : targets) {
        if (!names.count(target)) error(at + ": targetLocation names no view: '" + target + "'");
    }
    reader.close();

    // The neighbour list is optional, so its absence ends the check without a report.
    if (!fileExists("view_neighbors_xml")) return true;
    QX::XmlDataReader neighbours;
    if (!neighbours.open("view_neighbors_xml", "default") || !neighbours.cursor) {
        error("view_neighbors_xml cannot be read");
        return true;
    }
    for (const pugi::xml_node& entry : entriesOf(neighbours.cursor.child("views"))) {
        const std::string name = textOf(entry, "name");
        if (!names.count(name)) error("view_neighbors_xml names no view: '" + name + "'");
        const std::vector<pugi::xml_node> list = entriesOf(entry.child("neighbors"));
        // Fifteen neighbours pass and sixteen are reported; the names beyond the limit are still
        // looked up below.
        if (list.size() > 15) error("view_neighbors_xml: '" + name + "' has more than 15 neighbours");
        for (const pugi::xml_node& neighbour : list) {
            const std::string other = textOf(neighbour, "name");
            if (!names.count(other)) error("view_neighbors_xml: '" + name + "' names no view: '" + other + "'");
        }
    }
    neighbours.close();
    return true;
}
