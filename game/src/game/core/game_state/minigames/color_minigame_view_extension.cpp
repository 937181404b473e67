// The colour minigame.
#include "game/core/game_state/minigames/color_minigame_view_extension.h"

#include <algorithm>

#include "animationeditor/scene_node.h"
#include "base/log_system.h"
#include "files/xml_data_reader.h"
#include "game/core/game_state/services/input_snapshot.h"

namespace HOG {
namespace {

// Lets the player pick a colour and put it into slots until each slot holds its own. onMouse first
// looks for a colour, which pick stores in selectedMain, and then for a slot, which clickSlot
// fills or empties with that selection. step watches for a full but wrong colouring and clears it
// after the delay, while isSolved compares assignedId with id. Hits are tested against rectangles
// stored by bindNodes, so it has to run before clicks and again whenever the nodes change.
MinigameFrame::Traits colorTraits() {
    MinigameFrame::Traits traits;
    traits.className = "ColorMinigameViewExtension";
    traits.defaultFinishTime = 3.0f;
    traits.style = MinigameFrame::FinishStyle::LockingHold;
    traits.nodeLog = MinigameFrame::NodeLog::FindNode;
    traits.readsEnableHint = false;
    traits.readsClickSound = false;
    traits.finishNameWidth = 67;
    return traits;
}

uint32_t frameIndex(int32_t frame) { return frame > 0 ? static_cast<uint32_t>(frame) : 0u; }

void showFrame(AE::ISceneNode* node, int32_t frame) {
    if (node) node->setFrameWithChildren(frameIndex(frame));
}

// All four edges count as inside, so a point on a shared edge lies in both rectangles and the
// first one in the list takes it.
bool contains(const QX::Rect& rect, float x, float y) {
    return rect.left <= x && x <= rect.right && rect.top <= y && y <= rect.bottom;
}

}  // namespace

ColorMinigameViewExtension::ColorMinigameViewExtension() : MinigameFrame(colorTraits()) {}

void ColorMinigameViewExtension::readKeys(QX::XmlDataReader& reader) {
    float seconds = 0.0f;
    // The value is taken over only when the key was read; otherwise the default of the member
    // stays.
    if (reader.readFloat("delay", &seconds)) delay = seconds;
    int32_t value = 0;
    if (reader.readInt("selectedFrame", &value)) selectedFrame = value;
    if (reader.readInt("selectFrameOffset", &value)) selectFrameOffset = value;
    forEachItem(reader, "mainButtons", [&] {
        ColorButton button;
        reader.readString("node", &button.nodeName);
        reader.readInt("frame", &button.frame);
        reader.readInt("id", &button.id);
        mainButtons.push_back(std::move(button));
    });
    forEachItem(reader, "secondaryButtons", [&] {
        ColorSlot slot;
        reader.readString("node", &slot.nodeName);
        reader.readInt("id", &slot.id);
        slots.push_back(std::move(slot));
    });
    std::string name;
    if (reader.readString("upclickSound", &name)) upClickSoundName = boundedName(name, 19, "upclickSound");
    if (reader.readString("downclickSound", &name)) downClickSoundName = boundedName(name, 16, "downclickSound");
}

// Looks the id up among the colours, and the first one with that id wins. The 0 returned for an
// unknown id is also the frame that empty slots are reset to.
int32_t ColorMinigameViewExtension::frameOfColor(int32_t id) const {
    for (const ColorButton& button : mainButtons)
        if (button.id == id) return button.frame;
    QX::log("WARNING: MINIGAME colour id %i belongs to no colour button", static_cast<int>(id));
    return 0;
}

void ColorMinigameViewExtension::showSolved() {
    // Uses the slot's own id, not the assigned one, so the right colours show whatever the player
    // had placed.
    for (ColorSlot& slot : slots) showFrame(slot.node, frameOfColor(slot.id));
}

void ColorMinigameViewExtension::bindNodes(AE::ISceneNode* root) {
    upClickSoundNode = upClickSoundName.empty() ? nullptr : bindNode(root, upClickSoundName);
    if (upClickSoundNode) upClickSoundNode->stop();
    downClickSoundNode = downClickSoundName.empty() ? nullptr : bindNode(root, downClickSoundName);
    if (downClickSoundNode) downClickSoundNode->stop();
    // A node that cannot be found is reported on the first bind only.
    const NodeLog log = boundOnce ? NodeLog::Silent : traits().nodeLog;
    // Clicks are compared with these stored screen rectangles, taken from the node's corner and
    // size, not with the node itself.
    auto place = [this](AE::ISceneNode* node, QX::Rect& rect) {
        const QX::Vector2f at = screenPos(node);
        const QX::Vector2f size = node->getSize();
        rect = QX::Rect(at.x, at.y, at.x + size.x, at.y + size.y);
    };
    for (size_t i = 0; i < mainButtons.size(); ++i) {
        ColorButton& button = mainButtons[i];
        button.node = bindNode(root, button.nodeName, log);
        if (!button.node) continue;
        button.node->stop();
        // After the finish has started no click repaints the picture, so a new set of nodes gets
        // the picked colour and the filled slots painted here.
        if (boundOnce && finishStarted && static_cast<int32_t>(i) == selectedMain)
            showFrame(button.node, selectedFrame);
        place(button.node, button.rect);
    }
    for (ColorSlot& slot : slots) {
        slot.node = bindNode(root, slot.nodeName, log);
        if (!slot.node) continue;
        slot.node->stop();
        if (boundOnce && finishStarted) showFrame(slot.node, frameOfColor(slot.assignedId) + selectFrameOffset);
        place(slot.node, slot.rect);
    }
    // Comes last because it replaces the frames set in the loop above.
    if (finished) showSolved();
}

// Makes one colour the current one. The others go back to frame 0, so at most one looks picked;
// filled slots keep their colour, as only those with assignedId -1 take the preview.
void ColorMinigameViewExtension::pick(size_t index) {
    for (size_t i = 0; i < mainButtons.size(); ++i)
        if (i != index) showFrame(mainButtons[i].node, 0);
    selectedMain = static_cast<int32_t>(index);
    showFrame(mainButtons[index].node, selectedFrame);
    // Every empty slot previews the picked colour.
    for (ColorSlot& slot : slots)
        if (slot.assignedId == -1) showFrame(slot.node, mainButtons[index].frame);
    restartNode(upClickSoundNode);
}

// assignedId and filled must change together: pick recognises an empty slot by the -1, allFilled
// by the flag.
void ColorMinigameViewExtension::empty(ColorSlot& slot, int32_t frame) {
    slot.assignedId = -1;
    slot.filled = false;
    showFrame(slot.node, frame);
}

// Needs selectedMain to be a valid index, which onMouse checks before the call. An empty slot
// takes the picked colour; a filled one is only emptied, whatever colour it held, so replacing a
// colour takes two clicks.
void ColorMinigameViewExtension::clickSlot(size_t index) {
    const ColorButton& color = mainButtons[static_cast<size_t>(selectedMain)];
    ColorSlot& slot = slots[index];
    if (!slot.filled) {
        // A colour stands in one slot at a time.
        for (size_t i = 0; i < slots.size(); ++i)
            if (i != index && (slots[i].assignedId == -1 || slots[i].assignedId == color.id))
                empty(slots[i], color.frame);
        selectedSlot = static_cast<int32_t>(index);
        // The offset sets a placed colour apart from a preview: with colour frame 3 and an offset
        // of 10, an empty slot shows frame 3 and a filled one frame 13.
        showFrame(slot.node, color.frame + selectFrameOffset);
        slot.assignedId = color.id;
        slot.filled = true;
        QX::log("Selected %i", 1);
    } else {
        empty(slot, color.frame);
        QX::log("Selected %i", 0);
    }
    restartNode(downClickSoundNode);
}

int32_t ColorMinigameViewExtension::onMouse(const InputSnapshot& input) {
    // Reacts to the press, and stops once the finish has started so that the solved colouring
    // cannot be changed.
    if (finishStarted || !input.leftPressed) return kInputNotTaken;
    const float x = static_cast<float>(input.x);
    const float y = static_cast<float>(input.y);
    bool colorHit = false;
    for (size_t i = 0; i < mainButtons.size(); ++i) {
        if (!mainButtons[i].node || !contains(mainButtons[i].rect, x, y)) continue;
        pick(i);
        colorHit = true;
        break;
    }
    // Slots are tested even after a colour was hit, so where the two overlap one press both picks
    // the colour and places it.
    if (selectedMain >= 0) {
        for (size_t j = 0; j < slots.size(); ++j) {
            if (!slots[j].node || !contains(slots[j].rect, x, y)) continue;
            clickSlot(j);
            return kInputNotTaken;
        }
    }
    // Also reached by a press on a slot while no colour is picked. That changes nothing there,
    // because wherever selectedMain is set back to -1 the slots are emptied as well.
    if (!colorHit) {
        // A click beside everything takes back what was placed.
        if (selectedMain >= 0) showFrame(mainButtons[static_cast<size_t>(selectedMain)].node, 0);
        selectedMain = -1;
        for (ColorSlot& slot : slots) empty(slot, 0);
        selectedSlot = -1;
    }
    return kInputNotTaken;
}

bool ColorMinigameViewExtension::allFilled() const {
    return std::all_of(slots.begin(), slots.end(), [](const ColorSlot& slot) { return slot.filled; });
}

bool ColorMinigameViewExtension::isSolved() const {
    // The finished flag outranks the slots, so the minigame stays solved whatever they hold.
    if (finished) return true;
    // Without slots both tests hold and the minigame counts as solved.
    return allFilled() &&
           std::all_of(slots.begin(), slots.end(), [](const ColorSlot& slot) { return slot.assignedId == slot.id; });
}

void ColorMinigameViewExtension::step(float dt) {
    // The timer is advanced before the colouring is looked at, so it starts with the step after
    // the one that found the mistake. With a delay of 1 and steps of 0.25, the slots are emptied
    // on the fourth step after it.
    if (resetPending) {
        resetTimer += dt;
        if (resetTimer >= delay) {
            for (ColorButton& button : mainButtons) showFrame(button.node, 0);
            for (ColorSlot& slot : slots) empty(slot, 0);
            selectedMain = -1;
            selectedSlot = -1;
            resetTimer = 0.0f;
            resetPending = false;
        }
    }
    // A full colouring that is not right waits for its reset.
    if (!finished && allFilled() && !isSolved()) resetPending = true;
}

std::vector<std::string> ColorMinigameViewExtension::solution() const {
    std::vector<std::string> steps;
    if (isSolved()) return steps;
    // Taps made before the reset would be wiped out by it, so the plan waits for what is left of
    // the delay plus a margin.
    if (resetPending) steps.push_back("wait " + std::to_string(delay - resetTimer + 0.1f));
    for (const ColorSlot& slot : slots) {
        if (!slot.node) return {};
        // After a reset every slot is empty and needs its colour again; otherwise the right ones
        // are left alone, as a tap would empty them.
        if (!resetPending && slot.assignedId == slot.id) continue;
        const auto color = std::find_if(mainButtons.begin(), mainButtons.end(),
                                        [&](const ColorButton& b) { return b.id == slot.id && b.node; });
        // Without a clickable button for the slot's colour there is no solution to give.
        if (color == mainButtons.end()) return {};
        tapAt(steps, color->rect);
        // A filled slot holding a wrong colour is emptied first.
        if (!resetPending && slot.filled) tapAt(steps, slot.rect);
        tapAt(steps, slot.rect);
    }
    steps.push_back("wait " + std::to_string(finishTime + 0.2f));
    return steps;
}

}  // namespace HOG
