// The notebook.
#include "game/core/game_state/notebook/notebook_ui.h"

#include <algorithm>

#include "game/core/game_state/sound/event_sound_player.h"
#include "game/core/game_state/services/feature_call_journal.h"

namespace HOG {

NotebookUI::~NotebookUI() = default;

void NotebookUI::load() { FeatureCallJournal::record("NotebookUI::load"); }

void NotebookUI::update(float) {}

void NotebookUI::render() {
    if (mOpened) FeatureCallJournal::record("NotebookUI::render");
}

bool NotebookUI::handleInput(const InputSnapshot&) {
    // The tutorial's notebook lock lets everything through.
    if (locked) return false;
    // While the book is open every event is taken.
    return mOpened;
}

void NotebookUI::onGameMessage(const GameMessage&) {}

void NotebookUI::setOpened(bool opened) {
    if (mOpened == opened) return;
    mOpened = opened;
    mAlpha = opened ? 1.0f : 0.0f;
    // Told to every listener: nobody is named as the sender.
    GameMessage message(opened ? GameMessageType::NotebookOpened : GameMessageType::NotebookClosed);
    if (GameMessageDispatcher* bus = dispatcher()) bus->sendMessage(message);
    if (EventSoundPlayer* sounds = EventSoundPlayer::instancePtr())
        sounds->play(opened ? EventSoundPlayer::kNotebookOpened : EventSoundPlayer::kNotebookClosed);
}

void NotebookUI::clearRecords() { mRecords.clear(); }

void NotebookUI::addRecord(const std::string& sectionName, const std::string& recordName) {
    if (!hasRecord(sectionName, recordName)) mRecords.emplace_back(sectionName, recordName);
}

void NotebookUI::pushRecord(const std::string& sectionName, const std::string& recordName) {
    FeatureCallJournal::record("NotebookUI::pushRecord " + sectionName + " " + recordName);
    addRecord(sectionName, recordName);
}

void NotebookUI::pushRecordImmediately(const std::string& sectionName, const std::string& recordName) {
    FeatureCallJournal::record("NotebookUI::pushRecordImmediately " + sectionName + " " + recordName);
    addRecord(sectionName, recordName);
}

void NotebookUI::showRecord(const std::string& sectionName, const std::string& recordName) {
    FeatureCallJournal::record("NotebookUI::showRecord " + sectionName + " " + recordName);
    addRecord(sectionName, recordName);
    setOpened(true);
}

bool NotebookUI::hasRecord(std::string_view sectionName, std::string_view recordName) const {
    return std::any_of(mRecords.begin(), mRecords.end(),
                       [&](const auto& entry) { return entry.first == sectionName && entry.second == recordName; });
}

}  // namespace HOG
