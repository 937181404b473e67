// The swap-places minigame: two pieces picked one after the other glide to each other's places; a
// piece that comes within 5 units of its right place is placed for good, and the puzzle is solved when
// every piece is placed.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/rect.h"
#include "base/vector2.h"
#include "game/core/game_state/minigames/minigame_frame.h"

namespace QX {
class Animation;
}

namespace HOG {

class SuperSwapMinigameViewExtension : public MinigameFrame {
public:
    struct Element {
        Element();
        ~Element();
        Element(Element&&) noexcept;
        Element& operator=(Element&&) noexcept;

        std::string nodeName;
        AE::ISceneNode* node = nullptr;
        std::string rightPlaceAnimName;
        AE::ISceneNode* rightPlaceAnimNode = nullptr;
        std::string selectNodeName;
        AE::ISceneNode* selectNode = nullptr;
        std::string idleAnimNodeName;
        AE::ISceneNode* idleAnimNode = nullptr;
        int32_t selectFrame = 10;
        // Drives position from key 0 to key 1 over the moving time; made at the first binding.
        std::unique_ptr<QX::Animation> moveAnimation;
        QX::Rect hitRect;
        std::string AABBNodeName;
        QX::Vector2f hitSize;
        bool placed = false;
        QX::Vector2f destination;
        QX::Vector2f position;
        QX::Vector2f rightPlace;
        bool moving = false;
        int32_t depth = 0;
        // Set once its node has been found: its start place is taken then, and kept after.
        bool bound = false;
    };

    SuperSwapMinigameViewExtension();
    ~SuperSwapMinigameViewExtension() override;

    int32_t onMouse(const InputSnapshot& input) override;
    bool isSolved() const override;
    std::vector<std::string> solution() const override;

    int32_t firstPick = -1;
    int32_t secondPick = -1;
    int32_t breakFrame = 20;
    int32_t movingTime = 1;
    // Fixed once loaded: each element's animation writes into the element itself.
    std::vector<Element> elements;

protected:
    void readKeys(QX::XmlDataReader& reader) override;
    void bindNodes(AE::ISceneNode* root) override;
    void step(float dt) override;

private:
    void pick(size_t index);
    void showSelect(Element& element);
    void startGlide(Element& element);
    void arrive(Element& element);
    static void setChildDepths(Element& element, int32_t first);
};

}  // namespace HOG
