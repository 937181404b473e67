// The button-groups minigame.
#include "game/core/game_state/minigames/buttons_minigame_view_extension.h"

#include <algorithm>
#include <cmath>

#include "animationeditor/scene_node.h"
#include "files/xml_data_reader.h"
#include "game/core/game_state/services/input_snapshot.h"

namespace HOG {
namespace {

// Runs a puzzle of toggle buttons in separate groups, each with its own list of buttons that must
// be down. A click toggles the nearest button of a group, and a group that matches its list is
// blocked, marked done and plays its animation. Once all groups are done, or a permitted skip is
// requested, update() counts finishTimer up, plays the finish node and ends the minigame.
// Selections and done marks are kept outside the scene nodes, which lets bindNodes() restore the
// picture.
MinigameFrame::Traits buttonsTraits() {
    MinigameFrame::Traits traits;
    traits.className = "ButtonsMinigameViewExtension";
    traits.defaultFinishTime = 5.0f;
    // The finish is run here (see update); the binding and loading are those of a locking hold.
    traits.style = MinigameFrame::FinishStyle::LockingHold;
    traits.nodeLog = MinigameFrame::NodeLog::FindNode;
    traits.readsEnableHint = false;
    traits.readsClickSound = true;
    return traits;
}

uint32_t frameIndex(int32_t frame) { return frame > 0 ? static_cast<uint32_t>(frame) : 0u; }

}  // namespace

ButtonsMinigameViewExtension::ButtonsMinigameViewExtension() : MinigameFrame(buttonsTraits()) {}

void ButtonsMinigameViewExtension::readKeys(QX::XmlDataReader& reader) {
    clickSoundName = boundedName(clickSoundName, 19, "clickSound");
    float delay = 0.0f;
    if (reader.readFloat("finishDelay", &delay)) finishDelay = delay;
    int32_t frame = 0;
    if (reader.readInt("pressedFrame", &frame)) pressedFrame = frame;
    forEachItem(reader, "controlsGroup", [&] {
        ButtonGroup group;
        reader.readString("finishAnim", &group.finishAnim);
        std::string correct;
        if (reader.readString("correct", &correct)) parseDigitList(correct, group.correct);
        forEachItem(reader, "buttons", [&] {
            GroupButton button;
            // The index is the button's place in its group, counted from 0, and it is what the
            // numbers of the correct list refer to. Reordering the buttons in the data therefore
            // changes the answer.
            button.index = static_cast<int32_t>(group.buttons.size());
            reader.readCurrentString(&button.name);
            group.buttons.push_back(std::move(button));
        });
        groups.push_back(std::move(group));
    });
}

bool ButtonsMinigameViewExtension::inCorrect(const ButtonGroup& group, int32_t index) {
    return std::find(group.correct.begin(), group.correct.end(), index) != group.correct.end();
}

bool ButtonsMinigameViewExtension::complete(const ButtonGroup& group) {
    // Both a missing and a surplus button spoil the match. With 0 and 2 correct, having 0 and 2
    // down completes the group, while 0, 2 and 3 down does not.
    for (const GroupButton& button : group.buttons)
        if (button.selected != inCorrect(group, button.index)) return false;
    return true;
}

void ButtonsMinigameViewExtension::bindNodes(AE::ISceneNode* root) {
    if (clickSoundNode) clickSoundNode->stop();
    for (ButtonGroup& group : groups) {
        group.finishAnimNode = bindNode(root, group.finishAnim);
        if (group.finishAnimNode) group.finishAnimNode->stop();
        for (GroupButton& button : group.buttons) {
            button.node = bindNode(root, button.name);
            if (!button.node) continue;
            // Stopped first: a stop winds the track back, and the frame set after it is what shows.
            button.node->stop();
            // After the finish the right buttons are shown down whatever the player chose, since a
            // skip can end the minigame with the selections still wrong.
            const bool down = finished ? inCorrect(group, button.index) : button.selected;
            if (down) {
                button.node->setFrameWithChildren(frameIndex(pressedFrame));
                button.node->update(0.0f);
            } else {
                button.node->setTime(0.0f);
            }
            const QX::Vector2f at = screenPos(button.node);
            const QX::Vector2f size = button.node->getSize();
            button.rect = QX::Rect(at.x, at.y, at.x + size.x, at.y + size.y);
        }
        // A done group does not play its animation again after a new bind; it goes straight to the
        // last frame.
        if (group.done && group.finishAnimNode) group.finishAnimNode->rewindToEnd();
    }
}

int32_t ButtonsMinigameViewExtension::onMouse(const InputSnapshot& input) {
    if (!input.leftReleased) return kInputNotTaken;
    const float x = static_cast<float>(input.x);
    const float y = static_cast<float>(input.y);
    for (ButtonGroup& group : groups) {
        // The nearest button, by whole-number distance: a later one must be nearer than that.
        GroupButton* nearest = nullptr;
        int32_t best = 2048;
        for (GroupButton& button : group.buttons) {
            // A button without a node cannot be clicked, yet complete() still counts it, so it
            // must not be in the correct list if the group is to be completed by clicks.
            if (!button.node) continue;
            const QX::Vector2f at = button.node->getGlobalPosition();
            const QX::Vector2f size = button.node->getSize();
            const float distance = std::hypot(at.x + size.x / 2 - x, at.y + size.y / 2 - y);
            if (distance < static_cast<float>(best)) {
                nearest = &button;
                // The fraction is dropped, which favours the earlier button on a near tie: a first
                // button at 40.7 stores 40, and a second at 40.3 is not below 40, so the first one
                // stays.
                best = truncToInt(distance);
            }
        }
        if (!nearest) continue;
        const QX::Rect& r = nearest->rect;
        // Being nearest is not enough: the pointer must also lie in the rectangle measured at
        // binding, edges included. The distance runs to the button's centre, so in a tight layout
        // a neighbour can be nearest while the pointer is over another button.
        if (r.left <= x && x <= r.right && r.top <= y && y <= r.bottom && !nearest->blocked) {
            restartNode(clickSoundNode);
            nearest->selected = !nearest->selected;
            nearest->node->setFrameWithChildren(nearest->selected ? frameIndex(pressedFrame) : 0u);
        }
        if (complete(group)) {
            for (GroupButton& button : group.buttons) button.blocked = true;
            group.done = true;
            if (group.finishAnimNode) group.finishAnimNode->play();
        }
    }
    return kInputNotTaken;
}

bool ButtonsMinigameViewExtension::isSolved() const {
    return finished || std::all_of(groups.begin(), groups.end(), [](const ButtonGroup& g) { return g.done; });
}

void ButtonsMinigameViewExtension::rewindGroupAnims(bool playUnstarted) {
    for (ButtonGroup& group : groups) {
        // Animations still running are left to play out, so a call in each update does not restart
        // or cut them.
        if (!group.finishAnimNode || group.finishAnimNode->isPlaying()) continue;
        if (playUnstarted)
            group.finishAnimNode->play();
        else
            group.finishAnimNode->rewindToEnd();
    }
}

void ButtonsMinigameViewExtension::update(float dt) {
    if (!(isSolved() || (skipRequested && hintSkipEnabled)) || finished) return;
    finishTimer += dt;
    // finishTimer runs from the moment of solving or skipping and is not reset here. With a
    // finishDelay of 2 and a finishTime of 5 the finish node starts after 2 seconds and has about
    // 3 before the end.
    if (finishTimer > finishDelay) {
        // A skip shows every group's animation.
        if (skipRequested) rewindGroupAnims(!finishStarted);
        if (finishNode && !finishNode->isPlaying()) {
            if (!finishStarted) {
                finishNode->play();
                finishStarted = true;
                addLockTime(finishTime);
            } else {
                // The finish node has been started and has stopped by now, so it is held on its
                // last frame, together with the group animations.
                finishNode->rewindToEnd();
                rewindGroupAnims(false);
            }
        }
    }
    // This test stands outside the delay branch, so the minigame also ends when there is no finish
    // node to play.
    if (finishTimer >= finishTime) {
        finished = true;
        finish();
    }
}

std::vector<std::string> ButtonsMinigameViewExtension::solution() const {
    std::vector<std::string> steps;
    if (isSolved()) return steps;
    for (const ButtonGroup& group : groups) {
        if (group.done) continue;
        for (const GroupButton& button : group.buttons) {
            // Buttons that are wrongly down are tapped as well as those wrongly up. Each tap
            // removes one difference, so the group cannot complete and block its buttons before
            // its last tap.
            if (!button.node || button.selected == inCorrect(group, button.index)) continue;
            tapAt(steps, button.rect);
        }
    }
    // The longer of the two times is taken: 5 and 2 give a wait of 5.2, and a finishDelay of 6
    // would give 6.2.
    steps.push_back("wait " + std::to_string(std::max(finishTime, finishDelay) + 0.2f));
    return steps;
}

}  // namespace HOG
