// A timed caption track: (start, end, text id) entries from a movie's or cut scene's description,
// drawn with a preset in a box at the bottom of the virtual screen. The owner writes the playing
// time before each draw.
#pragma once

#include <cstdint>
#include <vector>

#include "base/string_utils.h"
#include "text/font_preset.h"

namespace QX {

class UIFont;
class XmlDataReader;

class Subtitles {
public:
    struct Entry {
        const WString* text = nullptr;  // held by the text manager
        float start = 0.0f;
        float end = 0.0f;
    };

    Subtitles() = default;
    // Gives the font back if the owner did not clear the track.
    ~Subtitles();
    Subtitles(const Subtitles&) = delete;
    Subtitles& operator=(const Subtitles&) = delete;

    // Reads "FontProperties" ("FontPresetFile", "FontPresetTable") and the "Subtitles" items ("beg",
    // "end", "text") of the reader's current element; the box follows the current platform's screen.
    void load(XmlDataReader& reader);
    // Gives the font back and drops the entries.
    void clear();
    // Draws the entry current at `time`.
    void render();
    // The first entry with start <= time < end, or null.
    const Entry* findEntry(float time) const;

    std::vector<Entry> entries;
    float time = 0.0f;
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
    UIFont* font = nullptr;  // one reference, shared with the preset
    FontPreset preset;
    bool presetLoaded = false;
};

}  // namespace QX
