// The gears minigame: gears of one family swap places (and the motors they sit on) two at a time; the
// start button runs the motors for a little over a second, and the puzzle is solved when, while they
// run, every motor carries a gear of the kind that belongs on it.
#pragma once

#include <string>
#include <vector>

#include "base/rect.h"
#include "base/vector2.h"
#include "game/core/game_state/minigames/minigame_frame.h"

namespace HOG {

class SwapTypeMinigameViewExtension : public MinigameFrame {
public:
    static constexpr QX::Vector2f kNowhere{-100.0f, -100.0f};

    struct Gear {
        AE::ISceneNode* node = nullptr;
        int32_t family = 0;
        int32_t kind = 0;
        int32_t childIndex = 0;
        bool selected = false;
        QX::Rect hitRect;
        bool locked = false;
        QX::Vector2f destination = kNowhere;
        QX::Vector2f place;
        // Where the gear's node stands now (place, or on the way to its destination).
        QX::Vector2f at;
        bool moving = false;
        // The index of the motor carrying it, or -1.
        int32_t motor = -1;
        bool running = false;
    };
    struct Motor {
        int32_t requiredFamily = -1;
        int32_t requiredKind = -1;
        // The index of the gear it carries, or -1.
        int32_t gear = -1;
        int32_t gearId = 0;
        bool forward = false;
        float angle = 0.0f;
        float speed = 0.0f;
    };

    SwapTypeMinigameViewExtension();

    void update(float dt) override;
    int32_t onMouse(const InputSnapshot& input) override;
    bool isSolved() const override;
    std::vector<std::string> solution() const override;

    AE::ISceneNode* startButtonNode = nullptr;
    std::string startButtonName;
    QX::Rect startButtonRect;
    bool startButtonBound = false;
    int32_t startButtonPressedFrame = 10;
    bool running = false;
    std::vector<std::vector<std::string>> types;
    std::vector<Gear> gears;
    std::vector<Motor> motors;
    bool solved = false;
    int32_t breakFrame = 10;
    int32_t selectedFrame = 20;
    int32_t firstPick = -1;
    int32_t secondPick = -1;
    float moveTime = 1.0f;
    float runTimer = 0.0f;
    std::string gearsSoundName;
    AE::ISceneNode* gearsSoundNode = nullptr;

protected:
    void readKeys(QX::XmlDataReader& reader) override;
    void bindNodes(AE::ISceneNode* root) override;

private:
    void bindFirst(AE::ISceneNode* root);
    static AE::ISceneNode* visualOf(const Gear& gear);
    QX::Rect rectOf(const Gear& gear) const;
    float angleOf(const Gear& gear) const;
    void showFrame(Gear& gear, int32_t frame);
    bool swapUnderWay() const;
    void pick(size_t index);
    void takeFirst(size_t index);
    void dropPicks();
    void pressStart();
    void glide(int32_t& pickIndex, float dt);
    void turn(Gear& gear, float dt);
    bool arrangementRight() const;
};

}  // namespace HOG
