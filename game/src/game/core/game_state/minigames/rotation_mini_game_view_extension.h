// The rotation-paths minigame: each button cycles the pieces along its own closed path of places (paths
// may share places); solved when every counted path holds its own pieces, or, with key pieces named,
// when every key piece stands on its own target.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "base/rect.h"
#include "base/vector2.h"
#include "game/core/game_state/minigames/minigame_frame.h"

namespace HOG {

class RotationMiniGameViewExtension : public MinigameFrame {
public:
    // Where a piece stands when it is not gliding.
    static constexpr QX::Vector2f kNowhere{-100.0f, -100.0f};

    struct Element {
        AE::ISceneNode* node = nullptr;
        QX::Vector2f destination = kNowhere;
        QX::Vector2f start = kNowhere;
        QX::Vector2f target;
        bool isKey = false;
        // Where the piece stands: written to its node every frame, so a track evaluated again (a
        // scene updated with no time) cannot move it.
        QX::Vector2f at;
    };
    struct Slot {
        QX::Vector2f position;
        size_t element = 0;
        std::string occupantName;
        bool moving = false;
        bool matched = false;
    };
    struct Control {
        QX::Rect hitRect;
        AE::ISceneNode* node = nullptr;
        // Indices into slots, in the path's order.
        std::vector<size_t> pathSlots;
        bool inSolvedTest = false;
        AE::ISceneNode* buttonAnimationNode = nullptr;
    };

    RotationMiniGameViewExtension();

    void update(float dt) override;
    int32_t onMouse(const InputSnapshot& input) override;
    bool isSolved() const override;
    std::vector<std::string> solution() const override;

    std::string controlsName;
    std::string elementsName;
    std::vector<Control> controls;
    std::vector<std::vector<std::string>> paths;
    std::vector<int32_t> pathChecks;
    std::vector<Slot> slots;
    std::vector<Element> elements;
    float moveCoef = 50.0f;
    int32_t breakFrame = 5;
    bool solvedLatch = false;
    std::vector<std::vector<int32_t>> keyFlags;
    bool hasKeys = false;
    int32_t lastFinalAnimFrame = 0;
    int32_t pressedFrame = 0;
    int32_t activeControl = -1;
    std::vector<std::string> buttonAnimations;
    bool pathsBound = false;

protected:
    void readKeys(QX::XmlDataReader& reader) override;
    void bindNodes(AE::ISceneNode* root) override;

private:
    void bindFirst(AE::ISceneNode* root);
    void bindAgain(AE::ISceneNode* root);
    void bindButtonAnimations(AE::ISceneNode* root);
    void press(size_t index);
    void rotate(const Control& control);
    void glide(float dt);
    void arrive(Slot& slot);
    // The solved test of one control over an arrangement (occupants[s] stands on slot s, element e at
    // at[e]); the path's flags, when asked for, are rebuilt from it.
    bool controlPasses(size_t index, const std::vector<size_t>& occupants, const std::vector<QX::Vector2f>& at,
                       std::vector<bool>* matched) const;
    bool arrangementSolved(const std::vector<size_t>& occupants, const std::vector<QX::Vector2f>& at) const;
    // The test of the frame, which also shows its flags on the slots.
    bool testAndFlag();
};

}  // namespace HOG
