// The key minigame.
#include "game/core/game_state/minigames/key_minigame_view_extension.h"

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

MinigameFrame::Traits keyTraits() {
    MinigameFrame::Traits traits;
    traits.className = "KeyMinigameViewExtension";
    traits.defaultFinishTime = 0.0f;
    // The finish is run here (see update); the binding and loading are those of a hold.
    traits.style = MinigameFrame::FinishStyle::Hold;
    traits.nodeLog = MinigameFrame::NodeLog::FindNode;
    traits.readsEnableHint = true;
    traits.readsClickSound = true;
    traits.finishNameWidth = 16;
    return traits;
}

// The most clicks of one control a solution makes.
constexpr int32_t kMostClicks = 200;

uint32_t frameIndex(float frame) { return static_cast<uint32_t>(std::max(truncToInt(frame), 0)); }

// A random stage of that many, as the stage counter would reach it: the top draw wraps to 0.
int32_t randomStage(int32_t count) {
    if (count <= 0) return 0;
    const int32_t stage = truncToInt(static_cast<float>(count) * static_cast<float>(QX::rand()) / 32767.0f);
    return stage >= count ? 0 : stage;
}

}  // namespace

KeyMinigameViewExtension::KeyMinigameViewExtension() : MinigameFrame(keyTraits()) {}

void KeyMinigameViewExtension::readKeys(QX::XmlDataReader& reader) {
    clickSoundName = boundedName(clickSoundName, 16, "clickSound");
    std::vector<int32_t> correct;
    std::string text;
    if (reader.readString("correct", &text)) parseDigitList(text, correct);
    int32_t index = -1;
    forEachItem(reader, "controls", [&] {
        ++index;
        Control control;
        control.index = index;
        std::string name;
        reader.readString("animNode", &name);
        control.nodeName = boundedName(name, 32, "animNode");
        std::string type;
        reader.readString("controlType", &type);
        control.rectangular = type != "circle";
        reader.readRect("actionArea", &control.area);
        reader.readVector2("actionCenter", &control.center);
        reader.readFloat("actionRadius", &control.radius);
        int32_t start = -1;
        const bool startGiven = reader.readInt("startValue", &start) && start != -1;
        std::vector<float> frames;
        forEachItem(reader, "stages", [&] {
            std::string value;
            reader.readCurrentString(&value);
            frames.push_back(QX::parseDecimalFloat(value.c_str()));
        });
        // N values make N - 1 stages: a control of fewer than two has nothing to turn between.
        if (frames.size() < 2) {
            QX::log("WARNING: MINIGAME %s control %s has %zu stage values: it needs two at least", traits().className,
                    control.nodeName.c_str(), frames.size());
            return;
        }
        // A control without its right stage in the list has none marked right.
        const int32_t right = static_cast<size_t>(index) < correct.size() ? correct[static_cast<size_t>(index)] : -1;
        for (size_t k = 0; k + 1 < frames.size(); ++k) {
            Stage stage;
            stage.frame = frames[k];
            stage.delta = static_cast<float>(int64_t{truncToInt(frames[k + 1])} - truncToInt(frames[k]));
            stage.correct = static_cast<int32_t>(k) == right;
            control.stages.push_back(stage);
        }
        const auto count = static_cast<int32_t>(control.stages.size());
        // A start beyond the stages is drawn at random like a missing one.
        control.value = startGiven && start >= 0 && start < count ? start : randomStage(count);
        control.start = control.value;
        controls.push_back(std::move(control));
    });
}

std::vector<int32_t> KeyMinigameViewExtension::startStages() const {
    std::vector<const Control*> byIndex;
    for (const Control& control : controls) byIndex.push_back(&control);
    std::sort(byIndex.begin(), byIndex.end(), [](const Control* a, const Control* b) { return a->index < b->index; });
    std::vector<int32_t> out;
    for (const Control* control : byIndex) out.push_back(control->start);
    return out;
}

void KeyMinigameViewExtension::bindNodes(AE::ISceneNode* root) {
    if (clickSoundNode) clickSoundNode->stop();
    if (finishNode) finishNode->stop();
    for (Control& control : controls) {
        // A control without "animNode" binds nothing, rather than a nameless node of the scene.
        control.node = control.nodeName.empty() ? nullptr : bindNode(root, control.nodeName);
        if (control.node) control.node->stop();
    }
}

