// The slider minigame.
#include "game/core/game_state/minigames/slider_minigame_view_extension.h"

#include <algorithm>
#include <cstdlib>

#include "animationeditor/scene_node.h"
#include "base/log_system.h"
#include "files/xml_data_reader.h"
#include "game/core/game_state/services/input_snapshot.h"

namespace HOG {
namespace {

// Pairs of sliders share a group node, whose frame is picked by one number combined from both
// positions. bindNodes pairs the sliders by their order and puts sliders and groups on their
// starting frames. A press then goes through stepSlider, which moves the position, and
// updateGroup, which plays the group from its old combined value to the new one. step runs the
// child animations and marks a pair done once both sliders are right, after which presses pass
// them by. isSolved reads the positions alone, so it depends neither on done nor on any node.
MinigameFrame::Traits sliderTraits() {
    MinigameFrame::Traits traits;
    traits.className = "SliderMinigameViewExtension";
    traits.defaultFinishTime = 5.0f;
    traits.style = MinigameFrame::FinishStyle::Hold;
    traits.nodeLog = MinigameFrame::NodeLog::FindNode;
    traits.readsEnableHint = false;
    traits.readsClickSound = true;
    return traits;
}

// A negative frame becomes 0, because a plain cast would turn -1 into 4294967295.
uint32_t frameIndex(int32_t frame) { return frame > 0 ? static_cast<uint32_t>(frame) : 0u; }

}  // namespace

SliderMinigameViewExtension::SliderMinigameViewExtension() : MinigameFrame(sliderTraits()) {}

void SliderMinigameViewExtension::readKeys(QX::XmlDataReader& reader) {
    clickSoundName = boundedName(clickSoundName, 64, "clickSound");
    int32_t value = 0;
    if (reader.readInt("sliderShiningFrame", &value)) sliderShiningFrame = value;
    if (reader.readInt("buttonsPressedFrame", &value)) buttonsPressedFrame = value;
    // The place in this list decides which sliders a group gets: group 0 takes sliders 0 and 1,
    // group 1 takes 2 and 3.
    forEachItem(reader, "Groups", [&] {
        Group group;
        reader.readCurrentString(&group.name);
        groups.push_back(group);
    });
    forEachItem(reader, "buttons", [&] {
        Slider slider;
        reader.readString("slider", &slider.sliderName);
        reader.readString("forwardNode", &slider.forwardName);
        reader.readString("backwardNode", &slider.backwardName);
        int32_t v = 0;
        if (reader.readInt("startSliderID", &v)) slider.currentID = v;
        if (reader.readInt("correctSliderID", &v)) slider.correctID = v;
        if (reader.readInt("frameStepAbs", &v)) slider.frameStep = v;
        if (reader.readInt("maxSliderID", &v)) slider.maxID = v;
        sliders.push_back(slider);
    });
}

// The shine is whichever child comes first under the slider node, so the order of children in the
// scene matters. The result is null for an unbound slider or one without children, and callers
// have to test it.
AE::ISceneNode* SliderMinigameViewExtension::shineOf(const Slider& slider) {
    if (!slider.sliderNode || slider.sliderNode->getChildren().empty()) return nullptr;
    return slider.sliderNode->getChildren().front();
}

int32_t SliderMinigameViewExtension::combinedValue(const Group& group) const {
    const Slider& first = sliders[group.first];
    const Slider& second = sliders[group.second];
    // With a maxID of 4 on the first slider, positions 3 and 2 give 2 * 4 + 3 = 11. The group's
    // two indices must be set before this is called; updateGroup makes sure by testing the group's
    // node, which is bound only after them.
    return second.currentID * first.maxID + first.currentID;
}

void SliderMinigameViewExtension::bindNodes(AE::ISceneNode* root) {
    const std::string& rootName = root->getName();
    if (clickSoundNode) {
        if (!clickSoundNode->isEnabled()) clickSoundNode->setEnabled(true);
        clickSoundNode->stop();
    } else if (clickSoundName.empty()) {
        QX::log("MINIGAME %s. Can't find node %s", root->getFileName().c_str(), clickSoundName.c_str());
    }
    for (size_t k = 0; k < groups.size(); ++k) {
        Group& group = groups[k];
        group.node = nullptr;
        // A group takes two sliders; one without them is left out.
        if (2 * k + 1 >= sliders.size()) {
            QX::log("WARNING: MINIGAME %s. The group %s has no two sliders and is left out",
                    root->getFileName().c_str(), group.name.c_str());
            continue;
        }
        group.first = 2 * k;
        group.second = 2 * k + 1;
        // The link by which a press on a slider finds its group. It is set before the node is
        // looked up, so it may lead to a group without a node, and users of the link test for
        // that.
        sliders[group.first].group = sliders[group.second].group = static_cast<int32_t>(k);
        group.value = combinedValue(group);
        group.node = bindNode(root, group.name, NodeLog::Silent);
        if (!group.node) {
            QX::log("Can't find node %s in %s", group.name.c_str(), rootName.c_str());
            continue;
        }
        group.node->stop();
        // One unit of the combined value is five frames, so 11 stands on frame 55. updateGroup
        // uses the same factor, and the two must agree or the group would jump when it starts to
        // play.
        group.node->setFrame(frameIndex(group.value * 5));
    }
    for (Slider& slider : sliders) {
        // Becomes true only at the end of the loop body, once all three nodes are found. Each
        // early exit therefore leaves a slider that takes no presses, though buttons found by then
        // stay bound and are still reset on release.
        slider.hitAreas = false;
        slider.forwardNode = slider.backwardNode = slider.sliderNode = nullptr;
        AE::ISceneNode* forward = bindNode(root, slider.forwardName, NodeLog::Silent);
        if (!forward) {
            QX::log("Can't find node %s in %s", slider.forwardName.c_str(), rootName.c_str());
            continue;
        }
        forward->stop();
        slider.forwardNode = forward;
        AE::ISceneNode* backward = bindNode(root, slider.backwardName, NodeLog::Silent);
        if (!backward) {
            QX::log("Can't find node %s in %s", slider.backwardName.c_str(), rootName.c_str());
            continue;
        }
        backward->stop();
        slider.backwardNode = backward;
        AE::ISceneNode* node = bindNode(root, slider.sliderName, NodeLog::Silent);
        if (!node) {
            QX::log("Can't find node %s in %s", slider.sliderName.c_str(), rootName.c_str());
            continue;
        }
        node->stop();
        node->setFrameWithChildren(frameIndex(slider.frameStep * slider.currentID));
        slider.sliderNode = node;
        // The areas are computed once, here, so a button node moved afterwards keeps its old area.
        const QX::Vector2f f = screenPos(forward);
        const QX::Vector2f fs = forward->getSize();
        slider.forwardRect = QX::Rect(f.x, f.y, f.x + fs.x, f.y + fs.y);
        const QX::Vector2f b = screenPos(backward);
        const QX::Vector2f bs = backward->getSize();
        slider.backwardRect = QX::Rect(b.x, b.y, b.x + bs.x, b.y + bs.y);
        slider.hitAreas = true;
    }
}

int32_t SliderMinigameViewExtension::onMouse(const InputSnapshot& input) {
    if (input.leftPressed) {
        const float x = static_cast<float>(input.x);
        const float y = static_cast<float>(input.y);
        // Every slider under the pointer takes the press, not only the first.
        for (Slider& slider : sliders) {
            if (slider.done || !slider.hitAreas || slider.group < 0) continue;
            const Group& group = groups[static_cast<size_t>(slider.group)];
            // Waiting for the group to come to rest means its next range starts from the frame
            // where the last one ended.
            if (!group.node || group.node->isPlaying()) continue;
            // Forward is tested first, so it wins where the two areas overlap.
            if (MinigameFrame::insideClosed(slider.forwardRect, x, y)) {
                stepSlider(slider, true);
                if (slider.forwardNode) slider.forwardNode->setFrameWithChildren(frameIndex(buttonsPressedFrame));
            } else if (MinigameFrame::insideClosed(slider.backwardRect, x, y)) {
                stepSlider(slider, false);
                if (slider.backwardNode) slider.backwardNode->setFrameWithChildren(frameIndex(buttonsPressedFrame));
            } else {
                continue;
            }
            // Has to follow stepSlider, since the combined value is worked out from the new
            // position. After a press at a bound the value is unchanged and updateGroup plays
            // nothing.
            updateGroup(slider);
        }
    }
    if (input.leftReleased) {
        // Resets the buttons of all sliders, because the pointer may have left the pressed one
        // before the release.
        for (Slider& slider : sliders) {
            if (slider.forwardNode) slider.forwardNode->setFrameWithChildren(0);
            if (slider.backwardNode) slider.backwardNode->setFrameWithChildren(0);
        }
    }
    return kInputNotTaken;
}

void SliderMinigameViewExtension::stepSlider(Slider& slider, bool forward) {
    if (!slider.sliderNode) return;
    const int32_t old = slider.currentID;
    // Positions run from 0 to maxID, both included, so there is one more position than maxID says.
    // At either end the position stays, but the click sound node is still restarted.
    if (forward && old < slider.maxID) ++slider.currentID;
    if (!forward && old > 0) --slider.currentID;
    QX::log("MINIGAME CurrentFrameID = %i", static_cast<int>(slider.currentID));
    // The slider may still be playing its previous step, as only the group is checked for that, so
    // it is first put on the frame of its old position. With a frameStep of 10, a step from 2 to 3
    // then plays 20 to 30.
    slider.sliderNode->setFrameWithChildren(frameIndex(old * slider.frameStep));
    // At a bound the range is empty: nothing is played (a range from 0 to 0 would play the whole track).
    if (slider.currentID != old)
        slider.sliderNode->playRange(old * slider.frameStep, slider.currentID * slider.frameStep, !forward);
    restartNode(clickSoundNode);
}

void SliderMinigameViewExtension::updateGroup(const Slider& slider) {
    if (slider.group < 0) return;
    Group& group = groups[static_cast<size_t>(slider.group)];
    if (!group.node) return;
    const int32_t next = combinedValue(group);
    if (next == group.value) return;
    // Moving the first slider by one plays 5 frames, while moving the second plays 5 for each unit
    // of the first one's maxID: with 4, going from 11 to 15 plays frames 55 to 75. The last
    // argument is true when the value falls.
    group.node->playRange(group.value * 5, next * 5, next < group.value);
    if (!group.node->getChildren().empty()) group.node->getChildren().front()->stop();
    // Stored only after the range is started, because the range begins at the old value.
    group.value = next;
}

void SliderMinigameViewExtension::step(float dt) {
    (void)dt;
    // shineOf returns a child only when sliderNode is set, so sliderNode can be used here without
    // its own test.
    for (const Slider& slider : sliders)
        if (AE::ISceneNode* shine = shineOf(slider)) shine->setPlaying(slider.sliderNode->isPlaying(), true);
    for (Group& group : groups) {
        // The first child of the group node is its idle animation. A group without children is
        // passed over whole, so its sliders are not marked done, which isSolved does not need.
        if (!group.node || group.node->getChildren().empty()) continue;
        AE::ISceneNode* idle = group.node->getChildren().front();
        // The idle animation runs only while the group rests, and is started just when it is not
        // yet playing, so it is not restarted each frame.
        if (!group.node->isPlaying()) {
            if (!idle->isPlaying()) idle->play();
        } else if (idle->isPlaying()) {
            idle->stop();
        }
        Slider& first = sliders[group.first];
        Slider& second = sliders[group.second];
        // Both must be right at the same time. A single right slider stays movable until its
        // partner is right too.
        const bool right = first.currentID == first.correctID && second.currentID == second.correctID;
        for (Slider* slider : {&first, &second}) {
            if (AE::ISceneNode* shine = shineOf(*slider)) shine->setFrame(right ? frameIndex(sliderShiningFrame) : 0u);
            if (right) slider->done = true;
        }
    }
}

bool SliderMinigameViewExtension::isSolved() const {
    // Sliders without a group or without nodes count as well, so one of them on a wrong position
    // keeps the result false.
    for (const Slider& slider : sliders)
        if (slider.currentID != slider.correctID) return false;
    return true;
}

std::vector<std::string> SliderMinigameViewExtension::solution() const {
    std::vector<std::string> steps;
    if (isSolved()) return steps;
    for (const Slider& slider : sliders) {
        if (slider.done || !slider.hitAreas || slider.group < 0) continue;
        // The sign gives the direction: from 1 to 4 is three forward taps, from 4 to 1 three
        // backward ones.
        const int32_t moves = slider.correctID - slider.currentID;
        // stepSlider stops at 0 and maxID, so a target outside them cannot be reached, and no
        // steps are given at all.
        if (slider.correctID < 0 || slider.correctID > slider.maxID) return {};
        // Each step plays the group's range: up to the first slider's largest value in steps of 5 frames.
        const Group& group = groups[static_cast<size_t>(slider.group)];
        // onMouse drops presses while the group plays, so each tap waits for the longest range: a
        // maxID of 4 gives 20 / 24 + 0.15, about 0.98 seconds. The lower limit of 1 keeps the wait
        // above the bare margin.
        const float wait = 5.0f * static_cast<float>(std::max(1, sliders[group.first].maxID)) / 24.0f + 0.15f;
        for (int32_t i = 0; i < std::abs(moves); ++i) {
            tapAt(steps, moves > 0 ? slider.forwardRect : slider.backwardRect);
            steps.push_back("wait " + std::to_string(wait));
        }
    }
    steps.push_back("wait " + std::to_string(finishTime + 0.5f));
    return steps;
}

}  // namespace HOG
