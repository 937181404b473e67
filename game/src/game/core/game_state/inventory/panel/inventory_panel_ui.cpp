// The inventory panel: its settings and window, the two slides, the cursor zone, the frame and the
// routing of messages to the behaviours.
#include "game/core/game_state/inventory/panel/inventory_panel_ui.h"

#include <string>

#include "base/log_system.h"
#include "files/xml_data_reader.h"
#include "game/core/game_state/services/game_message.h"
#include "game/core/game_state/services/input_snapshot.h"
#include "game/core/game_state/views/view_extension.h"
#include "sprite/animation.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget.h"

namespace HOG {

namespace {

// Where a slide that replaces the other one starts: the rest of the other's way, so a reversal
// turns back from where the window stands.
float reversalStart(const QX::Animation* other, float animationTime) {
    // With an animationTime of 0.5 and the other slide 0.2 s into its run, the new slide starts at
    // 0.3 and has 0.2 s left. A slide that is not playing gives 0, the full way, and the clamp
    // covers a time past the end.
    float start = 0.0f;
    if (other && other->isPlaying()) start = animationTime - other->time;
    return start < 0.0f ? 0.0f : start;
}

}  // namespace

InventoryPanelUI::InventoryPanelUI(Inventory* inventory) : mInventory(inventory) {}

InventoryPanelUI::~InventoryPanelUI() {
    // The behaviours first: they give back what they put into the window's widgets.
    mCurrent = nullptr;
    for (auto& behaviour : mBehaviours) behaviour.reset();
    // The slides hold the position track that makeSlides() bound to the window, so they are
    // emptied while the window still exists.
    if (mShowAnimation) mShowAnimation->clear();
    if (mHideAnimation) mHideAnimation->clear();
    if (mWindow) {
        if (QX::UIManager* ui = QX::UIManager::instancePtr()) ui->removeWidget(mWindow);
        mWindow = nullptr;
    }
    if (GameMessageDispatcher* bus = dispatcher()) bus->removeListener(this);
}

// The order is settings, window, slides, behaviours: a behaviour looks up its widgets through
// window() in its loadConfig(), so the window must be there first. If makeBehaviours() fails, the
// window and slides remain but mCurrent is still null.
bool InventoryPanelUI::load() {
    QX::XmlDataReader reader;
    if (!reader.open(kConfigName, "default")) return false;
    const pugi::xml_node section = reader.cursor.child(kConfigSection);
    if (!section) {
        reader.close();
        return false;
    }
    reader.cursor = section;
    std::string fileName;
    std::string tableName;
    std::string backName;
    QX::Vector2f shownOffset;
    QX::Vector2f hiddenOffset;
    reader.readString("UIfilename", &fileName);
    reader.readString("UItable", &tableName);
    reader.readVector2("position", &shownOffset);
    reader.readVector2("hiddenPosition", &hiddenOffset);
    reader.readFloat("animationTime", &mAnimationTime);
    reader.readFloat("disappearTime", &disappearTime);
    // Kept apart because disappearTime is public and may change while the game runs; this copy
    // holds the value to go back to.
    configuredDisappearTime = disappearTime;
    reader.readFloat("appearCursorYPos", &mAppearCursorYPos);
    reader.readString("UIBackElement", &backName);

    QX::UIManager* ui = QX::UIManager::instancePtr();
    mWindow = ui ? ui->load(fileName, tableName, nullptr, "default") : nullptr;
    if (!mWindow) {
        // Without its window the panel only keeps its flags: nothing is drawn or moved.
        QX::log("ERROR: inventory panel window %s of %s could not be loaded", tableName.c_str(), fileName.c_str());
        reader.close();
        return false;
    }
    // Both offsets count from the place the UI description gives, so it is saved before the window
    // is moved.
    const QX::Vector2f loaded = mWindow->position;
    mWindow->position = loaded + shownOffset;
    mBackElement = backName.empty() ? nullptr : mWindow->findChild(backName);
    makeSlides(loaded, shownOffset, hiddenOffset);

    if (!makeBehaviours(reader)) {
        reader.close();
        return false;
    }
    reader.close();
    // Null when the settings list no behaviours; the panel then slides and draws its window with
    // nothing current.
    InventoryPanelBehaviour* first = mBehaviours[0].get();
    mCurrent = first;
    if (mCurrent) mCurrent->onActivate();
    return true;
}

// Each slide has two keys: the first frame lasts mAnimationTime, and the second lasts 0 and only
// holds the end place. Without looping the slide can finish, which isFullyShown() waits for.
void InventoryPanelUI::makeSlides(QX::Vector2f loaded, QX::Vector2f shownOffset, QX::Vector2f hiddenOffset) {
    const auto make = [&](QX::Vector2f from, QX::Vector2f to) {
        auto slide = std::make_unique<QX::Animation>();
        mWindow->addPositionTrack(*slide);
        slide->addFrame(mAnimationTime);
        slide->addFrame(0.0f);
        slide->getParameterKey<QX::Vector2f>("pos", 0) = from;
        slide->getParameterKey<QX::Vector2f>("pos", 1) = to;
        slide->loop = false;
        slide->setSmooth(true);
        return slide;
    };
    mShowAnimation = make(loaded + hiddenOffset, loaded + shownOffset);
    mHideAnimation = make(loaded + shownOffset, loaded + hiddenOffset);
}

// A missing list is no error. The reader's cursor is moved into the list for the loop and put back
// before returning, on failure too.
bool InventoryPanelUI::makeBehaviours(QX::XmlDataReader& reader) {
    const pugi::xml_node list = reader.cursor.child("Behaviours");
    if (!list) return true;
    const pugi::xml_node section = reader.cursor;
    reader.cursor = list;
    bool ok = true;
    for (auto it = QX::XmlDataReader::ArrayIterator::begin(reader); it != QX::XmlDataReader::ArrayIterator::end();
         ++it) {
        std::string config;
        std::string className;
        reader.readString("config", &config);
        reader.readString("class", &className);
        std::unique_ptr<InventoryPanelBehaviour> made = createPanelBehaviour(className.c_str(), this);
        std::unique_ptr<InventoryPanelBehaviour>* slot = nullptr;
        // Slots fill from the front in the order of the settings, so the first entry becomes the
        // current behaviour in load(). A fourth entry finds no slot and fails, while those made
        // before it stay.
        for (auto& candidate : mBehaviours) {
            if (!candidate) {
                slot = &candidate;
                break;
            }
        }
        if (!made || !slot) {
            QX::log("ERORO: Bad panel behaviour name specified: %s\n", className.c_str());
            ok = false;
            break;
        }
        *slot = std::move(made);
        (*slot)->loadConfig(config.c_str());
    }
    reader.cursor = section;
    return ok;
}

void InventoryPanelUI::setShown(bool show) {
    if (show) {
        // Restarted even when the panel is already shown, so each repeated call gives the player
        // the full disappearTime again.
        hideTimer = 0.0f;
        if (mShown) return;
        if (mShowAnimation) {
            // The other slide is not stopped; update() advances only the one that matches mShown,
            // so the two never move the window in the same frame.
            mShowAnimation->time = reversalStart(mHideAnimation.get(), mAnimationTime);
            mShowAnimation->playing = true;
        }
        mShown = true;
        return;
    }
    if (!mShown) return;
    if (mHideAnimation) {
        mHideAnimation->time = reversalStart(mShowAnimation.get(), mAnimationTime);
        mHideAnimation->playing = true;
    }
    mShown = false;
}

void InventoryPanelUI::resetAndShow() {
    if (mWindow) {
        mWindow->hideForcibly();
        mWindow->show();
    }
    setShown(true);
    // There is no onDeactivate() before this, so a behaviour's onActivate() must stand being
    // called twice in a row.
    if (mCurrent) mCurrent->onActivate();
}

// The lock is tested in onGameMessage() and in update(), not in setShown(), so a direct call can
// still slide a locked panel in.
void InventoryPanelUI::setLocked(bool lock) {
    mLocked = lock;
    if (mWindow) mWindow->notSelecting = lock ? 1 : 0;
    if (lock && mShown) setShown(false);
}

bool InventoryPanelUI::isFullyShown() const { return mShown && (!mShowAnimation || mShowAnimation->isFinished()); }

// Only the slide's time and the window's place change, not mShown. The update by 0 writes the end
// key into the window, and updateTree() then carries it to the children, whose absolute positions
// can be read afterwards.
void InventoryPanelUI::standShown() {
    if (!mWindow || !mShowAnimation) return;
    if (!mShown || !mShowAnimation->isFinished()) {
        mShowAnimation->time = mShowAnimation->getTotalDuration();
        mShowAnimation->update(0.0f);
    }
    mWindow->updateTree(0.0f);
}

InventoryPanelBehaviour* InventoryPanelUI::findBehaviour(std::string_view name) const {
    for (const auto& behaviour : mBehaviours)
        if (behaviour && name == behaviour->getName()) return behaviour.get();
    return nullptr;
}

void InventoryPanelUI::selectBehaviour(std::string_view name) {
    InventoryPanelBehaviour* next = findBehaviour(name);
    // Choosing the current behaviour again neither deactivates nor reactivates it, so an item held
    // from the list stays held.
    if (next == mCurrent) return;
    if (mCurrent) mCurrent->onDeactivate();
    mCurrent = next;
    if (mCurrent) mCurrent->onActivate();
}

bool InventoryPanelUI::handleInput(const InputSnapshot& input) {
    // A panel that failed to load has no zone: it never takes the mouse.
    if (!mWindow) {
        cursorOver = false;
        return false;
    }
    const QX::Vector2f at(static_cast<float>(input.x), static_cast<float>(input.y));
    // Stored before the behaviour sees the event, since update() reads it to decide on hiding and
    // coming in. Larger y is lower on the screen, so the zone is the strip below mAppearCursorYPos
    // plus the back element.
    cursorOver = at.y > mAppearCursorYPos || (mBackElement && mBackElement->isPointInside(at));
    if (mCurrent && mCurrent->handleInput(input) != 0) return true;
    return cursorOver;
}

void InventoryPanelUI::update(float dt) {
    // The cursor only pauses this timer; it is setShown(true) that sets it back to 0. With a
    // disappearTime of 3, two seconds away, a visit and a little over one second away again hide
    // the panel.
    if (mShown && canDisappear && !cursorOver) hideTimer += dt;
    bool mayCome = true;
    if (hideTimer > disappearTime && mShown) {
        if (canDisappear && !cursorOver)
            setShown(false);
        else if (!canDisappear)
            mayCome = false;
    }
    // A panel that may not hide itself does not come in under the cursor either; it then needs a
    // message or a direct call.
    if (mayCome && canDisappear && !mShown && cursorOver && !mLocked) setShown(true);
    // Picked after the decisions above, so a slide started in this frame already moves in it.
    QX::Animation* slide = mShown ? mShowAnimation.get() : mHideAnimation.get();
    if (slide) slide->update(dt);
    if (mCurrent) mCurrent->update(dt);
}

void InventoryPanelUI::onGameMessage(const GameMessage& message) {
    // While locked, messages do not reach the current behaviour either.
    if (mLocked) return;
    switch (message.type) {
        case GameMessageType::ShowInventoryPanel:
            setShown(message.flag);
            break;
        case GameMessageType::ClearInventoryPanelFlag:
            canDisappear = false;
            break;
        case GameMessageType::ViewExtensionChanged: {
            const IViewExtension* extension = message.extension;
            if (!extension || extension->suspended()) {
                // Back to the held items; the behaviours do not hear of it.
                selectBehaviour("ObjectsListPanelBehaviour");
                return;
            }
            if (extension->getType() == IViewExtension::kTypeHiddenObjectScene)
                selectBehaviour("HOSPanelBehaviour");
            else if (extension->getType() == IViewExtension::kTypeMinigame)
                selectBehaviour("BriefPanelBehaviour");
            break;
        }
        default:
            break;
    }
    // Sent after the switch above, so a behaviour chosen by this message receives the same message
    // and can fill itself from it.
    if (mCurrent) mCurrent->onGameMessage(message);
}

void InventoryPanelUI::renderBeforeUI() {
    if (mCurrent) mCurrent->renderBeforeUI();
}

void InventoryPanelUI::renderAfterUI() {
    if (mCurrent) mCurrent->renderAfterUI();
}

void InventoryPanelUI::render() {
    renderBeforeUI();
    if (mWindow) {
        mWindow->renderTree(false);
        mWindow->resetRenderedFlag();
    }
    renderAfterUI();
}

}  // namespace HOG
