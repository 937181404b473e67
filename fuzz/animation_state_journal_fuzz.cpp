// The saved game's animation-state section: counts, capacities and names as they come, then the
// loaded journal written back, extended and replayed the way the game uses it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "animationeditor/scene_node.h"
#include "game/core/game_state/views/animation_state_journal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    HOG::AnimationStateJournal journal;
    journal.add({1, HOG::AnimationStateRecord::kEnable, "before", 1});
    size_t consumed = 0;
    if (!journal.readSection(data, size, &consumed)) {
        // A refused section leaves the journal as it was.
        if (journal.count() != 1 || journal.capacity() != 1024) std::abort();
        return 0;
    }
    if (journal.count() > journal.capacity() || consumed > size || consumed != journal.sectionSize()) std::abort();
    for (uint32_t i = 0; i < journal.count(); ++i) {
        const HOG::AnimationStateRecord& record = journal.record(i);
        if (std::memchr(record.name, 0, sizeof record.name) == nullptr) std::abort();
        if (record.hash != HOG::AnimationStateRecord::hashName(record.name)) std::abort();
    }

    // Written back and read again, the section stays the same.
    std::vector<uint8_t> first;
    journal.writeSection(first);
    if (first.size() != consumed) std::abort();
    HOG::AnimationStateJournal again;
    if (!again.readSection(first.data(), first.size(), nullptr)) std::abort();
    std::vector<uint8_t> second;
    again.writeSection(second);
    if (second != first) std::abort();

    // Loaded records are found again by add, and replay on a small scene.
    if (journal.count() > 0) {
        const HOG::AnimationStateRecord& last = journal.record(journal.count() - 1);
        const HOG::AnimationStateRecord copy(last.viewId, last.action, last.name, last.flag);
        const uint32_t before = journal.count();
        if (journal.add(copy) != 0 || journal.count() > before) std::abort();
    }
    AE::ISceneNode root;
    root.setName("root");
    auto* child = new AE::ISceneNode();
    child->setName("door");
    AE::ISceneNode::addChild(&root, child, true);
    for (uint32_t i = 0; i < journal.count() && i < 64; ++i) journal.restore(&root, journal.record(i).viewId);
    return 0;
}
