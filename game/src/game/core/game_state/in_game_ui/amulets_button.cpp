// The amulets button.
#include "game/core/game_state/in_game_ui/amulets_button.h"

#include <string>
#include <utility>

#include "animationeditor/scene_node.h"
#include "game/core/game_state/services/feature_call_journal.h"
#include "game/core/game_state/services/game_message.h"

namespace HOG {

AmuletsButton::AmuletsButton() = default;

AmuletsButton::~AmuletsButton() = default;

void AmuletsButton::loadConfig() { FeatureCallJournal::record("AmuletsButton::loadConfig"); }

void AmuletsButton::load() { FeatureCallJournal::record("AmuletsButton::load"); }

bool AmuletsButton::handleInput(const InputSnapshot&) { return false; }

void AmuletsButton::update(float dt) {
    if (!timerStopped) openTimer += dt;
}

void AmuletsButton::render() { FeatureCallJournal::record("AmuletsButton::render"); }

void AmuletsButton::onGameMessage(const GameMessage& message) {
    FeatureCallJournal::record("AmuletsButton::onGameMessage " + std::to_string(static_cast<uint32_t>(message.type)));
}

void AmuletsButton::show() {
    showPlaying = true;
    FeatureCallJournal::record("AmuletsButton::show");
}

void AmuletsButton::hide() {
    hideVisible = true;
    FeatureCallJournal::record("AmuletsButton::hide");
}

void AmuletsButton::open() {
    if (!opening) {
        openTimer = 0.0f;
        opening = true;
        for (AmuletScene& entry : scenes) entry.playing = false;
        FeatureCallJournal::record("AmuletsButton::open");
    }
    timerStopped = false;
}

AmuletsButton::AmuletScene* AmuletsButton::findScene(std::string_view name) {
    for (AmuletScene& entry : scenes)
        if (entry.name == name) return &entry;
    return nullptr;
}

AmuletsButton::AmuletScene& AmuletsButton::addScene(std::string name, std::unique_ptr<AE::ISceneNode> scene) {
    scenes.push_back(AmuletScene{std::move(name), std::move(scene), false});
    return scenes.back();
}

}  // namespace HOG
