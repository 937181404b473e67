// The animation state journal: recording with replacement, replay onto a scene, the saved form.
#include "game/core/game_state/views/animation_state_journal.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "animationeditor/scene_node.h"
#include "base/log_system.h"
#include "base/timer_manager.h"

namespace HOG {

namespace {

// Low byte first whatever the host's byte order: 0x01020304 is stored as 04 03 02 01.
void putU32(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

// Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more would run into
// the sign bit.
uint32_t getU32(const uint8_t* data) {
    return static_cast<uint32_t>(data[0]) | static_cast<uint32_t>(data[1]) << 8 | static_cast<uint32_t>(data[2]) << 16 |
           static_cast<uint32_t>(data[3]) << 24;
}

// Offsets are view 0, action 4, name 8, flag 72, removed 76 and hash 80, 84 bytes in all. The zero
// bytes after the two flags keep the next field on a multiple of four; getRecord reads the same
// offsets, so both change together.
void putRecord(std::vector<uint8_t>& out, const AnimationStateRecord& record) {
    putU32(out, record.viewId);
    putU32(out, record.action);
    out.insert(out.end(), record.name, record.name + AnimationStateRecord::kNameSize);
    out.push_back(record.flag);
    out.insert(out.end(), 3, 0);
    out.push_back(record.removed);
    out.insert(out.end(), 3, 0);
    putU32(out, record.hash);
}

AnimationStateRecord getRecord(const uint8_t* data) {
    AnimationStateRecord record;
    record.viewId = getU32(data);
    record.action = getU32(data + 4);
    std::memcpy(record.name, data + 8, AnimationStateRecord::kNameSize);
    // Stored bytes may lack a terminator, and hashing, comparing and the node search all read up
    // to one.
    record.name[AnimationStateRecord::kNameSize - 1] = '\0';
    record.flag = data[72];
    record.removed = data[76];
    record.hash = getU32(data + 80);
    return record;
}

}  // namespace

AnimationStateRecord::AnimationStateRecord(uint32_t viewId_, uint32_t action_, const char* name_, uint8_t flag_)
    : viewId(viewId_), action(action_), flag(flag_) {
    if (name_) {
        // The array starts zeroed, so copying at most 63 bytes leaves the terminator in place.
        const size_t length = strnlen(name_, kNameSize - 1);
        std::memcpy(name, name_, length);
    }
    // Hashed after the cut, so long names with the same first 63 characters count as one target.
    hash = hashName(name);
}

// For "ab": 97 * 65599 + 98 = 6363201, whose upper half is 97, and the fold gives 6363168. The
// int8_t cast keeps the result the same where char is unsigned.
uint32_t AnimationStateRecord::hashName(const char* text) {
    uint32_t h = 0;
    for (const char* c = text; *c; ++c) {
        h = h * 0x1003Fu + static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(*c)));
    }
    return h ^ (h >> 16);
}

// The flag is left out, so enabling a node and later disabling it is one target and the newer
// record wins.
bool AnimationStateRecord::sameTarget(const AnimationStateRecord& other) const {
    return viewId == other.viewId && action == other.action && hash == other.hash && std::strcmp(name, other.name) == 0;
}

