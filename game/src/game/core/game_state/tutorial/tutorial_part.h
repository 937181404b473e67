// One step of a tutorial: a box of text pointing at a trigger, an item or a point, shown when its
// view is up and finished when the player does what it asks.
// Stands in until the game features are built: the state flags are real, the steps are recorded.
#pragma once

#include <cstdint>
#include <string>

#include "base/vector2.h"

namespace HOG {

struct GameMessage;
class Tutorial;

class TutorialPart {
public:
    // What the box locks while it is up.
    enum LockCode : int32_t { kLockNone = 0, kLockInGameUI = 1, kLockNotebook = 2 };

    explicit TutorialPart(Tutorial* owner = nullptr);
    virtual ~TutorialPart() = default;

    virtual void update(float dt);
    virtual void onGameMessage(const GameMessage& message);
    virtual void show();
    // Marks the part finished; the tutorial advances past it on its next update.
    virtual void finish();
    // The box's callback: the button the player pressed.
    virtual void onBoxClosed();

    // The tutorial box's lock mode for the part's lock code: the in-game UI 0, the notebook 1,
    // nothing 2.
    int32_t boxLockMode() const;
    // Skip, plus the OK or Next button of the append code when the part points at no trigger and
    // no item.
    int32_t buttonMask() const;

    // Clears the three state flags (finished, window closed, shown); done when the part becomes
    // current.
    void resetState();

    Tutorial* owner = nullptr;
    std::string partText;
    bool finished = false;
    bool arrow = false;
    int32_t lockCode = kLockInGameUI;
    std::string location;
    int32_t activateTrigger = -1;
    bool waitCloseWindow = false;
    bool windowClosed = false;
    int32_t targetTrigger = -1;
    std::string targetItem;
    QX::Vector2<float> targetPoint{};
    int32_t targetAction = -1;
    bool shown = false;
    int32_t appendCode = 0;
    bool localeEnabled = true;
};

}  // namespace HOG
