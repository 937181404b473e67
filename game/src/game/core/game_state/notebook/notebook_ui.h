// The notebook: a window of pages holding the records the scripts push into its section; it opens
// over the views. Stands in until the game features are built: the opened flag and its messages
// are real, the records are kept by name, the pages and drawing are recorded.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/core/game_state/services/game_message_dispatcher.h"

namespace QX {
class UIWidget;
}

namespace HOG {

struct InputSnapshot;

class NotebookUI : public GameMessageListener {
public:
    NotebookUI() = default;
    ~NotebookUI() override;

    // The widget the notebook lives in, handed over by the in-game UI.
    void setBookWidget(QX::UIWidget* widget) { mBook = widget; }
    void load();
    void update(float dt);
    void render();
    // True when the notebook takes the event: every event while it is open.
    bool handleInput(const InputSnapshot& input);
    void onGameMessage(const GameMessage& message) override;

    // Opens or closes the window; nothing when it is already so. Sends message 12 or 13 to every
    // listener.
    void setOpened(bool opened);
    bool isOpened() const { return mOpened; }
    // The window's alpha; the game draws no view while the book is open above 0.99.
    float windowAlpha() const { return mAlpha; }
    void setWindowAlpha(float alpha) { mAlpha = alpha; }

    void clearRecords();
    void pushRecord(const std::string& sectionName, const std::string& recordName);
    void pushRecordImmediately(const std::string& sectionName, const std::string& recordName);
    // Adds the record if needed and opens the book at its page.
    void showRecord(const std::string& sectionName, const std::string& recordName);

    bool hasRecord(std::string_view sectionName, std::string_view recordName) const;

    // Set while the tutorial box locks the notebook (its lock mode 1).
    bool locked = false;
    const std::vector<std::pair<std::string, std::string>>& records() const { return mRecords; }

    // The book's pages as the saved game keeps them: the record names on each, in page order.
    struct Page {
        std::vector<std::string> records;
        bool full = false;
        float usedHeight = 0.0f;
    };
    std::vector<Page> pages;

private:
    void addRecord(const std::string& sectionName, const std::string& recordName);

    QX::UIWidget* mBook = nullptr;
    bool mOpened = false;
    float mAlpha = 0.0f;
    std::vector<std::pair<std::string, std::string>> mRecords;
};

}  // namespace HOG
