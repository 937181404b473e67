// The localised texts shown to the player, keyed by a narrow text id and read from the string
// documents of the current language.
#pragma once

#include <map>
#include <mutex>
#include <set>
#include <string>

#include "base/singleton.h"
#include "base/string_utils.h"

namespace QX {

class TextManager : public Singleton<TextManager> {
public:
    TextManager() = default;
    ~TextManager() override = default;

    // "strings_xml", then "strings0_xml", "strings1_xml", ... of package "localization", up to the
    // first numbered document that is missing.
    void loadLocale();
    // 0 when the document was read, 1 when it was not found. A document that does not parse, or a
    // text that is not UTF-8, fails an assertion. The first text loaded for an id stays.
    int loadStrings(const std::string& name, const std::string& package);
    // Adds the entries of a document already in memory (what loadStrings does after reading).
    void addStrings(const char* data, size_t size);

    // The text of the id, or the one shared "!ERROR!" for an unknown id. References stay valid:
    // entries are never removed.
    const WString& getText(const std::string& id) const;
    bool hasText(const std::string& id) const { return mTexts.count(id) != 0; }
    // As getText, for an id the content must have: an unknown one is logged once as a warning (the
    // content check requires it) and still gives "!ERROR!". Safe from several threads.
    const WString& getCheckedText(const std::string& id) const;
    size_t size() const { return mTexts.size(); }

    static const WString& errorText();

private:
    std::map<std::string, WString> mTexts;
    mutable std::mutex mWarnedLock;
    mutable std::set<std::string> mWarned;
};

}  // namespace QX
