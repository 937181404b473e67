// On-screen messages.
#include "game/core/game_state/in_game_ui/ui_message_manager.h"

#include <utility>

#include "game/core/game_state/services/feature_call_journal.h"

namespace HOG {

UIMessageManager::~UIMessageManager() = default;

void UIMessageManager::init() {
    mMessages.clear();
    mMessages.reserve(kPoolSize);
    mInitialized = true;
    FeatureCallJournal::record("UIMessageManager::init");
}

void UIMessageManager::update(float dt) {
    // Only the first message ages: the list holds one at a time.
    if (mMessages.empty()) return;
    Message& first = mMessages.front();
    first.elapsed += dt;
    if (first.elapsed > first.duration) mMessages.erase(mMessages.begin());
}

void UIMessageManager::render() {
    if (!mMessages.empty()) FeatureCallJournal::record("UIMessageManager::render");
}

void UIMessageManager::shutdown() {
    mMessages.clear();
    mInitialized = false;
    FeatureCallJournal::record("UIMessageManager::shutdown");
}

void UIMessageManager::showMessage(const std::string& textKey, float seconds) {
    hideAllMessages();
    append(textKey, true, seconds);
}

void UIMessageManager::showNonLocalizedMessage(const std::string& text, float seconds) {
    hideAllMessages();
    append(text, false, seconds);
}

void UIMessageManager::hideAllMessages() { mMessages.clear(); }

void UIMessageManager::append(std::string text, bool localized, float seconds) {
    if (mMessages.size() >= kPoolSize) return;
    Message message;
    message.text = std::move(text);
    message.localized = localized;
    message.duration = seconds;
    mMessages.push_back(std::move(message));
}

}  // namespace HOG
