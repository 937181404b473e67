// The rotating-discs minigame.
#include "game/core/game_state/minigames/rpuzzle_minigame_view_extension.h"

#include <algorithm>
#include <cmath>

#include "animationeditor/scene_node.h"
#include "base/log_system.h"
#include "files/xml_data_reader.h"
#include "game/core/game_state/services/input_snapshot.h"

namespace HOG {
namespace {

// Discs follow the pointer's change of direction around their centres, and the angles gathered
// this way are compared with the correct ones. onMouse holds the drag: a press picks a disc and
// stores the offset from its centre in lastVector, and later calls with the button down add the
// turn since that offset. step merely copies the angles to the nodes, so the angle in Disc is the
// one that counts. solution builds its drags on the same geometry, and has to press where onMouse
// would pick the intended disc.
MinigameFrame::Traits discsTraits() {
    MinigameFrame::Traits traits;
    traits.className = "RPuzzleMinigameViewExtension";
    traits.defaultFinishTime = 3.0f;
    traits.style = MinigameFrame::FinishStyle::Hold;
    traits.nodeLog = MinigameFrame::NodeLog::OpenNode;
    traits.finishNameWidth = 32;
    return traits;
}

constexpr float kPi = 3.14159265358979f;
// How close to its correct angle a disc counts as right, in degrees (exclusive).
constexpr float kRange = 15.0f;

// Truncation goes towards zero, so the sign is kept: 725 gives 5 and -370 gives -10.
float wholeTurnsOff(float degrees) { return degrees - 360.0f * std::trunc(degrees / 360.0f); }

}  // namespace

RPuzzleMinigameViewExtension::RPuzzleMinigameViewExtension() : MinigameFrame(discsTraits()) {}

void RPuzzleMinigameViewExtension::readKeys(QX::XmlDataReader& reader) {
    forEachItem(reader, "elements", [&] {
        Disc disc;
        std::string name;
        reader.readString("node", &name);
        disc.name = boundedName(name, 32, "disc");
        reader.readVector2("center", &disc.center);
        reader.readFloat("radius", &disc.radius);
        reader.readFloat("correctAngle", &disc.correctAngle);
        float start = 0.0f;
        disc.angle = reader.readFloat("startAngle", &start) ? start : 90.0f;
        discs.push_back(disc);
    });
    std::string name;
    if (reader.readString("rightCheckSound", &name)) rightCheckSoundName = boundedName(name, 32, "rightCheckSound");
}

void RPuzzleMinigameViewExtension::bindNodes(AE::ISceneNode* root) {
    rightCheckSoundNode =
        rightCheckSoundName.empty() ? nullptr : bindNode(root, rightCheckSoundName, NodeLog::FindNode);
    if (rightCheckSoundNode) rightCheckSoundNode->stop();
    for (Disc& disc : discs) {
        disc.node = bindNode(root, disc.name, NodeLog::OpenNode);
        if (disc.node) disc.node->stop();
    }
}

bool RPuzzleMinigameViewExtension::isCorrect(float angle, float correctAngle) {
    // The difference is also measured across the zero mark: 355 against 5 gives d = 350, and 360 -
    // 350 = 10 passes. A difference of exactly 15 does not.
    const float d = std::fabs(wholeTurnsOff(angle) - wholeTurnsOff(correctAngle));
    return d < kRange || std::fabs(360.0f - d) < kRange;
}

// The order of the three blocks matters. A press sets lastVector before the drag block runs, so
// the same call adds a turn of zero. A release clears grabbed before the drag block, so a disc
// that has just snapped is not turned away again.
int32_t RPuzzleMinigameViewExtension::onMouse(const InputSnapshot& input) {
    const QX::Vector2f p{static_cast<float>(input.x), static_cast<float>(input.y)};
    if (input.leftPressed) {
        for (Disc& disc : discs) {
            const float dx = p.x - disc.center.x, dy = p.y - disc.center.y;
            // The rim counts as inside. Where discs overlap, the first in the list takes the press
            // and the loop ends, a rule solution relies on.
            if (std::sqrt(dx * dx + dy * dy) > disc.radius) continue;
            disc.grabbed = true;
            lastVector = {dx, dy};
            break;
        }
    }
    if (input.leftReleased) {
        for (Disc& disc : discs) {
            if (!disc.grabbed) continue;
            if (isCorrect(disc.angle, disc.correctAngle)) {
                // The exact value also drops whole turns gathered while dragging: 368 with a
                // correct angle of 0 becomes 0. A disc let go out of range keeps its angle.
                disc.angle = disc.correctAngle;
                restartNode(rightCheckSoundNode);
            }
            disc.grabbed = false;
        }
    }
    if (input.leftDown) {
        for (Disc& disc : discs) {
            if (!disc.grabbed) continue;
            const QX::Vector2f v{p.x - disc.center.x, p.y - disc.center.y};
            // The signed turn from the last offset to this one; atan2(0, 0) is 0, so a press on the
            // centre turns nothing.
            disc.angle += std::atan2(lastVector.x * v.y - lastVector.y * v.x, lastVector.x * v.x + lastVector.y * v.y) *
                          180.0f / kPi;
            QX::log("DEBUG: Angle %.2f", static_cast<double>(disc.angle));
            // Each turn is measured from the previous offset, so the angle can grow past 180 or
            // 360 without a jump. Moving from (1, 0) to (0, 1) adds 90.
            lastVector = v;
        }
    }
    return kInputNotTaken;
}

void RPuzzleMinigameViewExtension::step(float) {
    for (const Disc& disc : discs)
        if (disc.node) disc.node->setRotation(disc.angle);
}

bool RPuzzleMinigameViewExtension::isSolved() const {
    // A disc still held counts as soon as its angle is in range, and an empty list counts as
    // solved.
    return std::all_of(discs.begin(), discs.end(), [](const Disc& d) { return isCorrect(d.angle, d.correctAngle); });
}

std::vector<std::string> RPuzzleMinigameViewExtension::solution() const {
    std::vector<std::string> steps;
    if (isSolved()) return steps;
    for (size_t i = 0; i < discs.size(); ++i) {
        const Disc& disc = discs[i];
        if (isCorrect(disc.angle, disc.correctAngle) || disc.radius <= 0.0f) continue;
        // A point of this disc that no disc listed before it covers: the press must grab this one.
        bool found = false;
        float grip = 0.0f, start = 0.0f;
        // Tries twelve points, 30 degrees apart, on rings from 0.9 down to 0.3 of the radius, and
        // keeps the first free one, which is the farthest out.
        for (int ring = 9; ring >= 3 && !found; --ring) {
            for (int step = 0; step < 12 && !found; ++step) {
                const float r = disc.radius * static_cast<float>(ring) / 10.0f;
                const float a = static_cast<float>(step) * kPi / 6.0f;
                const QX::Vector2f p{disc.center.x + r * std::cos(a), disc.center.y + r * std::sin(a)};
                // Discs after this one need no test, because onMouse stops at the first hit.
                found = std::none_of(discs.begin(), discs.begin() + static_cast<std::ptrdiff_t>(i), [&](const Disc& d) {
                    return std::hypot(p.x - d.center.x, p.y - d.center.y) <= d.radius;
                });
                if (found) {
                    grip = r;
                    start = a;
                }
            }
        }
        if (!found) return {};
        // Brings the turn to the short way round: from 350 to 10 the difference is -340, and
        // adding 360 makes it 20.
        float delta = std::fmod(wholeTurnsOff(disc.correctAngle) - wholeTurnsOff(disc.angle), 360.0f);
        if (delta > 180.0f) delta -= 360.0f;
        if (delta < -180.0f) delta += 360.0f;
        // A turn of 20 becomes two moves of 10. Steps of at most 15 degrees stay far below the
        // half turn, beyond which atan2 would read the motion as going the other way.
        const int moves = std::max(1, static_cast<int>(std::ceil(std::fabs(delta) / 15.0f)));
        auto at = [&](float degrees) {
            const float a = start + degrees * kPi / 180.0f;
            return QX::Vector2f{disc.center.x + grip * std::cos(a), disc.center.y + grip * std::sin(a)};
        };
        const QX::Vector2f first = at(0.0f);
        steps.push_back(stepAt("press", first.x, first.y));
        for (int k = 1; k <= moves; ++k) {
            const QX::Vector2f p = at(delta * static_cast<float>(k) / static_cast<float>(moves));
            steps.push_back(stepAt("move", p.x, p.y));
        }
        // The last move has already reached this point. It has to, since onMouse judges the angle
        // on release before it handles any drag.
        const QX::Vector2f last = at(delta);
        steps.push_back(stepAt("release", last.x, last.y));
    }
    steps.push_back("wait " + std::to_string(finishTime + 0.3f));
    return steps;
}

}  // namespace HOG
