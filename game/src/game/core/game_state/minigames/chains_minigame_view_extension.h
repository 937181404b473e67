// The chains minigame: elements standing on places of the scene; two picked one after the other fly
// to each other's places, and each place's add node plays to the frame that shows the element now on
// it. Solved when every add node stands on the correct frame.
#pragma once

#include <string>
#include <vector>

#include "base/rect.h"
#include "base/vector2.h"
#include "game/core/game_state/minigames/minigame_frame.h"

namespace HOG {

class ChainsMinigameViewExtension : public MinigameFrame {
public:
    struct ChainTarget {
        std::string nodeName;
        AE::ISceneNode* node = nullptr;
        std::string addNodeName;
        AE::ISceneNode* addNode = nullptr;
        // The element standing on (or flying to) this target, an index into elements; -1 when none.
        int32_t element = -1;
        int32_t currentFrame = 0;
        int32_t index = 0;
        // For each element item of the settings, the add-node frame that shows it here.
        std::vector<int32_t> elementsFrame;
    };
    struct ChainElement {
        std::string nodeName;
        AE::ISceneNode* node = nullptr;
        QX::Rect rect;
        // Whether the node has a picture to take clicks (its first child).
        bool hasRect = false;
        QX::Vector2f startPosition{-100.0f, -100.0f};
        bool moving = false;
        int32_t targetIndex = 0;
        // The element's item in the settings: the entry of each target's elementsFrame it reads.
        int32_t frameSlot = 0;
    };

    ChainsMinigameViewExtension();

    int32_t onMouse(const InputSnapshot& input) override;
    bool isSolved() const override;
    std::vector<std::string> solution() const override;

    int32_t selectFrame = 10;
    std::vector<ChainTarget> targets;
    std::vector<ChainElement> elements;
    int32_t firstSelected = -1;
    int32_t secondSelected = -1;
    float moveTime = 1.0f;
    int32_t correctFrame = 100;
    std::string endMoveSoundName;
    AE::ISceneNode* endMoveSoundNode = nullptr;

protected:
    void readKeys(QX::XmlDataReader& reader) override;
    void bindNodes(AE::ISceneNode* root) override;
    void step(float dt) override;

private:
    // Drops what the update could not work with: targets without a frame for every element, elements
    // on no target or on a taken one, targets no element stands on.
    void validate();
    void select(size_t k);
    void showFrame(ChainElement& element, int32_t frame);
    void move(size_t k, float dt);
    void arrive(size_t k, QX::Vector2f at);
    bool anyMoving() const;
    bool addNodesPlaying() const;
    int32_t frameFor(const ChainTarget& target, const ChainElement& element) const;
};

}  // namespace HOG
