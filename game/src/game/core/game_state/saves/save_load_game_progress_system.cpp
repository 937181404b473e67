// Writing, checking and applying the saved game file.
#include "game/core/game_state/saves/save_load_game_progress_system.h"

#include <chrono>
#include <cmath>
#include <cstring>

#include "base/assertion.h"
#include "base/log_system.h"
#include "files/user_files.h"
#include "game/core/game_state/cut_scenes/cut_scene.h"
#include "game/core/game_state/services/game_view_access.h"
#include "game/core/game_state/notebook/notebook_ui.h"
#include "game/core/game_state/saves/pool_images.h"
#include "game/core/game_state/tutorial/tutorial.h"
#include "game/core/game_state/tutorial/tutorial_part.h"
#include "game/core/game_state/views/view.h"
#include "game/core/game_state/views/view_extension.h"

namespace HOG {

namespace {

// Turns the running game into one byte image and back. saveGame locks, flushes the tasks, has
// buildImage append the sections to a single vector and writes that whole; loadGame resets the
// game, reads the file, has parseSaveImage check it and hands the result to apply. The sections
// carry no tags, so buildImage and parseSaveImage must walk the same fields in the same order with
// the same sizes. The checked image points into the file's bytes, which must stay alive until
// apply returns. What the steps work on comes from mParts, whose missing parts are written as
// zeros or empty sections and skipped on load.
void putU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// Goes through the float's bits so that the exact value survives: 1.0f is 0x3F800000 and is stored
// as 00 00 80 3F.
void putF32(std::vector<uint8_t>& out, float v) {
    uint32_t bits = 0;
    std::memcpy(&bits, &v, 4);
    putU32(out, bits);
}
// Exactly size bytes: the text cut to size - 1 and zero-padded.
void putText(std::vector<uint8_t>& out, const std::string& text, size_t size, bool terminated = true) {
    // With size 128 a text of 200 characters keeps 127 and one zero, and a text of 3 gets 125
    // zeros. Unterminated fields may fill up to the last byte, which Cursor::text copes with
    // because it also stops at the field's size.
    const size_t n = std::min(text.size(), terminated ? size - 1 : size);
    out.insert(out.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n));
    out.insert(out.end(), size - n, 0);
}

// Bounds-checked reading from the file; every failed take makes the cursor fail for good.
class Cursor {
public:
    // The start must not lie past the size, or the unsigned remainder mSize - mAt would wrap round
    // to a huge number.
    Cursor(const uint8_t* data, size_t size, size_t at) : mData(data), mSize(size), mAt(at) {}
    // Compares with what is left instead of adding to mAt, so a huge n cannot overflow. The 64-bit
    // parameter lets callers pass a count from the file times a record size without wrapping.
    bool fits(uint64_t n) const { return mOk && n <= mSize - mAt; }
    // Hands out a pointer into the file's bytes, not a copy. Once one take fails, mOk stays false,
    // so a later, smaller read cannot succeed at a wrong position.
    const uint8_t* take(uint64_t n) {
        if (!fits(n)) {
            mOk = false;
            return nullptr;
        }
        const uint8_t* p = mData + mAt;
        mAt += static_cast<size_t>(n);
        return p;
    }
    // A failed read gives 0, which looks like a stored zero; callers ask ok() before they rely on
    // it.
    uint32_t u32() {
        const uint8_t* p = take(4);
        if (!p) return 0;
        // Each byte is widened before its shift, since a byte of 0x80 or more shifted by 24 would
        // not fit a signed int.
        return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
               static_cast<uint32_t>(p[3]) << 24;
    }
    // The bits are taken as they are, so the result may be NaN or infinite; the notebook reading
    // tests for that.
    float f32() {
        const uint32_t bits = u32();
        float v = 0.0f;
        std::memcpy(&v, &bits, 4);
        return v;
    }
    // A text of at most size bytes, ended by its first NUL.
    std::string text(size_t size) {
        // Consumes the full field however short the text is, so that the next field starts where
        // the writer put it.
        const uint8_t* p = take(size);
        if (!p) return std::string();
        size_t n = 0;
        while (n < size && p[n] != 0) ++n;
        return std::string(reinterpret_cast<const char*>(p), n);
    }
    bool ok() const { return mOk; }
    size_t at() const { return mAt; }
    const uint8_t* here() const { return mData + mAt; }
    size_t left() const { return mSize - mAt; }
    // Moves on without a check: n must not exceed left().
    void skip(size_t n) { mAt += n; }

private:
    const uint8_t* mData;
    size_t mSize;
    size_t mAt;
    bool mOk = true;
};

// Saving and loading both read ids through here, so an id written from a view is found again by
// the same rule.
int32_t idOf(GameViewAccess* access, const View& view) { return access ? access->id(view) : view.id; }
bool isCloseUp(GameViewAccess* access, const View& view) {
    return access ? access->type(view) == GameViewAccess::kCloseUp : view.isCloseUp();
}
IViewExtension* extensionOf(GameViewAccess* access, View& view) {
    return access ? access->extension(view) : view.extension;
}

// Ids are compared as unsigned, as they stand in the file: a view id of -1 is stored as 0xFFFFFFFF
// and still matches. Null entries are passed over, and the first of two views with one id wins.
View* findView(const std::vector<View*>& views, GameViewAccess* access, uint32_t id) {
    for (View* view : views)
        if (view && static_cast<uint32_t>(idOf(access, *view)) == id) return view;
    return nullptr;
}

uint8_t flag(bool value) { return value ? 1 : 0; }

}  // namespace

