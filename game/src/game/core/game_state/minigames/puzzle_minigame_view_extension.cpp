// The picture puzzle in drag and swap modes.
#include "game/core/game_state/minigames/puzzle_minigame_view_extension.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "animationeditor/scene_node.h"
#include "files/xml_data_reader.h"
#include "game/core/game_state/services/input_snapshot.h"

namespace HOG {
namespace {

// Runs a picture puzzle whose pieces are the children of one scene node. In drag mode a press
// lifts a piece and the next press drops it; in swap mode two picked pieces glide to each other's
// place. The first binding records each piece's target and scattered home, and later bindings
// attach new nodes to those same records. An update restores resting pieces from their records,
// refreshes the hit corners, advances a swap and then tests for the end, so a move that should
// last must also be written to home. Positions are compared exactly, which works because drops and
// glides end by assigning the exact target or destination.
MinigameFrame::Traits puzzleTraits() {
    MinigameFrame::Traits traits;
    traits.className = "PuzzleMinigameViewExtension";
    traits.defaultFinishTime = 0.0f;
    // The finish is run here (see finishing); loading and the finish node's binding are a locking hold's.
    traits.style = MinigameFrame::FinishStyle::LockingHold;
    traits.nodeLog = MinigameFrame::NodeLog::FindNode;
    traits.readsEnableHint = true;
    traits.readsClickSound = true;
    traits.finishNameWidth = 32;
    return traits;
}

// Marks a destination as unset. hasDestination compares exactly, and -100 in either coordinate is
// enough to mean none.
constexpr float kNoDestination = -100.0f;
// The finish's frame rate when the puzzle has no finish node: the scenes' own 24 a second.
constexpr float kDefaultFrameRate = 24.0f;

uint32_t frameIndex(float frame) {
    // Cuts the fraction and stops at 0: 12.7 gives frame 12, and -3 gives frame 0.
    const int32_t f = truncToInt(frame);
    return f > 0 ? static_cast<uint32_t>(f) : 0u;
}

bool hasDestination(const PuzzleMinigameViewExtension::Piece& piece) {
    return piece.destination.x != kNoDestination && piece.destination.y != kNoDestination;
}

QX::Vector2f turned(QX::Vector2f p, QX::Vector2f centre, float degrees) {
    const float a = degrees * 3.14159265358979f / 180.0f;
    const float c = std::cos(a), s = std::sin(a);
    const float dx = p.x - centre.x, dy = p.y - centre.y;
    // With the centre at (0, 0) and 90 degrees, the cosine is about 0 and the sine 1, so (10, 0)
    // goes to (0, 10).
    return {centre.x + c * dx - s * dy, centre.y + s * dx + c * dy};
}

// Key 0 of a parameter of the node's track, or the fallback when the track has no such key.
float firstKey(AE::ISceneNode& node, const char* parameter, float fallback) {
    AE::SceneNodeAnimation& track = node.getTrack();
    const AE::SceneNodeAnimation::IContainer* c = track.findContainer(parameter);
    // The type and the key count are checked before getKey, which asks for a float at index 0.
    if (!c || c->type() != AE::SceneNodeAnimation::ValueType::Float || c->keyCount() == 0) return fallback;
    return track.getKey<float>(parameter, 0);
}

}  // namespace

PuzzleMinigameViewExtension::PuzzleMinigameViewExtension() : MinigameFrame(puzzleTraits()) {}

void PuzzleMinigameViewExtension::readKeys(QX::XmlDataReader& reader) {
    clickSoundName = boundedName(clickSoundName, 17, "clickSound");
    std::string text;
    // A missing key leaves the mode as it was; a value other than "puzzle" selects swap mode.
    if (reader.readString("type", &text)) dragMode = text == "puzzle";
    int32_t number = 0;
    if (reader.readInt("accuracy", &number)) accuracy = number;
    // "angleStep" is accepted and ignored: a turn is always a quarter.
    if (reader.readString("puzzleName", &text)) puzzleName = boundedName(text, 32, "puzzleName");
    bool flag = false;
    if (reader.readBool("hideElements", &flag)) hideElements = flag;
    float value = 0.0f;
    if (reader.readFloat("breakFrame", &value)) breakFrame = value;
    if (reader.readFloat("selectFrame", &value)) selectFrame = value;
    if (reader.readFloat("blockFrame", &value)) blockFrame = value;
    if (reader.readBool("block", &flag)) block = flag;
    if (reader.readFloat("time", &value)) moveTime = value;
}

void PuzzleMinigameViewExtension::bindNodes(AE::ISceneNode* root) {
    if (clickSoundNode) clickSoundNode->stop();
    // The pieces are built once. A later reset keeps their progress and looks for the puzzle node
    // without a log line.
    if (piecesBuilt) {
        if (AE::ISceneNode* puzzle = AE::findSceneNode(root, puzzleName)) rebindPieces(puzzle);
        refreshHitAreas();
        return;
    }
    AE::ISceneNode* puzzle = bindNode(root, puzzleName);
    if (!puzzle) return;
    buildPieces(puzzle);
    if (dragMode) {
        // The picture breaks apart on screen.
        root->setTime(0.0f);
        puzzle->playRange(0, truncToInt(breakFrame), false);
    } else {
        for (Piece& piece : pieces) {
            piece.node->stop();
            // Swap mode shows no break: the pieces stand scattered from the start.
            piece.node->setFrame(frameIndex(breakFrame));
        }
    }
    refreshHitAreas();
}

void PuzzleMinigameViewExtension::buildPieces(AE::ISceneNode* puzzle) {
    pieces.clear();
    // A smaller depth is nearer the front. The children get 1, 2, 3 and so on, so the first child
    // starts in front of the others.
    float depth = 1.0f;
    for (AE::ISceneNode* child : puzzle->getChildren()) {
        child->stop();
        // Has to come before the positions are read: home is where the piece stands at breakFrame.
        child->setFrame(frameIndex(breakFrame));
        Piece piece;
        piece.node = child;
        // The target is the track's first key, the picture before it breaks. A piece without such
        // a key takes its present position, so its target and home are the same.
        piece.target = {firstKey(*child, "posX", child->getPosition().x),
                        firstKey(*child, "posY", child->getPosition().y)};
        piece.targetRotation = firstKey(*child, "rotation", child->getRotation());
        child->setPosZ(depth);
        piece.depth = depth;
        depth += 1.0f;
        piece.home = child->getPosition();
        piece.homeRotation = child->getRotation();
        pieces.push_back(piece);
    }
    piecesBuilt = true;
}

void PuzzleMinigameViewExtension::rebindPieces(AE::ISceneNode* puzzle) {
    const auto& children = puzzle->getChildren();
    for (size_t i = 0; i < pieces.size(); ++i) {
        // Records and children are matched by index, so a scene made again must list the pieces in
        // the same order.
        Piece& piece = pieces[i];
        // A scene made again with fewer pieces leaves the rest without a node.
        piece.node = i < children.size() ? children[i] : nullptr;
        if (!piece.node) continue;
        piece.node->stop();
        // Winding the track to frame 0 moves the piece, so home is written back after it.
        piece.node->setFrameWithChildren(0);
        if (piece.node->getPosition().x != piece.home.x || piece.node->getPosition().y != piece.home.y)
            piece.node->setPosition(piece.home);
        // Frame 0 shows the solved angle: the piece comes back at the angle it was left at.
        if (dragMode && piece.node->getRotation() != piece.homeRotation) piece.node->setRotation(piece.homeRotation);
        if (piece.tinted) piece.node->setColor(0.8f, 0.8f, 0.8f, 1.0f);
        if (finishStarted && hideElements) piece.node->setEnabled(false);
    }
    // The first pick survives a rebinding, so its highlight is put on the new node again. The
    // index is checked against the list before it is used.
    if (firstPick >= 0 && static_cast<size_t>(firstPick) < pieces.size()) {
        const Piece& picked = pieces[static_cast<size_t>(firstPick)];
        frameFirstChild(picked, selectFrame);
        bringToFront(firstChild(picked));
    }
}

void PuzzleMinigameViewExtension::onDeactivate() {
    // A piece held as the view is left is put down where it stands.
    for (Piece& piece : pieces) {
        if (!piece.held) continue;
        piece.held = false;
        if (piece.node) {
            // Without this, keepResting would pull the piece back to where it was picked up. The
            // drop is not tested against the target here, so the piece is neither snapped nor
            // locked.
            piece.home = piece.node->getPosition();
            piece.homeRotation = piece.node->getRotation();
        }
    }
    holding = false;
}

void PuzzleMinigameViewExtension::onUnload() {
    // The records stay, with their homes, depths and flags, for rebindPieces to use. Until then
    // the null node makes the other methods pass the piece by.
    for (Piece& piece : pieces) piece.node = nullptr;
}

AE::ISceneNode* PuzzleMinigameViewExtension::firstChild(const Piece& piece) {
    // The child carries the select and block frames. Callers get null for a piece without a node
    // or without children and must check for it.
    if (!piece.node || piece.node->getChildren().empty()) return nullptr;
    return piece.node->getChildren().front();
}

void PuzzleMinigameViewExtension::frameFirstChild(const Piece& piece, float frame) {
    if (AE::ISceneNode* child = firstChild(piece)) child->setFrame(frameIndex(frame));
}

float PuzzleMinigameViewExtension::frontDepth() const {
    // Tells the first depth found from the initial 0, which would otherwise win over depths such
    // as 1, 2 and 3.
    bool any = false;
    float front = 0.0f;
    for (const Piece& piece : pieces) {
        if (!piece.node) continue;
        front = any ? std::min(front, piece.depth) : piece.depth;
        any = true;
    }
    return any ? front : -1000.0f;
}

void PuzzleMinigameViewExtension::bringToFront(Piece& piece) const {
    // With depths 1 to 5 the piece gets 0, and the next one raised gets -1. The value is stored in
    // the record too, since keepResting sets the node back to the recorded depth.
    piece.depth = frontDepth() - 1.0f;
    if (piece.node) piece.node->setPosZ(piece.depth);
}

void PuzzleMinigameViewExtension::bringToFront(AE::ISceneNode* node) const {
    // This form moves the node alone. No recorded depth changes, so frontDepth gives the same
    // answer afterwards.
    if (node) node->setPosZ(frontDepth() - 1.0f);
}

float PuzzleMinigameViewExtension::reducedRotation(float degrees) {
    const int32_t whole = truncToInt(degrees);
    // Whole turns are taken off and the sign is kept: 450 gives 90, 360 gives 0, and -90 stays
    // -90, which does not equal 270.
    return degrees - 360.0f * static_cast<float>(whole / 360);
}

bool PuzzleMinigameViewExtension::contains(const Piece& piece, QX::Vector2f p) {
    // Writes the point as c0 + a * e1 + b * e2; it lies in the turned rectangle when a and b are
    // both between 0 and 1. With c0 (0, 0), c2 (100, 0) and c1 (0, 50), det is 5000 and the point
    // (50, 25) gives 0.5 for both.
    const QX::Vector2f e1{piece.c2.x - piece.c0.x, piece.c2.y - piece.c0.y};
    const QX::Vector2f e2{piece.c1.x - piece.c0.x, piece.c1.y - piece.c0.y};
    const QX::Vector2f d{p.x - piece.c0.x, p.y - piece.c0.y};
    const float det = e1.x * e2.y - e1.y * e2.x;
    // A piece without width or height has no area to hit, and dividing by its zero determinant is
    // avoided.
    if (det == 0.0f) return false;
    const float a = (d.x * e2.y - d.y * e2.x) / det;
    const float b = (e1.x * d.y - e1.y * d.x) / det;
    // A hair of rounding from the turn must not move an edge off a whole-number point.
    constexpr float kEdge = 1e-5f;
    return a >= -kEdge && a <= 1.0f + kEdge && b >= -kEdge && b <= 1.0f + kEdge;
}

void PuzzleMinigameViewExtension::refreshHitAreas() {
    for (Piece& piece : pieces) {
        if (!piece.node) continue;
        // In swap mode the visible part is the first child, so its size sets the corners. The turn
        // is still taken around the centre of the piece node itself.
        const AE::ISceneNode* sized = dragMode ? piece.node : firstChild(piece);
        const QX::Vector2f size = sized ? sized->getSize() : QX::Vector2f{0, 0};
        const QX::Vector2f at = piece.node->getPosition();
        const QX::Vector2f own = piece.node->getSize();
        const QX::Vector2f centre{at.x + own.x / 2, at.y + own.y / 2};
        const float r = piece.node->getRotation();
        // c0, c1 and c2 are the top left, bottom left and top right corners before the turn; the
        // fourth follows from them.
        piece.c0 = turned(at, centre, r);
        piece.c1 = turned({at.x, at.y + size.y}, centre, r);
        piece.c2 = turned({at.x + size.x, at.y}, centre, r);
    }
}

// A piece at rest stays where the puzzle put it, whatever its track would show.
void PuzzleMinigameViewExtension::keepResting() {
    for (Piece& piece : pieces) {
        if (!piece.node) continue;
        // Depth is restored before the test below, so held and moving pieces keep their place in
        // the order as well.
        if (piece.node->getPosZ() != piece.depth) piece.node->setPosZ(piece.depth);
        // These pieces are moved by the pointer, by glide or by their own track, and resetting
        // them to home would undo that.
        if (piece.held || piece.moving || piece.node->isPlaying()) continue;
        const QX::Vector2f at = piece.node->getPosition();
        if (at.x != piece.home.x || at.y != piece.home.y) piece.node->setPosition(piece.home);
        if (dragMode && piece.node->getRotation() != piece.homeRotation) piece.node->setRotation(piece.homeRotation);
        if (piece.tinted) piece.node->setColor(0.8f, 0.8f, 0.8f, 1.0f);
    }
}

int32_t PuzzleMinigameViewExtension::onMouse(const InputSnapshot& input) {
    // Input is handled before the held pieces are moved: a piece just dropped is no longer held,
    // so its snapped position isn't overwritten by the pointer.
    if (dragMode)
        dragInput(input);
    else
        swapInput(input);
    // The held piece follows the pointer, centred on it.
    for (Piece& piece : pieces) {
        if (!piece.held || !piece.node) continue;
        const QX::Vector2f size = piece.node->getSize();
        // A pointer at (200, 150) puts a piece of 80 by 60 at (160, 120).
        piece.node->setPosition({static_cast<float>(input.x) - size.x / 2, static_cast<float>(input.y) - size.y / 2});
        // The angle isn't wrapped here and can pass 360; comparisons go through reducedRotation.
        if (input.rightReleased) piece.node->setRotation(piece.node->getRotation() + 90.0f);
    }
    return kInputNotTaken;
}

void PuzzleMinigameViewExtension::dragInput(const InputSnapshot& input) {
    // Releasing the button does nothing in this mode: one press picks a piece up and the next puts
    // it down.
    if (!input.leftPressed) return;
    if (!holding) {
        // Front-most first: the piece drawn over the others is the one picked up.
        std::vector<size_t> order(pieces.size());
        std::iota(order.begin(), order.end(), size_t{0});
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            const float za = pieces[a].node ? pieces[a].node->getPosZ() : 0.0f;
            const float zb = pieces[b].node ? pieces[b].node->getPosZ() : 0.0f;
            return za < zb;
        });
        const QX::Vector2f pointer{static_cast<float>(input.x), static_cast<float>(input.y)};
        for (size_t i : order) {
            Piece& piece = pieces[i];
            if (!piece.node || piece.placed || !contains(piece, pointer)) continue;
            piece.held = true;
            bringToFront(piece);
            holding = true;
            return;
        }
        return;
    }
    for (Piece& piece : pieces)
        if (piece.held) putDown(piece);
    holding = false;
}

