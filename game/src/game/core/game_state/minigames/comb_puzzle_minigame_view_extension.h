// The combination puzzle: pieces dragged into drop zones; each combination is a set of zones that
// hold a piece while every other zone is empty, and plays its node the first time it is formed. Solved
// once every combination has been formed. A book on the scene turns its pages on a click.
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

class CombPuzzleMinigameViewExtension : public MinigameFrame {
public:
    struct Element {
        Element();
        ~Element();
        Element(Element&&) noexcept;
        Element& operator=(Element&&) noexcept;

        std::string name;
        AE::ISceneNode* node = nullptr;
        QX::Vector2f home;
        QX::Vector2f pos;
        QX::Rect bounds;
        bool dragging = false;
        // The flight home; its "pos" writes into flightPos, a place of its own that stays put when
        // the list moves its elements, and the update copies it into pos.
        std::unique_ptr<QX::Animation> returnAnimation;
        std::unique_ptr<QX::Vector2f> flightPos;
        float depth = 0.0f;
    };
    struct Zone {
        QX::Rect rect;
        bool occupied = false;
    };
    struct Combination {
        std::vector<int32_t> value;
        bool found = false;
        std::string finishName;
        AE::ISceneNode* finishNode = nullptr;
    };

    // A piece this far from its home or more is drawn in front of everything.
    static constexpr float kFrontDistance = 5.0f;
    static constexpr float kFrontDepth = -100000.0f;
    static constexpr float kFlightSeconds = 0.5f;

    CombPuzzleMinigameViewExtension();
    ~CombPuzzleMinigameViewExtension() override;

    int32_t onMouse(const InputSnapshot& input) override;
    bool isSolved() const override;
    std::vector<std::string> solution() const override;

    std::string elementsName;
    int32_t selectedFrame = 5;
    std::vector<Element> elements;
    std::vector<Zone> zones;
    std::vector<Combination> combinations;
    AE::ISceneNode* bookNode = nullptr;
    QX::Rect bookRect{0, 0, 0, 0};
    int32_t page = 0;
    std::string bookName;
    int32_t frames = 5;
    int32_t bookStep = 5;
    std::string dropSoundName;
    AE::ISceneNode* dropSoundNode = nullptr;

protected:
    void readKeys(QX::XmlDataReader& reader) override;
    void bindNodes(AE::ISceneNode* root) override;
    void step(float dt) override;

private:
    void bindPieces(AE::ISceneNode* root);
    void fillZones();
    void bindCombinations(AE::ISceneNode* root);
    void bindBook(AE::ISceneNode* root);
    void turnPage();
    void testCombinations();
    void flyHome(Element& element);
    // The zone whose rectangle holds the point (the first one), or -1.
    int32_t zoneAt(QX::Vector2f point) const;
};

}  // namespace HOG
