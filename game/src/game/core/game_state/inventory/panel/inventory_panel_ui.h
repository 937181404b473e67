// The inventory panel: the strip of the in-game interface that slides between its hidden and shown
// places, comes in under the cursor, hides itself after a while without it, and shows one of its
// behaviours (the held items, a hidden-object scene's list, a minigame's briefing) as the current view
// extension changes.
#pragma once

#include <array>
#include <memory>
#include <string_view>

#include "base/vector2.h"
#include "game/core/game_state/inventory/panel/inventory_panel_behaviour.h"
#include "game/core/game_state/services/game_message_dispatcher.h"

namespace QX {
class Animation;
class UIWidget;
class XmlDataReader;
}  // namespace QX

namespace HOG {

class Inventory;
struct InputSnapshot;

class InventoryPanelUI : public GameMessageListener {
public:
    static constexpr const char* kConfigName = "inventory_panel_config_xml";
    static constexpr const char* kConfigSection = "InventoryPanelConfig";
    static constexpr size_t kBehaviourSlots = 3;

    explicit InventoryPanelUI(Inventory* inventory = nullptr);
    ~InventoryPanelUI() override;

    // Reads the settings, loads the window and makes the behaviours; false when the settings are
    // missing or name a behaviour that cannot be made.
    bool load();
    void update(float dt);
    // True when the panel (or its current behaviour) takes the event.
    bool handleInput(const InputSnapshot& input);
    // 7 shows or hides, 8 stops the panel hiding itself, 14 picks the behaviour; all go on to it.
    void onGameMessage(const GameMessage& message) override;

    // Starts sliding in or out; a reversal half-way turns back from where the window stands.
    void setShown(bool show);
    // Through the hidden state back to idle (raising the window), fully shown, behaviour activated.
    void resetAndShow();
    // Locking hides the panel, makes it deaf to messages and to the cursor; unlocking shows nothing.
    void setLocked(bool lock);
    bool isLocked() const { return mLocked; }
    bool isShown() const { return mShown; }
    // Shown and the slide in is over.
    bool isFullyShown() const;

    // The first behaviour of exactly that name, or null.
    InventoryPanelBehaviour* findBehaviour(std::string_view name) const;
    // A name that finds nothing leaves no behaviour current.
    void selectBehaviour(std::string_view name);
    InventoryPanelBehaviour* currentBehaviour() const { return mCurrent; }

    // The current behaviour's two drawing steps, around the drawing of the UI windows.
    void renderBeforeUI();
    void renderAfterUI();
    // The whole panel: the steps above around the panel's own window.
    void render();

    // The loaded window, or null when the settings or the UI description failed.
    QX::UIWidget* window() const { return mWindow; }
    QX::UIWidget* backElement() const { return mBackElement; }
    QX::Animation* showAnimation() const { return mShowAnimation.get(); }
    QX::Animation* hideAnimation() const { return mHideAnimation.get(); }
    float animationTime() const { return mAnimationTime; }
    float appearCursorYPos() const { return mAppearCursorYPos; }
    // Puts the window at its shown place at once (the slide in finished), laid out, for a measure.
    void standShown();
    Inventory* inventory() const { return mInventory; }

    // Whether the panel hides itself and comes in under the cursor; behaviours set it.
    bool canDisappear = true;
    bool cursorOver = false;
    // Seconds the panel stays shown without the cursor; the hint system lengthens it for a while.
    float disappearTime = 0.0f;
    float configuredDisappearTime = 0.0f;
    float hideTimer = 0.0f;

private:
    void makeSlides(QX::Vector2f loaded, QX::Vector2f shownOffset, QX::Vector2f hiddenOffset);
    // The behaviours' settings; false on a name the factory does not make or a fourth behaviour.
    bool makeBehaviours(QX::XmlDataReader& reader);

    Inventory* mInventory;
    QX::UIWidget* mWindow = nullptr;
    QX::UIWidget* mBackElement = nullptr;
    std::unique_ptr<QX::Animation> mShowAnimation;
    std::unique_ptr<QX::Animation> mHideAnimation;
    float mAnimationTime = 0.0f;
    float mAppearCursorYPos = 0.0f;
    std::array<std::unique_ptr<InventoryPanelBehaviour>, kBehaviourSlots> mBehaviours;
    InventoryPanelBehaviour* mCurrent = nullptr;
    bool mLocked = false;
    bool mShown = false;
};

}  // namespace HOG