bool PuzzleMinigameViewExtension::fits(const Piece& piece) const {
    if (!piece.node) return false;
    const QX::Vector2f at = piece.node->getPosition();
    const float a = static_cast<float>(accuracy);
    // With accuracy 10 and a target of 200, positions from 190 to 210 fit, both ends included. The
    // angle has no tolerance: it must equal the target's after whole turns are removed.
    return piece.target.x - a <= at.x && at.x <= piece.target.x + a && piece.target.y - a <= at.y &&
           at.y <= piece.target.y + a && reducedRotation(piece.node->getRotation()) == piece.targetRotation;
}

void PuzzleMinigameViewExtension::putDown(Piece& piece) {
    piece.held = false;
    if (!piece.node) return;
    // The piece itself is among the depths searched, so having been raised when it was picked up,
    // it stays on top.
    piece.depth = frontDepth();
    piece.node->setPosZ(piece.depth);
    if (fits(piece)) {
        // Snapping to the exact target is what lets isSolved compare without a tolerance.
        piece.node->setPosition(piece.target);
        piece.node->setRotation(piece.targetRotation);
        // A placed piece can't be lifted again. Without block it is tinted but stays movable.
        if (block) piece.placed = true;
        piece.node->setColor(0.8f, 0.8f, 0.8f, 1.0f);
        piece.tinted = true;
    } else {
        piece.tinted = false;
        piece.node->setColor(1.0f, 1.0f, 1.0f, 1.0f);
    }
    // Read after the snap, so that keepResting holds the piece at its final place.
    piece.home = piece.node->getPosition();
    piece.homeRotation = piece.node->getRotation();
}

