// The colour minigame: pick a colour, then give it to a slot; when every slot holds its own colour
// the minigame finishes, and a wrong full colouring is emptied after a delay.
#pragma once

#include <string>
#include <vector>

#include "base/rect.h"
#include "game/core/game_state/minigames/minigame_frame.h"

namespace HOG {

class ColorMinigameViewExtension : public MinigameFrame {
public:
    struct ColorButton {
        std::string nodeName;
        AE::ISceneNode* node = nullptr;
        int32_t frame = 0;
        int32_t id = 0;
        QX::Rect rect;
    };
    struct ColorSlot {
        std::string nodeName;
        AE::ISceneNode* node = nullptr;
        int32_t id = 0;
        QX::Rect rect;
        int32_t assignedId = -1;
        bool filled = false;
    };

    ColorMinigameViewExtension();

    int32_t onMouse(const InputSnapshot& input) override;
    bool isSolved() const override;
    std::vector<std::string> solution() const override;

    int32_t selectedFrame = 5;
    std::vector<ColorButton> mainButtons;
    std::vector<ColorSlot> slots;
    int32_t selectFrameOffset = 10;
    int32_t selectedMain = -1;
    int32_t selectedSlot = -1;
    float delay = 1.0f;
    // Every slot is filled and some wrongly: they are emptied after the delay.
    bool resetPending = false;
    // How long the wrong colouring has stood; each minigame keeps its own.
    float resetTimer = 0.0f;
    std::string upClickSoundName;
    AE::ISceneNode* upClickSoundNode = nullptr;
    std::string downClickSoundName;
    AE::ISceneNode* downClickSoundNode = nullptr;

protected:
    void readKeys(QX::XmlDataReader& reader) override;
    void bindNodes(AE::ISceneNode* root) override;
    void step(float dt) override;

private:
    // The frame showing the colour of that id; 0 (logged) when no colour has it.
    int32_t frameOfColor(int32_t id) const;
    bool allFilled() const;
    void showSolved();
    void pick(size_t index);
    void clickSlot(size_t index);
    void empty(ColorSlot& slot, int32_t frame);
};

}  // namespace HOG
