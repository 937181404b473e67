// The circle minigame.
#include "game/core/game_state/minigames/circle_minigame_view_extension.h"

#include <algorithm>
#include <cmath>

#include "animationeditor/scene_node.h"
#include "base/log_system.h"
#include "base/number_conversion.h"
#include "base/random.h"
#include "files/xml_data_reader.h"
#include "game/core/game_state/services/input_snapshot.h"

namespace HOG {
namespace {

// Lets the player turn linked dials to their correct states. A click only adds to pendingSteps of
// the dial hit and of the dials it links to; finishOwn later takes one step off each queue whose
// dial has stopped playing, so clicks made during a turn are kept. The same method compares the
// states with the correct ones and, once solved, times the finish. bindNodes needs the controls
// from readKeys and fills the nodes, radii and link indices that clicks rely on. solution runs the
// same stepping on copies of the states to work out which clicks to send.
MinigameFrame::Traits circleTraits() {
    MinigameFrame::Traits traits;
    traits.className = "CircleMinigameViewExtension";
    traits.defaultFinishTime = 0.0f;
    traits.style = MinigameFrame::FinishStyle::Own;
    traits.nodeLog = MinigameFrame::NodeLog::Silent;
    traits.readsEnableHint = false;
    traits.readsClickSound = false;
    traits.readsBriefing = false;
    traits.finishKey = "finishNode";
    traits.finishNameWidth = 0;
    return traits;
}

// Negative frames count as frame 0; cast straight to unsigned they would become huge indices.
uint32_t frameIndex(int32_t frame) { return frame > 0 ? static_cast<uint32_t>(frame) : 0u; }

// The state after one step: the index wraps once it reaches the last state.
int32_t nextState(int32_t state, size_t count) {
    // With 4 states the index runs 0, 1, 2, 0: next is 3 after state 2, and 3 >= 4 - 1 wraps it.
    // The last state is thus never stepped into; its frame serves as the end of the step into the
    // state before it.
    const int32_t next = state + 1;
    return next >= static_cast<int32_t>(count) - 1 ? 0 : next;
}

// Turns a frame number into the seconds that setTime takes: frame 15 at 30 frames per second gives
// 0.5. A track without a positive rate gives 0 instead of a division by zero.
float frameSeconds(const AE::ISceneNode* node, int32_t frame) {
    const float fps = node->getTrack().framesPerSecond;
    return fps > 0 ? static_cast<float>(frameIndex(frame)) / fps : 0.0f;
}

}  // namespace

CircleMinigameViewExtension::CircleMinigameViewExtension() : MinigameFrame(circleTraits()) {}

// Scales the draw to 0 up to n - 1 and drops the fraction. With n = 4, a draw at half the range
// gives 1, and only the highest draw gives 3, the last state. The product is taken in 64 bits so
// that a long state list cannot overflow it. One state or none gives 0.
int32_t CircleMinigameViewExtension::startIndex(int32_t n, int32_t r) {
    if (n - 1 <= 0) return 0;
    return static_cast<int32_t>(static_cast<int64_t>(n - 1) * r / QX::kRandMax);
}

void CircleMinigameViewExtension::readKeys(QX::XmlDataReader& reader) {
    forEachItem(reader, "controls", [&] {
        CircleControl control;
        reader.readString("animNode", &control.animNodeName);
        reader.readInt("correctState", &control.correctState);
        // The states are animation frame numbers, kept in the order of the settings; stateIndex
        // and correctState are positions in this list, not frames.
        forEachItem(reader, "states", [&] {
            std::string text;
            reader.readCurrentString(&text);
            control.states.push_back(QX::parseInt32(text.c_str()));
        });
        forEachItem(reader, "links", [&] {
            CircleLink link;
            reader.readInt("stepSize", &link.stepSize);
            reader.readString("linkName", &link.linkName);
            control.links.push_back(std::move(link));
        });
        // A dial needs two states to turn at all.
        if (control.states.size() < 2) {
            QX::log("ERROR: MINIGAME circle: control %s has %zu states and is left out", control.animNodeName.c_str(),
                    control.states.size());
            // Leaves only this item, so the other controls are still read. A link that names a
            // dropped control finds no match in bindNodes and keeps the target -1.
            return;
        }
        control.stateIndex = startIndex(static_cast<int32_t>(control.states.size()), QX::rand());
        controls.push_back(std::move(control));
    });
}

void CircleMinigameViewExtension::bindNodes(AE::ISceneNode* root) {
    solved = false;
    for (CircleControl& control : controls) {
        control.animNode = bindNode(root, control.animNodeName);
        if (!control.animNode) continue;
        control.animNode->stop();
        control.animNode->setEnabled(true);
        // A dial rests where the step into its state ends: the frame after its own (the last one for a
        // state no step leads into), so it shows the state it is in.
        const size_t at = static_cast<size_t>(control.stateIndex);
        // With the frames 0, 10, 20, 30 and state 1 the dial is put on frame 20, where stepControl
        // would have left it after playing 10 to 20.
        const size_t shown = at + 1 < control.states.size() ? at + 1 : at;
        control.animNode->setTime(frameSeconds(control.animNode, control.states[shown]));
        control.radius = control.animNode->getSize().x / 2;
    }
    // Links are resolved in a second pass over the finished list and stored as indices. The first
    // control of that name wins, and a dial may name itself, in which case its click queues 1 +
    // stepSize steps.
    for (CircleControl& control : controls) {
        for (CircleLink& link : control.links) {
            link.target = -1;
            for (size_t i = 0; i < controls.size(); ++i) {
                if (controls[i].animNodeName != link.linkName) continue;
                link.target = static_cast<int32_t>(i);
                break;
            }
        }
    }
    // The finish node stays hidden at its start until finishOwn shows it.
    if (finishNode) {
        finishNode->stop();
        finishNode->setTime(0.0f);
        finishNode->setEnabled(false);
    }
}

int32_t CircleMinigameViewExtension::onMouse(const InputSnapshot& input) {
    // A click counts when the button is let go, and no more are accepted once the dials are
    // solved.
    if (!input.leftReleased || solved) return kInputNotTaken;
    const int32_t k = controlAt(static_cast<float>(input.x), static_cast<float>(input.y));
    if (k < 0) return kInputNotTaken;
    CircleControl& control = controls[static_cast<size_t>(k)];
    // The step is only queued here. Linked dials receive their steps directly, without passing
    // them on to their own links, so circular links cannot run on.
    control.pendingSteps += 1;
    for (const CircleLink& link : control.links)
        if (link.target >= 0) controls[static_cast<size_t>(link.target)].pendingSteps += link.stepSize;
    return 1;
}

int32_t CircleMinigameViewExtension::controlAt(float x, float y) const {
    // The later of two overlapping dials takes the click.
    for (size_t k = controls.size(); k-- > 0;) {
        const CircleControl& control = controls[k];
        if (!control.animNode) continue;
        const QX::Vector2f at = control.animNode->getGlobalPosition();
        // The node's position is the top left corner of the dial, so the centre lies one radius
        // right and down. The radius is half the width and is used for both axes.
        const float dx = x - (at.x + control.radius);
        const float dy = y - (at.y + control.radius);
        if (std::sqrt(dx * dx + dy * dy) <= control.radius) return static_cast<int32_t>(k);
    }
    return -1;
}

// Takes one step off the queue, moves the state on and plays from the new state's frame to the one
// after it. A dial without a node still changes state, but at once. The caller makes sure that the
// queue is above zero and the dial is at rest.
void CircleMinigameViewExtension::stepControl(CircleControl& control) {
    control.pendingSteps -= 1;
    control.stateIndex = nextState(control.stateIndex, control.states.size());
    if (!control.animNode) return;
    const size_t at = static_cast<size_t>(control.stateIndex);
    const int32_t from = control.states[at];
    const int32_t to = control.states[at + 1 < control.states.size() ? at + 1 : at];
    control.animNode->setTime(frameSeconds(control.animNode, from));
    // Equal frames leave nothing to play. When the second frame is the lower one, the last
    // argument asks for the range in reverse.
    if (from != to)
        control.animNode->playRange(static_cast<int32_t>(frameIndex(from)), static_cast<int32_t>(frameIndex(to)),
                                    from > to);
}

void CircleMinigameViewExtension::finishOwn(float dt) {
    if (solved) {
        // Time spent in the finish is measured from the solve; finished makes sure that finish()
        // is called once, however often this branch is reached.
        if (finishTimer >= finishTime) {
            if (!finished) {
                finished = true;
                finish();
            }
            return;
        }
        // The node is started as soon as it is found at rest, so one shorter than finishTime is
        // started again until the time is up.
        if (finishNode && !finishNode->isPlaying()) {
            for (CircleControl& control : controls)
                if (control.animNode) control.animNode->setEnabled(false);
            finishNode->setEnabled(true);
            finishNode->play();
        }
        finishTimer += dt;
        return;
    }
    for (CircleControl& control : controls) {
        const bool busy = control.animNode && control.animNode->isPlaying();
        // One step per dial and call; the rest of the queue waits until this step has played.
        if (!busy && control.pendingSteps > 0) stepControl(control);
    }
    // Tested after the queued steps were started, so a dial that has just begun to turn holds the
    // solve back until it rests. A dial without a node is judged by its state alone, and an empty
    // list counts as solved.
    solved = std::all_of(controls.begin(), controls.end(), [](const CircleControl& c) {
        return !(c.animNode && c.animNode->isPlaying()) && c.stateIndex == c.correctState;
    });
    // The hint's skip finishes the dials as solving them would, so its charge is not spent for nothing.
    if (skipRequested && hintSkipEnabled) solved = true;
}

std::vector<std::string> CircleMinigameViewExtension::solution() const {
    std::vector<std::string> steps;
    // A start chance left solved needs only its finish to be waited for.
    if (solved) {
        if (!finished) steps.push_back("wait " + std::to_string(std::max(finishTime - finishTimer, 0.0f) + 0.3f));
        return steps;
    }
    // The states once the queued steps have played, then clicks in order: each control is clicked
    // until it is right, the ones it is linked to stepping along.
    std::vector<int32_t> state(controls.size());
    // Clicks already made will still play, so the plan starts from where those leave each dial.
    for (size_t i = 0; i < controls.size(); ++i) {
        state[i] = controls[i].stateIndex;
        for (int32_t s = 0; s < controls[i].pendingSteps; ++s)
            state[i] = nextState(state[i], controls[i].states.size());
    }
    std::vector<int32_t> clicks(controls.size(), 0);
    // Mirrors onMouse and stepControl on the copied states; a change to the stepping or linking
    // there has to be made here too.
    auto click = [&](size_t k) {
        state[k] = nextState(state[k], controls[k].states.size());
        for (const CircleLink& link : controls[k].links) {
            if (link.target < 0) continue;
            const size_t t = static_cast<size_t>(link.target);
            for (int32_t s = 0; s < link.stepSize; ++s) state[t] = nextState(state[t], controls[t].states.size());
        }
        ++clicks[k];
    };
    for (size_t k = 0; k < controls.size(); ++k) {
        if (!controls[k].animNode) continue;
        const size_t turn = controls[k].states.size();
        // A full turn is one step shorter than the list, and a dial that starts in the last state
        // needs one step more to enter the cycle, so as many tries as there are states reach every
        // state that stepping can reach.
        for (size_t tries = 0; tries < turn && state[k] != controls[k].correctState; ++tries) click(k);
    }
    // A later dial's links may have turned an earlier one away again. The plan is then given up
    // rather than returned half right.
    for (size_t k = 0; k < controls.size(); ++k)
        if (state[k] != controls[k].correctState) return {};
    float longest = 0.0f;
    for (size_t k = 0; k < controls.size(); ++k) {
        const CircleControl& control = controls[k];
        if (!control.animNode) continue;
        // A point of the dial that no later dial covers (a ring around a disc is clicked on its band).
        const QX::Vector2f at = control.animNode->getGlobalPosition();
        const float c = control.radius;
        QX::Vector2f point{at.x + c, at.y + c};
        bool found = false;
        // Tries the centre first, then eight directions 45 degrees apart at growing distances.
        // With a radius of 40, a reach of 0.5 tests points 20 units from the centre.
        for (const float reach : {0.0f, 0.5f, 0.75f, 0.9f}) {
            for (int turn = 0; turn < 8 && !found; ++turn) {
                const float angle = static_cast<float>(turn) * 0.785398f;
                const QX::Vector2f p{at.x + c + reach * c * std::cos(angle), at.y + c + reach * c * std::sin(angle)};
                // The point as the click will carry it: whole units.
                const QX::Vector2f whole{static_cast<float>(truncToInt(p.x)), static_cast<float>(truncToInt(p.y))};
                // Tested after the fraction is cut off, as that can move a point near the edge
                // onto another dial or off this one.
                if (controlAt(whole.x, whole.y) != static_cast<int32_t>(k)) continue;
                point = whole;
                found = true;
            }
            if (found) break;
        }
        if (clicks[k] > 0 && !found) return {};
        for (int32_t n = 0; n < clicks[k]; ++n) {
            steps.push_back(stepAt("press", point.x, point.y));
            steps.push_back(stepAt("release", point.x, point.y));
        }
        // Each queued step plays after the one before: the longest step times the steps queued.
        float step = 0.0f;
        for (size_t s = 0; s + 1 < control.states.size(); ++s)
            step = std::max(step, std::fabs(frameSeconds(control.animNode, control.states[s + 1]) -
                                            frameSeconds(control.animNode, control.states[s])));
        // Steps reach a dial from its present queue, its own clicks and the clicks on dials linked
        // to it. With 1 queued, 2 own clicks and a link of stepSize 2 clicked once, it has 5 steps
        // to play.
        int32_t queued = control.pendingSteps + clicks[k];
        for (size_t j = 0; j < controls.size(); ++j)
            for (const CircleLink& link : controls[j].links)
                if (link.target == static_cast<int32_t>(k)) queued += link.stepSize * clicks[j];
        // The dials turn at the same time, so the slowest one sets the wait.
        longest = std::max(longest, step * static_cast<float>(queued));
    }
    steps.push_back("wait " + std::to_string(longest + 0.3f));
    steps.push_back("wait " + std::to_string(finishTime + 0.3f));
    return steps;
}

}  // namespace HOG
