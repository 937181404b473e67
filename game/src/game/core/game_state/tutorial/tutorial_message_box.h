// The tutorial's box: a window with text, up to three buttons and an arrow scene pointing at the
// target. While it is up the game's clicks go only to the target triggers and views do not change.
// Stands in until the game features are built: visibility, the lock mode and the view-change lock
// are real, the window and its drawing are recorded.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "base/vector2.h"
#include "game/core/game_state/services/feature_game_links.h"

namespace AE {
class ISceneNode;
}
namespace QX {
class IFunction;
class UIWidget;
}  // namespace QX

namespace HOG {

class TutorialMessageBox {
public:
    static constexpr const char* kConfigName = "message_box_config_xml";
    // Button bits.
    static constexpr int32_t kButtonOk = 1;
    static constexpr int32_t kButtonNext = 2;
    static constexpr int32_t kButtonSkip = 4;
    // Lock modes.
    static constexpr int32_t kLockInGameUI = 0;
    static constexpr int32_t kLockNotebook = 1;
    static constexpr int32_t kLockNothing = 2;

    explicit TutorialMessageBox(FeatureGameLinks links = {});
    ~TutorialMessageBox();
    TutorialMessageBox(const TutorialMessageBox&) = delete;
    TutorialMessageBox& operator=(const TutorialMessageBox&) = delete;

    // Reads the settings document; false when it cannot be opened.
    bool load(const std::string& configName);
    // Shows the box with the buttons of the mask; the callback (not owned) is called when a
    // button is pressed. Raises the view-change lock once while the box is up.
    void show(int32_t mask, QX::IFunction* onClosed);
    // At once; lowers the view-change lock, not below 0.
    void hide();

    void btnOkClicked();
    void btnSkipClicked();
    void btnNextClicked();

    bool isVisible() const { return mVisible; }
    // The scene the game advances and draws while the box is up, or null.
    AE::ISceneNode* arrowSceneNode() const { return arrowScene.get(); }

    std::string text;
    int32_t targetTrigger = -1;
    std::string targetItem;
    QX::IFunction* callback = nullptr;
    bool arrow = false;
    int32_t lockMode = kLockNothing;
    QX::Vector2<float> targetPoint{};
    QX::UIWidget* window = nullptr;
    std::unique_ptr<AE::ISceneNode> arrowScene;
    int32_t buttonMask = 0;
    int32_t result = 0;
    bool localeEnabled = true;

private:
    void press(int32_t button);

    FeatureGameLinks mLinks;
    bool mVisible = false;
};

}  // namespace HOG
