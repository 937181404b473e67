// The hidden-object item trigger: finding, showing its node and its list of relative triggers.
#include "game/core/game_state/triggers/hos_item_trigger.h"

#include "animationeditor/scene_node.h"
#include "base/log_system.h"
#include "base/number_conversion.h"
#include "game/core/game_state/views/animation_state_journal.h"
#include "game/core/game_state/sound/event_sound_player.h"
#include "game/core/game_state/services/game_lua_state.h"
#include "game/core/game_state/services/game_message.h"
#include "game/core/game_state/services/game_services.h"
#include "game/core/game_state/views/view_desc.h"
#include "text/text_manager.h"

namespace HOG {
namespace {

// Handles an item of a hidden-object scene from its record to its being found. initFromDesc takes
// the node name, fetches the caption under that same name and parses the list of relative trigger
// ids. A click that canInteract allows marks the item dead, then tells the script, the listeners
// and the event sounds. On activation the dead flag decides whether the item's node is shown.
bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

void HOSItemTrigger::onClick() {
    if (!canInteract()) return;
    // Both flags change before the script and the message, so whoever they reach already sees the
    // item as found.
    enabled = 0;
    dead = 1;
    callScript(ScriptNames::kOnActionDone);
    broadcast(static_cast<uint32_t>(GameMessageType::HiddenObjectFound));
    if (GameServices* game = services()) game->queueEventSound(EventSoundPlayer::kHiddenObjectFound);
}

void HOSItemTrigger::invokeOnActivate() {
    GameServices* game = services();
    if (!game) return;
    JournalSuppression suppression;
    const std::string nodeName(textOf(itemSceneNode));
    AE::ISceneNode* node = findViewSceneNode(viewId, nodeName);
    if (!node) return;
    const bool shown = !isDead();
    node->setEnabled(shown);
    // The node was switched directly, so its state is entered here by hand. The suppression is
    // still alive, so an entry the journal already holds is not replaced.
    game->journal().add(AnimationStateRecord(static_cast<uint32_t>(viewId), AnimationStateRecord::kEnable,
                                             nodeName.c_str(), shown ? 1 : 0));
}

void HOSItemTrigger::onLoaded() {
    // The caption is a pointer to a string the text manager holds, so it is fetched anew after a
    // load rather than trusted from the saved state.
    const QX::TextManager* texts = QX::TextManager::instancePtr();
    // Every hidden object has its caption: a missing one is logged, and shows as "!ERROR!".
    text = texts ? &texts->getCheckedText(std::string(textOf(itemSceneNode))) : nullptr;
}

void HOSItemTrigger::initFromDesc(const AreaTriggerDesc& desc) {
    setText(itemSceneNode, desc.hosItemTriggerItemSceneNode);
    // Needs the node name set just above, which is the key of the caption.
    onLoaded();
    partOfGroup = desc.hosItemTriggerPartOfGroup;
    parseRelativeTriggers(desc.hosItemTriggerRelativeTriggersStr);
}

void HOSItemTrigger::parseRelativeTriggers(std::string_view list) {
    // Old ids stay in the array; only those below the count are valid.
    relativeTriggerCount = 0;
    uint32_t dropped = 0;
    size_t i = 0;
    while (i < list.size()) {
        // Signs and points separate as well: "12, 7;305" gives 12, 7 and 305, while "-4" gives 4
        // and "1.5" gives 1 and 5.
        if (!isDigit(list[i])) {
            ++i;
            continue;
        }
        const size_t start = i;
        while (i < list.size() && isDigit(list[i])) ++i;
        // The run has already been stepped over, so the scan goes on and counts each one left out:
        // 18 numbers keep 16 and report 2.
        if (relativeTriggerCount == kMaxRelativeTriggers) {
            ++dropped;
            continue;
        }
        // A run beyond the 32-bit range is narrowed as a 32-bit reader would.
        relativeTriggers[relativeTriggerCount++] = QX::parseInt32(std::string(list.substr(start, i - start)).c_str());
    }
    if (dropped > 0)
        QX::log("WARNING: HOSItemTrigger: %u relative triggers beyond the first %u ignored in view %i, trigger %i",
                dropped, kMaxRelativeTriggers, viewId, triggerId);
}

}  // namespace HOG
