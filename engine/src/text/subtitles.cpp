// Subtitle tracks: loading from a description element, the current entry and its drawing.
#include "text/subtitles.h"

#include <string>

#include "files/config_manager.h"
#include "base/rect.h"
#include "text/text_manager.h"
#include "text/ui_font.h"
#include "text/ui_font_manager.h"
#include "files/xml_data_reader.h"

namespace QX {

// Loads a caption track from XML and draws the caption that matches the current time. load starts
// with clear, then sets the box, the font and the entries; render looks up the entry for time and
// draws it in that box. The font pointer and the preset's font stand for one reference, so clear
// must give it back only once.
Subtitles::~Subtitles() { clear(); }

void Subtitles::clear() {
    if (font) {
        if (UIFontManager* fonts = UIFontManager::instancePtr()) fonts->releaseFont(font);
    }
    // The preset's font is the same reference: it is gone with the one above.
    if (preset.font == font) {
        preset.font = nullptr;
    } else {
        preset.release();
    }
    font = nullptr;
    presetLoaded = false;
    entries.clear();
}

void Subtitles::load(XmlDataReader& reader) {
    clear();
    const ConfigManager::Platform* platform = ConfigManager::instance().currentPlatform;
    const float w = platform ? static_cast<float>(platform->resolution.x) : 0.0f;
    const float h = platform ? static_cast<float>(platform->resolution.y) : 0.0f;
    // On a 1280 by 720 screen the box is about 853 wide, starts at x 213 and y 592, and reaches
    // the bottom edge.
    width = w / 1.5f;
    x = (w - w / 1.5f) * 0.5f;
    y = h - 128.0f;
    height = 128.0f;

    // The reader's cursor is moved into child elements below, so the element is kept here to put
    // it back afterwards.
    const pugi::xml_node element = reader.cursor;
    if (const pugi::xml_node properties = element.child("FontProperties")) {
        reader.cursor = properties;
        std::string file, table;
        reader.readString("FontPresetFile", &file);
        reader.readString("FontPresetTable", &table);
        reader.cursor = element;
        FontPreset::load(&preset, file, table);
        // If the preset could not be read, its font is still null from clear, and render then
        // draws nothing.
        font = preset.font;
        presetLoaded = true;
    } else {
        // Without the font manager (a tool, a test) the track has no font and draws nothing.
        UIFontManager* fonts = UIFontManager::instancePtr();
        font = fonts ? fonts->getFont("system_font_fnt") : nullptr;
        presetLoaded = false;
    }

    if (const pugi::xml_node list = element.child("Subtitles")) {
        reader.cursor = list;
        for (auto it = XmlDataReader::ArrayIterator::begin(reader); it != XmlDataReader::ArrayIterator::end(); ++it) {
            Entry entry;
            std::string id;
            reader.readFloat("beg", &entry.start);
            reader.readFloat("end", &entry.end);
            reader.readString("text", &id);
            // The address stays valid because the text manager never removes or replaces a text.
            // An unknown id points at the shared error text.
            entry.text = &TextManager::instance().getText(id);
            entries.push_back(entry);
        }
        reader.cursor = element;
    }
}

const Subtitles::Entry* Subtitles::findEntry(float at) const {
    for (const Entry& entry : entries) {
        // With entries 0 to 2 and 2 to 4, time 2 picks the second. Where entries overlap, the one
        // listed first wins.
        if (entry.start <= at && at < entry.end) return &entry;
    }
    return nullptr;
}

void Subtitles::render() {
    const Entry* entry = findEntry(time);
    if (!entry || !entry->text || !font) return;
    const Rect noClip;
    if (presetLoaded) {
        // The colour belongs to the font, which others may share, so it is set before each draw.
        font->color = preset.color;
        font->drawText(noClip, Vector2f(x, y), *entry->text, preset.wordWrap, static_cast<int32_t>(preset.halign),
                       static_cast<int32_t>(preset.valign), preset.xcoeff, preset.ycoeff, false, true,
                       Vector2f(width, height));
    } else {
        font->color = kWhite;
        font->drawText(noClip, Vector2f(x, y), *entry->text, true, 1, 1, 0.0f, 0.0f, false, true,
                       Vector2f(width, height));
    }
}

}  // namespace QX
