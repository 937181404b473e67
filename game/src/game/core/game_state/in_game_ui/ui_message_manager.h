// On-screen messages: one text at a time, centred on the screen for a number of seconds.
// Stands in until the game features are built: the list and its ages are real, drawing is not.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace HOG {

class UIMessageManager {
public:
    static constexpr size_t kPoolSize = 32;
    static constexpr const char* kFontName = "font02_fnt";

    struct Message {
        // The literal text, or the text key of a localised message.
        std::string text;
        bool localized = false;
        float elapsed = 0.0f;
        float duration = 0.0f;
    };

    UIMessageManager() = default;
    ~UIMessageManager();
    UIMessageManager(const UIMessageManager&) = delete;
    UIMessageManager& operator=(const UIMessageManager&) = delete;

    // Empty list, the font taken.
    void init();
    // Ages every message and drops those whose time is up.
    void update(float dt);
    void render();
    // Removes every message and lets the font go.
    void shutdown();

    // Replaces the messages shown with the localised text of the key.
    void showMessage(const std::string& textKey, float seconds);
    // Replaces the messages shown with the text itself.
    void showNonLocalizedMessage(const std::string& text, float seconds);
    void hideAllMessages();

    const std::vector<Message>& messages() const { return mMessages; }
    bool isInitialized() const { return mInitialized; }

private:
    void append(std::string text, bool localized, float seconds);

    std::vector<Message> mMessages;
    bool mInitialized = false;
};

}  // namespace HOG
