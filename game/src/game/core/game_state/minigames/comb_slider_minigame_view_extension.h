// The combination sliders: each slider shows its value as a frame of its node and is moved one step
// by its forward and backward buttons; whenever the sliders rest on a combination's values, that
// combination's node plays, once; solved when every combination has been formed.
#pragma once

#include <string>
#include <vector>

#include "base/rect.h"
#include "game/core/game_state/minigames/minigame_frame.h"

namespace HOG {

class CombSliderMinigameViewExtension : public MinigameFrame {
public:
    struct Slider {
        std::string forwardName;
        AE::ISceneNode* forwardNode = nullptr;
        std::string backwardName;
        AE::ISceneNode* backwardNode = nullptr;
        std::string sliderName;
        AE::ISceneNode* sliderNode = nullptr;
        int32_t value = 0;
        int32_t maxID = 5;
        int32_t frameStep = 10;
        QX::Rect backwardArea;
        QX::Rect forwardArea;
        // Whether each button has been measured: a button never found has no hit area at all.
        bool backwardMeasured = false;
        bool forwardMeasured = false;
    };
    struct Combination {
        std::vector<int32_t> values;
        std::string finishName;
        AE::ISceneNode* finishNode = nullptr;
        bool done = false;
    };

    CombSliderMinigameViewExtension();

    int32_t onMouse(const InputSnapshot& input) override;
    bool isSolved() const override;
    std::vector<std::string> solution() const override;

    std::vector<Slider> sliders;
    std::vector<Combination> combinations;
    int32_t pressedButtonFrame = 5;

protected:
    void readKeys(QX::XmlDataReader& reader) override;
    void bindNodes(AE::ISceneNode* root) override;
    void step(float dt) override;

private:
    bool matches(const Combination& combination) const;
    void press(Slider& slider, bool forward);
};

}  // namespace HOG