void PuzzleMinigameViewExtension::swapInput(const InputSnapshot& input) {
    // Presses are ignored during a swap, so the picks and destinations can't change under moving
    // pieces.
    const bool anyMoving = std::any_of(pieces.begin(), pieces.end(), [](const Piece& p) { return p.moving; });
    if (input.leftPressed && !anyMoving) {
        const QX::Vector2f pointer{static_cast<float>(input.x), static_cast<float>(input.y)};
        bool taken = false;
        for (size_t i = 0; i < pieces.size() && !taken; ++i) {
            Piece& piece = pieces[i];
            if (!piece.node || piece.placed || !contains(piece, pointer)) continue;
            restartNode(clickSoundNode);
            const auto index = static_cast<int32_t>(i);
            if (firstPick == -1) {
                firstPick = index;
                frameFirstChild(piece, selectFrame);
                bringToFront(firstChild(piece));
                taken = true;
            } else if (secondPick == -1 && index != firstPick) {
                Piece& first = pieces[static_cast<size_t>(firstPick)];
                if (first.node) first.node->setColor(1.0f, 1.0f, 1.0f, 1.0f);
                secondPick = index;
                if (first.node) {
                    // Both positions are read before either piece moves: pieces at (0, 0) and
                    // (100, 0) get (100, 0) and (0, 0) as destinations.
                    first.destination = piece.node->getPosition();
                    piece.destination = first.node->getPosition();
                }
                frameFirstChild(piece, selectFrame);
                bringToFront(firstChild(piece));
                taken = true;
            }
        }
        if (!taken) {
            for (const Piece& piece : pieces)
                if (!piece.placed) frameFirstChild(piece, 0.0f);
            firstPick = secondPick = -1;
        }
    }
    if (input.rightPressed && !anyMoving && firstPick >= 0) {
        frameFirstChild(pieces[static_cast<size_t>(firstPick)], 0.0f);
        firstPick = -1;
    }
}