// A 64-bit sum cannot wrap for an accepted file: 64 MiB of 0xFF bytes add up to about 17 billion,
// which would already be too much for 32 bits.
uint64_t SaveLoadGameProgressSystem::checksum(const uint8_t* bytes, size_t count) {
    uint64_t sum = 0;
    for (size_t i = 0; i < count; ++i) sum += bytes[i];
    return sum;
}

// A missing part still leaves its section in the file, as zeros or as a count of 0, so the reader
// stays in step.
std::optional<std::vector<uint8_t>> SaveLoadGameProgressSystem::buildImage(int32_t* error) {
    std::vector<uint8_t> out;
    // Room for 2 MiB up front spares repeated regrowth; the size still starts at 0.
    out.reserve(2u << 20);
    putU32(out, kTag);
    out.insert(out.end(), 8, 0);  // the byte sum, filled in at the end

    // The section's start is kept as an offset because the resize may move the buffer; the pointer
    // is formed only afterwards.
    size_t at = out.size();
    out.resize(at + PoolImages::kTriggerSectionSize, 0);
    if (mParts.triggers) PoolImages::writeTriggerPool(*mParts.triggers, out.data() + at);

    if (mParts.journal) {
        // The journal decides its own length, which parseSaveImage learns back from readSection.
        mParts.journal->writeSection(out);
    } else {
        putU32(out, 0);
        putU32(out, 0);
    }

    at = out.size();
    out.resize(at + PoolImages::kItemSectionSize, 0);
    if (mParts.items) PoolImages::writeItemPool(*mParts.items, out.data() + at);

    for (size_t i = 0; i < SaveGameParts::kStateAreaValues; ++i) {
        // Copied with memcpy because the area is a plain byte pointer. 1024 values of 4 bytes make
        // 4096, stored low byte first whatever the host's order.
        int32_t value = 0;
        if (mParts.stateArea) std::memcpy(&value, mParts.stateArea + 4 * i, 4);
        putU32(out, static_cast<uint32_t>(value));
    }

    // The stack must hold no null view, as each one is dereferenced for its id. The reader accepts
    // at most kMaxStack entries.
    const std::vector<View*> stack = mParts.viewStack ? mParts.viewStack() : std::vector<View*>();
    putU32(out, static_cast<uint32_t>(stack.size()));
    for (const View* view : stack) putU32(out, static_cast<uint32_t>(idOf(mParts.viewAccess, *view)));

    const size_t pageCount = mParts.notebook ? mParts.notebook->pages.size() : 0;
    putU32(out, static_cast<uint32_t>(pageCount));
    for (size_t p = 0; p < pageCount; ++p) {
        const NotebookUI::Page& page = mParts.notebook->pages[p];
        // Count, full flag and used height make the 12 bytes per page that the reader checks for
        // before its loop.
        putU32(out, static_cast<uint32_t>(page.records.size()));
        putU32(out, page.full ? 1 : 0);
        putF32(out, page.usedHeight);
        for (const std::string& name : page.records) putText(out, name, kPageRecordSize);
    }

    const size_t tutorialCount = mParts.tutorials ? mParts.tutorials->size() : 0;
    putU32(out, static_cast<uint32_t>(tutorialCount));
    for (size_t i = 0; i < tutorialCount; ++i) {
        // One record is 128 + 1 + 1 + 4 + 1 = 135 bytes, kTutorialRecordSize; a field added here
        // must change that constant and the reader too.
        const Tutorial& tutorial = *(*mParts.tutorials)[i];
        putText(out, tutorial.name(), 128);
        // Ended only past its parts: one that never had a part to show has not run out.
        out.push_back(flag(tutorial.isEnded() && tutorial.nextIndex > 0));
        out.push_back(flag(tutorial.enabled));
        // Stores the index of the part last shown, not the next one. A nextIndex of 0 becomes -1,
        // goes out as 0xFFFFFFFF and is read back as -1, meaning no part yet.
        putU32(out, static_cast<uint32_t>(tutorial.nextIndex - 1));
        out.push_back(flag(tutorial.currentPart && tutorial.currentPart->windowClosed));
    }

    // Gathered first because the count has to stand before the records, and views without an
    // extension get none.
    std::vector<const IViewExtension*> extensions;
    for (View* view : mParts.views)
        if (IViewExtension* extension = view ? extensionOf(mParts.viewAccess, *view) : nullptr)
            extensions.push_back(extension);
    putU32(out, static_cast<uint32_t>(extensions.size()));
    for (const IViewExtension* extension : extensions) {
        // The owner's view id is the key by which apply finds the extension again, so there must
        // be an owner.
        if (!extension->owner)
            QX::assertFailed("SaveLoadGameProgressSystem::saveViewExtensionsData() parentView is NULL", "QX",
                             "save_load_game_progress_system", 779);
        putU32(out, static_cast<uint32_t>(idOf(mParts.viewAccess, *extension->owner)));
        // Flags take four bytes here, unlike the tutorials' single ones: with the id that makes
        // the 16 of kExtensionRecordSize.
        putU32(out, flag(extension->suspendRequest));
        putU32(out, flag(extension->finished));
        putU32(out, flag(extension->suspendable));
    }

    putU32(out, mParts.mode ? mParts.mode() : 0);
    // Mode, 255 name bytes and view id make 4 + 255 + 4 = 263, kCutSceneSize.
    putText(out, mParts.cutScene ? mParts.cutScene->fileName() : std::string(), kCutSceneNameSize, false);
    putU32(out, mParts.cutScene ? mParts.cutScene->viewId() : 0);

    // Must come last: the sum covers everything behind the header, so a byte changed later would
    // make the file fail its check. It goes low byte first into bytes 4 to 11, over the zeros
    // reserved at the start.
    const uint64_t sum = checksum(out.data() + kHeaderSize, out.size() - kHeaderSize);
    for (int i = 0; i < 8; ++i) out[4 + static_cast<size_t>(i)] = static_cast<uint8_t>(sum >> (8 * i));
    if (error) *error = 0;
    return out;
}

