// The hidden-object scene: activation of the items to find, the found item's path, the miss penalty
// and the finish.
#include "game/core/game_state/hidden_objects/hos_view_extension.h"

#include <algorithm>

#include "animationeditor/scene_node.h"
#include "animationeditor/sprite_scene_node.h"
#include "base/log_system.h"
#include "files/xml_data_reader.h"
#include "game/core/game_state/hidden_objects/hos_item_disapperence_effect_manager.h"
#include "game/core/game_state/services/game_lua_state.h"
#include "game/core/game_state/services/game_message.h"
#include "game/core/game_state/services/game_services.h"
#include "game/core/game_state/sound/event_sound_player.h"
#include "game/core/game_state/triggers/hos_item_trigger.h"
#include "game/core/game_state/views/view.h"
#include "particles/particle_emitter.h"
#include "particles/particle_fx.h"
#include "particles/particle_system.h"

namespace HOG {
namespace {

// Keeps the short list of hidden items the player may find now and refills it as items are found.
// A found message for one of this view's items hides its node, starts the break-up effect, takes
// the item off the list and calls refresh(), which activates further items and tells the rest of
// the game. Each update() turns the view's last input result into miss counting and the penalty,
// then announces the finish once when the list is empty. The list, its count and each item's
// activatedInHOS flag must agree: the flag stops an item from being listed twice.
constexpr int32_t kHardDifficulty = 1;

// The type number is checked first because static_cast verifies nothing. A null trigger or one of
// another type gives null, so callers can pass the view's triggers through unfiltered.
HOSItemTrigger* asItem(IBaseAreaTrigger* trigger) {
    if (!trigger || trigger->getType() != static_cast<int32_t>(TriggerType::HOSItem)) return nullptr;
    return static_cast<HOSItemTrigger*>(trigger);
}

void restartEffect(QX::ParticleFX* effect) {
    if (!effect) return;
    effect->restart();
    effect->mPlaying = true;
}

}  // namespace

HOSViewExtension::HOSViewExtension() {
    mPenaltyClock.reset();
    if (ViewExtensionHost* host = ViewExtensionHost::installed()) {
        GameMessageDispatcher* bus = host->messageBus();
        if (bus && !bus->hasListener(this)) bus->addListener(this);
    }
    resetState();
}

HOSViewExtension::~HOSViewExtension() { onUnload(); }

// A missing file or section keeps the current settings and only resets the state. In a section
// that is found, an absent key leaves its setting alone, except for the miss threshold. Negative
// counts become 0, and a group limit of 0 lets refresh() activate nothing.
void HOSViewExtension::loadConfig(const char* fileName) {
    QX::XmlDataReader reader;
    if (!fileName || !*fileName || !reader.open(fileName, "default")) {
        resetState();
        return;
    }
    const pugi::xml_node section = reader.cursor.child(kConfigSection);
    if (!section) {
        resetState();
        return;
    }
    reader.cursor = section;
    int32_t limit = 0;
    if (reader.readInt("maxActiveItems", &limit)) activeGroupLimit = static_cast<uint32_t>(std::max(limit, 0));
    float seconds = 0.0f;
    if (reader.readFloat("clickPenaltyTime", &seconds)) penaltyTime = seconds;
    // No fallback here: a section without the key sets the threshold to 0.
    int32_t threshold = 0;
    reader.readInt("maxClickMissNumToPenalty", &threshold);
    missThreshold = static_cast<uint32_t>(std::max(threshold, 0));
    std::string particle;
    if (reader.readString("penaltyParticle", &particle)) penaltyParticle = particle.substr(0, kMaxParticleName);
}

// Clearing the flags makes every item of the view eligible again, so a refresh() has to follow
// before there is anything to find. The penalty clock and effect are left as they are.
void HOSViewExtension::resetState() {
    mActiveCount = 0;
    mRemainingCount = 0;
    mMissCount = 0;
    mFinishAnnounced = false;
    mActiveItems.fill(nullptr);
    if (!owner) return;
    for (IBaseAreaTrigger* trigger : owner->triggers) {
        if (HOSItemTrigger* item = asItem(trigger)) item->activatedInHOS = false;
    }
}

void HOSViewExtension::reset() {
    resetState();
    refresh();
}

// A negative group adds 1 each time, while a numbered group adds 1 only on its first insertion:
// groups -1, -1, 4, 4 count as 3. A number outside the range is logged but still counted by the
// same rule.
void HOSViewExtension::countGroup(const HOSItemTrigger& item, std::set<int32_t>& groups, uint32_t& count) {
    const int32_t group = item.partOfGroup;
    if (group < -1 || group > 31) QX::log("WARNING: Hidden-object item group %i is outside -1..31", group);
    if (group < 0) {
        ++count;
    } else if (groups.insert(group).second) {
        ++count;
    }
}

// A dead item gets the flag but no place in the list and no script call, so later refreshes pass
// over it. There is no bounds check here: the caller must make sure that mActiveCount is below
// kMaxActiveItems.
void HOSViewExtension::activate(HOSItemTrigger& item) {
    item.activatedInHOS = true;
    if (item.isDead()) return;
    mActiveItems[mActiveCount++] = &item;
    if (ViewExtensionHost* host = ViewExtensionHost::installed())
        host->callScriptFunction(item.scriptName(ScriptNames::kOnActivatedInHiddenObjectScene));
}

void HOSViewExtension::refresh() {
    if (!owner) return;
    std::set<int32_t> groups;
    uint32_t groupCount = 0;
    // Groups already on the list use up the limit first. A group gives its place back only when
    // its last listed item has been found.
    for (uint32_t i = 0; i < mActiveCount; ++i) countGroup(*mActiveItems[i], groups, groupCount);

    for (IBaseAreaTrigger* trigger : owner->triggers) {
        // With a limit of 2 and items of groups 3, 3, -1, 5 in trigger order, both items of group
        // 3 count as one, the ungrouped one makes two, and group 5 waits for a later refresh.
        if (groupCount >= activeGroupLimit || mActiveCount >= kMaxActiveItems) break;
        HOSItemTrigger* item = asItem(trigger);
        if (!item || item->activatedInHOS) continue;
        // Read before activate(), which runs a script for a live item; the count thus rests on the
        // state in which the item was taken up.
        const bool listed = !item->isDead();
        activate(*item);
        if (listed) countGroup(*item, groups, groupCount);
    }
    // Brings the members of a group together, ungrouped items (-1) first. Being stable, it keeps
    // the earlier order within a group, so the list does not shuffle between refreshes.
    std::stable_sort(mActiveItems.begin(), mActiveItems.begin() + mActiveCount,
                     [](const HOSItemTrigger* a, const HOSItemTrigger* b) { return a->partOfGroup < b->partOfGroup; });

    // Once one item of a group is listed, so are all the others, beyond the limit.
    for (IBaseAreaTrigger* trigger : owner->triggers) {
        if (mActiveCount >= kMaxActiveItems) break;
        HOSItemTrigger* item = asItem(trigger);
        if (!item || item->partOfGroup < 0 || item->activatedInHOS || item->isDead()) continue;
        if (groups.count(item->partOfGroup) == 0) continue;
        activate(*item);
    }

    ViewExtensionHost* host = ViewExtensionHost::installed();
    GameMessageDispatcher* bus = host ? host->messageBus() : nullptr;
    mRemainingCount = 0;
    for (IBaseAreaTrigger* trigger : owner->triggers) {
        HOSItemTrigger* item = asItem(trigger);
        if (!item) continue;
        // Counts every live item of the view, listed or still waiting, unlike mActiveCount.
        if (!item->isDead()) ++mRemainingCount;
        // Related triggers follow the item's flag, not its life: those of a found item stay
        // enabled. If two items name the same trigger, the later one in trigger order decides.
        for (uint32_t r = 0; r < item->relativeTriggerCount; ++r) {
            const int32_t number = item->relativeTriggers[r];
            const auto related = std::find_if(owner->triggers.begin(), owner->triggers.end(), [number](auto* t) {
                return t && t->triggerId == number;
            });
            if (related == owner->triggers.end()) continue;
            (*related)->enabled = item->activatedInHOS ? 1 : 0;
            if (bus) {
                GameMessage changed(GameMessageType::TriggerStateChanged);
                changed.trigger = *related;
                bus->sendMessage(changed);
            }
        }
    }
    if (bus) bus->sendMessage(GameMessage(GameMessageType::HiddenObjectListChanged));
}

void HOSViewExtension::onGameMessage(const GameMessage& message) {
    if (message.type != GameMessageType::HiddenObjectFound || !owner) return;
    HOSItemTrigger* item = asItem(message.trigger);
    // Only this view's items: another view's message changes nothing.
    if (!item || std::find(owner->triggers.begin(), owner->triggers.end(), message.trigger) == owner->triggers.end())
        return;
    onItemFound(*item);
}

// The flag of the found item stays set, so the refresh at the end cannot list it again. An item
// that was not on the list still gets its effect and a refresh.
void HOSViewExtension::onItemFound(HOSItemTrigger& item) {
    startDisappearance(item);
    const auto end = mActiveItems.begin() + mActiveCount;
    const auto found = std::find(mActiveItems.begin(), end, &item);
    if (found != end) {
        // Closes the gap by shifting the rest left, which keeps the order, then clears the freed
        // last place so that no old pointer remains behind the count.
        std::move(found + 1, end, found);
        mActiveItems[--mActiveCount] = nullptr;
    }
    refresh();
}

// The node is disabled before the effect is tried, so an item without a sprite, or one that gets
// no effect slot, still disappears. Passing this as the owner ties the slot to the update() and
// render() calls of this extension.
void HOSViewExtension::startDisappearance(HOSItemTrigger& item) {
    if (!owner || !owner->sceneRoot() || IBaseAreaTrigger::isEmpty(item.itemSceneNode)) return;
    const std::string nodeName(IBaseAreaTrigger::textOf(item.itemSceneNode));
    if (GameServices* game = IBaseAreaTrigger::services())
        game->setNodeEnabled(static_cast<uint32_t>(item.viewId), nodeName, false);
    AE::ISceneNode* node = AE::findSceneNode(owner->sceneRoot(), nodeName);
    if (!node) return;
    node->setPosZ(0.0f);
    auto* spriteNode = dynamic_cast<AE::SpriteSceneNode*>(node);
    if (!spriteNode || !spriteNode->getSprite()) return;
    if (HOSItemDisapperenceEffectManager* effects = HOSItemDisapperenceEffectManager::instancePtr())
        effects->startEffect(spriteNode->getSprite(), node->getGlobalPosition(), node->getGlobalPivot(),
                             node->getGlobalRotation(), this);
}

// Misses count only on the hard difficulty, though the sound plays on the others too. With a
// threshold of 5, the fifth miss starts the clock and the effect, and a sixth takes the count to
// 6, where onMouse() begins to swallow clicks and counting stops. A used click sets the count back
// to 0, as does the clock once penaltyTime has passed since the fifth miss.
void HOSViewExtension::updatePenalty() {
    // The view's last result is read once: a frame whose input another layer took counts nothing.
    const int32_t r = owner->lastInputResult;
    owner->lastInputResult = 0;
    const uint32_t before = mMissCount;
    ViewExtensionHost* host = ViewExtensionHost::installed();
    if (mMissCount <= missThreshold && r == kInputMissed) {
        if (host && host->currentDifficulty() == kHardDifficulty) ++mMissCount;
        if (host) host->playEventSound(EventSoundPlayer::kHiddenObjectMissed);
    } else if (r == kInputUsed) {
        mMissCount = 0;
    }
    // Comparing with the count from before this frame catches the crossing once; going from 5 to 6
    // does not restart the clock.
    if (before < missThreshold && mMissCount >= missThreshold) {
        mPenaltyClock.reset();
        restartEffect(mPenaltyEffect);
    }
    if (mMissCount >= missThreshold && mPenaltyClock.elapsed() > static_cast<double>(penaltyTime)) mMissCount = 0;
}

void HOSViewExtension::update(float dt) {
    if (!owner) return;
    updatePenalty();
    if (HOSItemDisapperenceEffectManager* effects = HOSItemDisapperenceEffectManager::instancePtr())
        effects->update(dt, this);
    if (mPenaltyEffect) mPenaltyEffect->update(dt);
    // Also true on the first update of a scene with no live items. The flag keeps finish() from
    // being called every frame until resetState() clears it.
    if (!mFinishAnnounced && mActiveCount == 0) {
        finish();
        mFinishAnnounced = true;
    }
}

// The penalty effect is drawn after the item pieces and so lies over them.
void HOSViewExtension::render() {
    if (HOSItemDisapperenceEffectManager* effects = HOSItemDisapperenceEffectManager::instancePtr())
        effects->render(this);
    if (!mPenaltyEffect) return;
    for (QX::ParticleEmitter* emitter : mPenaltyEffect->mParticleEmitters) {
        if (emitter) emitter->render(&mPenaltyEffect->mPosition);
    }
}

int32_t HOSViewExtension::onMouse(const InputSnapshot&) {
    return mMissCount > missThreshold ? kInputMissed : kInputNotTaken;
}

// Unloading first means a repeated load does not leave the earlier effect behind. The new one is
// held still until updatePenalty() restarts it.
void HOSViewExtension::onLoad() {
    onUnload();
    if (penaltyParticle.empty()) return;
    QX::ParticleSystem* particles = QX::ParticleSystem::instancePtr();
    mPenaltyEffect = particles ? particles->createFX(penaltyParticle) : nullptr;
    if (mPenaltyEffect) mPenaltyEffect->mPlaying = false;
}

// Called from onLoad() and the destructor as well; the cleared pointer makes a second call do
// nothing.
void HOSViewExtension::onUnload() {
    if (!mPenaltyEffect) return;
    if (QX::ParticleSystem* particles = QX::ParticleSystem::instancePtr()) particles->destroyFX(mPenaltyEffect);
    mPenaltyEffect = nullptr;
}

}  // namespace HOG
