// The hint button: charging and its stages, the press and what it shows, the order of the two
// ribbon sets, and the game messages that stop a hint or keep a puzzle's own charge apart.
#include "game/core/game_state/hints/hint_system.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

#include "animationeditor/particle_scene_node.h"
#include "animationeditor/scene_loader.h"
#include "animationeditor/scene_node.h"
#include "animationeditor/scene_node_animation.h"
#include "files/xml_data_reader.h"
#include "game/core/game_state/hints/direction_angle.h"
#include "game/core/game_state/hints/hint_ribbons.h"
#include "game/core/game_state/inventory/panel/inventory_panel_behaviour.h"
#include "game/core/game_state/inventory/panel/inventory_panel_ui.h"
#include "game/core/game_state/inventory/panel/objects_list_panel_behaviour.h"
#include "game/core/game_state/minigames/minigame_frame.h"
#include "game/core/game_state/saves/profile.h"
#include "game/core/game_state/services/game_lua_state.h"
#include "game/core/game_state/services/game_message.h"
#include "game/core/game_state/services/game_services.h"
#include "game/core/game_state/triggers/area_trigger.h"
#include "game/core/game_state/triggers/base_area_trigger.h"
#include "game/core/game_state/triggers/item_trigger.h"
#include "game/core/game_state/views/view.h"
#include "game/core/game_state/views/view_extension.h"
#include "sprite/sprite.h"
#include "sprite/sprite_manager.h"
#include "ui/ui_scroll_area.h"

namespace HOG {

namespace {

// Fallback for discharge(), used when a stage's track reports no positive frame rate, so that a
// frame number can still be turned into seconds.
constexpr float kDefaultFrameRate = 24.0f;

GameServices* game() { return IBaseAreaTrigger::services(); }

// The reader writes a zero for a missing key: keep the default then.
template <typename T>
bool readKept(QX::XmlDataReader& reader, const char* key, T* field) {
    T value{};
    bool found = false;
    if constexpr (std::is_same_v<T, float>)
        found = reader.readFloat(key, &value);
    else if constexpr (std::is_same_v<T, int32_t>)
        found = reader.readInt(key, &value);
    else if constexpr (std::is_same_v<T, std::string>)
        found = reader.readString(key, &value);
    else
        found = reader.readVector2(key, &value);
    if (found) *field = value;
    return found;
}

// Tests for negative coordinates alone: a point past the right or bottom edge still passes.
// Callers use it to tell a real point from the kNoPoint they start with.
bool isOnScreen(QX::Vector2f point) { return point.x >= 0.0f && point.y >= 0.0f; }

// The ribbon settings of the FlashEffect section, with their defaults.
struct RibbonSettings {
    std::string spriteFile = "trail_sprites";
    std::string spriteTable = "s_trail_png";
    std::string effect;
    float curvatureCoef = 0.5f;
    float flyingTime = 0.7f;
    float randomStartingDelay = 4.0f;
    float emitCoef = 0.7f;
    int32_t count = 5;
    int32_t segments = 15;
    int32_t frames = 5;

    // The keys are read relative to the reader's cursor, so the cursor is moved into the section
    // and put back at the end. Without a section the cursor is untouched and the defaults stand.
    void read(QX::XmlDataReader& reader) {
        const pugi::xml_node section = reader.cursor.child("FlashEffect");
        if (!section) return;
        const pugi::xml_node back = reader.cursor;
        reader.cursor = section;
        readKept(reader, "SpriteFile", &spriteFile);
        readKept(reader, "SpriteTable", &spriteTable);
        readKept(reader, "effect", &effect);
        readKept(reader, "curvatureCoef", &curvatureCoef);
        readKept(reader, "ribbonFlyingTime", &flyingTime);
        readKept(reader, "randomStartingDelay", &randomStartingDelay);
        readKept(reader, "rbEmitCoef", &emitCoef);
        readKept(reader, "ribbonsCount", &count);
        readKept(reader, "rbSegmentsCount", &segments);
        readKept(reader, "animFramesCount", &frames);
        reader.cursor = back;
    }