// Works on the bytes alone and changes nothing in the game. Code 1 stands for a fault in size, tag
// or sum, and -1 for one in a section; the first fault found ends the check.
std::optional<SaveImage> SaveLoadGameProgressSystem::parseSaveImage(const std::vector<uint8_t>& bytes,
                                                                    const RunningShape& shape, int32_t* error,
                                                                    std::string* problem) {
    auto fail = [error, problem](int32_t code, const char* what) {
        if (error) *error = code;
        if (problem) *problem = what;
        return std::optional<SaveImage>();
    };
    // Has to come first: the fixed reads of bytes 4 to 11 and the unsigned subtraction of the
    // header size below rely on it.
    if (bytes.size() < kHeaderSize) return fail(1, "shorter than its header");
    if (bytes.size() > kMaxFileSize) return fail(1, "too large");
    Cursor in(bytes.data(), bytes.size(), 0);
    if (in.u32() != kTag) return fail(1, "not a saved game (another tag)");
    uint64_t stored = 0;
    // Read straight from the bytes, not through the cursor, so the skip that follows moves the
    // cursor from 4 to 12.
    for (int i = 0; i < 8; ++i) stored |= static_cast<uint64_t>(bytes[4 + static_cast<size_t>(i)]) << (8 * i);
    in.skip(8);
    if (checksum(bytes.data() + kHeaderSize, bytes.size() - kHeaderSize) != stored)
        return fail(1, "its byte sum does not match");

    SaveImage image;
    // Taken even without a running pool, because the sections behind it start at its end.
    image.triggerPool = in.take(PoolImages::kTriggerSectionSize);
    if (!image.triggerPool) return fail(-1, "it ends in the trigger pool");
    if (shape.triggers) {
        if (!PoolImages::checkTriggerPool(image.triggerPool, *shape.triggers))
            return fail(-1, "its trigger pool does not fit the game's");
    }

    // The reader reports how many bytes it used, and the unchecked skip relies on that count
    // staying within left().
    size_t used = 0;
    if (!image.journal.readSection(in.here(), in.left(), &used)) return fail(-1, "its journal is damaged");
    in.skip(used);

    image.itemPool = in.take(PoolImages::kItemSectionSize);
    if (!image.itemPool || !PoolImages::checkItemPool(image.itemPool)) return fail(-1, "its item pool is damaged");

    // No check per value: a file that ends here makes the cursor fail, and the view stack's check
    // below reports it.
    for (int32_t& value : image.stateArea) value = static_cast<int32_t>(in.u32());

    const uint32_t stackCount = in.u32();
    if (!in.ok() || stackCount > kMaxStack) return fail(-1, "its view stack is damaged");
    // The count was limited before this loop, so a damaged number cannot make it run long.
    for (uint32_t i = 0; i < stackCount; ++i) image.stack.push_back(in.u32());
    if (!in.ok()) return fail(-1, "its view stack is damaged");
    // From the lowest location whose view exists up to the topmost one; the close-ups above it stay
    // closed, and a close-up below every location has no place to return to.
    if (shape.views) {
        // For a stack of location A, close-up B, location C, close-up D, first is 0 and last is 2:
        // A, B and C come back and D stays closed.
        std::optional<size_t> first, last;
        for (size_t i = 0; i < image.stack.size(); ++i) {
            const View* view = findView(*shape.views, shape.viewAccess, image.stack[i]);
            if (!view || isCloseUp(shape.viewAccess, *view)) continue;
            if (!first) first = i;
            last = i;
        }
        // No location to stand in: start anew instead.
        if (!first) return fail(-1, "its view stack holds no location of the game");
        // Looks each id up again, so an id between the two that has no view is left out without
        // refusing the file.
        for (size_t i = *first; i <= *last; ++i)
            if (View* view = findView(*shape.views, shape.viewAccess, image.stack[i])) image.restored.push_back(view);
    }

    // A page needs at least 12 bytes, so a wild count is refused before the loop instead of
    // filling memory.
    const uint32_t pageCount = in.u32();
    if (!in.ok() || !in.fits(static_cast<uint64_t>(pageCount) * 12)) return fail(-1, "its notebook is damaged");
    for (uint32_t p = 0; p < pageCount; ++p) {
        SaveImage::Page page;
        const uint32_t records = in.u32();
        page.full = in.u32() != 0 ? 1 : 0;
        page.usedHeight = in.f32();
        if (!in.ok() || !in.fits(static_cast<uint64_t>(records) * kPageRecordSize))
            return fail(-1, "its notebook is damaged");
        // An unusable height is mended to 0 and does not cost the player the saved game.
        if (!std::isfinite(page.usedHeight)) page.usedHeight = 0.0f;
        for (uint32_t r = 0; r < records; ++r) page.records.push_back(in.text(kPageRecordSize));
        image.pages.push_back(std::move(page));
    }

    // The records have a fixed size, so this one check covers the whole loop.
    const uint32_t tutorialCount = in.u32();
    if (!in.ok() || !in.fits(static_cast<uint64_t>(tutorialCount) * kTutorialRecordSize))
        return fail(-1, "its tutorials are damaged");
    for (uint32_t i = 0; i < tutorialCount; ++i) {
        SaveImage::TutorialRecord record;
        record.name = in.text(128);
        const uint8_t* flags = in.take(2);
        record.ended = flags && flags[0] != 0;
        record.active = flags && flags[1] != 0;
        record.partIndex = static_cast<int32_t>(in.u32());
        const uint8_t* closed = in.take(1);
        record.windowClosed = closed && closed[0] != 0;
        image.tutorials.push_back(std::move(record));
    }

    const uint32_t extensionCount = in.u32();
    if (!in.ok() || !in.fits(static_cast<uint64_t>(extensionCount) * kExtensionRecordSize))
        return fail(-1, "its view extensions are damaged");
    for (uint32_t i = 0; i < extensionCount; ++i) {
        SaveImage::ExtensionRecord record;
        record.viewId = in.u32();
        record.suspendRequest = in.u32() != 0;
        record.finished = in.u32() != 0;
        record.suspendable = in.u32() != 0;
        image.extensions.push_back(record);
    }

    if (!in.fits(kCutSceneSize)) return fail(-1, "it ends before its cut scene");
    // Any number but 1 counts as play.
    image.mode = in.u32() == 1 ? 1 : 0;
    image.cutSceneName = in.text(kCutSceneNameSize);
    image.cutSceneViewId = in.u32();
    if (!in.ok()) return fail(-1, "it ends in its cut scene");
    if (error) *error = 0;
    return image;
}