bool AnimationStateJournal::grow() {
    const size_t capacity = mRecords.size();
    // Keeps the doubled capacity within the 32 bits it has in the saved section.
    if (capacity > std::numeric_limits<uint32_t>::max() / 2) return false;
    try {
        mRecords.resize(capacity == 0 ? kFirstCapacity : capacity * 2);
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    return true;
}

int32_t AnimationStateJournal::add(const AnimationStateRecord& record) {
    if (mCount == mRecords.size() && (!grow() || mCount == mRecords.size())) return 1;
    // Taken only after growing, because a resize invalidates iterators.
    const auto live = mRecords.begin() + mCount;
    const auto matches = [&record](const AnimationStateRecord& r) { return r.sameTarget(record); };
    if (mReapplyDepth > 0 && std::any_of(mRecords.begin(), live, matches)) return 1;

    // The new record goes into the first dead slot, outside the range searched for older ones, so
    // it cannot remove itself.
    mRecords[mCount] = record;
    mRecords[mCount].removed = 0;
    // Earlier records of the same target go; the ones behind close up in order, and the slots left
    // at the end are dead and zeroed.
    const auto newEnd = std::remove_if(mRecords.begin(), live, matches);
    const auto removed = static_cast<uint32_t>(live - newEnd);
    if (removed > 0) {
        // With A, B, C live and B added again, A and C close up, the new B moves from slot 3 to
        // slot 2, slot 3 is zeroed and the count stays 3 + 1 - 1 = 3.
        std::move(live, live + 1, newEnd);
        std::fill(newEnd + 1, live + 1, AnimationStateRecord{});
    }
    mCount = mCount + 1 - removed;
    return 0;
}

void AnimationStateJournal::replay(const AnimationStateRecord& record, AE::ISceneNode* sceneRoot) {
    if (record.name[0] == '\0') return;
    AE::ISceneNode* node = AE::findSceneNode(record.name, sceneRoot);
    if (!node) {
        QX::log("WARNING: Failed to find node: %s", record.name);
        return;
    }
    switch (record.action) {
        case AnimationStateRecord::kEnable:
            node->setEnabled(record.flag != 0);
            break;
        case AnimationStateRecord::kPlay:
        case AnimationStateRecord::kPlayReversed: {
            // For the play actions a zero flag records a stop.
            if (!record.flag) {
                node->stop();
                break;
            }
            const bool reverse = record.action == AnimationStateRecord::kPlayReversed;
            // The node is put where the playback would end: at the end when forward, at the
            // beginning when reversed.
            node->play(reverse);
            if (reverse) {
                node->rewindToBegin();
            } else {
                node->rewindToEnd();
            }
            node->update(0);
            break;
        }
        case AnimationStateRecord::kRewindToBegin:
            node->rewindToBegin();
            node->update(0);
            break;
        case AnimationStateRecord::kRewindToEnd:
            node->rewindToEnd();
            node->update(0);
            break;
        // Actions read from a saved game are not checked on loading, so unknown ones are passed
        // over here.
        default:
            break;
    }
}

void AnimationStateJournal::restore(AE::ISceneNode* sceneRoot, uint32_t viewId) {
    QX::WTimer timer;
    if (sceneRoot) {
        // Order matters: one node can have records for several actions, and the later ones must
        // act on top of the earlier.
        for (uint32_t i = 0; i < mCount; ++i) {
            if (mRecords[i].viewId == viewId) replay(mRecords[i], sceneRoot);
        }
    }
    QX::log("Animation state restored in: %.2f msec", timer.elapsed() * 1000.0);
}

void AnimationStateJournal::clear() {
    // Swapping with an empty vector also frees the storage; the next add starts again at 1024
    // slots.
    std::vector<AnimationStateRecord>().swap(mRecords);
    mCount = 0;
    mReapplyDepth = 0;
}

void AnimationStateJournal::writeSection(std::vector<uint8_t>& out) const {
    out.reserve(out.size() + sectionSize());
    putU32(out, mCount);
    putU32(out, static_cast<uint32_t>(mRecords.size()));
    // Dead slots are written too, so the size follows the capacity: 1024 slots take 8 + 84 * 1024
    // = 86024 bytes even with one live record.
    for (const AnimationStateRecord& record : mRecords) putRecord(out, record);
}

bool AnimationStateJournal::readSection(const uint8_t* data, size_t available, size_t* consumed) {
    if (!data || available < 8) return false;
    const uint32_t count = getU32(data);
    const uint32_t capacity = getU32(data + 4);
    if (count > capacity) return false;
    // Worked out in 64 bits, as 84 times a large capacity would wrap in 32 and pass the size test
    // below. That test also comes before the reserve, so a damaged capacity cannot ask for more
    // slots than the data holds.
    const uint64_t size = 8 + static_cast<uint64_t>(AnimationStateRecord::kStoredSize) * capacity;
    if (size > available) return false;

    // Filled aside and moved in only at the end, so a failure leaves the current journal as it
    // was.
    std::vector<AnimationStateRecord> records;
    try {
        records.reserve(capacity);
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (uint32_t i = 0; i < capacity; ++i) {
        records.push_back(getRecord(data + 8 + static_cast<size_t>(i) * AnimationStateRecord::kStoredSize));
        // A damaged stored hash would defeat replacement; the name decides.
        if (i < count) records.back().hash = AnimationStateRecord::hashName(records.back().name);
    }
    mRecords = std::move(records);
    mCount = count;
    mReapplyDepth = 0;
    if (consumed) *consumed = static_cast<size_t>(size);
    return true;
}

}  // namespace HOG
