// The key minigame: turning controls, each an animated node with a list of stages; a click on a
// control's area (a rectangle or a circle) plays it on to its next stage, back to the first after the
// last. Solved when every control rests on its right stage; the controls then no longer turn.
#pragma once

#include <string>
#include <vector>

#include "base/rect.h"
#include "base/vector2.h"
#include "game/core/game_state/minigames/minigame_frame.h"

namespace HOG {

class KeyMinigameViewExtension : public MinigameFrame {
public:
    struct Stage {
        // The frame the stage rests on, and the frames to the next stage's.
        float frame = 0.0f;
        float delta = 0.0f;
        bool correct = false;
    };
    struct Control {
        std::vector<Stage> stages;
        AE::ISceneNode* node = nullptr;
        std::string nodeName;
        QX::Rect area;
        // The stage the control stands on, and the clicks waiting to be played.
        int32_t value = 0;
        int32_t pending = 0;
        bool locked = false;
        bool rectangular = true;
        QX::Vector2f center;
        float radius = 0.0f;
        // The control's place among the settings' items, and the stage it started on.
        int32_t index = 0;
        int32_t start = 0;
    };

    KeyMinigameViewExtension();

    void update(float dt) override;
    int32_t onMouse(const InputSnapshot& input) override;
    bool isSolved() const override;
    std::vector<std::string> solution() const override;

    // The stage each control started on (drawn at random unless the settings give it), in the
    // settings' order: what tests and the scripted player solve from.
    std::vector<int32_t> startStages() const;

    // Config order at load; ordered front-most first at every press.
    std::vector<Control> controls;

protected:
    void readKeys(QX::XmlDataReader& reader) override;
    void bindNodes(AE::ISceneNode* root) override;

private:
    bool controlsSolved() const;
    static bool hits(const Control& control, float x, float y);
    static void advance(Control& control);
};

}  // namespace HOG
