// The button-sequence minigame.
#include "game/core/game_state/minigames/bqueue_minigame_view_extension.h"

#include <algorithm>

#include "animationeditor/scene_node.h"
#include "files/xml_data_reader.h"
#include "game/core/game_state/services/input_snapshot.h"

namespace HOG {
namespace {

// Runs a puzzle in which buttons must be pressed in a given order. A press adds the button's id to
// pressedIds, and that list is compared with correctIds both to notice a mistake and to tell that
// the puzzle is solved. A mistake only raises releasePending; step() then counts the delay and
// lets all buttons up. The pressed state lives in the buttons rather than in the scene nodes, so
// bindNodes() can show it again on newly bound nodes.
MinigameFrame::Traits bqueueTraits() {
    MinigameFrame::Traits traits;
    traits.className = "BQueueMinigameViewExtension";
    traits.defaultFinishTime = 3.0f;
    traits.style = MinigameFrame::FinishStyle::Replay;
    traits.nodeLog = MinigameFrame::NodeLog::OpenNode;
    traits.readsEnableHint = true;
    traits.readsClickSound = true;
    return traits;
}

bool contains(const QX::Rect& rect, float x, float y) {
    return rect.left <= x && x <= rect.right && rect.top <= y && y <= rect.bottom;
}

// A frame below zero from the data becomes 0; a plain cast would turn -1 into a huge unsigned
// number.
uint32_t frameIndex(int32_t frame) { return frame > 0 ? static_cast<uint32_t>(frame) : 0u; }

}  // namespace

BQueueMinigameViewExtension::BQueueMinigameViewExtension() : MinigameFrame(bqueueTraits()) {}

void BQueueMinigameViewExtension::readKeys(QX::XmlDataReader& reader) {
    clickSoundName = boundedName(clickSoundName, 19, "clickSound");
    int32_t frame = 0;
    if (reader.readInt("pressedFrame", &frame)) pressedFrame = frame;
    float delay = 0.0f;
    if (reader.readFloat("pressedDelay", &delay)) pressedDelay = delay;
    forEachItem(reader, "buttons", [&] {
        Button button;
        reader.readString("name", &button.name);
        reader.readInt("id", &button.id);
        reader.readString("node", &button.nodeName);
        buttons.push_back(std::move(button));
    });
    std::string correct;
    if (reader.readString("correct", &correct)) parseDigitList(correct, correctIds);
}

void BQueueMinigameViewExtension::showButton(Button& button) const {
    if (button.highlightNode) button.highlightNode->setEnabled(button.pressed);
    if (button.node) {
        if (button.pressed)
            button.node->setFrameWithChildren(frameIndex(pressedFrame));
        else
            button.node->stop();
    }
}

void BQueueMinigameViewExtension::bindNodes(AE::ISceneNode* root) {
    if (clickSoundNode) clickSoundNode->stop();
    for (Button& button : buttons) {
        button.node = bindNode(root, button.name, boundOnce ? NodeLog::Silent : traits().nodeLog);
        button.highlightNode = bindNode(root, button.nodeName, NodeLog::Silent);
        if (!boundOnce) {
            if (button.node) button.node->stop();
            if (button.highlightNode) button.highlightNode->setEnabled(false);
        } else {
            // Buttons held down when the view was left are shown down again.
            showButton(button);
        }
        // The rectangle is measured here and not again on a click, so it holds the node's place
        // and size as they were at binding. A button without a node keeps its old rectangle, and
        // onMouse() passes over it.
        if (button.node) {
            const QX::Vector2f at = screenPos(button.node);
            const QX::Vector2f size = button.node->getSize();
            button.rect = QX::Rect(at.x, at.y, at.x + size.x, at.y + size.y);
        }
    }
}

int32_t BQueueMinigameViewExtension::onMouse(const InputSnapshot& input) {
    if (!input.leftPressed) return kInputNotTaken;
    const float x = static_cast<float>(input.x);
    const float y = static_cast<float>(input.y);
    // Every button under the pointer goes down in the same press.
    for (Button& button : buttons) {
        // A button that is down takes no second press until the release, so an id enters
        // pressedIds once per button and attempt.
        if (button.pressed || !button.node || !contains(button.rect, x, y)) continue;
        restartNode(clickSoundNode);
        button.pressed = true;
        showButton(button);
        pressedIds.push_back(button.id);
        // Only the part both lists have is compared, so a right but unfinished sequence is no
        // mistake. With 3, 1, 2 correct and 3, 2 pressed, two ids are compared, 2 differs from 1,
        // and the release is set going.
        const size_t common = std::min(pressedIds.size(), correctIds.size());
        if (!std::equal(pressedIds.begin(), pressedIds.begin() + static_cast<std::ptrdiff_t>(common),
                        correctIds.begin()))
            releasePending = true;
    }
    return kInputNotTaken;
}

void BQueueMinigameViewExtension::releaseAll() {
    pressedIds.clear();
    for (Button& button : buttons) {
        button.pressed = false;
        if (button.node) button.node->setFrameWithChildren(0);
        if (button.highlightNode) button.highlightNode->setEnabled(false);
    }
}

void BQueueMinigameViewExtension::step(float dt) {
    if (!releasePending) return;
    releaseTimer += dt;
    // The delay must be passed, not just reached: with a delay of 0.5 and steps of 0.25 the
    // buttons come up on the third step, at 0.75. The timer goes back to 0 so that the next
    // mistake gets the full delay.
    if (releaseTimer > pressedDelay) {
        releasePending = false;
        releaseTimer = 0.0f;
        releaseAll();
    }
}

bool BQueueMinigameViewExtension::isSolved() const {
    // The size test comes first because std::equal reads as many pressed ids as there are correct
    // ones. Presses beyond the full right sequence do not undo it, and an empty correct list
    // counts as solved.
    return pressedIds.size() >= correctIds.size() &&
           std::equal(correctIds.begin(), correctIds.end(), pressedIds.begin());
}

std::vector<std::string> BQueueMinigameViewExtension::solution() const {
    std::vector<std::string> steps;
    if (isSolved()) return steps;
    // A wrong sequence springs back first; a right prefix is kept and continued.
    size_t from = pressedIds.size();
    if (releasePending) {
        // What is left of the delay plus a margin: 0.2 into a delay of 0.5 gives a wait of about
        // 0.4. The release empties pressedIds, so the sequence then starts from its first id.
        steps.push_back("wait " + std::to_string(pressedDelay - releaseTimer + 0.1f));
        from = 0;
    }
    for (size_t i = from; i < correctIds.size(); ++i) {
        const auto button = std::find_if(buttons.begin(), buttons.end(),
                                         [&](const Button& b) { return b.id == correctIds[i] && b.node; });
        // Without a bound button for an id the sequence cannot be finished, so no steps at all are
        // given rather than a part of them.
        if (button == buttons.end()) return {};
        tapAt(steps, button->rect);
    }
    steps.push_back("wait " + std::to_string(finishTime + 0.2f));
    return steps;
}

}  // namespace HOG
