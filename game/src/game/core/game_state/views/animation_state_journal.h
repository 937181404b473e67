// The journal of scene-node changes made by the story (scripts, triggers, cut scenes), replayed on a
// view's freshly loaded scene and kept in the saved game.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace AE {
class ISceneNode;
}

namespace HOG {

// One node action; 84 bytes in the saved game, in this field order.
struct AnimationStateRecord {
    static constexpr size_t kNameSize = 64;
    static constexpr size_t kStoredSize = 84;

    enum Action : uint32_t {
        kEnable = 1,
        kPlay = 2,
        kPlayReversed = 3,
        kRewindToBegin = 4,
        kRewindToEnd = 5,
    };

    AnimationStateRecord() = default;
    // The name is cut to 63 characters; a null name is empty.
    AnimationStateRecord(uint32_t viewId, uint32_t action, const char* name, uint8_t flag = 0);

    // h = h * 0x1003F + c over the name's bytes taken as signed, then folded with its upper half.
    static uint32_t hashName(const char* name);
    // Same view, action, hash and name.
    bool sameTarget(const AnimationStateRecord& other) const;

    uint32_t viewId = 0;
    uint32_t action = 0;
    char name[kNameSize] = {};
    uint8_t flag = 0;
    uint8_t removed = 0;
    uint32_t hash = 0;
};

class AnimationStateJournal {
public:
    static constexpr uint32_t kFirstCapacity = 1024;

    // 0 when added, 1 when refused (kept older record during a reapply, or no room).
    int32_t add(const AnimationStateRecord& record);
    // Replays this view's records, in journal order, onto the scene and logs the time taken.
    void restore(AE::ISceneNode* sceneRoot, uint32_t viewId);
    void clear();

    // A trigger re-applying its own node state raises the depth around it; while it is above 0,
    // add keeps existing records.
    void raiseReapplyDepth() { ++mReapplyDepth; }
    void lowerReapplyDepth() {
        if (mReapplyDepth > 0) --mReapplyDepth;
    }
    int32_t reapplyDepth() const { return mReapplyDepth; }

    uint32_t count() const { return mCount; }
    uint32_t capacity() const { return static_cast<uint32_t>(mRecords.size()); }
    // Slot index of [0, capacity); the live records are [0, count).
    const AnimationStateRecord& record(uint32_t index) const { return mRecords.at(index); }

    // The saved-game section: count, capacity, then every slot, little-endian, field by field.
    size_t sectionSize() const { return 8 + AnimationStateRecord::kStoredSize * mRecords.size(); }
    void writeSection(std::vector<uint8_t>& out) const;
    // Reads a section at the start of data; on success replaces the journal, sets the reapply depth
    // to 0 and gives the bytes used. A section that does not fit, or counts more records than slots,
    // fails and leaves the journal unchanged.
    bool readSection(const uint8_t* data, size_t available, size_t* consumed);

private:
    bool grow();
    static void replay(const AnimationStateRecord& record, AE::ISceneNode* sceneRoot);

    std::vector<AnimationStateRecord> mRecords;  // capacity slots
    uint32_t mCount = 0;
    int32_t mReapplyDepth = 0;
};

}  // namespace HOG
