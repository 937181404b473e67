// Fonts shared by name: one font object per name, counted by its users and deleted with the last
// release. Every font is read from the package that "font_settings_xml" names. Fonts are taken and
// released on the main thread and on the view streamer thread, so every operation holds the lock.
#pragma once

#include <map>
#include <string>

#include "base/scoped_lock.h"
#include "base/singleton.h"

namespace QX {

class UIFont;

class UIFontManager : public Singleton<UIFontManager> {
public:
    UIFontManager() = default;
    // Deletes every font whatever its count.
    ~UIFontManager() override;

    // Null for an empty name. A held font gains one reference; any other is loaded from the file of
    // that name in the font package. Every font returned must be given back with releaseFont.
    UIFont* getFont(const std::string& name);
    // One reference less; the last one deletes the font. A font the manager does not hold is ignored.
    void releaseFont(UIFont* font);
    // One reference more for a holder that got the font from another holder; the font comes back,
    // or null when the manager does not hold it.
    UIFont* addReference(UIFont* font);
    // Read from "font_settings_xml" (package "localization") on the first call: the attribute
    // "value" of root/package; "default" when the document is missing.
    const std::string& getFontPackage();

    size_t fontCount() const;

private:
    mutable RecursiveMutex mLock;
    std::map<std::string, UIFont*> mFonts;
    std::string mPackage;
    bool mPackageRead = false;
};

}  // namespace QX
