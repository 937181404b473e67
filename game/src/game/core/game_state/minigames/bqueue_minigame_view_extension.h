// The button-sequence minigame: buttons of the scene pressed in a set order; a wrong press lets the
// pressed buttons spring back after a short delay.
#pragma once

#include <string>
#include <vector>

#include "base/rect.h"
#include "game/core/game_state/minigames/minigame_frame.h"

namespace HOG {

class BQueueMinigameViewExtension : public MinigameFrame {
public:
    struct Button {
        std::string name;      // the animation node
        std::string nodeName;  // the highlight node
        AE::ISceneNode* node = nullptr;
        AE::ISceneNode* highlightNode = nullptr;
        bool pressed = false;
        int32_t id = 0;
        QX::Rect rect;
    };

    BQueueMinigameViewExtension();

    int32_t onMouse(const InputSnapshot& input) override;
    bool isSolved() const override;
    std::vector<std::string> solution() const override;

    std::vector<Button> buttons;
    int32_t pressedFrame = 10;
    std::vector<int32_t> pressedIds;
    std::vector<int32_t> correctIds;
    float pressedDelay = 0.5f;
    bool releasePending = false;
    // How long the wrong sequence has stood; each minigame keeps its own.
    float releaseTimer = 0.0f;

protected:
    void readKeys(QX::XmlDataReader& reader) override;
    void bindNodes(AE::ISceneNode* root) override;
    void step(float dt) override;

private:
    void showButton(Button& button) const;
    void releaseAll();
};

}  // namespace HOG
