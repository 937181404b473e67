// The rotating-discs minigame: discs turned by dragging the pointer around their centres; a disc let
// go within 15 degrees of its correct angle snaps to it, and the minigame is solved when every disc
// stands within that range.
#pragma once

#include <string>
#include <vector>

#include "base/vector2.h"
#include "game/core/game_state/minigames/minigame_frame.h"

namespace HOG {

class RPuzzleMinigameViewExtension : public MinigameFrame {
public:
    struct Disc {
        AE::ISceneNode* node = nullptr;
        std::string name;
        // In virtual-screen units, compared with the pointer.
        QX::Vector2f center;
        float radius = 0.0f;
        float correctAngle = 0.0f;
        float angle = 90.0f;
        bool grabbed = false;
    };

    RPuzzleMinigameViewExtension();

    int32_t onMouse(const InputSnapshot& input) override;
    bool isSolved() const override;
    std::vector<std::string> solution() const override;

    // Whether the angle lies within 15 degrees of the correct one, whole turns aside.
    static bool isCorrect(float angle, float correctAngle);

    std::vector<Disc> discs;
    QX::Vector2f lastVector;
    std::string rightCheckSoundName;
    AE::ISceneNode* rightCheckSoundNode = nullptr;

protected:
    void readKeys(QX::XmlDataReader& reader) override;
    void bindNodes(AE::ISceneNode* root) override;
    void step(float dt) override;
};

}  // namespace HOG
