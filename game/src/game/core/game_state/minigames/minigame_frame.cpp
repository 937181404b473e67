// The minigames' shared frame: settings, node binding, the finish protocol and helpers.
#include "game/core/game_state/minigames/minigame_frame.h"

#include <cctype>
#include <cmath>
#include <limits>
#include <pugixml.hpp>

#include "animationeditor/scene_node.h"
#include "base/log_system.h"
#include "base/number_conversion.h"
#include "files/xml_data_reader.h"
#include "game/core/game_state/services/view_extension_host.h"
#include "game/core/game_state/views/view.h"
#include "text/text_manager.h"

namespace HOG {

// Carries what the minigames have in common, from settings through node binding to the finish.
// Settings must be loaded before reset, because reset looks nodes up by the names that loadConfig
// stored. Each update runs the minigame's own step and then the finish, which moves through
// finishStarted, finishTimer and finished until finish() is called once. The traits passed to the
// constructor decide which optional keys are read and how the finish node is shown. The remaining
// helpers convert numbers, bind and restart nodes, and write steps for a scripted player.
void parseDigitList(const std::string& text, std::vector<int32_t>& out) {
    for (size_t i = 0; i < text.size(); i += 2) out.push_back(QX::parseInt32(text.c_str() + i));
}

int32_t truncToInt(float value) {
    // NaN fails both comparisons below and would reach the cast, which is undefined for it.
    if (std::isnan(value)) return 0;
    // As a float this constant is 2147483648, so the test catches 2^31 itself; the next float
    // down, 2147483520, still fits the cast.
    if (value >= 2147483647.0f) return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

QX::WString makeBriefing(const std::string& value) {
    if (value.empty()) return {};
    if (value[0] == '#') {
        const QX::TextManager* texts = QX::TextManager::instancePtr();
        // "#intro" looks up "intro"; with no text manager the error text is shown instead.
        return texts ? texts->getText(value.substr(1)) : QX::TextManager::errorText();
    }
    return QX::toWideString(value);
}

std::string boundedName(const std::string& name, size_t width, const char* what) {
    // Width 0 has to be tested first, since width - 1 would wrap around. With width 32 a name of
    // 31 characters passes whole and one of 32 loses its last character.
    if (width == 0 || name.size() < width) return name;
    QX::log("WARNING: MINIGAME %s name \"%s\" is longer than %zu characters and was cut", what, name.c_str(),
            width - 1);
    return name.substr(0, width - 1);
}

MinigameFrame::MinigameFrame(const Traits& traits) : finishTime(traits.defaultFinishTime), mTraits(traits) {}

void MinigameFrame::loadConfig(const char* fileName) {
    QX::XmlDataReader reader;
    if (!fileName || !reader.open(fileName, kPackage)) return;
    const pugi::xml_node section = reader.cursor.child(kSection);
    if (!section) {
        reader.close();
        return;
    }
    // From here on keys are looked up inside the section, by readKeys as well.
    reader.cursor = section;
    // The readers write a default into their target when a key is missing: read into locals so the
    // class's own defaults stay.
    bool flag = false;
    if (reader.readBool("suspendable", &flag)) suspendable = flag;
    if (mTraits.readsBriefing) {
        std::string text;
        if (reader.readString("briefing", &text)) briefing = makeBriefing(text);
    }
    std::string name;
    if (reader.readString(mTraits.finishKey, &name)) finishName = boundedName(name, mTraits.finishNameWidth, "finish");
    float seconds = 0.0f;
    if (reader.readFloat("finishTime", &seconds)) finishTime = seconds;
    if (mTraits.readsEnableHint) {
        // A present key sets the flag to its value; a missing one sets it again to true.
        bool enabled = false;
        hintSkipEnabled = reader.readBool("enableHint", &enabled) ? enabled : true;
    }
    // Read before readKeys, so that a minigame can shorten the name there.
    if (mTraits.readsClickSound) reader.readString("clickSound", &clickSoundName);
    readKeys(reader);
    reader.close();
    if (mTraits.style != FinishStyle::Own) finished = false;
}

AE::ISceneNode* MinigameFrame::bindNode(AE::ISceneNode* root, const std::string& name) const {
    return bindNode(root, name, mTraits.nodeLog);
}

AE::ISceneNode* MinigameFrame::bindNode(AE::ISceneNode* root, const std::string& name, NodeLog log) const {
    if (!root) return nullptr;
    AE::ISceneNode* node = AE::findSceneNode(root, name);
    if (!node && log != NodeLog::Silent) {
        QX::log(log == NodeLog::FindNode ? "MINIGAME %s. Can't find node %s" : "MINIGAME %s. Can't open node %s",
                root->getFileName().c_str(), name.c_str());
    }
    return node;
}

AE::ISceneNode* MinigameFrame::bindNodeIn(AE::ISceneNode* root, const std::string& name) {
    if (!root || name.empty()) return nullptr;
    AE::ISceneNode* node = AE::findSceneNode(root, name);
    if (!node) QX::log("Can't find node %s in %s", name.c_str(), root->getName().c_str());
    return node;
}

void MinigameFrame::reset() {
    AE::ISceneNode* root = owner ? owner->sceneRoot() : nullptr;
    if (!root) return;
    // A name that isn't found stores null, which replaces a pointer from an earlier binding.
    finishNode = bindNode(root, finishName);
    if (finishNode) {
        if (mTraits.style == FinishStyle::Own) {
            finishNode->setEnabled(false);
        } else {
            // The node is left visible but stopped, waiting for runFinish to play it.
            if (!finishNode->isEnabled()) finishNode->setEnabled(true);
            finishNode->stop();
        }
    }
    clickSoundNode = clickSoundName.empty() ? nullptr : bindNode(root, clickSoundName);
    // boundOnce is still false during the first call, which is how a minigame can tell its first
    // binding from later ones.
    bindNodes(root);
    boundOnce = true;
}

void MinigameFrame::update(float dt) {
    // The step comes first, so a minigame solved in it begins to finish in the same update.
    step(dt);
    if (mTraits.style == FinishStyle::Own) {
        finishOwn(dt);
        return;
    }
    runFinish(dt);
}

void MinigameFrame::runFinish(float dt) {
    if (!finishing()) return;
    if (finishNode) {
        switch (mTraits.style) {
            case FinishStyle::Hold:
            case FinishStyle::LockingHold:
                // While the node plays it is left alone. The first finishing update starts it;
                // once it has stopped, finishStarted is true and it is held at its end.
                if (!finishNode->isPlaying()) {
                    if (!finishStarted) {
                        finishNode->play();
                        if (mTraits.style == FinishStyle::LockingHold) addLockTime(finishTime);
                    } else {
                        finishNode->rewindToEnd();
                    }
                }
                break;
            case FinishStyle::Replay:
                finishNode->play();
                break;
            case FinishStyle::Own:
                break;
        }
    }
    // Set after the switch, which needs the old value, and set even when there is no finish node.
    finishStarted = true;
    countFinish(dt);
}

void MinigameFrame::countFinish(float dt) {
    if (finished) return;
    finishTimer += dt;
    // With finishTime 1.2 and updates of 0.5 the timer reads 0.5, 1.0, 1.5, so the third one
    // finishes. A time of 0 finishes at once.
    if (finishTimer >= finishTime) {
        // Set before finish(), so that the test at the top stops a second call.
        finished = true;
        finish();
    }
}

void MinigameFrame::forEachItem(QX::XmlDataReader& reader, const char* key, const std::function<void()>& item) {
    const pugi::xml_node section = reader.cursor;
    const pugi::xml_node list = section.child(key);
    if (!list) return;
    // The iterator starts from the reader's cursor, so the cursor is put on the list and restored
    // after the loop.
    reader.cursor = list;
    for (auto it = QX::XmlDataReader::ArrayIterator::begin(reader); it != QX::XmlDataReader::ArrayIterator::end(); ++it)
        item();
    reader.cursor = section;
}

std::string MinigameFrame::stepAt(const char* verb, float x, float y) {
    return std::string(verb) + " " + std::to_string(truncToInt(x)) + " " + std::to_string(truncToInt(y));
}

void MinigameFrame::tapAt(std::vector<std::string>& steps, const QX::Rect& rect) {
    // Edges 10 and 15 give 12.5, which stepAt writes as 12.
    const float x = (rect.left + rect.right) / 2;
    const float y = (rect.top + rect.bottom) / 2;
    steps.push_back(stepAt("press", x, y));
    steps.push_back(stepAt("release", x, y));
}

void MinigameFrame::restartNode(AE::ISceneNode* node) {
    if (!node) return;
    node->stop();
    node->play();
}

QX::Vector2f MinigameFrame::screenPos(const AE::ISceneNode* node) const {
    if (!node) return {};
    QX::Vector2f p = node->getGlobalPosition();
    const AE::ISceneNode* root = owner ? owner->sceneRoot() : nullptr;
    if (owner && root) {
        const QX::Vector2f rootAt = root->getWorldMatrix().translationRow();
        // Exchanges the root's translation for the view's position: a node at 130 under a root at
        // 100, in a view at 200, gives 230. When the root's matrix already holds the view's
        // position the two cancel out.
        p.x += owner->position.x - rootAt.x;
        p.y += owner->position.y - rootAt.y;
    }
    return p;
}

void MinigameFrame::addLockTime(float seconds) {
    if (ViewExtensionHost* host = ViewExtensionHost::installed()) host->addLockTime(seconds);
}

bool MinigameFrame::gameLocked() {
    const ViewExtensionHost* host = ViewExtensionHost::installed();
    return host && host->isLocked();
}

}  // namespace HOG
