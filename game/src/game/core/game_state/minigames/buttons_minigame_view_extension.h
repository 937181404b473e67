// The button-groups minigame: toggle buttons in groups; a group whose right buttons are down locks
// and plays its animation, and when every group is done the minigame finishes with the game locked.
#pragma once

#include <string>
#include <vector>

#include "base/rect.h"
#include "game/core/game_state/minigames/minigame_frame.h"

namespace HOG {

class ButtonsMinigameViewExtension : public MinigameFrame {
public:
    struct GroupButton {
        int32_t index = 0;
        std::string name;
        AE::ISceneNode* node = nullptr;
        bool blocked = false;
        bool selected = false;
        QX::Rect rect;
    };
    struct ButtonGroup {
        std::vector<GroupButton> buttons;
        std::vector<int32_t> correct;
        std::string finishAnim;
        AE::ISceneNode* finishAnimNode = nullptr;
        bool done = false;
    };

    ButtonsMinigameViewExtension();

    void update(float dt) override;
    int32_t onMouse(const InputSnapshot& input) override;
    bool isSolved() const override;
    std::vector<std::string> solution() const override;

    float finishDelay = 2.0f;
    int32_t pressedFrame = 10;
    std::vector<ButtonGroup> groups;

protected:
    void readKeys(QX::XmlDataReader& reader) override;
    void bindNodes(AE::ISceneNode* root) override;

private:
    static bool inCorrect(const ButtonGroup& group, int32_t index);
    static bool complete(const ButtonGroup& group);
    void rewindGroupAnims(bool playUnstarted);
};

}  // namespace HOG