void PuzzleMinigameViewExtension::glide(Piece& piece, float dt) {
    // The caller must have checked that the node isn't null.
    const QX::Vector2f at = piece.node->getPosition();
    const float dx = piece.destination.x - at.x, dy = piece.destination.y - at.y;
    const float distance = std::sqrt(dx * dx + dy * dy);
    if (!piece.moving) {
        piece.moving = true;
        // No time to take, or nowhere to go: the piece arrives at once.
        piece.speed = moveTime > 0.0f ? distance / moveTime : 0.0f;
    }
    const float stepLength = piece.speed * dt;
    // Also keeps the division by distance below from meeting a zero.
    bool arrived = moveTime <= 0.0f || distance == 0.0f;
    if (!arrived) {
        const QX::Vector2f next{at.x + dx / distance * stepLength, at.y + dy / distance * stepLength};
        piece.node->setPosition(next);
        // Within one step on both axes counts as arrived, so the piece doesn't overshoot and turn
        // back. The remainder is closed by setting the destination itself.
        arrived = std::fabs(piece.destination.x - next.x) <= stepLength &&
                  std::fabs(piece.destination.y - next.y) <= stepLength;
    }
    if (!arrived) return;
    piece.moving = false;
    piece.node->setPosition(piece.destination);
    // Without this, keepResting would return the piece to its old place on the next update.
    piece.home = piece.destination;
    frameFirstChild(piece, 0.0f);
}

