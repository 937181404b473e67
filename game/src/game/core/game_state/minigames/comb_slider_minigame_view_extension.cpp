// The combination sliders.
#include "game/core/game_state/minigames/comb_slider_minigame_view_extension.h"

#include <algorithm>
#include <cstdlib>

#include "animationeditor/scene_node.h"
#include "base/number_conversion.h"
#include "files/xml_data_reader.h"
#include "game/core/game_state/services/input_snapshot.h"

namespace HOG {
namespace {

// This minigame overrides step() and leaves update() to the frame class, unlike the key minigame,
// which runs its finish itself.
MinigameFrame::Traits sliderTraits() {
    MinigameFrame::Traits traits;
    traits.className = "CombSliderMinigameViewExtension";
    traits.defaultFinishTime = 5.0f;
    traits.style = MinigameFrame::FinishStyle::Hold;
    traits.nodeLog = MinigameFrame::NodeLog::FindNode;
    traits.readsEnableHint = false;
    traits.readsClickSound = false;
    traits.finishNameWidth = 32;
    return traits;
}

// The most presses of one button a solution makes.
constexpr int64_t kMostPresses = 200;

void showFrame(AE::ISceneNode* node, int32_t frame) {
    // The clamp comes before the cast because a frame of -1 would otherwise turn into 4294967295.
    // A null node is accepted, so callers can pass buttons that were not found.
    if (node) node->setFrameWithChildren(static_cast<uint32_t>(std::max(frame, 0)));
}

// The seconds a slider takes for one step, with a margin.
float stepSeconds(const CombSliderMinigameViewExtension::Slider& slider) {
    const float fps = slider.sliderNode ? slider.sliderNode->getTrack().framesPerSecond : 24.0f;
    // The step may be negative, hence the absolute value. With a frameStep of 10 at 24 frames per
    // second this gives about 0.42 + 0.15 = 0.57 seconds; a rate of zero leaves just the margin.
    return (fps > 0.0f ? static_cast<float>(std::abs(slider.frameStep)) / fps : 0.0f) + 0.15f;
}

}  // namespace

CombSliderMinigameViewExtension::CombSliderMinigameViewExtension() : MinigameFrame(sliderTraits()) {}

void CombSliderMinigameViewExtension::readKeys(QX::XmlDataReader& reader) {
    int32_t frame = 0;
    if (reader.readInt("pressedButtonFrame", &frame)) pressedButtonFrame = frame;
    forEachItem(reader, "sliders", [&] {
        Slider slider;
        reader.readString("fbutton", &slider.forwardName);
        reader.readString("sbutton", &slider.backwardName);
        reader.readString("sliderNode", &slider.sliderName);
        int32_t number = 0;
        // Each field is assigned only when its own key was read, so the shared number never
        // carries startID over into maxID or frameStep, and a missing key keeps the default.
        if (reader.readInt("startID", &number)) slider.value = number;
        if (reader.readInt("maxID", &number)) slider.maxID = number;
        if (reader.readInt("frameStep", &number)) slider.frameStep = number;
        sliders.push_back(std::move(slider));
    });
    forEachItem(reader, "combinations", [&] {
        Combination combination;
        reader.readString("finish", &combination.finishName);
        // Values are matched to sliders by position: the first belongs to the first item of
        // "sliders", and so on.
        forEachItem(reader, "values", [&] {
            std::string text;
            reader.readCurrentString(&text);
            combination.values.push_back(QX::parseInt32(text.c_str()));
        });
        combinations.push_back(std::move(combination));
    });
}

void CombSliderMinigameViewExtension::bindNodes(AE::ISceneNode* root) {
    auto measure = [this](AE::ISceneNode* node, QX::Rect& area, bool& measured) {
        // A button not found keeps the area it was measured at before, if any.
        if (!node) return;
        const QX::Vector2f at = screenPos(node);
        const QX::Vector2f size = node->getSize();
        // The area is fixed at binding and the hit test uses it from then on, not the node. A
        // button at (100, 50) of size 40 by 20 gives the edges 100, 50, 140, 70.
        area = QX::Rect(at.x, at.y, at.x + size.x, at.y + size.y);
        measured = true;
    };
    for (Slider& slider : sliders) {
        slider.forwardNode = bindNodeIn(root, slider.forwardName);
        if (slider.forwardNode) slider.forwardNode->stop();
        slider.backwardNode = bindNodeIn(root, slider.backwardName);
        if (slider.backwardNode) slider.backwardNode->stop();
        measure(slider.forwardNode, slider.forwardArea, slider.forwardMeasured);
        measure(slider.backwardNode, slider.backwardArea, slider.backwardMeasured);
        slider.sliderNode = bindNodeIn(root, slider.sliderName);
        if (slider.sliderNode) {
            slider.sliderNode->stop();
            // The frame comes from the current value, so binding again after some moves shows the
            // slider where it stands, not where it started.
            showFrame(slider.sliderNode, MinigameFrame::restFrame(slider.value, slider.frameStep));
        }
    }
    for (Combination& combination : combinations) {
        combination.finishNode = bindNodeIn(root, combination.finishName);
        if (combination.finishNode) combination.finishNode->stop();
    }
}

// Needs a slider with a bound sliderNode, which onMouse checks before calling. The value changes
// at once while the node is still moving, so matches() also has to wait for the node to stop.
void CombSliderMinigameViewExtension::press(Slider& slider, bool forward) {
    showFrame(forward ? slider.forwardNode : slider.backwardNode, pressedButtonFrame);
    const int32_t old = MinigameFrame::restFrame(slider.value, slider.frameStep);
    // Widened: a value at the int's edge from hostile settings must not overflow.
    const int64_t value = slider.value;
    slider.value =
        static_cast<int32_t>(forward ? std::min<int64_t>(value + 1, slider.maxID) : std::max<int64_t>(value - 1, 0));
    const int32_t now = MinigameFrame::restFrame(slider.value, slider.frameStep);
    // At either end of the range the value stays put, for example 5 with a maxID of 5, and there
    // is nothing to play. The button still shows its pressed frame.
    if (old == now) return;
    // A press during an earlier move cuts that move short: the node jumps to the rest frame of the
    // value it was heading for and plays on from there.
    slider.sliderNode->setFrame(static_cast<uint32_t>(old));
    slider.sliderNode->playRange(old, now, !forward);
}

int32_t CombSliderMinigameViewExtension::onMouse(const InputSnapshot& input) {
    if (input.leftPressed) {
        const float x = static_cast<float>(input.x);
        const float y = static_cast<float>(input.y);
        for (Slider& slider : sliders) {
            const bool forward = slider.forwardMeasured && MinigameFrame::insideClosed(slider.forwardArea, x, y);
            // Where the two areas overlap, forward wins.
            const bool backward =
                !forward && slider.backwardMeasured && MinigameFrame::insideClosed(slider.backwardArea, x, y);
            if (!forward && !backward) continue;
            if (slider.sliderNode) press(slider, forward);
            // One press reaches one slider at most, the first in the list that is hit, even if
            // that slider has no node to move.
            break;
        }
    }
    if (input.leftReleased) {
        // Which button was pressed is not remembered, so a release anywhere puts all of them back
        // to frame 0.
        for (Slider& slider : sliders) {
            showFrame(slider.forwardNode, 0);
            showFrame(slider.backwardNode, 0);
        }
    }
    return kInputNotTaken;
}

bool CombSliderMinigameViewExtension::matches(const Combination& combination) const {
    for (size_t i = 0; i < sliders.size(); ++i) {
        const Slider& slider = sliders[i];
        // A combination with fewer values than there are sliders never matches; values beyond the
        // last slider are ignored.
        if (i >= combination.values.size()) return false;
        // A slider in motion already holds its new value, so passing quickly through a combination
        // without coming to rest does not form it.
        if (slider.sliderNode && slider.sliderNode->isPlaying()) return false;
        if (slider.value != combination.values[i]) return false;
    }
    return true;
}

void CombSliderMinigameViewExtension::step(float) {
    for (Combination& combination : combinations) {
        if (combination.done || !matches(combination)) continue;
        if (combination.finishNode) combination.finishNode->play();
        // Set even without a finish node, so a missing animation cannot keep the puzzle from being
        // solved. It also stops the node from being played again on later steps.
        combination.done = true;
    }
}

bool CombSliderMinigameViewExtension::isSolved() const {
    return std::all_of(combinations.begin(), combinations.end(), [](const Combination& c) { return c.done; });
}

std::vector<std::string> CombSliderMinigameViewExtension::solution() const {
    std::vector<std::string> steps;
    if (isSolved()) return steps;
    // A working copy of the slider values, carried from one combination to the next. With one
    // slider at 0 and combinations 3 and then 1, the moves are three taps forward, then two back.
    std::vector<int32_t> values;
    for (const Slider& slider : sliders) values.push_back(slider.value);
    for (const Combination& combination : combinations) {
        if (combination.done || combination.values.size() < sliders.size()) continue;
        for (size_t i = 0; i < sliders.size(); ++i) {
            const Slider& slider = sliders[i];
            const int32_t target = combination.values[i];
            // A value the buttons cannot reach leaves the combination to a hint.
            if (target < 0 || target > slider.maxID || !slider.sliderNode) return {};
            const bool forward = target > values[i];
            // A slider already on its target needs no button. Returning an empty list also drops
            // the moves gathered for earlier combinations.
            if (target != values[i] && !(forward ? slider.forwardMeasured : slider.backwardMeasured)) return {};
            // A move longer than a player would make is left to a hint too.
            if (std::abs(static_cast<int64_t>(target) - values[i]) > kMostPresses) return {};
            for (; values[i] != target; values[i] += forward ? 1 : -1) {
                tapAt(steps, forward ? slider.forwardArea : slider.backwardArea);
                // Waiting out the move lets the next tap start from a resting slider.
                steps.push_back("wait " + std::to_string(stepSeconds(slider)));
            }
        }
        // Leaves time for step() to see the sliders at rest on this combination before the next
        // one moves them away.
        steps.push_back("wait 0.2");
    }
    steps.push_back("wait " + std::to_string(finishTime + 0.3f));
    return steps;
}

}  // namespace HOG
