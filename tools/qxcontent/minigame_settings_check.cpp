// The minigames' key table and the check that walks a settings document against it.
#include "minigame_settings_check.h"

#include <memory>
#include <pugixml.hpp>
#include <set>
#include <vector>

#include "files/file.h"
#include "files/file_system.h"

namespace {

// The keys of a list's items: plain values, values that name scene nodes, and lists of their own.
// An item whose own "v" is a node name (the button-groups' buttons) sets itemIsNode; an item that is
// itself a list of plain values, or of node names (the symbol queue's combinations and glows), sets
// itemIsList, and innerIsNode for names (the rotation paths' pieces, the gear families' groups).
struct ListKeys {
    // Matched exactly, case included, against the element names at the level this entry describes:
    // the section's children, or an item's children when the entry sits in another entry's lists.
    std::string key;
    // Keys an item may hold whose content the walk does not look at; being listed here is all that
    // is asked of them.
    std::vector<std::string> values;
    // Keys whose "v" must be empty or the name of a node in the view's scene.
    std::vector<std::string> nodes;
    // Lists inside each item, described the same way to any depth; a vector of the still
    // incomplete ListKeys is allowed as a member since C++17.
    std::vector<ListKeys> lists;
    // Setting this does not end the item's check: its child elements still go through the key
    // lists above, so with those empty any child element is an unknown key.
    bool itemIsNode = false;
    // Turns off the key lists above for the items: their children are taken whatever their names.
    bool itemIsList = false;
    // Looked at only together with itemIsList.
    bool innerIsNode = false;
};

// The rows of table() fill this and ListKeys by position, so a new field belongs at the end; one
// put in the middle would shift the braces of the rows already there.
struct MinigameKeys {
    const char* className;
    std::vector<std::string> values;
    std::vector<std::string> nodes;
    std::vector<ListKeys> lists;
};

// Every minigame reads "suspendable", "briefing", "finish" and "finishTime"; the rest is its own.
const std::vector<MinigameKeys>& table() {
    // Built on the first call and kept until the program ends, which is why find() may hand out
    // pointers into it. The trailing flags of a list follow the field order: {"symbolsGlow", {},
    // {}, {}, false, true, true} means items that are not nodes themselves but lists of node
    // names.
    static const std::vector<MinigameKeys> keys = {
        {"BQueueMinigameViewExtension",
         {"suspendable", "briefing", "finishTime", "enableHint", "pressedFrame", "pressedDelay", "correct"},
         {"finish", "clickSound"},
         {{"buttons", {"id"}, {"name", "node"}, {}, false}}},
        {"ButtonsMinigameViewExtension",
         {"suspendable", "briefing", "finishTime", "finishDelay", "pressedFrame"},
         {"finish", "clickSound"},
         {{"controlsGroup", {"correct"}, {"finishAnim"}, {{"buttons", {}, {}, {}, true}}, false}}},
        {"ColorMinigameViewExtension",
         {"suspendable", "briefing", "finishTime", "delay", "selectedFrame", "selectFrameOffset"},
         {"finish", "upclickSound", "downclickSound"},
         {{"mainButtons", {"frame", "id"}, {"node"}, {}, false}, {"secondaryButtons", {"id"}, {"node"}, {}, false}}},
        {"PairesMinigameViewExtension",
         {"suspendable", "briefing", "finishTime", "enableHint", "openFrame", "blockedFrame", "visibleTime"},
         {"finish", "clickSound"},
         {{"elements", {"id"}, {"name"}, {}, false}}},
        {"CombSliderMinigameViewExtension",
         {"suspendable", "briefing", "finishTime", "pressedButtonFrame"},
         {"finish"},
         {{"sliders", {"startID", "maxID", "frameStep"}, {"fbutton", "sbutton", "sliderNode"}, {}, false},
          {"combinations", {}, {"finish"}, {{"values", {}, {}, {}, false}}, false}}},
        {"KeyMinigameViewExtension",
         {"suspendable", "briefing", "finishTime", "enableHint", "correct"},
         {"finish", "clickSound"},
         {{"controls",
           {"controlType", "actionArea", "actionCenter", "actionRadius", "startValue"},
           {"animNode"},
           {{"stages", {}, {}, {}, false}},
           false}}},
        {"RPairesMinigameViewExtension",
         {"suspendable", "briefing", "finishTime"},
         {"finish"},
         {{"buttons", {"startFrameID", "maxFrameID", "frameStep", "rect"}, {"node"}, {}, false},
          {"combinations", {}, {"animNode"}, {{"value", {}, {}, {}, false}, {"hideNodes", {}, {}, {}, true}}, false}}},
        {"ChainsMinigameViewExtension",
         {"suspendable", "briefing", "finishTime", "selectFrame", "moveTime", "correctframe"},
         {"finish", "clickSound", "endMoveSound"},
         {{"targetNodes", {}, {"node", "addnode"}, {{"elementsFrame", {}, {}, {}, false}}, false},
          {"elements", {"target"}, {"node"}, {}, false}}},
        {"CircleMinigameViewExtension",
         {"suspendable", "finishTime"},
         {"finishNode"},
         {{"controls",
           {"correctState"},
           {"animNode"},
           {{"states", {}, {}, {}, false}, {"links", {"stepSize"}, {"linkName"}, {}, false}},
           false}}},
        {"CombPuzzleMinigameViewExtension",
         {"suspendable", "briefing", "finishTime", "selectedFrame", "frames", "bookStep"},
         {"finish", "elements", "dropSound", "book"},
         {{"activeZones", {"rect"}, {}, {}, false},
          {"combinations", {}, {"finish"}, {{"value", {}, {}, {}, false}}, false}}},
        {"PuzzleMinigameViewExtension",
         {"suspendable", "briefing", "finishTime", "enableHint", "type", "accuracy", "angleStep", "hideElements",
          "breakFrame", "selectFrame", "blockFrame", "block", "time"},
         {"finish", "clickSound", "puzzleName"},
         {}},
        {"QueueMinigameViewExtension",
         {"suspendable", "briefing", "finishTime", "enableHint", "finishDelay", "selectFrame", "selectCount"},
         {"finish", "clickSound"},
         {{"types", {}, {}, {}, true},
          {"combinations", {}, {}, {}, false, true, false},
          {"symbolsGlow", {}, {}, {}, false, true, true},
          {"combinationAnim", {}, {}, {}, true}}},
        {"RightPlaceMinigameViewExtension",
         {"suspendable", "briefing", "finishTime", "controlsW", "blockFrame"},
         {"finish", "controls", "elements", "putSound"},
         {{"activeZones",
           {"fControlAngleID", "sControlAngleID", "rect"},
           {"firstControl", "secondControl", "elementName"},
           {},
           false}}},
        {"RPuzzleMinigameViewExtension",
         {"suspendable", "briefing", "finishTime"},
         {"finish", "rightCheckSound"},
         {{"elements", {"center", "radius", "correctAngle", "startAngle"}, {"node"}, {}, false}}},
        {"RotationMiniGameViewExtension",
         {"suspendable", "briefing", "finishTime", "enableHint", "pressedFrame", "moveCoef", "breakFrame",
          "lastFinalAnimFrame"},
         {"finish", "clickSound", "controls", "elements"},
         {{"pathes", {}, {}, {}, false, true, true},
          {"keys", {}, {}, {}, true},
          {"buttonAnimation", {}, {}, {}, true}}},
        {"SliderMinigameViewExtension",
         {"suspendable", "briefing", "finishTime", "sliderShiningFrame", "buttonsPressedFrame"},
         {"finish", "clickSound"},
         {{"Groups", {}, {}, {}, true},
          {"buttons",
           {"startSliderID", "correctSliderID", "frameStepAbs", "maxSliderID"},
           {"slider", "forwardNode", "backwardNode"},
           {},
           false}}},
        {"SuperSwapMinigameViewExtension",
         {"suspendable", "briefing", "finishTime", "breakframe", "movingTime"},
         {"finish"},
         {{"elements",
           {"selectFrame"},
           {"node", "rightPlaceAnim", "selectNode", "idleAnimNode", "AABBNode"},
           {},
           false}}},
        {"SwapTypeMinigameViewExtension",
         {"suspendable", "briefing", "finishTime", "moveTime", "breakFrame", "startButtonPressedFrame",
          "selectedFrame"},
         {"finish", "startButton", "clickSound", "gearsSound"},
         {{"types", {}, {}, {}, false, true, true}, {"motors", {"forward", "gearid", "angle", "w"}, {}, {}, false}}},
    };
    return keys;
}

// Null stands for a class that is no minigame; knows() turns that into its answer and check()
// leaves without a message.
const MinigameKeys* find(const std::string& className) {
    for (const MinigameKeys& keys : table())
        if (className == keys.className) return &keys;
    return nullptr;
}

// Exact, case-sensitive match, so a key that differs in one capital counts as unknown.
bool among(const std::vector<std::string>& list, const std::string& name) {
    for (const std::string& item : list)
        if (item == name) return true;
    return false;
}

// Gives false when the file does not open, the read fails or the XML does not parse; the caller
// words the message, since it knows which document it asked for.
bool readDocument(const std::string& name, pugi::xml_document& document) {
    std::unique_ptr<QX::File> file = QX::FileSystem::instance().openFile(name, "default");
    if (!file) return false;
    std::string bytes(file->size(), '\0');
    // An empty file skips the read and goes on with no bytes, which pugixml refuses for want of a
    // document element.
    const int32_t got = bytes.empty() ? 0 : file->read(bytes.data(), static_cast<int32_t>(bytes.size()));
    file->close();
    if (got < 0) return false;
    // A read that returns less than the file's size must not leave the zero filling at the end for
    // the parser.
    bytes.resize(static_cast<size_t>(got));
    // load_buffer parses a copy of its own, so the document outlives the local bytes.
    return static_cast<bool>(document.load_buffer(bytes.data(), bytes.size()));
}

// The names of a scene document's nodes, children included.
void collectNames(const pugi::xml_node& parent, std::set<std::string>& names) {
    // An object without "Childs" gives a null node, whose children are an empty range; that ends
    // the recursion.
    for (const pugi::xml_node& object : parent.children("Object")) {
        // An object without a name adds an empty string, which changes nothing, since Walker::node
        // accepts empty names before it looks in the set.
        names.insert(object.attribute("name").as_string());
        collectNames(object.child("Childs"), names);
    }
}

// One walk over one settings document. It holds references, so the names, the label and the report
// must outlive it; check() keeps all three alive around the call.
struct Walker {
    const std::set<std::string>& names;
    const std::string& where;
    MinigameSettingsCheck::Report& error;