    // Each call makes its own sprite, so two sets built from the same settings do not share one.
    // Without a sprite manager the set is still built, with a null sprite.
    std::unique_ptr<HintRibbons> make(const std::string& arrivalEffect) const {
        QX::Sprite* sprite = nullptr;
        if (auto* sprites = QX::SpriteManager<QX::Sprite>::instancePtr())
            sprite = sprites->createSprite(spriteFile, spriteTable, "default");
        return std::make_unique<HintRibbons>(sprite, count, curvatureCoef, flyingTime, randomStartingDelay, segments,
                                             emitCoef, frames, arrivalEffect, effect);
    }
};

// The stop and rewind come before play so that a press during a running animation starts it over
// instead of continuing it. A null node is accepted, since the scene or the configured name may be
// missing.
void playFromStart(AE::ISceneNode* node) {
    if (!node) return;
    node->stop();
    node->rewindToBegin();
    node->play();
}

// Enabling belongs here because render() disables whichever of the two icons is not in use. The
// one coming back has to be switched on again as well as coloured.
void setIconTint(AE::ISceneNode* node, QX::Color tint) {
    if (!node) return;
    node->setColor(tint);
    node->setEnabled(true);
}

}  // namespace

HintSystem::HintSystem() = default;

HintSystem::~HintSystem() { clearScenes(); }

// The two scenes are owned through raw pointers and deleted here, for the destructor as well as
// for a reload. The stage, particle and icon nodes were looked up inside buttonScene, so they must
// be dropped together with it or they would dangle. The charge itself is not touched.
void HintSystem::clearScenes() {
    targetRibbons.reset();
    itemRibbons.reset();
    delete buttonScene;
    buttonScene = nullptr;
    delete locationArrow;
    locationArrow = nullptr;
    stages.clear();
    particles.clear();
    locationCursors.clear();
    clickNode = skipIconNode = hintIconNode = nullptr;
}

// The old scenes go before the file is opened, so a failed open leaves the system without button,
// arrow or ribbons. On a reload, a key missing from the new file keeps the number loaded earlier,
// because readKept writes only what it finds and the times and offsets are not put back to
// defaults.
void HintSystem::loadConfig(const std::string& configName) {
    clearScenes();
    QX::XmlDataReader reader;
    // Without settings there is no button and no ribbon set: every use of them checks.
    if (!reader.open(configName, "default")) return;
    std::string arrivalEffect;
    std::string arrowScene;
    std::string unused;
    std::string cursors;
    std::string buttonFile;
    std::string clickName;
    QX::Vector2f position;
    int32_t unusedInt = 0;
    float unusedFloat = 0.0f;
    readKept(reader, "doActionParticle", &arrivalEffect);
    readKept(reader, "changeLocationParticle", &arrowScene);
    if (!arrowScene.empty()) {
        // The arrow is loaded stopped and waits for showLocationArrow() to start it.
        locationArrow = AE::loadScene(arrowScene.c_str());
        if (locationArrow) locationArrow->stop();
    }
    readKept(reader, "closeupParticle", &unused);
    readKept(reader, "closeupOffset", &closeupOffset);
    readKept(reader, "disableTime", &disableTime);
    readKept(reader, "disableTimeHard", &disableTimeHard);
    readKept(reader, "minigameDisableTime", &minigameDisableTime);
    readKept(reader, "minigameDisableTimeHard", &minigameDisableTimeHard);
    // Without this key the list stays empty, as clearScenes() left it. No cursor type can then
    // match in showLocationArrow(), and the arrow is not played.
    if (readKept(reader, "locationCursorsList", &cursors)) parseDigitList(cursors, locationCursors);
    readKept(reader, "hintButtonAnim", &buttonFile);
    readKept(reader, "clickNode", &clickName);
    readKept(reader, "buttonAnimLastFrame", &buttonAnimLastFrame);
    readKept(reader, "animPosition", &position);
    readKept(reader, "onclickNode", &unused);
    readKept(reader, "A", &unusedInt);
    readKept(reader, "segments", &unusedInt);
    readKept(reader, "time", &unusedFloat);

    if (!buttonFile.empty()) buttonScene = AE::loadScene(buttonFile.c_str());
    if (buttonScene) {
        buttonScene->stop();
        buttonScene->setTime(0.0f);
        buttonScene->setPosition(position);
        // The entries of both lists are read through the same cursor, so the root is remembered
        // here and restored after each list. Otherwise the second lookup and the ribbon settings
        // would be read from the wrong place.
        const pugi::xml_node root = reader.cursor;
        if (const pugi::xml_node list = root.child("buttonStages")) {
            reader.cursor = list;
            for (auto it = QX::XmlDataReader::ArrayIterator::begin(reader);
                 it != QX::XmlDataReader::ArrayIterator::end(); ++it) {
                Stage stage;
                std::string name;
                readKept(reader, "percent", &stage.percent);
                readKept(reader, "nodename", &name);
                // A missing node still counts in the charge test.
                stage.node = AE::findSceneNode(buttonScene, name);
                if (stage.node) {
                    // Stages are held on their first frame until update() finds their percentage
                    // reached.
                    stage.node->setFrame(0);
                    stage.node->stop();
                }
                stages.push_back(stage);
            }
            reader.cursor = root;
        }
        if (const pugi::xml_node list = root.child("buttonParticles")) {
            reader.cursor = list;
            for (auto it = QX::XmlDataReader::ArrayIterator::begin(reader);
                 it != QX::XmlDataReader::ArrayIterator::end(); ++it) {
                Particle particle;
                std::string name;
                readKept(reader, "percent", &particle.percent);
                readKept(reader, "particle", &name);
                // A node that is missing or is not a particle node gives null. The entry is still
                // stored, and later code tests the pointer before use.
                particle.node = dynamic_cast<AE::ParticleSceneNode*>(AE::findSceneNode(buttonScene, name));
                if (particle.node) {
                    // The emitter is left playing with its emission at zero, so update() has only
                    // to raise the coefficient and rewind it when its percentage is reached.
                    particle.node->setEmitCoef(0.0f);
                    particle.node->play();
                }
                particles.push_back(particle);
            }
            reader.cursor = root;
        }
        skipIconNode = AE::findSceneNode(buttonScene, kSkipIconNode);
        hintIconNode = AE::findSceneNode(buttonScene, kHintIconNode);
        clickNode = clickName.empty() ? nullptr : AE::findSceneNode(buttonScene, clickName);
    }
    launchPoint = kLaunchPoint;
    RibbonSettings ribbons;
    ribbons.read(reader);
    // Two separate sets are needed because they run one after the other: updateRibbons() holds the
    // target's set back until the item's set has finished.
    targetRibbons = ribbons.make(arrivalEffect);
    itemRibbons = ribbons.make(arrivalEffect);
}

// Picks one of four times from the puzzle mode and the difficulty; any nonzero difficulty counts
// as hard, and without services or a profile the normal times apply. update() asks again each
// frame, so a change during charging alters the speed from then on and keeps the fraction already
// gained.
float HintSystem::chargeTime() const {
    bool hard = false;
    if (GameServices* services = game()) {
        if (Profile* profile = services->currentProfile()) hard = profile->options.difficulty != 0;
    }
    if (minigameMode) return hard ? minigameDisableTimeHard : minigameDisableTime;
    return hard ? disableTimeHard : disableTime;
}

// Progress is a fraction of a full charge: with a charge time of 40, a step of 0.5 adds 0.0125. It
// is not capped at 1. It grows only while there is a button scene, but the tint at the end is
// worked out either way.
void HintSystem::update(float dt) {
    const float time = chargeTime();
    if (buttonScene) {
        buttonScene->update(dt);
        // No charge time (or a negative one): charged at once, and never 0 / 0.
        if (time > 0.0f)
            progress += dt / time;
        else
            progress = std::numeric_limits<float>::infinity();
        for (Stage& stage : stages) {
            // Percentages are compared as fractions: a stage at 50 is due once progress is 0.5.
            // The reached flag makes its animation start once per charge, until discharge() or
            // reset() clears it.
            const bool due = static_cast<float>(stage.percent) / 100.0f <= progress;
            if (stage.reached) continue;
            if (due) {
                if (stage.node) {
                    stage.node->setTime(0.0f);
                    stage.node->playRange(0, buttonAnimLastFrame, false);
                }
                stage.reached = true;
            } else if (stage.node) {
                // A stage that is not yet due is put back to its start each frame, after the scene
                // update above has had its chance to move it.
                stage.node->setTime(0.0f);
            }
        }
        for (Particle& particle : particles) {
            // The exact float comparison works as a flag, because the code here assigns emission
            // nothing but 0 and 1. It keeps the emitter from being rewound again on each later
            // frame.
            if (static_cast<float>(particle.percent) / 100.0f > progress || particle.emission == 1.0f) continue;
            particle.emission = 1.0f;
            if (particle.node) {
                particle.node->setEmitCoef(1.0f);
                particle.node->onRewind();
            }
        }
    }
    // Kept as a float: a byte would stall at half alpha once frames get short.
    if (progress < 0.9f)
        mTintAlpha = 0.5f;
    else if (std::fabs(1.0f - mTintAlpha) < 0.1f)
        mTintAlpha = 1.0f;
    else
        mTintAlpha = std::min(1.0f, mTintAlpha + 0.5f * dt);
}

// Alpha stays at 0.5 until progress reaches 0.9, then climbs by 0.5 per unit of dt, and jumps to 1
// once it is less than 0.1 away. The climb from 0.5 therefore takes about 0.8 before the jump.
QX::Color HintSystem::tint() const { return QX::Color::fromFloats(1.0f, 1.0f, 1.0f, mTintAlpha); }

IViewExtension* HintSystem::topExtension() const {
    GameServices* services = game();
    return services ? services->activeExtension() : nullptr;
}

// The null test must come first, since topExtension() may return null. Both view messages use this
// to decide whether the puzzle's charge has to be kept apart from the ordinary one.
bool HintSystem::isHintSkipMinigame(const IViewExtension* extension) const {
    return extension && extension->getType() == IViewExtension::kTypeMinigame && !extension->suspended() &&
           extension->hintSkipEnabled;
}

// Besides answering, this stores the top extension in currentExtension, even when the answer is
// false. With no services or no active view it returns earlier and leaves the stored pointer as it
// was. The caller has to store the answer itself; minigameMode is not set here.
bool HintSystem::checkMinigameMode() {
    GameServices* services = game();
    if (!services || !services->getActiveView()) return false;
    currentExtension = services->activeExtension();
    return currentExtension && currentExtension->getType() == IViewExtension::kTypeMinigame &&
           !currentExtension->suspended();
}

// A press passes through the locks, the charge test and the search before anything is shown. An
// empty stage list passes the charge test. The result stays in lastResult, because later game
// messages are compared with it to decide when the effects should end.
void HintSystem::onButtonPressed(bool useCharge) {
    if (locked || (mAmuletsLock && *mAmuletsLock)) return;
    for (const Stage& stage : stages)
        if (!stage.reached) return;

    // A search function, when set, replaces the walk over the views completely.
    if (mSearch) {
        mSearch(lastResult);
    } else if (GameServices* services = game()) {
        HintSearch search(*services);
        search.findHint(lastResult);
    } else {
        lastResult = HintResult{};
    }
    // Nothing found costs nothing: the charge stays full and the click animation does not play.
    // This also comes before the puzzle branch, so a skip needs a result from the search too.
    if (lastResult.type == HT_HINT_NOT_AVAIL) return;
    playFromStart(clickNode);

    if (minigameMode) {
        // Only a press of the button itself skips: the tutorial's press must not solve a puzzle.
        if (!currentExtension || !currentExtension->hintSkipEnabled || !useCharge) return;
        // The skip is only requested here through the extension's flag. The charge is spent at
        // once, without looking at chargeKept, which belongs to ordinary hints.
        currentExtension->skipRequested = true;
        progress = 0.0f;
        discharge();
        mute();
        return;
    }

    if (GameServices* services = game()) {
        Profile* profile = services->currentProfile();
        if (profile && profile->options.firstHint != 0) {
            // The flag is cleared before the script runs, so the first-click function is called
            // once per profile for as long as nothing sets the flag again.
            profile->options.firstHint = 0;
            services->scriptState().callFunction(ScriptNames::kHintFirstClick);
        }
    }

    // This order matters: showTargetPoint() sets targetPoint and arrowYOffset, which
    // showLocationArrow() reads, and chargeKept, which decides below whether the press is paid
    // for.
    showTargetPoint();
    showApplicableItem();
    showLocationArrow();

    // A hint at an action uses up the charge. Being sent to another view or told to close a
    // close-up is free, so the player can press again on arrival.
    if (useCharge && !chargeKept) {
        progress = 0.0f;
        discharge();
        mute();
    }
}

void HintSystem::showTargetPoint() {
    // -1 means no trigger is being pointed at, so the messages about finished actions will not
    // match until a new target is stored.
    lastTargetId = -1;
    switch (lastResult.type) {
        case HT_DO_ACTION:
            if (lastResult.targetTrigger && lastResult.view) {
                lastResult.targetTrigger->getScreenCenter(*lastResult.view, targetPoint);
                lastTargetId = lastResult.targetTrigger->triggerId;
            }
            chargeKept = false;
            break;
        case HT_CHANGE_LOCATION:
            arrowYOffset = 0.0f;
            if (IBaseAreaTrigger* entrance = lastResult.entranceTrigger) {
                if (lastResult.startView)
                    entrance->getScreenCenter(*lastResult.startView, targetPoint);
                else
                    entrance->getScreenCenter(targetPoint);
                // For an entrance with id 0 the point is moved up by half its height. With a
                // centre at y 300 and a height of 80, the offset is 40 and the point becomes 260.
                // The offset is kept so that showLocationArrow() can get back to the centre.
                if (entrance->triggerId == 0) {
                    arrowYOffset = entrance->size.y * 0.5f;
                    targetPoint.y -= arrowYOffset;
                }
            }
            chargeKept = true;
            break;
        case HT_CLOSE_CLOSEUP: {
            GameServices* services = game();
            // The point lies 3 units inside the right edge of the top view: a view at x 100 and
            // 400 wide gives 497. The height comes from the configured offset below the view's y
            // position.
            if (View* top = services ? services->getActiveView() : nullptr)
                targetPoint = {top->position.x + top->size.x - 3.0f, top->position.y + closeupOffset};
            chargeKept = true;
            break;
        }
        default:
            break;
    }
    // The target's ribbons are not launched here. updateRibbons() does it, at once or after the
    // item's ribbons, depending on what showApplicableItem() finds next.
    targetRibbonPending = true;
}

// Finds what the player must use on the target. An object lying in the top view gets its ribbons
// at once; an item known by name opens the inventory panel, and its ribbons wait until
// updateRibbons() can find the slot. The old values are cleared first so that nothing remains from
// the previous hint.
void HintSystem::showApplicableItem() {
    applicableObjectId = 0;
    applicableItemName.clear();
    objectPoint = kNoPoint;
    itemRibbonLaunched = false;
    if (lastResult.type == HT_DO_ACTION && lastResult.targetTrigger) {
        IBaseAreaTrigger* target = lastResult.targetTrigger;
        if (auto* item = dynamic_cast<ItemTrigger*>(target)) {
            applicableObjectId = item->applicableObjectId;
            applicableItemName = IBaseAreaTrigger::textOf(item->applicableItemName);
        } else if (auto* area = dynamic_cast<AreaTrigger*>(target)) {
            // An area trigger supplies just an item name. The -1 fails the greater-than-zero
            // tests, so no object is looked up in the view.
            applicableObjectId = -1;
            const char* name = area->getApplicableItemName();
            applicableItemName = name ? name : "";
        }
    }
    if (applicableObjectId > 0) {
        GameServices* services = game();
        View* top = services ? services->getActiveView() : nullptr;
        // The lookup goes through the view now on top, not the view of the search result, because
        // the ribbons have to start from something the player can see.
        IBaseAreaTrigger* object = top ? top->findTrigger(applicableObjectId) : nullptr;
        if (object) object->getScreenCenter(*top, objectPoint);
        if (isOnScreen(objectPoint) && itemRibbons) {
            itemRibbons->launch(objectPoint, launchPoint);
            itemRibbonLaunched = true;
        }
    }
    if (!applicableItemName.empty() && inventoryPanel) {
        inventoryPanel->setShown(true);
        inventoryPanel->disappearTime = kPanelShowTime;
        auto* list =
            dynamic_cast<ObjectsListPanelBehaviour*>(inventoryPanel->findBehaviour(ObjectsListPanelBehaviour::kName));
        int index = -1;
        // The index is checked against the slot count as well as the lookup's success, so the list
        // is never asked to scroll outside its slots.
        if (list && list->findSlotByItemName(applicableItemName.c_str(), index) && index >= 0 &&
            index < ObjectsListPanelBehaviour::kSlotCount)
            list->scrollToSlot(index);
    }
}

void HintSystem::showLocationArrow() {
    IBaseAreaTrigger* entrance = lastResult.entranceTrigger;
    if (lastResult.type != HT_CHANGE_LOCATION || !locationArrow || !entrance) return;
    // The arrow is shown just for entrances whose cursor type is in the configured list. For the
    // others the ribbons alone mark the place.
    if (std::find(locationCursors.begin(), locationCursors.end(), entrance->cursorType) == locationCursors.end())
        return;
    // Adding the offset back undoes the shift made for an entrance with id 0: 260 plus 40 is 300
    // again. The angle is thus measured from the entrance's centre, while the arrow itself stands
    // at the shifted point.
    const QX::Vector2f reference(targetPoint.x, targetPoint.y + arrowYOffset);
    arrowAngle = directionAngle(reference, kArrowFocus);
    locationArrow->setPosition(targetPoint);
    // An angle of 270 gives no rotation, and an angle of 300 turns the scene by 30.
    locationArrow->setRotation(arrowAngle - 270.0f);
    playFromStart(locationArrow);
}

// Gives kNoPoint for as long as the slot has no settled place: the panel is not fully shown, the
// list is still scrolling, or the item is missing or picked. updateRibbons() simply asks again in
// the next frame.
QX::Vector2f HintSystem::findItemSlotPoint() const {
    if (!inventoryPanel || !inventoryPanel->isShown() || !inventoryPanel->isFullyShown()) return kNoPoint;
    auto* list =
        dynamic_cast<ObjectsListPanelBehaviour*>(inventoryPanel->findBehaviour(ObjectsListPanelBehaviour::kName));
    if (!list) return kNoPoint;
    int index = -1;
    const auto* slot = list->findSlotByItemName(applicableItemName.c_str(), index);
    if (!slot || slot->picked) return kNoPoint;
    if (list->isScrollMoving()) return kNoPoint;
    return list->getSlotItemCenter(*slot);
}

// Starts the two sets in order: first the item's, when there is one, then the target's. The sets
// are advanced before anything is launched, so a fresh launch gets its first step in the next
// call.
void HintSystem::updateRibbons(float dt) {
    if (targetRibbons) targetRibbons->update(dt);
    if (itemRibbons) itemRibbons->update(dt);

    if (!applicableItemName.empty() && !itemRibbonLaunched && inventoryPanel && inventoryPanel->isShown() &&
        inventoryPanel->isFullyShown()) {
        itemSlotPoint = findItemSlotPoint();
        if (isOnScreen(itemSlotPoint) && itemRibbons) {
            itemRibbons->launch(itemSlotPoint, launchPoint);
            // Setting the flag ends the retries, and the test below then waits for this set to
            // finish instead of waiting for it to start.
            itemRibbonLaunched = true;
        }
    }

    if (targetRibbonPending) {
        // A missing set counts as finished, so the target is never left waiting on it.
        const bool waiting = itemRibbonLaunched ? (itemRibbons && !itemRibbons->isFinished())
                                                : (!applicableItemName.empty() || applicableObjectId > 0);
        if (!waiting) {
            if (targetRibbons) targetRibbons->launch(targetPoint, launchPoint);
            targetRibbonPending = false;
        }
    }
    // The arrow moves with the ribbons, after them.
    if (locationArrow) locationArrow->update(dt);
}

void HintSystem::render() {
    if (buttonScene) AE::renderSceneTree(buttonScene);
    if (locationArrow) AE::renderSceneTree(locationArrow);
    const QX::Color colour = tint();
    // A suspended puzzle, or one that does not allow skipping, shows the ordinary hint icon. The
    // two icons exclude each other, so each branch enables one and disables the other.
    if (minigameMode && currentExtension && !currentExtension->suspended() && currentExtension->hintSkipEnabled) {
        if (hintIconNode) hintIconNode->setEnabled(false);
        setIconTint(skipIconNode, colour);
    } else {
        setIconTint(hintIconNode, colour);
        if (skipIconNode) skipIconNode->setEnabled(false);
    }
}

void HintSystem::renderRibbons() {
    if (targetRibbons) targetRibbons->render();
    if (itemRibbons) itemRibbons->render();
}

// Ends what is shown without touching the charge or lastResult. The pending flag has to be cleared
// too, otherwise the next updateRibbons() could still launch the target's ribbons.
void HintSystem::stopHintEffects() {
    if (locationArrow) {
        locationArrow->rewindToBegin();
        locationArrow->stop();
    }
    targetRibbonPending = false;
    if (targetRibbons) targetRibbons->stop();
    if (itemRibbons) itemRibbons->stop();
    if (clickNode) clickNode->stop();
}

// Clearing the reached flags is what blocks further presses until the stages are due again.
// Progress is not changed here: a caller that wants an empty charge sets it to zero itself, or
// update() would mark the stages reached again.
void HintSystem::discharge() {
    for (Stage& stage : stages) {
        stage.reached = false;
        if (!stage.node) continue;
        float rate = stage.node->getTrack().framesPerSecond;
        // Written as a negated test so that a NaN rate is replaced as well as zero or a negative
        // one, before the division below.
        if (!(rate > 0.0f)) rate = kDefaultFrameRate;
        stage.node->stop();
        // The last frame of the range is converted to seconds: with a last frame of 25 at 24
        // frames per second, 24 / 24 gives 1 second.
        stage.node->setTime(static_cast<float>(buttonAnimLastFrame - 1) / rate);
        stage.node->playRange(0, buttonAnimLastFrame, true);
    }
}

// Zero emission also re-arms the entry: update() will raise and rewind the emitter once its
// percentage is reached again.
void HintSystem::mute() {
    for (Particle& particle : particles) {
        particle.emission = 0.0f;
        if (particle.node) particle.node->setEmitCoef(0.0f);
    }
}

// zeroProgress decides whether the charge is lost, and rewind whether the stages jump to their
// start or go through discharge(). With progress kept at 0.6 and a rewind, the next update() plays
// a stage at 50 again, while one at 75 goes on waiting.
void HintSystem::reset(bool zeroProgress, bool rewind) {
    if (zeroProgress) progress = 0.0f;
    if (!rewind) {
        discharge();
        mute();
        return;
    }
    for (Stage& stage : stages) {
        stage.reached = false;
        if (!stage.node) continue;
        stage.node->stop();
        stage.node->setTime(0.0f);
    }
    for (Particle& particle : particles) {
        particle.emission = 0.0f;
        if (!particle.node) continue;
        particle.node->setEmitCoef(0.0f);
        particle.node->onRewind();
    }
    mute();
}

void HintSystem::onGameMessage(const GameMessage& message) {
    switch (message.type) {
        case GameMessageType::ItemAdded:
        case GameMessageType::TransitionTriggerClicked:
        case GameMessageType::ViewStackChanged:
            // After these events the place pointed at may be out of date or no longer in view, so
            // the effects end whatever the hint was.
            stopHintEffects();
            break;
        case GameMessageType::ViewExtensionResumed: {
            stopHintEffects();
            IViewExtension* extension = topExtension();
            if (extension && extension->getType() == IViewExtension::kTypeMinigame && extension->hintSkipEnabled) {
                // The ordinary charge is put aside and the puzzle begins its own from zero.
                savedProgress = progress;
                reset(true, true);
            }
            break;
        }
        case GameMessageType::ViewExtensionSuspended: {
            IViewExtension* extension = topExtension();
            // The ordinary charge comes back here only when the puzzle is finished. It is restored
            // before the reset, which is told not to zero it.
            if (extension && extension->getType() == IViewExtension::kTypeMinigame && extension->finished &&
                extension->hintSkipEnabled) {
                progress = savedProgress;
                reset(false, true);
            }
            break;
        }
        case GameMessageType::HiddenObjectFound:
        case GameMessageType::AnimationTriggerPlayed:
        case GameMessageType::ItemTriggerActionDone:
            // The effects end only when the trigger that was acted on is the one last pointed at.
            // Finding some other object leaves the hint on screen.
            if (lastResult.type == HT_DO_ACTION && lastTargetId >= 0 && message.trigger &&
                message.trigger->triggerId == lastTargetId)
                stopHintEffects();
            break;
        case GameMessageType::ViewActivated:
            if (isHintSkipMinigame(topExtension())) {
                savedProgress = progress;
                reset(true, true);
            }
            break;
        case GameMessageType::ViewDeactivated:
            if (isHintSkipMinigame(topExtension())) {
                reset(true, true);
                // The restore must follow the reset, because this reset sets progress to zero and
                // would wipe out the saved charge.
                progress = savedProgress;
            }
            break;
        case GameMessageType::NotebookOpened:
            // The lock refuses presses but does not stop charging: update() does not look at it.
            locked = true;
            stopHintEffects();
            break;
        case GameMessageType::NotebookClosed:
            locked = false;
            break;
        case GameMessageType::ViewExtensionChanged:
            // The extension read in the last frame may be gone (a saved game's load remakes them all):
            // only the one now current is kept until the next frame reads the top view again.
            currentExtension = message.extension;
            // The same test as in checkMinigameMode(), but on the extension the message brings, so
            // the mode and the pointer change together without waiting for the next frame.
            minigameMode = currentExtension && currentExtension->getType() == IViewExtension::kTypeMinigame &&
                           !currentExtension->suspended();
            break;
        default:
            break;
    }
}

}  // namespace HOG