void PuzzleMinigameViewExtension::swapMoves(float dt) {
    if (block) {
        for (Piece& piece : pieces) {
            if (!piece.node) continue;
            const QX::Vector2f at = piece.node->getPosition();
            // With block on, a piece standing exactly on its target is locked, including one that
            // was there from the start.
            if (at.x == piece.target.x && at.y == piece.target.y) {
                piece.placed = true;
                frameFirstChild(piece, blockFrame);
            }
        }
    }
    if (firstPick < 0 || secondPick < 0) return;
    // Each piece of the pair glides until it has arrived; the picks end once neither moves.
    for (const int32_t pick : {firstPick, secondPick}) {
        Piece& piece = pieces[static_cast<size_t>(pick)];
        if (!piece.node || !hasDestination(piece)) continue;
        const QX::Vector2f at = piece.node->getPosition();
        if (piece.moving || at.x != piece.destination.x || at.y != piece.destination.y) glide(piece, dt);
    }
    const Piece& a = pieces[static_cast<size_t>(firstPick)];
    const Piece& b = pieces[static_cast<size_t>(secondPick)];
    // glide clears moving on arrival, and the picks are released only when both pieces are still,
    // which also lets presses through again.
    if (!a.moving && !b.moving) firstPick = secondPick = -1;
}

