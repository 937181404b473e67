// The tutorial's box: a window with text, up to three buttons and an arrow scene pointing at the
// target. It stands between the target and the screen's centre; while it is up the game's clicks go
// only to the target trigger and views do not change.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/vector2.h"
#include "game/core/game_state/services/feature_game_links.h"

namespace AE {
class ISceneNode;
}
namespace QX {
class IFunction;
class ILexBinder;
class UIWidget;
}  // namespace QX

namespace HOG {

class TutorialMessageBox {
public:
    static constexpr const char* kConfigName = "message_box_config_xml";
    static constexpr const char* kWindowTable = "TutorialMessageBox";
    // Button bits.
    static constexpr int32_t kButtonOk = 1;
    static constexpr int32_t kButtonNext = 2;
    static constexpr int32_t kButtonSkip = 4;
    // Lock modes.
    static constexpr int32_t kLockInGameUI = 0;
    static constexpr int32_t kLockNotebook = 1;
    static constexpr int32_t kLockNothing = 2;
    // The box's edge keeps this far from the target; an arrow adds its length and kArrowGap, and
    // stands kArrowDistance from the target.
    static constexpr float kTargetGap = 25.0f;
    static constexpr float kArrowGap = 45.0f;
    static constexpr float kArrowDistance = 80.0f;
    // The button row: above the window's lower edge, and between two buttons.
    static constexpr float kButtonsBottom = 19.0f;
    static constexpr float kButtonSpacing = 15.0f;

    // Binds the three button actions (the first registration of a name wins).
    explicit TutorialMessageBox(FeatureGameLinks links = {});
    // Removes the window and deletes the arrow scene; unbinds the actions this box won.
    ~TutorialMessageBox();
    TutorialMessageBox(const TutorialMessageBox&) = delete;
    TutorialMessageBox& operator=(const TutorialMessageBox&) = delete;

    // Reads the settings document: the window's UI file and the arrow scene; the window is hidden at
    // once. False when the document cannot be opened (no window then).
    bool load(const std::string& configName);
    // Shows the box with the buttons of the mask; the callback (not owned) is called when a button
    // is pressed. Lays the box out, fills the click filter, presses the hint for the target item and
    // holds one view-change lock while the box is up. Without a window nothing happens.
    void show(int32_t mask, QX::IFunction* onClosed);
    // At once: the window hidden, the click filter emptied and the view-change lock given back.
    void hide();
    // The lock mode, and the notebook's lock with it.
    void setLockMode(int32_t mode);

    // The named actions of the three buttons.
    void btnOkClicked();
    void btnSkipClicked();
    void btnNextClicked();

    // The window, then the arrow scene, while the box is up.
    void render();

    bool isVisible() const { return mVisible; }
    // The scene the game advances while the box is up, or null.
    AE::ISceneNode* arrowSceneNode() const { return arrowScene.get(); }
    bool holdsViewLock() const { return mHoldsViewLock; }

    // Where the box, its buttons and its arrow go for the target and the arrow flag; done by show.
    void layout();
    // The virtual screen's size: the configuration's, else this (tests without one).
    QX::Vector2f screenSize() const;

    std::string text;
    int32_t targetTrigger = -1;
    std::string targetItem;
    QX::IFunction* callback = nullptr;
    bool arrow = false;
    QX::Vector2f boxSize{};
    float arrowHeight = 0.0f;
    float arrowWidth = 0.0f;
    int32_t lockMode = kLockNothing;
    QX::Vector2f targetPoint{};
    float diagonalAngle = 0.0f;
    float sideLimitAngle = 0.0f;
    QX::UIWidget* window = nullptr;
    QX::UIWidget* buttonOk = nullptr;
    QX::UIWidget* buttonSkip = nullptr;
    QX::UIWidget* buttonNext = nullptr;
    QX::UIWidget* textLabel = nullptr;
    std::unique_ptr<AE::ISceneNode> arrowScene;
    int32_t buttonMask = 0;
    int32_t result = 0;
    bool localeEnabled = true;

    // Makes the arrow scene of a file (tests give their own); the scene loader by default.
    std::function<AE::ISceneNode*(const std::string&)> sceneMaker;
    QX::Vector2f fallbackScreenSize{0.0f, 0.0f};

private:
    void press(int32_t button);
    void bindAction(const char* name, void (TutorialMessageBox::*method)());
    void removeWindow();
    // The target's screen point: the target trigger's centre in the top view, else targetPoint.
    QX::Vector2f targetPosition() const;

    FeatureGameLinks mLinks;
    bool mVisible = false;
    bool mHoldsViewLock = false;
    bool mToldNoWindow = false;
    std::vector<std::pair<std::string, const QX::ILexBinder*>> mActions;
};

// Degrees in [0, 360) of the direction from one point to another, as atan2(dy, dx); straight down
// the screen is 90. Equal points give 0.
float tutorialDirectionAngle(QX::Vector2f from, QX::Vector2f to);

}  // namespace HOG
