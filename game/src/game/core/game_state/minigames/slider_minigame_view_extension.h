// The slider minigame: stepped sliders moved by forward and backward buttons, in pairs whose group node
// shows the pair's combined value; a pair standing right lights up and locks, and the puzzle is solved
// when every slider stands on its value.
#pragma once

#include <string>
#include <vector>

#include "base/rect.h"
#include "game/core/game_state/minigames/minigame_frame.h"

namespace HOG {

class SliderMinigameViewExtension : public MinigameFrame {
public:
    struct Slider {
        std::string sliderName;
        AE::ISceneNode* sliderNode = nullptr;
        std::string forwardName;
        AE::ISceneNode* forwardNode = nullptr;
        std::string backwardName;
        AE::ISceneNode* backwardNode = nullptr;
        int32_t correctID = 1;
        int32_t currentID = 0;
        int32_t maxID = 1;
        int32_t frameStep = 5;
        QX::Rect forwardRect;
        QX::Rect backwardRect;
        // Whether this binding found all three nodes: without them the slider cannot be stepped.
        bool hitAreas = false;
        // The index of its group, or -1.
        int32_t group = -1;
        bool done = false;
    };
    struct Group {
        int32_t value = 0;
        // Indices of its two sliders.
        size_t first = 0;
        size_t second = 0;
        AE::ISceneNode* node = nullptr;
        std::string name;
    };

    SliderMinigameViewExtension();

    int32_t onMouse(const InputSnapshot& input) override;
    bool isSolved() const override;
    std::vector<std::string> solution() const override;
    // The value a group shows: second x the first's largest value + first.
    int32_t combinedValue(const Group& group) const;

    std::vector<Slider> sliders;
    int32_t sliderShiningFrame = 5;
    int32_t buttonsPressedFrame = 10;
    std::vector<Group> groups;

protected:
    void readKeys(QX::XmlDataReader& reader) override;
    void bindNodes(AE::ISceneNode* root) override;
    void step(float dt) override;

private:
    void stepSlider(Slider& slider, bool forward);
    void updateGroup(const Slider& slider);
    // The shine node of a slider: its node's first child, or null.
    static AE::ISceneNode* shineOf(const Slider& slider);
};

}  // namespace HOG
