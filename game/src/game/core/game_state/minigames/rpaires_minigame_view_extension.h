// The cyclic-button pairs: each button's node shows one of a fixed count of values and a click plays
// it on to the next, back to 0 after the last. When the first buttons show a combination's values and
// none is moving, its node plays and its listed nodes are hidden, once; solved when every combination
// has been formed.
#pragma once

#include <string>
#include <vector>

#include "base/rect.h"
#include "game/core/game_state/minigames/minigame_frame.h"

namespace HOG {

class RPairesMinigameViewExtension : public MinigameFrame {
public:
    struct Button {
        std::string nodeName;
        AE::ISceneNode* node = nullptr;
        QX::Rect area;
        int32_t value = 0;
        // The number of values (0 .. maxFrameID - 1), and the frames from one to the next.
        int32_t maxFrameID = 10;
        int32_t frameStep = 10;
    };
    struct Combination {
        std::vector<int32_t> value;
        std::vector<std::string> hideNames;
        std::vector<AE::ISceneNode*> hideNodes;
        AE::ISceneNode* animNode = nullptr;
        std::string animName;
        bool done = false;
    };

    RPairesMinigameViewExtension();

    int32_t onMouse(const InputSnapshot& input) override;
    bool isSolved() const override;
    std::vector<std::string> solution() const override;

    std::vector<Button> buttons;
    std::vector<Combination> combinations;

protected:
    void readKeys(QX::XmlDataReader& reader) override;
    void bindNodes(AE::ISceneNode* root) override;
    void step(float dt) override;

private:
    bool anyMoving() const;
    bool matches(const Combination& combination) const;
};

}  // namespace HOG