// Checks nothing itself: it expects an image from parseSaveImage, with the file's bytes still in
// memory.
void SaveLoadGameProgressSystem::apply(const SaveImage& image) {
    if (mParts.triggers) PoolImages::readTriggerPool(image.triggerPool, *mParts.triggers);
    if (mParts.journal) *mParts.journal = image.journal;
    // Reading the item pool needs both the items and the held list, so without either one the
    // section is left unused.
    if (mParts.items && mParts.heldItems) {
        if (mParts.clearItemSlots) mParts.clearItemSlots();
        PoolImages::readItemPool(image.itemPool, *mParts.items, *mParts.heldItems);
        if (mParts.fillItemSlots) mParts.fillItemSlots();
    }
    if (mParts.stateArea)
        for (size_t i = 0; i < image.stateArea.size(); ++i)
            std::memcpy(mParts.stateArea + 4 * i, &image.stateArea[i], 4);

    if (mParts.closeAllViews) mParts.closeAllViews();
    View* previous = nullptr;
    for (View* view : image.restored) {
        if (mParts.unloadContent) mParts.unloadContent(*view);
        // A location is deactivated once another view comes on top of it, while a close-up is not.
        // For A, close-up B, C: A is deactivated before B is pushed, B is left as it is, and C
        // ends on top.
        if (previous && !isCloseUp(mParts.viewAccess, *previous) && mParts.deactivateView)
            mParts.deactivateView(*previous);
        if (mParts.pushAndActivate) mParts.pushAndActivate(*view);
        previous = view;
    }

    if (NotebookUI* notebook = mParts.notebook) {
        notebook->pages.clear();
        for (size_t p = 0; p < image.pages.size(); ++p) {
            // Pages are made in pairs, so three saved pages give four, the last one empty. The
            // resize may move the pages, so the reference is taken after it.
            if (p % 2 == 0) notebook->pages.resize(p + 2);
            NotebookUI::Page& page = notebook->pages[p];
            page.usedHeight = 0.0f;
            for (const std::string& name : image.pages[p].records) {
                bool defined = false;
                // A name the notebook no longer defines is logged and dropped, but the page keeps
                // its saved height.
                for (const auto& record : notebook->records())
                    if (record.second == name) defined = true;
                if (defined)
                    page.records.push_back(name);
                else
                    QX::log("ERROR: Can't find notebook record '%s' for loading!\n", name.c_str());
            }
            page.usedHeight = image.pages[p].usedHeight;
            page.full = image.pages[p].full != 0;
        }
    }

    if (mParts.hideTutorialBox) mParts.hideTutorialBox();
    if (mParts.tutorials) {
        for (const SaveImage::TutorialRecord& record : image.tutorials) {
            Tutorial* tutorial = nullptr;
            // Tutorials are matched by name, not by position, so their order may differ from the
            // file's. One without a record keeps the state it has.
            for (const auto& candidate : *mParts.tutorials)
                if (candidate->name() == record.name) tutorial = candidate.get();
            if (!tutorial) continue;
            const int32_t i = record.partIndex;
            // A record ended before any part (a tutorial with none) keeps its active flag.
            tutorial->enabled = record.active && !(record.ended && i >= 0);
            // With three parts, index 1 makes part 1 current and nextIndex 2. Index 3 gives no
            // current part and nextIndex 3, and -1 gives none and nextIndex 0.
            if (i >= 0 && static_cast<size_t>(i) < tutorial->partCount()) {
                tutorial->currentPart = tutorial->parts[static_cast<size_t>(i)].get();
                tutorial->nextIndex = i + 1;
                tutorial->currentPart->resetState();
                // Set after resetState, which could otherwise overwrite the saved flag.
                tutorial->currentPart->windowClosed = record.windowClosed;
            } else {
                tutorial->currentPart = nullptr;
                tutorial->nextIndex = std::max(i, 0);
            }
        }
    }

    // The extensions come back as made afresh, then take their saved flags.
    if (mParts.remakeExtensions) mParts.remakeExtensions();
    for (const SaveImage::ExtensionRecord& record : image.extensions) {
        // Looked up after the remaking, since an extension pointer from before it would be stale.
        View* view = findView(mParts.views, mParts.viewAccess, record.viewId);
        IViewExtension* extension = view ? extensionOf(mParts.viewAccess, *view) : nullptr;
        if (!extension) continue;  // nothing to give the flags to
        extension->suspendRequest = record.suspendRequest;
        extension->finished = record.finished;
        extension->suspendable = record.suspendable;
    }

    if (mParts.cutScene) mParts.cutScene->restore(image.cutSceneName, image.cutSceneViewId);
    // Only ever switches the flag on; a save made in play leaves it alone.
    if (image.mode == 1 && mParts.setCutSceneResume) mParts.setCutSceneResume(true);
}

