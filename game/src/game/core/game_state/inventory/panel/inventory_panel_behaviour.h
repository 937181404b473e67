// What the inventory panel shows in its body: the held items, a hidden-object scene's list or a
// minigame's briefing. Each content is a behaviour the panel drives and passes its messages to; the
// factory makes one from its class name.
#pragma once

#include <memory>
#include <string>

#include "game/core/game_state/services/game_message_dispatcher.h"

namespace QX {
class UIWidget;
}

namespace HOG {

class InventoryPanelUI;
struct InputSnapshot;

// Never registered with the bus: it hears only what its panel passes on.
class InventoryPanelBehaviour : public GameMessageListener {
public:
    explicit InventoryPanelBehaviour(InventoryPanelUI* panel) : mPanel(panel) {}
    ~InventoryPanelBehaviour() override = default;

    void onGameMessage(const GameMessage& message) override;
    // Reads the behaviour's settings document (package "default") and finds its widgets.
    virtual bool loadConfig(const char* configName) = 0;
    virtual void update(float dt);
    virtual void onActivate();
    virtual void onDeactivate();
    virtual void renderAfterUI();
    virtual void renderBeforeUI();
    // Non-zero takes the event.
    virtual int handleInput(const InputSnapshot& input);
    virtual std::string getName() const = 0;

    InventoryPanelUI* panel() const { return mPanel; }
    // The behaviour's content widget inside the panel window, or null before a good load.
    QX::UIWidget* element() const { return mElement; }

protected:
    // The brief and hidden-object panels come in the same way: the panel slides in and takes the
    // behaviour's canDisappear, and the element fades in on top.
    void showOnActivation(bool canDisappear);
    // And leave the same way: the element fades out and is made invisible at once.
    void hideOnDeactivation();

    InventoryPanelUI* mPanel;
    QX::UIWidget* mElement = nullptr;
};

// The behaviour of exactly that class name for the panel; null for any other name.
std::unique_ptr<InventoryPanelBehaviour> createPanelBehaviour(const char* className, InventoryPanelUI* panel);

}  // namespace HOG