bool PuzzleMinigameViewExtension::isSolved() const {
    if (finished) return true;
    // An empty list of pieces gives true, since there is nothing left to place.
    return std::all_of(pieces.begin(), pieces.end(), [&](const Piece& piece) {
        if (piece.placed) return true;
        // A piece still on its way (the break playing) does not count as standing anywhere.
        if (!piece.node || piece.held || piece.node->isPlaying()) return false;
        const QX::Vector2f at = piece.node->getPosition();
        const bool onTarget = at.x == piece.target.x && at.y == piece.target.y;
        if (!dragMode) return onTarget;
        // Without locking, a piece lying on its place at its angle counts: otherwise only a hint could end it.
        return !block && onTarget && reducedRotation(piece.node->getRotation()) == piece.targetRotation;
    });
}

void PuzzleMinigameViewExtension::update(float dt) {
    // Resting pieces are put back first so that the corners are computed from their real
    // positions. A swap moves its pieces after that, and their corners follow on the next update.
    keepResting();
    refreshHitAreas();
    if (!dragMode) swapMoves(dt);
    if (isSolved() || (skipRequested && hintSkipEnabled)) finishing(dt);
}

// This name hides the frame's own finishing() inside the class, which is why update writes the
// solved-or-skipped test out in full.
void PuzzleMinigameViewExtension::finishing(float dt) {
    if (finishNode && !finishNode->isPlaying()) {
        // The first pass plays the node and adds the lock once; later passes, when it no longer
        // plays, hold it at its last frame.
        if (!finishStarted && !finished) {
            finishNode->play();
            addLockTime(finishTime);
            finishStarted = true;
        } else {
            finishNode->rewindToEnd();
        }
    }
    hideTimer += dt;
    const float rate = finishNode && finishNode->getTrack().framesPerSecond > 0.0f
                           ? finishNode->getTrack().framesPerSecond
                           : kDefaultFrameRate;
    // The pieces turn transparent after two frames' time, about 0.083 seconds at 24 a second, when
    // the finish node has begun to show.
    if (hideElements && hideTimer > 2.0f / rate) {
        for (const Piece& piece : pieces)
            if (AE::ISceneNode* child = firstChild(piece)) child->setColor(1.0f, 1.0f, 1.0f, 0.0f);
    }
    for (Piece& piece : pieces) {
        if (piece.placed) continue;
        // After a skip the pieces stay where they are and are just marked as placed. That keeps
        // isSolved true, so the finish goes on in later updates.
        piece.placed = true;
        frameFirstChild(piece, blockFrame);
    }
    finishStarted = true;
    countFinish(dt);
}

