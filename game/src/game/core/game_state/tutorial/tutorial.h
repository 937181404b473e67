// A tutorial: its parts in order, one current at a time, driven by the game's frames and messages;
// a game-message listener that the game and its saved game reach by name.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/core/game_state/services/feature_game_links.h"
#include "game/core/game_state/services/game_message_dispatcher.h"
#include "game/core/game_state/tutorial/tutorial_part.h"

namespace HOG {

class TutorialMessageBox;

class Tutorial : public GameMessageListener {
public:
    // Empty and disabled.
    explicit Tutorial(std::string name);
    ~Tutorial() override;

    // Reads the parts from the settings document of the tutorial's name (replacing any) and makes
    // the first current; false, with no parts, when it cannot be opened. Does not enable.
    bool load();
    void onGameMessage(const GameMessage& message) override;
    // The current part's update, then advance past it when it is finished.
    void update(float dt);
    // Makes the part at the next index current (its state flags cleared) and raises the index;
    // with none left there is no current part, and the box's lock mode is released.
    void advance();
    // Back at the first part (a new game).
    void restart();
    // For good (also in the saved game): disabled, the box hidden and its locks released. A
    // player's Skip takes this way; so does a test run that plays without the tutorial.
    void turnOff();

    // The box the parts speak through and what they read of the game; either may be missing
    // (then parts neither show nor see a view).
    void attach(TutorialMessageBox* box, FeatureGameLinks links);
    TutorialMessageBox* box() const { return mBox; }
    const FeatureGameLinks& links() const { return mLinks; }

    // Takes ownership; the part's owner becomes this tutorial.
    void addPart(std::unique_ptr<TutorialPart> part);

    const std::string& name() const { return mName; }
    bool isEnded() const { return currentPart == nullptr; }
    size_t partCount() const { return parts.size(); }
    // The index of the current part, or -1.
    int32_t currentPartIndex() const;

    TutorialPart* currentPart = nullptr;
    int32_t nextIndex = 0;
    std::vector<std::unique_ptr<TutorialPart>> parts;
    bool enabled = false;

private:
    std::string mName;
    TutorialMessageBox* mBox = nullptr;
    FeatureGameLinks mLinks;
};

}  // namespace HOG
