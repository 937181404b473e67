// The area trigger: every operation asks its generated script function.
#include "game/core/game_state/triggers/area_trigger.h"

#include "game/core/game_state/services/game_lua_state.h"
#include "game/core/game_state/services/game_services.h"

namespace HOG {
namespace {
// Hands each event of the trigger to a script function and turns the numbers and texts that come
// back into game actions. The function names are formats filled with the view id and trigger id,
// so view 3 and trigger 7 give "__Generated_L3AT7_onInit". Plain events ignore the script's
// result, while applied objects and items act on it. Without installed services no script runs,
// and the answers fall back to a refusal, false or an empty name.
constexpr const char* kOnInit = "__Generated_L%iAT%i_onInit";
constexpr const char* kOnMouseOver = "__Generated_L%iAT%i_onMouseOver";
constexpr const char* kOnMouseLeave = "__Generated_L%iAT%i_onMouseLeave";
}  // namespace

void AreaTrigger::onInit() { callScript(kOnInit); }

void AreaTrigger::invokeOnActivate() { callScript(ScriptNames::kAreaOnLocationShowed); }

void AreaTrigger::onClick() { callScript(ScriptNames::kAreaOnClick); }

void AreaTrigger::onMouseOver() { callScript(kOnMouseOver); }

void AreaTrigger::onMouseLeave() { callScript(kOnMouseLeave); }

int32_t AreaTrigger::onObjectApplied(int32_t objectId) {
    GameServices* game = services();
    if (!game) return kNotAccepted;
    const int32_t result = game->scriptState().callIntFunctionWithNumber(scriptName(ScriptNames::kAreaOnObjectApplied),
                                                                         static_cast<uint32_t>(objectId));
    // Only kAccepted uses the object up; the id given to the script is then also the trigger id
    // passed to disableActiveViewTrigger.
    if (result == kAccepted) {
        game->dropTakedObject(false);
        game->disableActiveViewTrigger(static_cast<uint32_t>(objectId));
        return kAccepted;
    }
    game->showMessage(kBadObjectMessage, kMessageSeconds);
    return result;
}

int32_t AreaTrigger::onInventoryItemApplied(const char* itemName) {
    GameServices* game = services();
    if (!game) return kNotAccepted;
    // A null name reaches the script as an empty text.
    const int32_t result = game->scriptState().callIntFunctionWithText(
        scriptName(ScriptNames::kAreaOnInventoryItemApplied), itemName ? itemName : "");
    // kRefusedWithOwnMessage matches neither branch: no message is shown from here and the item
    // stays selected.
    if (result == kNotAccepted) {
        game->showMessage(kBadObjectMessage, kMessageSeconds);
    } else if (result == kAccepted) {
        game->setSelectedInventoryItem(nullptr);
    }
    return result;
}

bool AreaTrigger::canInteract() {
    GameServices* game = services();
    // Any number but 0 counts as yes. Without services the answer is no, unlike the base class,
    // which says yes by default.
    return game && game->scriptState().callIntFunction(scriptName(ScriptNames::kAreaCanInteract)) != 0;
}

const char* AreaTrigger::getApplicableItemName() {
    // Cleared first so that an earlier answer cannot linger. The returned pointer leads into this
    // field, so the next call overwrites the text a caller still holds.
    applicableItemName.fill('\0');
    if (GameServices* game = services()) {
        const std::string text = game->scriptState().callTextFunction(scriptName(ScriptNames::kAreaApplicableItemName));
        if (!text.empty() && text != "0") setText(applicableItemName, text);
    }
    return applicableItemName.data();
}

}  // namespace HOG
