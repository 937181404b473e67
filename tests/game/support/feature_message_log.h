// A listener for the features' tests that keeps every game message it receives, with the fields tests read.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "game/core/game_state/services/game_message.h"
#include "game/core/game_state/services/game_message_dispatcher.h"

namespace HOG::Testing {

// Turns each received message into an Entry and keeps the entries in order of arrival, so a test
// can compare the whole sequence of types or count one type after the feature has run.
class FeatureMessageLog : public GameMessageListener {
public:
    struct Entry {
        GameMessageType type;
        std::string name;
        InventoryItem* item;
        bool flag;
        GameMessageListener* sender;
        float x = 0.0f;
        float y = 0.0f;
    };

    // The name is copied into a string of its own, but item and sender stay bare pointers. The
    // braces fill Entry by position, so its field order must match this list.
    void onGameMessage(const GameMessage& message) override {
        entries.push_back({message.type, std::string(message.nameText()), message.item, message.flag, message.sender,
                           message.x, message.y});
    }

    std::vector<GameMessageType> types() const {
        std::vector<GameMessageType> list;
        for (const Entry& entry : entries) list.push_back(entry.type);
        return list;
    }
    size_t count(GameMessageType type) const {
        return static_cast<size_t>(
            std::count_if(entries.begin(), entries.end(), [type](const Entry& e) { return e.type == type; }));
    }

    std::vector<Entry> entries;
};

}  // namespace HOG::Testing
