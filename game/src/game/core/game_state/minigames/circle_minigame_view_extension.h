// The circle minigame: dials that step through their states when clicked, each click stepping the
// dials linked to the clicked one along; every dial starts in a random state. Solved when each rests
// in its correct state: the dials are hidden and the finish node plays.
#pragma once

#include <string>
#include <vector>

#include "game/core/game_state/minigames/minigame_frame.h"

namespace HOG {

class CircleMinigameViewExtension : public MinigameFrame {
public:
    struct CircleLink {
        int32_t stepSize = 0;
        std::string linkName;
        // The linked control, an index into controls; -1 when no control has that name.
        int32_t target = -1;
    };
    struct CircleControl {
        int32_t stateIndex = 0;
        int32_t pendingSteps = 0;
        int32_t correctState = 0;
        float radius = 0.0f;
        std::string animNodeName;
        std::vector<int32_t> states;
        AE::ISceneNode* animNode = nullptr;
        std::vector<CircleLink> links;
    };

    CircleMinigameViewExtension();

    // The start state of a control of n states for a draw r of 0 to 32767.
    static int32_t startIndex(int32_t n, int32_t r);

    int32_t onMouse(const InputSnapshot& input) override;
    bool isSolved() const override { return solved; }
    std::vector<std::string> solution() const override;

    bool solved = false;
    std::vector<CircleControl> controls;

protected:
    void readKeys(QX::XmlDataReader& reader) override;
    void bindNodes(AE::ISceneNode* root) override;
    void finishOwn(float dt) override;

private:
    void stepControl(CircleControl& control);
    // The dial a click there turns, or -1.
    int32_t controlAt(float x, float y) const;
};

}  // namespace HOG
