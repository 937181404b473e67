// String documents: <root><entry><text>id</text><translate>text</translate></entry>...</root>, UTF-8.
#include "text/text_manager.h"

#include <utf8.h>

#include <iterator>
#include <memory>
#include <pugixml.hpp>
#include <vector>

#include "base/assertion.h"
#include "files/file_contents.h"
#include "files/file_system.h"
#include "base/log_system.h"

namespace QX {

// Loads string documents into one map from id to UTF-16 text and answers lookups from it. Each
// document is read whole by loadStrings and parsed by addStrings. The plain document goes first,
// so its texts win over the numbered ones. Numbering must have no gaps, as the first missing
// number ends the loop. Lookups read the map without a lock, so loading has to be finished before
// other threads ask for texts.
void TextManager::loadLocale() {
    loadStrings("strings_xml", "localization");
    for (int i = 0;; ++i) {
        if (loadStrings(formatString("strings%i_xml", i), "localization") != 0) break;
    }
}

int TextManager::loadStrings(const std::string& name, const std::string& package) {
    std::unique_ptr<File> file(FileSystem::instance().openFile(name, package));
    if (!file) {
        log("Failed to load locale: %s", name.c_str());
        return 1;
    }
    std::vector<char> buffer;
    const uint32_t size = readFileContents(*file, buffer);
    file->close();
    addStrings(buffer.data(), size);
    return 0;
}

void TextManager::addStrings(const char* data, size_t size) {
    pugi::xml_document document;
    if (!document.load_buffer(data, size)) QX_FAIL("Failed to parse XML");
    for (pugi::xml_node entry : document.child("root").children()) {
        // pugixml gives an empty string for a missing child, so an entry without an id is filed
        // under the empty id.
        const char* id = entry.child("text").text().get();
        const std::string text = entry.child("translate").text().get();
        WString wide;
        try {
            utf8::utf8to16(text.begin(), text.end(), std::back_inserter(wide));
        } catch (const utf8::exception&) {
            QX_FAIL("");
        }
        // emplace leaves an existing id alone, which is what makes the first text stay.
        mTexts.emplace(id, std::move(wide));
    }
}

const WString& TextManager::errorText() {
    // Made once, before any thread can race for it.
    static const WString error = u"!ERROR!";
    return error;
}

const WString& TextManager::getCheckedText(const std::string& id) const {
    const auto it = mTexts.find(id);
    if (it != mTexts.end()) return it->second;
    // The lock guards only the set of ids already warned about; known ids return before it.
    std::lock_guard<std::mutex> lock(mWarnedLock);
    if (mWarned.insert(id).second) log("WARNING: No text with id '%s'", id.c_str());
    return errorText();
}

const WString& TextManager::getText(const std::string& id) const {
    const auto it = mTexts.find(id);
    return it == mTexts.end() ? errorText() : it->second;
}

}  // namespace QX
