// The cyclic-button pairs.
#include "game/core/game_state/minigames/rpaires_minigame_view_extension.h"

#include <algorithm>
#include <cstdlib>

#include "animationeditor/scene_node.h"
#include "base/number_conversion.h"
#include "files/xml_data_reader.h"
#include "game/core/game_state/services/input_snapshot.h"

namespace HOG {
namespace {

// Clicks step the buttons through their values, and the values are then tested against the listed
// combinations. readKeys fills both lists, and bindNodes attaches the nodes and puts each button
// on the frame of its starting value. A press changes the value at once and starts the animation
// towards it, while step compares values only when no button is playing. A combination once formed
// keeps its done flag, so isSolved reads those flags and not the present values. solution runs the
// same cycle on a copy of the values to find the taps.
MinigameFrame::Traits rpairesTraits() {
    MinigameFrame::Traits traits;
    traits.className = "RPairesMinigameViewExtension";
    traits.defaultFinishTime = 5.0f;
    traits.style = MinigameFrame::FinishStyle::Hold;
    traits.nodeLog = MinigameFrame::NodeLog::FindNode;
    traits.readsEnableHint = false;
    traits.readsClickSound = false;
    traits.finishNameWidth = 32;
    return traits;
}

// The value after old in a cycle of count values; widened, so that hostile settings cannot overflow.
int32_t next(int32_t old, int32_t count) { return int64_t{old} >= int64_t{count} - 1 ? 0 : old + 1; }

// The most clicks of one button a solution makes.
constexpr int32_t kMostClicks = 200;

}  // namespace

RPairesMinigameViewExtension::RPairesMinigameViewExtension() : MinigameFrame(rpairesTraits()) {}

void RPairesMinigameViewExtension::readKeys(QX::XmlDataReader& reader) {
    forEachItem(reader, "buttons", [&] {
        Button button;
        reader.readString("node", &button.nodeName);
        int32_t number = 0;
        // number is copied only after a successful read, so an absent key leaves the default of
        // Button in place.
        if (reader.readInt("startFrameID", &number)) button.value = number;
        if (reader.readInt("maxFrameID", &number)) button.maxFrameID = number;
        if (reader.readInt("frameStep", &number)) button.frameStep = number;
        reader.readRect("rect", &button.area);
        buttons.push_back(std::move(button));
    });
    forEachItem(reader, "combinations", [&] {
        Combination combination;
        reader.readString("animNode", &combination.animName);
        // The position of a value selects the button it is compared with, so the order of both
        // lists in the settings matters.
        forEachItem(reader, "value", [&] {
            std::string text;
            reader.readCurrentString(&text);
            combination.value.push_back(QX::parseInt32(text.c_str()));
        });
        forEachItem(reader, "hideNodes", [&] {
            std::string name;
            reader.readCurrentString(&name);
            combination.hideNames.push_back(std::move(name));
        });
        combinations.push_back(std::move(combination));
    });
}

void RPairesMinigameViewExtension::bindNodes(AE::ISceneNode* root) {
    for (Button& button : buttons) {
        button.node = bindNodeIn(root, button.nodeName);
        // A button without a node cannot be turned, as onMouse passes it over, yet matches still
        // compares its starting value.
        if (!button.node) continue;
        button.node->stop();
        button.node->setFrameWithChildren(
            static_cast<uint32_t>(MinigameFrame::restFrame(button.value, button.frameStep)));
    }
    for (Combination& combination : combinations) {
        combination.animNode = bindNodeIn(root, combination.animName);
        if (combination.animNode) combination.animNode->stop();
        // Emptied first, so that binding again leaves no pointers from the earlier scene in the
        // list.
        combination.hideNodes.clear();
        for (const std::string& name : combination.hideNames) {
            AE::ISceneNode* node = bindNodeIn(root, name);
            if (!node) continue;
            node->stop();
            combination.hideNodes.push_back(node);
        }
    }
}

int32_t RPairesMinigameViewExtension::onMouse(const InputSnapshot& input) {
    if (!input.leftPressed) return kInputNotTaken;
    const float x = static_cast<float>(input.x);
    const float y = static_cast<float>(input.y);
    // Every button under the press steps.
    for (Button& button : buttons) {
        // A button still playing ignores the press, so its value cannot run ahead of what it
        // shows.
        if (!MinigameFrame::insideClosed(button.area, x, y) || !button.node || button.node->isPlaying()) continue;
        const int32_t old = button.value;
        button.value = next(old, button.maxFrameID);
        const int32_t from = MinigameFrame::restFrame(old, button.frameStep);
        // The end frame comes from old + 1 and not from the wrapped value, so the last step also
        // plays onwards: with 10 values, a click on 9 stores 0 but plays to the frame for 10. The
        // sum is made in 64 bits and capped, because old may already be INT32_MAX.
        const int32_t to = MinigameFrame::restFrame(
            static_cast<int32_t>(std::min<int64_t>(int64_t{old} + 1, INT32_MAX)), button.frameStep);
        // An empty range would play the whole track.
        if (from != to) button.node->playRange(from, to, false);
    }
    return kInputNotTaken;
}

bool RPairesMinigameViewExtension::anyMoving() const {
    return std::any_of(buttons.begin(), buttons.end(), [](const Button& b) { return b.node && b.node->isPlaying(); });
}

// Only the leading buttons that the combination lists are compared: values 2, 5 with three buttons
// say nothing about the third. An empty list matches at once.
bool RPairesMinigameViewExtension::matches(const Combination& combination) const {
    if (combination.value.size() > buttons.size()) return false;
    for (size_t i = 0; i < combination.value.size(); ++i)
        if (combination.value[i] != buttons[i].value) return false;
    return true;
}

void RPairesMinigameViewExtension::step(float) {
    // A value is already new while its button is still turning, so without this wait a combination
    // would form before the player sees it.
    if (anyMoving()) return;
    for (Combination& combination : combinations) {
        if (combination.done || !matches(combination)) continue;
        if (combination.animNode) combination.animNode->play();
        for (AE::ISceneNode* node : combination.hideNodes)
            if (node->isEnabled()) node->setEnabled(false);
        // Keeps the animation from starting again on the next frame, and stays set when the
        // buttons are turned further.
        combination.done = true;
    }
}

bool RPairesMinigameViewExtension::isSolved() const {
    return std::all_of(combinations.begin(), combinations.end(), [](const Combination& c) { return c.done; });
}

std::vector<std::string> RPairesMinigameViewExtension::solution() const {
    std::vector<std::string> steps;
    if (isSolved()) return steps;
    // Buttons still turning are let come to rest first.
    steps.push_back("wait 0.5");
    // Each combination starts from where the taps for the one before it leave the buttons, so the
    // changes are tracked in this copy.
    std::vector<int32_t> values;
    for (const Button& button : buttons) values.push_back(button.value);
    for (const Combination& combination : combinations) {
        if (combination.done || combination.value.size() > buttons.size()) continue;
        for (size_t i = 0; i < combination.value.size(); ++i) {
            const Button& button = buttons[i];
            const int32_t target = combination.value[i];
            if (values[i] == target) continue;
            // A value outside the cycle, or a button not in the scene, leaves the combination to a hint.
            if (target < 0 || target >= button.maxFrameID || !button.node) return {};
            int32_t clicks = 0;
            const float fps = button.node->getTrack().framesPerSecond;
            // onMouse drops a press on a playing button, so each tap waits for the animation and a
            // margin: 10 frames at 24 per second give about 0.42 + 0.15 = 0.57 seconds.
            const float seconds = (fps > 0.0f ? static_cast<float>(std::abs(button.frameStep)) / fps : 0.0f) + 0.15f;
            // Clicks go one way only, so a lower target is reached through the wrap: with 4
            // values, going from 3 to 1 takes two taps, 3 to 0 to 1.
            while (values[i] != target) {
                tapAt(steps, button.area);
                steps.push_back("wait " + std::to_string(seconds));
                values[i] = next(values[i], button.maxFrameID);
                // A cycle longer than a player would turn through is left to a hint.
                if (++clicks > kMostClicks) return {};
            }
        }
        // Leaves time for step to see the buttons at rest and mark this combination before the
        // next taps change them.
        steps.push_back("wait 0.2");
    }
    steps.push_back("wait " + std::to_string(finishTime + 0.3f));
    return steps;
}

}  // namespace HOG