std::vector<std::string> PuzzleMinigameViewExtension::solution() const {
    std::vector<std::string> steps;
    if (isSolved()) return steps;
    // c1 and c2 are opposite corners, so their midpoint is the centre at whatever angle the piece
    // has.
    auto centreOf = [](const Piece& p) { return QX::Vector2f{(p.c1.x + p.c2.x) / 2, (p.c1.y + p.c2.y) / 2}; };
    if (dragMode) {
        // The break is let play out first.
        steps.push_back("wait " + std::to_string(breakFrame / kDefaultFrameRate + 0.3f));
        std::vector<size_t> order;
        for (size_t i = 0; i < pieces.size(); ++i)
            if (pieces[i].node && !pieces[i].placed) order.push_back(i);
        // Front-most first, so that each press finds the piece it means.
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            // A piece already held comes first, because the next press will put it down wherever
            // the pointer is.
            if (pieces[a].held != pieces[b].held) return pieces[a].held;
            return pieces[a].node->getPosZ() < pieces[b].node->getPosZ();
        });
        for (size_t i : order) {
            const Piece& piece = pieces[i];
            const QX::Vector2f size = piece.node->getSize();
            // onMouse centres the piece on the pointer, so the aim is the target plus half the
            // size: target 300 and width 80 give 340. stepAt drops fractions, so a width of 81
            // lands half a unit short and needs an accuracy of at least 1.
            const QX::Vector2f aim{piece.target.x + size.x / 2, piece.target.y + size.y / 2};
            if (!piece.held) {
                const QX::Vector2f at = centreOf(piece);
                steps.push_back(stepAt("press", at.x, at.y));
                steps.push_back(stepAt("release", at.x, at.y));
            }
            steps.push_back(stepAt("move", aim.x, aim.y));
            float rotation = piece.node->getRotation();
            // Four quarter turns make a full circle, so an angle out of reach ends the loop. From
            // 90 to a target of 0 it takes three: 180, 270, 360.
            for (int turn = 0; turn < 4 && reducedRotation(rotation) != piece.targetRotation; ++turn) {
                steps.push_back(stepAt("rclick", aim.x, aim.y));
                rotation += 90.0f;
            }
            steps.push_back(stepAt("press", aim.x, aim.y));
            steps.push_back(stepAt("release", aim.x, aim.y));
        }
    } else {
        if (std::any_of(pieces.begin(), pieces.end(), [](const Piece& p) { return p.moving; }))
            steps.push_back("wait " + std::to_string(moveTime + 0.3f));
        // A lone first pick is cancelled with a right press, so that the swaps below start with
        // nothing selected.
        if (firstPick >= 0 && secondPick < 0) {
            const QX::Vector2f at = centreOf(pieces[static_cast<size_t>(firstPick)]);
            steps.push_back(stepAt("rclick", at.x, at.y));
        }
        // Where each piece stands, followed swap by swap: each swap brings one piece onto its place.
        std::vector<QX::Vector2f> at(pieces.size());
        std::vector<QX::Vector2f> offset(pieces.size());
        for (size_t i = 0; i < pieces.size(); ++i) {
            if (!pieces[i].node) continue;
            // A moving piece is counted at its destination, which the wait above gives it time to
            // reach.
            at[i] =
                hasDestination(pieces[i]) && pieces[i].moving ? pieces[i].destination : pieces[i].node->getPosition();
            const QX::Vector2f c = centreOf(pieces[i]);
            const QX::Vector2f p = pieces[i].node->getPosition();
            // The distance from a piece's position to its centre goes with the piece, so a press
            // can be aimed after swaps that are only planned.
            offset[i] = {c.x - p.x, c.y - p.y};
        }
        auto same = [](QX::Vector2f a, QX::Vector2f b) { return a.x == b.x && a.y == b.y; };
        for (size_t i = 0; i < pieces.size(); ++i) {
            if (!pieces[i].node || pieces[i].placed || same(at[i], pieces[i].target)) continue;
            for (size_t j = 0; j < pieces.size(); ++j) {
                // The partner is the piece now standing on this one's target. If none stands there
                // exactly, no swap is written for it.
                if (j == i || !pieces[j].node || pieces[j].placed || !same(at[j], pieces[i].target)) continue;
                steps.push_back(stepAt("press", at[i].x + offset[i].x, at[i].y + offset[i].y));
                steps.push_back(stepAt("release", at[i].x + offset[i].x, at[i].y + offset[i].y));
                steps.push_back(stepAt("press", at[j].x + offset[j].x, at[j].y + offset[j].y));
                steps.push_back(stepAt("release", at[j].x + offset[j].x, at[j].y + offset[j].y));
                // swapInput ignores presses while pieces move, so the next swap has to wait for
                // this one to end.
                steps.push_back("wait " + std::to_string(moveTime + 0.15f));
                // If pieces 0, 1 and 2 stand on the targets of 1, 2 and 0, the first swap
                // exchanges 0 with 2 and the second 1 with 2, after which all three are home.
                std::swap(at[i], at[j]);
                break;
            }
        }
    }
    steps.push_back("wait " + std::to_string(finishTime + 0.3f));
    return steps;
}

}  // namespace HOG
