// One step of a tutorial: a box of text pointing at a trigger, an item or a point, shown when its
// view is up and its conditions hold, finished when the player does what it asks or presses a button.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "base/vector2.h"

namespace QX {
class IFunction;
}

namespace HOG {

struct GameMessage;
class Tutorial;
class View;

class TutorialPart {
public:
    // What the box locks while it is up.
    enum LockCode : int32_t { kLockNone = 0, kLockInGameUI = 1, kLockNotebook = 2 };

    explicit TutorialPart(Tutorial* owner = nullptr);
    // Clears the box's callback when the box still holds this part's.
    virtual ~TutorialPart();
    TutorialPart(const TutorialPart&) = delete;
    TutorialPart& operator=(const TutorialPart&) = delete;

    // Waiting: shows the part once its view, window and trigger conditions hold. Shown: finishes
    // it once the target item is held (a part without a target trigger).
    virtual void update(float dt);
    // Waiting: notes a closed window, or shows the part on its trigger's message. Shown: finishes
    // it on its target's message.
    virtual void onGameMessage(const GameMessage& message);
    // Hands the part's text, target, arrow and lock to the box and shows it.
    virtual void show();
    // Shown cleared, finished set and the box hidden; the tutorial advances past it.
    virtual void finish();
    // The box's callback: Skip turns the whole tutorial off; any button finishes the part.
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
    // Bound to onBoxClosed; handed to the box.
    std::unique_ptr<QX::IFunction> boxCallback;

private:
    // The top view when the part may act now (not finished, a loaded top view, no menu window up,
    // the notebook shut unless a message-driven notebook part); else null.
    View* actingView(bool forMessage) const;
    bool inLocation(const View& view) const;
};

}  // namespace HOG
