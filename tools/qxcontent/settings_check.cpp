// The settings check: the key table of each document kind, and the walk over the documents.
#include "settings_check.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cctype>
#include <cstdint>
#include <memory>
#include <set>

#include "files/file.h"
#include "files/file_system.h"
#include "files/xml_data_reader.h"
#include "script/lua_script_2.h"

namespace {

using Type = SettingsCheck::Type;

constexpr const char* kHOSExtension = "HOSViewExtension";
// Ties three places together: the row in kinds(), the test in check() that keeps this kind from
// being opened as a file name, and the lookup in checkViews().
constexpr const char* kHOSConfigKind = "hos_config";

// The trigger keys that name a node of the view's scene.
const char* const kNodeKeys[] = {"HOSItemTriggerItemSceneNode", "sceneObjectTriggerSceneNode",
                                 "transitionTriggerItemSceneNode", "itemTriggerItemSceneNode",
                                 "animTriggerItemSceneNode"};

// Tests by opening: the file returned is dropped at once, and a null one means that the name
// cannot be opened.
bool fileExists(const std::string& name) { return QX::FileSystem::instance().openFile(name, "default") != nullptr; }

// A missing element, a missing "v" and an empty "v" all come back as an empty string, so callers
// cannot tell them apart.
std::string valueOf(const pugi::xml_node& node) { return node.attribute("v").as_string(); }

// The whole text must be one decimal number in the 32-bit range: "12px" fails because strtol stops
// at the p, and "2147483648" fails for its size.
bool isInt(const std::string& text) {
    if (text.empty()) return false;
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so a value left by an
    // earlier call would refuse a good number.
    errno = 0;
    const long value = std::strtol(text.c_str(), &end, 10);
    return errno == 0 && *end == '\0' && value >= INT32_MIN && value <= INT32_MAX;
}

// Takes whatever strtod reads to the end of the text, exponents included: "2e-3" passes, "1.5f"
// does not.
bool isFloat(const std::string& text) {
    if (text.empty()) return false;
    char* end = nullptr;
    std::strtod(text.c_str(), &end);
    return *end == '\0';
}

bool isBool(const std::string& text) { return text == "0" || text == "1" || text == "true" || text == "false"; }

// Levenshtein distance that ignores case, kept in a single row instead of a full matrix.
// "WindPowr" is 1 away from "WindPower", and a key wrong just in its capitals is 0 away.
size_t editDistance(const std::string& a, const std::string& b) {
    std::vector<size_t> row(b.size() + 1);
    // The row for an empty prefix of a: reaching the first j letters of b takes j insertions.
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        // Holds the previous row's value at j - 1, which the single row has already overwritten by
        // the time the substitution needs it.
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t above = row[j];
            const bool same = std::tolower(a[i - 1]) == std::tolower(b[j - 1]);
            // The cheapest of dropping a letter of a, inserting one of b, or pairing the two,
            // which costs nothing when they match.
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// Worded to follow "must be" in checkValue(), which asks for the integer, number and flag texts;
// the other types have messages of their own there.
const char* typeName(Type type) {
    switch (type) {
        case Type::Int:
            return "an integer";
        case Type::Float:
            return "a number";
        case Type::Bool:
            return "0, 1, true or false";
        default:
            return "a text";
    }
}

// Every node name of a scene document, at any depth.
void collectNodes(const pugi::xml_node& parent, std::set<std::string>& names) {
    for (pugi::xml_node object = parent.child("Object"); object; object = object.next_sibling("Object")) {
        names.insert(object.attribute("name").as_string());
        collectNodes(object.child("Childs"), names);
    }
}

// Collects v0, v1 and so on until the first missing number: a list with v0, v1 and v3 gives two
// entries, and v3 is not looked at. A null list gives none.
std::vector<pugi::xml_node> entriesOf(const pugi::xml_node& list) {
    std::vector<pugi::xml_node> entries;
    for (int i = 0;; ++i) {
        const pugi::xml_node entry = list.child(("v" + std::to_string(i)).c_str());
        if (!entry) break;
        entries.push_back(entry);
    }
    return entries;
}

}  // namespace

const std::vector<SettingsCheck::Kind>& SettingsCheck::kinds() {
    // Lives as long as the program, so findKind() can return pointers into it. Except for the
    // hidden-object settings, a row's name is also the logical file name that check() opens.
    static const std::vector<Kind> table = {
        // The hidden-object scene's settings, named by its view as extensionConfigFile.
        {kHOSConfigKind,
         "HOSConfig",
         false,
         {{"maxActiveItems", Type::Int},
          {"clickPenaltyTime", Type::Float},
          {"maxClickMissNumToPenalty", Type::Int},
          {"penaltyParticle", Type::File}}},
        {"hos_item_disapperence_effect_manager_xml",
         "Config",
         false,
         {{"ParticleFXFilename", Type::File}, {"WindPower", Type::Float}}},
        {"inventory_items_xml",
         "items",
         true,
         {{"name", Type::String},
          {"id", Type::Int},
          {"spriteFile", Type::SpriteFile, "spriteTable"},
          {"spriteTable", Type::SpriteTable, "spriteFile"},
          {"isGroup", Type::Bool},
          {"maxItemsInGroupNum", Type::Int},
          {"partOfGroup", Type::String},
          {"multiUseCounter", Type::Int}}},
    };
    return table;
}

const SettingsCheck::Kind* SettingsCheck::findKind(const std::string& name) {
    for (const Kind& kind : kinds()) {
        if (name == kind.name) return &kind;
    }
    return nullptr;
}

// A fixed document that the content does not hold is passed over without a message.
void SettingsCheck::check() {
    for (const Kind& kind : kinds()) {
        // The kinds named by a fixed document; the others are reached through the view list.
        if (std::string(kind.name) != kHOSConfigKind && fileExists(kind.name)) checkDocument(kind.name, kind);
    }
    checkViews();
}

// Reports at most one fault per value. The sibling callback returns another key's text from the
// same block, which a sprite table needs to find its script.
void SettingsCheck::checkValue(const std::string& where, const Key& key, const std::string& value,
                               const std::function<std::string(const char*)>& sibling) {
    const std::string at = where + ": key '" + key.name + "'";
    switch (key.type) {
        case Type::Int:
            if (!isInt(value)) error(at + " must be " + typeName(key.type) + ", not '" + value + "'");
            break;
        case Type::Float:
            if (!isFloat(value)) error(at + " must be " + typeName(key.type) + ", not '" + value + "'");
            break;
        case Type::Bool:
            if (!isBool(value)) error(at + " must be " + typeName(key.type) + ", not '" + value + "'");
            break;
        case Type::String:
            // Counts bytes: 63 pass and 64 are reported, and a letter that takes several bytes in
            // the encoding counts as several.
            if (value.size() > 63) error(at + " is longer than 63 characters");
            break;
        case Type::File:
            // An empty name is allowed here, unlike for a sprite file, where it is an error.
            if (!value.empty() && !fileExists(value)) error(at + " names a missing file: " + value);
            break;
        case Type::SpriteFile:
            if (value.empty())
                error(at + " is empty");
            else if (!fileExists(value))
                error(at + " names a missing file: " + value);
            break;
        case Type::SpriteTable: {
            // The partner is used as an element name, so a key of this type must give one in its
            // row.
            const std::string script = sibling(key.partner);
            if (value.empty()) {
                error(at + " is empty");
                break;
            }
            if (script.empty() || !fileExists(script)) break;  // reported with the file
            QX::LuaScript lua;
            if (!lua.loadScript(script, "default")) {
                error(at + ": " + script + " cannot be loaded");
                break;
            }
            if (!lua.openTable(value)) {
                error(at + " names no table of " + script + ": " + value);
                break;
            }
            std::string picture;
            if (!lua.readString("Image0", picture) || picture.empty())
                error(at + ": table " + value + " of " + script + " has no picture (Image0)");
            else if (!fileExists(picture))
                error(at + ": table " + value + " of " + script + " names a missing picture: " + picture);
            // The breaks above all leave before a table is open, so this close matches the one
            // successful openTable.
            lua.closeTable();
            break;
        }
    }
}

void SettingsCheck::checkDocument(const std::string& fileName, const Kind& kind) {
    // Counts the documents tried, readable or not; settings named by two views are checked and
    // counted twice.
    ++documents;
    QX::XmlDataReader reader;
    if (!reader.open(fileName, "default") || !reader.cursor) {
        error(fileName + ": cannot be read as a settings document");
        return;
    }
    const pugi::xml_node section = reader.cursor.child(kind.section);
    if (!section) {
        error(fileName + ": has no section '" + kind.section + "'");
        return;
    }
    // Brings both layouts to one form, a label and the node that holds the keys. A plain section
    // gives one block; a list gives one per item, labelled like "inventory_items_xml: items, v2".
    std::vector<std::pair<std::string, pugi::xml_node>> blocks;
    if (kind.list) {
        int index = 0;
        for (const pugi::xml_node& entry : entriesOf(section))
            blocks.emplace_back(fileName + ": " + kind.section + ", v" + std::to_string(index++), entry);
    } else {
        blocks.emplace_back(fileName + ": " + kind.section, section);
    }
    for (const auto& [where, block] : blocks) {
        // Goes by the keys present, so a key of the table that a block leaves out is not reported.
        for (pugi::xml_node child = block.first_child(); child; child = child.next_sibling()) {
            if (child.type() != pugi::node_element) continue;
            const std::string name = child.name();
            const auto known = std::find_if(kind.keys.begin(), kind.keys.end(),
                                            [&](const Key& key) { return name == key.name; });
            if (known == kind.keys.end()) {
                std::string text = where + ": unknown key '" + name + "'";
                for (const Key& key : kind.keys) {
                    // The hint names the first key of the table within two edits, not the closest.
                    // "spriteTabel" gets 'spriteTable', as two swapped letters cost 2.
                    if (editDistance(name, key.name) <= 2) {
                        text += " (misspelt '" + std::string(key.name) + "'?)";
                        break;
                    }
                }
                error(text);
                continue;
            }
            // The init-capture is there because a lambda cannot plainly capture a structured
            // binding in C++17. It ties the lookup to this block, so a list item finds the partner
            // key in itself and not in a neighbour.
            checkValue(where, *known, valueOf(child),
                       [&block = block](const char* other) { return valueOf(block.child(other)); });
        }
    }
    reader.close();
}

void SettingsCheck::checkViews() {
    if (!fileExists("views_xml")) return;
    QX::XmlDataReader reader;
    if (!reader.open("views_xml", "default") || !reader.cursor) return;  // the view list check reports it
    // Dereferenced below without a test, so the kind's row must stay in kinds().
    const Kind* hosConfig = findKind(kHOSConfigKind);
    for (const pugi::xml_node& view : entriesOf(reader.cursor.child("views"))) {
        const std::string name = valueOf(view.child("name"));
        const std::string where = "views_xml: view '" + name + "'";
        const std::string extension = valueOf(view.child("extensionName"));
        const std::string config = valueOf(view.child("extensionConfigFile"));
        if (extension == kHOSExtension && !config.empty() && fileExists(config)) checkDocument(config, *hosConfig);

        const std::string sceneFile = valueOf(view.child("sceneFile"));
        std::set<std::string> nodes;
        // Tells a scene that was read and has no nodes from one that could not be read; in the
        // second case the node names are not judged.
        bool sceneRead = false;
        if (!sceneFile.empty() && fileExists(sceneFile)) {
            std::unique_ptr<QX::File> file = QX::FileSystem::instance().openFile(sceneFile, "default");
            std::vector<char> bytes(file ? file->size() : 0);
            const int32_t count = static_cast<int32_t>(bytes.size());
            // A short read counts as unread, since half a scene would make good node names look
            // missing.
            if (file && (count == 0 || file->read(bytes.data(), count) == count)) {
                pugi::xml_document scene;
                if (scene.load_buffer(bytes.data(), bytes.size())) {
                    collectNodes(scene.child("Scene"), nodes);
                    sceneRead = true;
                }
            }
        }
        for (const pugi::xml_node& trigger : entriesOf(view.child("areaTriggers"))) {
            const std::string at = where + ", trigger " + valueOf(trigger.child("triggerID"));
            for (const char* key : kNodeKeys) {
                const std::string node = valueOf(trigger.child(key));
                // A trigger need not use all of the node keys; an absent or empty one names
                // nothing.
                if (node.empty()) continue;
                // Three cases: no scene at all makes any node name an error, a scene that was read
                // must hold the name, and one that is named but was not read gives no message
                // here.
                if (sceneFile.empty())
                    error(at + ": key '" + key + "' names node '" + node + "' but the view has no scene");
                else if (sceneRead && !nodes.count(node))
                    error(at + ": key '" + key + "' names node '" + node + "', which scene " + sceneFile + " lacks");
            }
        }
    }
    reader.close();
}