bool KeyMinigameViewExtension::hits(const Control& control, float x, float y) {
    if (control.rectangular) {
        const QX::Rect& r = control.area;
        return r.left <= x && x <= r.right && r.top <= y && y <= r.bottom;
    }
    return std::hypot(x - control.center.x, y - control.center.y) < control.radius;
}

int32_t KeyMinigameViewExtension::onMouse(const InputSnapshot& input) {
    if (!input.leftPressed) return kInputNotTaken;
    // Front-most first (the smallest depth); controls without a node at the end, in their order.
    std::stable_sort(controls.begin(), controls.end(), [](const Control& a, const Control& b) {
        if (!a.node || !b.node) return a.node && !b.node;
        return a.node->getPosZ() < b.node->getPosZ();
    });
    const float x = static_cast<float>(input.x);
    const float y = static_cast<float>(input.y);
    for (Control& control : controls) {
        if (!hits(control, x, y)) continue;
        // A locked control, or one not in the scene, lets the click through to what lies behind.
        if (control.locked || !control.node) continue;
        if (!control.node->isPlaying()) {
            ++control.pending;
            restartNode(clickSoundNode);
        }
        return kInputUsed;
    }
    return kInputNotTaken;
}

void KeyMinigameViewExtension::advance(Control& control) {
    const Stage& stage = control.stages[static_cast<size_t>(control.value)];
    const int32_t from = std::max(truncToInt(stage.frame), 0);
    const int32_t to = std::max(truncToInt(stage.frame + stage.delta), 0);
    control.node->setFrameWithChildren(static_cast<uint32_t>(from));
    // An empty range would play the whole track.
    if (from != to) control.node->playRange(from, to, false);
    control.value = (control.value + 1) % static_cast<int32_t>(control.stages.size());
}

bool KeyMinigameViewExtension::controlsSolved() const {
    return std::all_of(controls.begin(), controls.end(), [](const Control& c) {
        return c.stages[static_cast<size_t>(c.value)].correct && !(c.node && c.node->isPlaying());
    });
}

bool KeyMinigameViewExtension::isSolved() const { return finished || controlsSolved(); }

void KeyMinigameViewExtension::update(float dt) {
    for (Control& control : controls) {
        if (!control.node || control.node->isPlaying()) continue;
        control.node->setFrameWithChildren(frameIndex(control.stages[static_cast<size_t>(control.value)].frame));
        if (control.pending > 0) {
            advance(control);
            --control.pending;
        }
    }
    const bool solved = isSolved();
    if (solved)
        for (Control& control : controls) control.locked = true;
    if (!solved && !(skipRequested && hintSkipEnabled)) return;
    if (finishNode) {
        if (!finished && !finishStarted)
            finishNode->play();
        else
            finishNode->rewindToEnd();
    }
    if (finished) return;
    finishTimer += dt;
    if (finishTimer >= finishTime) {
        finishTimer = 0.0f;
        finishStarted = true;
        finished = true;
        finish();
    }
}

std::vector<std::string> KeyMinigameViewExtension::solution() const {
    std::vector<std::string> steps;
    if (isSolved()) return steps;
    // A control still turning is let come to rest first.
    steps.push_back("wait 0.5");
    for (const Control& control : controls) {
        if (!control.node || control.locked) continue;
        const auto count = static_cast<int32_t>(control.stages.size());
        int32_t right = -1;
        for (int32_t k = 0; k < count && right < 0; ++k)
            if (control.stages[static_cast<size_t>(k)].correct) right = k;
        // A control with no right stage can only be skipped by a hint.
        if (right < 0) return {};
        // So does one of more stages than a player would turn through.
        if (count > kMostClicks) return {};
        const float fps = control.node->getTrack().framesPerSecond;
        for (int32_t at = control.value + control.pending; at % count != right; ++at) {
            if (control.rectangular) {
                tapAt(steps, control.area);
            } else {
                steps.push_back(stepAt("press", control.center.x, control.center.y));
                steps.push_back(stepAt("release", control.center.x, control.center.y));
            }
            const float frames = std::abs(control.stages[static_cast<size_t>(at % count)].delta);
            steps.push_back("wait " + std::to_string((fps > 0.0f ? frames / fps : 0.0f) + 0.15f));
        }
    }
    // The last turn's wait ends the moves: the lock is then seen open while its finish plays.
    return steps;
}

}  // namespace HOG
