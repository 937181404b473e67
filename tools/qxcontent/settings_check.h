// The content check of the game's settings documents: each kind of document has a table of the keys
// it may hold, with their types; unknown and misspelt keys, values of the wrong type, files and
// sprite tables that do not exist, and scene node names the named scene lacks are reported with the
// document and the key. New features add their kinds to the table in settings_check.cpp.
#pragma once

#include <functional>
#include <string>
#include <vector>

class SettingsCheck {
public:
    using Report = std::function<void(const std::string&)>;

    enum class Type {
        Int,
        Float,
        Bool,
        String,
        File,         // a logical file name of the "default" package
        SpriteFile,   // a sprite description script; its table is the key named in `partner`
        SpriteTable,  // a table of the script named by the key in `partner`, with its pictures
    };
    struct Key {
        const char* name;
        Type type;
        const char* partner = nullptr;
    };
    // A document kind: where its keys stand (a section of "root", or the items "v0", "v1"... of a
    // list under "root") and what they may be.
    struct Kind {
        const char* name;
        const char* section;
        bool list;
        std::vector<Key> keys;
    };

    explicit SettingsCheck(Report report) : mReport(std::move(report)) {}

    // Every document of the known kinds that the content holds, and the extension settings and
    // scene node names of the view list.
    void check();
    // One document of a kind.
    void checkDocument(const std::string& fileName, const Kind& kind);

    static const std::vector<Kind>& kinds();
    static const Kind* findKind(const std::string& name);

    int documents = 0;

private:
    void checkViews();
    void checkValue(const std::string& where, const Key& key, const std::string& value,
                    const std::function<std::string(const char*)>& sibling);
    void error(const std::string& text) { mReport(text); }

    Report mReport;
};
