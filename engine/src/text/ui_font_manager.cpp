// The font map, its reference counts and the font package.
#include "text/ui_font_manager.h"

#include <memory>
#include <pugixml.hpp>
#include <vector>

#include "base/assertion.h"
#include "files/file_contents.h"
#include "files/file_system.h"
#include "text/ui_font.h"

namespace QX {

// Hands out fonts by name and counts their holders. getFont raises the count of a font in the map
// or loads a new one, while addReference and releaseFont look the font up by its pointer and move
// the same count. The package name is worked out once and kept. getFont calls getFontPackage while
// it already holds the lock, so the mutex has to be recursive.
UIFontManager::~UIFontManager() {
    ScopedLock lock(mLock);
    for (auto& entry : mFonts) delete entry.second;
    mFonts.clear();
}

UIFont* UIFontManager::getFont(const std::string& name) {
    if (name.empty()) return nullptr;
    ScopedLock lock(mLock);
    const auto it = mFonts.find(name);
    if (it != mFonts.end()) {
        ++it->second->referenceCount;
        return it->second;
    }
    // Held by a smart pointer until it is in the map, so a load that fails leaves nothing behind.
    auto font = std::make_unique<UIFont>();
    // The lock stays held through the load, so a second caller asking for the same name waits and
    // then finds the font in the map.
    font->load(name, getFontPackage());
    font->referenceCount = 1;
    UIFont* result = font.release();
    mFonts.emplace(name, result);
    return result;
}

void UIFontManager::releaseFont(UIFont* font) {
    if (!font) return;
    ScopedLock lock(mLock);
    for (auto it = mFonts.begin(); it != mFonts.end(); ++it) {
        // Only the address is compared until a match is found, so the count of a pointer outside
        // the map is not touched.
        if (it->second != font) continue;
        if (--font->referenceCount < 1) {
            delete font;
            mFonts.erase(it);
        }
        // The erase has invalidated the iterator, so the loop must not step on.
        return;
    }
}

UIFont* UIFontManager::addReference(UIFont* font) {
    if (!font) return nullptr;
    ScopedLock lock(mLock);
    for (auto& entry : mFonts) {
        if (entry.second != font) continue;
        ++font->referenceCount;
        return font;
    }
    return nullptr;
}

const std::string& UIFontManager::getFontPackage() {
    ScopedLock lock(mLock);
    if (mPackageRead) return mPackage;
    std::unique_ptr<File> file(FileSystem::instance().openFile("font_settings_xml", "localization"));
    if (!file) {
        mPackage = "default";
    } else {
        std::vector<char> buffer;
        const uint32_t size = readFileContents(*file, buffer);
        file->close();
        pugi::xml_document document;
        if (!document.load_buffer(buffer.data(), size)) QX_FAIL("Failed to parse XML");
        // A missing node or attribute gives an empty string in pugixml, not "default".
        mPackage = document.child("root").child("package").attribute("value").value();
    }
    mPackageRead = true;
    return mPackage;
}

size_t UIFontManager::fontCount() const {
    ScopedLock lock(mLock);
    return mFonts.size();
}

}  // namespace QX