    // An empty name means that the setting gives no node and passes; any other must be in the set.
    void node(const std::string& at, const std::string& name) const {
        if (!name.empty() && !names.count(name))
            error(where + ": " + at + " names no node of the scene: '" + name + "'");
    }
    // Sorts each child element into plain value, node name or list, and reports what fits none.
    // List items come back through this method with the list's own key tables; "at" is the path so
    // far, empty at the section itself.
    void keys(const std::string& at, const pugi::xml_node& element, const std::vector<std::string>& values,
              const std::vector<std::string>& nodes, const std::vector<ListKeys>& lists) const {
        for (const pugi::xml_node& key : element.children()) {
            // Comments and text between the elements are nodes too for pugixml and are no keys.
            if (key.type() != pugi::node_element) continue;
            const std::string name = key.name();
            // The path grows with the depth: "buttons" at the section, then "buttons/v0/node" for
            // the key "node" in an item called v0.
            const std::string here = at.empty() ? name : at + "/" + name;
            if (among(values, name)) continue;
            if (among(nodes, name)) {
                node(here, key.attribute("v").as_string());
                continue;
            }
            const ListKeys* list = nullptr;
            for (const ListKeys& l : lists)
                if (l.key == name) list = &l;
            if (!list) {
                // An unknown key is reported once and its content left alone, as there is no table
                // to check it against.
                error(where + ": unknown key '" + here + "'");
                continue;
            }
            // The items' own names are not checked and serve just for the path in the messages.
            for (const pugi::xml_node& item : key.children()) {
                if (item.type() != pugi::node_element) continue;
                const std::string itemAt = here + "/" + item.name();
                if (list->itemIsNode) node(itemAt, item.attribute("v").as_string());
                if (list->itemIsList) {
                    for (const pugi::xml_node& inner : item.children()) {
                        if (inner.type() != pugi::node_element) continue;
                        if (list->innerIsNode) node(itemAt + "/" + inner.name(), inner.attribute("v").as_string());
                    }
                    // Without this the inner elements would be taken for keys of the item and
                    // reported as unknown.
                    continue;
                }
                keys(itemAt, item, list->values, list->nodes, list->lists);
            }
        }
    }
};

}  // namespace

