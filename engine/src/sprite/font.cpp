// The system font's file reading, slot table and single-line placement.
#include "sprite/font.h"

#include <algorithm>
#include <cmath>

#include "base/assertion.h"
#include "script/lua_script_2.h"
#include "base/number_conversion.h"
#include "sprite/sprite.h"
#include "sprite/sprite_manager.h"

namespace QX {

namespace {

struct Record {
    float x, y, w, h;
    int64_t code;
    float advance = -1.0f, left = 0.0f;
};

// The advance and the cell's offset from the pen that follow the rectangle in newer files.
// The optional advance and cell offset after {code, x, y, w, h}, read from the entry being walked.
void readSpacing(LuaScript& script, Record& record) {
    float advance = 0, left = 0;
    if (script.readFloatAt(6, advance) && script.readFloatAt(7, left) && std::isfinite(advance) &&
        std::isfinite(left)) {
        record.advance = std::max(0.0f, advance);
        record.left = left;
    }
}

// A code must be a whole-number-like value a 32-bit integer holds; anything else breaks the table.
bool toCode(float value, int64_t& code) {
    if (!std::isfinite(value) || std::fabs(value) > 2147483647.0f) return false;
    code = truncateToInt64(value);
    return true;
}

}  // namespace

void Font::load(const std::string& fileName) {
    LuaScript script;
    QX_ASSERT_AT(script.loadScript(fileName, "default"), "", "src/font", __LINE__);
    std::string image;
    QX_ASSERT_AT(script.readString("Image", image), "", "src/font", __LINE__);  // a text or a number
    // The glyph image is always this one, whatever "Image" says.
    sprite = SpriteManager<Sprite>::instance().createSprite("font2_image", "default");
    readCharList(script);
}

void Font::readCharList(LuaScript& script) {
    mSlots.clear();
    firstCode = lastCode = 0;
    slotCount = 0;
    const bool hasList = script.openTable("CharList");
    QX_ASSERT(hasList, "");
    if (!hasList) return;
    std::vector<Record> records;
    script.forEachEntry([&] {
        if (!script.enterTable()) return true;
        float field[5] = {};  // code, x, y, w, h
        bool numbers = true;
        for (int i = 0; i < 5 && numbers; ++i) numbers = script.readFloatAt(i + 1, field[i]);
        Record record{field[1], field[2], field[3], field[4], 0};
        if (numbers) readSpacing(script, record);
        script.closeTable();
        if (numbers) {
            QX_ASSERT(toCode(field[0], record.code), "");
            records.push_back(record);
        }
        return true;
    });
    script.closeTable();
    if (records.empty()) return;

    const int64_t first = records.front().code;
    const int64_t last = records.back().code;
    const int64_t count = last - first + 1;
    // Codes out of order or repeated, an inverted range, or one no 16-bit text could use.
    QX_ASSERT(count >= static_cast<int64_t>(records.size()), "");
    QX_ASSERT(count <= kMaxSlots, "");
    firstCode = static_cast<int32_t>(first);
    lastCode = static_cast<int32_t>(last);
    slotCount = static_cast<uint32_t>(count);
    mSlots.assign(slotCount, Slot());
    for (const Record& record : records) {
        const int64_t k = record.code - first;
        if (k < 0 || k >= count || mSlots[k].index != -1) continue;  // the first record of a code fills it
        mSlots[k] = {record.x, record.y, record.w, record.h, static_cast<int32_t>(k), record.advance, record.left};
    }
}

const Font::Slot* Font::slotFor(unsigned char byte) const {
    const uint8_t k = static_cast<uint8_t>(byte - static_cast<uint8_t>(firstCode));
    if (k >= slotCount || mSlots[k].index == -1) return nullptr;
    return &mSlots[k];
}

std::vector<Font::Placement> Font::placeText(Vector2f position, const std::string& text, float scale) const {
    std::vector<Placement> out;
    float pen = 0.0f;
    for (char c : text) {
        const Slot* slot = slotFor(static_cast<unsigned char>(c));
        if (!slot) continue;
        out.push_back({slot, position.x + pen + (scale == 1.0f ? slot->left : slot->left * scale), position.y});
        pen += scale == 1.0f ? slot->step() : slot->step() * scale;
    }
    return out;
}

void Font::drawText(Vector2f position, const std::string& text, float scale, Color color) {
    if (!sprite) return;
    for (const Placement& placed : placeText(position, text, scale)) {
        const Slot& slot = *placed.slot;
        if (sprite->frames.empty()) sprite->frames.emplace_back();
        sprite->frames[0] = Rect(slot.x, slot.y, slot.x + slot.w, slot.y + slot.h);
        sprite->updateTexCoords();
        sprite->setPosition(placed.x, placed.y);
        sprite->setSize(Vector2f(slot.w, slot.h));
        sprite->setColor(color);
        sprite->invalidateTransform();
        sprite->updateTransform();
        sprite->render();
    }
}

}  // namespace QX