int32_t SaveLoadGameProgressSystem::saveGame() {
    const auto started = std::chrono::steady_clock::now();
    const std::string path = mParts.savePath ? mParts.savePath() : std::string();
    // Returns before the lock is taken, so no unlock is owed.
    if (path.empty()) return 1;
    if (mParts.lock) mParts.lock();
    // Flushed before the image is built, so that whatever the tasks change is part of the save.
    if (mParts.flushTasks) mParts.flushTasks();
    int32_t error = 0;
    const std::optional<std::vector<uint8_t>> image = buildImage(&error);
    int32_t result = 0;
    if (!image) {
        result = error;
    } else if (!QX::writeFileAtomically(path, *image)) {
        QX::log("ERROR: Failed to write savegame %s\n", path.c_str());
        result = 1;
    } else {
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - started;
        QX::log("savegame in %.2f msec\n", took.count());
    }
    // Success and failure both pass through here once the lock is taken.
    if (mParts.unlock) mParts.unlock();
    return result;
}

// The reset and the unloading come before the file is even looked for, so a failed load leaves the
// reset game, not the one that was running.
int32_t SaveLoadGameProgressSystem::loadGame() {
    if (mParts.resetState) mParts.resetState();
    if (mParts.lock) mParts.lock();
    if (mParts.unloadContent)
        for (View* view : mParts.views)
            if (view) mParts.unloadContent(*view);
    // Stays 1 for a missing or unreadable file; parseSaveImage puts its own code over it.
    int32_t result = 1;
    const std::string path = mParts.savePath ? mParts.savePath() : std::string();
    if (!path.empty() && QX::pathExists(path)) {
        std::string problem = "it is not a file of at most 64 MiB that can be read";
        // The bytes live for this whole block because the image applied inside it points into
        // them.
        if (const std::optional<std::vector<uint8_t>> bytes = QX::readWholeFile(path, kMaxFileSize)) {
            const RunningShape shape{mParts.triggers, &mParts.views, mParts.viewAccess};
            if (const std::optional<SaveImage> image = parseSaveImage(*bytes, shape, &result, &problem)) {
                apply(*image);
                result = 0;
            }
        }
        // The new game that follows saves under the same name: the refused file goes first.
        if (result != 0 && mParts.keepDamaged) mParts.keepDamaged(path, problem);
    }
    if (mParts.unlock) mParts.unlock();
    return result;
}

}  // namespace HOG
