// The picture puzzle, in two modes: pieces picked up, turned by quarter turns and put down where they
// belong (drag mode), or picked two at a time to glide into each other's places (swap mode).
#pragma once

#include <string>
#include <vector>

#include "base/vector2.h"
#include "game/core/game_state/minigames/minigame_frame.h"

namespace HOG {

class PuzzleMinigameViewExtension : public MinigameFrame {
public:
    struct Piece {
        AE::ISceneNode* node = nullptr;
        // The solved place: the first key of the node's track.
        QX::Vector2f target;
        float targetRotation = 0.0f;
        // The hit parallelogram: c0 a corner, c1 and c2 the ends of its two edges.
        QX::Vector2f c0, c1, c2;
        bool placed = false;
        // Where a swap slides it; (-100, -100) when none.
        QX::Vector2f destination{-100.0f, -100.0f};
        bool moving = false;
        // Where the piece rests: its scattered place, then where it was last put down or slid to.
        QX::Vector2f home;
        float homeRotation = 0.0f;
        bool held = false;
        // Put down on its place, and so shown tinted.
        bool tinted = false;
        // Scene units a second of the glide under way.
        float speed = 0.0f;
        // The node's depth as the puzzle keeps it (smaller in front), whatever its track would show.
        float depth = 0.0f;
    };

    PuzzleMinigameViewExtension();

    void update(float dt) override;
    void onDeactivate() override;
    void onUnload() override;
    int32_t onMouse(const InputSnapshot& input) override;
    bool isSolved() const override;
    std::vector<std::string> solution() const override;

    // Whether the point lies in the piece's hit parallelogram, edges included.
    static bool contains(const Piece& piece, QX::Vector2f point);
    // The rotation less its whole turns, cut toward zero.
    static float reducedRotation(float degrees);

    std::string puzzleName;
    float breakFrame = 0.0f;
    float selectFrame = 0.0f;
    float blockFrame = 0.0f;
    std::vector<Piece> pieces;
    bool holding = false;
    int32_t accuracy = 0;
    bool dragMode = false;
    int32_t firstPick = -1;
    int32_t secondPick = -1;
    bool block = true;
    float moveTime = 5.0f;
    bool hideElements = false;
    // The pieces were made from the scene (a missing puzzle node leaves this false).
    bool piecesBuilt = false;
    // Seconds of finishing, for hiding the pieces; each puzzle counts its own.
    float hideTimer = 0.0f;

protected:
    void readKeys(QX::XmlDataReader& reader) override;
    void bindNodes(AE::ISceneNode* root) override;

private:
    void buildPieces(AE::ISceneNode* puzzle);
    void rebindPieces(AE::ISceneNode* puzzle);
    void refreshHitAreas();
    void keepResting();
    void dragInput(const InputSnapshot& input);
    void swapInput(const InputSnapshot& input);
    void swapMoves(float dt);
    void glide(Piece& piece, float dt);
    void putDown(Piece& piece);
    bool fits(const Piece& piece) const;
    void finishing(float dt);
    float frontDepth() const;
    void bringToFront(Piece& piece) const;
    void bringToFront(AE::ISceneNode* node) const;
    static AE::ISceneNode* firstChild(const Piece& piece);
    static void frameFirstChild(const Piece& piece, float frame);
};

}  // namespace HOG
