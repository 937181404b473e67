// One object the player can carry: its definition from the item list and its live state (held,
// uses left, group parts held). Records live in the item factory's pool and never move.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace QX {
class FastSprite;
}

namespace HOG {

class InventoryItem {
public:
    static constexpr size_t kTextSize = 64;  // at most 63 characters and the terminating zero
    using Text = std::array<char, kTextSize>;

    // Copies at most 63 characters and zero-fills the rest.
    static void setText(Text& field, std::string_view text);
    static std::string_view textOf(const Text& field);

    // Back to the defaults of a newly taken record (the id is left alone).
    void reset();

    // Creates the sprite when it is not loaded and both the sprite file and table are named. Run on
    // the view streamer's thread; a missing table fails its assertion there.
    void loadSprite();
    // Clears the loaded flag and the pointer, then gives the sprite back: off the main thread the
    // manager deletes it at the next end of scene, so a picture the main thread draws this frame
    // stays alive until the frame is over.
    void releaseSprite();

    // The flags and the sprite as other threads see them; the main thread draws through sprite().
    bool isHeld() const;
    void setHeld(bool value);
    bool isSpriteLoaded() const;
    QX::FastSprite* currentSprite() const;

    std::string_view nameText() const { return textOf(name); }
    std::string_view groupText() const { return textOf(partOfGroup); }

    // The item's number; while the record is free, the index of the next free record (-1 none).
    int32_t id = 0;
    Text name{};
    Text spriteFile{};
    Text spriteTable{};
    // Shared with the view streamer's thread: read and written only through the calls above.
    bool held = false;
    bool spriteLoaded = false;
    bool isGroup = false;
    uint32_t partsHeld = 0;
    uint32_t maxItemsInGroupNum = 0;
    // The group item this item is a part of; empty for a standalone item.
    Text partOfGroup{};
    uint32_t usesLeft = 1;
    uint32_t multiUseCounter = 1;
    QX::FastSprite* sprite = nullptr;
};

}  // namespace HOG
