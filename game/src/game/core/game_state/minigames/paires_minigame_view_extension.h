// The pairs (memory) minigame: cards turned two at a time; a pair with equal ids stays open, any other
// closes after a delay; solved when at most one card is left unmatched.
#pragma once

#include <string>
#include <vector>

#include "base/rect.h"
#include "game/core/game_state/minigames/minigame_frame.h"

namespace HOG {

class PairesMinigameViewExtension : public MinigameFrame {
public:
    struct Card {
        AE::ISceneNode* node = nullptr;
        // Equal ids make a pair; a card of id -1 shows frame 2 at the end.
        int32_t id = 0;
        QX::Rect area;
        bool open = false;
        std::string nodeName;
        bool matched = false;
    };

    PairesMinigameViewExtension();

    void update(float dt) override;
    int32_t onMouse(const InputSnapshot& input) override;
    bool isSolved() const override;
    std::vector<std::string> solution() const override;

    int32_t openFrame = 0;
    float visibleTime = 0.0f;
    std::vector<Card> cards;
    int32_t first = -1;
    int32_t second = -1;
    int32_t firstId = -1;
    int32_t secondId = -1;
    int32_t blockedFrame = 0;
    // Seconds the current two cards have been open together.
    float pairTimer = 0.0f;

protected:
    void readKeys(QX::XmlDataReader& reader) override;
    void bindNodes(AE::ISceneNode* root) override;

private:
    void clearTry();
};

}  // namespace HOG