bool MinigameSettingsCheck::knows(const std::string& className) { return find(className) != nullptr; }

// Each step needs the one before it: the settings, then their section, then the scene's names. The
// first that fails is reported and ends the check for this view, while a wrong position is a
// warning and lets it go on.
void MinigameSettingsCheck::check(const std::string& where, const std::string& className,
                                  const std::string& settingsFile, const std::string& sceneFile, float x, float y) {
    const MinigameKeys* keys = find(className);
    if (!keys) return;
    // Counted before anything is read, so a minigame with unreadable settings is in the total too.
    ++minigames;
    if (x != 0.0f || y != 0.0f)
        mWarning(where + ": a minigame view away from (0, 0) measures its hit areas where they are not drawn");
    pugi::xml_document settings;
    if (settingsFile.empty() || !readDocument(settingsFile, settings)) {
        mError(where + ": the minigame has no readable settings document");
        return;
    }
    // A missing "root" gives a null node whose child is null again, so one test covers both
    // levels.
    const pugi::xml_node section = settings.child("root").child("MinigameConfig");
    if (!section) {
        mError(where + ": " + settingsFile + " has no section 'MinigameConfig'");
        return;
    }
    std::set<std::string> names;
    pugi::xml_document scene;
    if (sceneFile.empty() || !readDocument(sceneFile, scene)) {
        // With no names to compare against, every node name in the settings would be reported, so
        // this one error takes their place.
        mError(where + ": the minigame's scene cannot be read");
        return;
    }
    collectNames(scene.child("Scene"), names);
    const Walker walker{names, where, mError};
    walker.keys("", section, keys->values, keys->nodes, keys->lists);
    // The one class of the table whose controls hold both "correctState" and "states".
    if (className == "CircleMinigameViewExtension") checkDials(where, section);
}

// A dial's steps wrap once they reach its last state, so a correct state at or past it is never
// reached, and the puzzle can only end by the hint's skip.
void MinigameSettingsCheck::checkDials(const std::string& where, const pugi::xml_node& section) {
    // A section without "controls" gives an empty range and no warning.
    for (const pugi::xml_node& control : section.child("controls").children()) {
        if (control.type() != pugi::node_element) continue;
        int states = 0;
        for (const pugi::xml_node& state : control.child("states").children())
            if (state.type() == pugi::node_element) ++states;
        // A missing or non-numeric "v" reads as 0, which never triggers the warning below.
        const int correct = control.child("correctState").attribute("v").as_int();
        // With four states the steps reach 0 to 2, so a correct state of 3 is warned about (3 >= 4
        // - 1) and 2 is not. Dials with fewer than two states are passed over.
        if (states >= 2 && correct >= states - 1)
            mWarning(where + ": controls/" + control.name() + " cannot turn to its correct state " +
                     std::to_string(correct) + ": its steps reach states 0 to " + std::to_string(states - 2));
    }
}
