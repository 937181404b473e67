// On-screen messages: one short text at a time across the top of the screen, fading in and out over
// a half-transparent black band. A new message replaces the one shown.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/string_utils.h"
#include "base/vector2.h"

namespace QX {
class Sprite;
class UIFont;
}  // namespace QX

namespace HOG {

class UIMessageManager {
public:
    static constexpr size_t kPoolSize = 32;
    static constexpr const char* kFontName = "font02_fnt";
    static constexpr float kBandHeight = 96.0f;
    // The text starts this far inside the visible part of the virtual screen.
    static constexpr float kMargin = 64.0f;
    // The band is never darker than this.
    static constexpr float kBandAlpha = 0.5f;
    static constexpr float kFadeTime = 0.25f;

    struct Message {
        // The text key of a localised message, or the plain text as given.
        std::string text;
        bool localized = false;
        // What is drawn: the localised text, or the plain text decoded from UTF-8.
        QX::WString shown;
        float elapsed = 0.0f;
        float duration = 0.0f;
        int32_t nextFree = -1;
    };

    struct Box {
        float left = 0.0f;
        float top = 0.0f;
        float width = 0.0f;
        float height = 0.0f;
    };

    UIMessageManager() = default;
    ~UIMessageManager();
    UIMessageManager(const UIMessageManager&) = delete;
    UIMessageManager& operator=(const UIMessageManager&) = delete;

    // Empty list, the pool, the font taken, the box and the band.
    void init();
    // The first message ages and goes once its time is up; the box follows the window.
    void update(float dt);
    // The band and the text of the first message.
    void render();
    // Removes every message and gives back the band and the font.
    void shutdown();

    // Replaces the messages shown with the localised text of the key.
    void showMessage(const std::string& textKey, float seconds);
    // Replaces the messages shown with the text itself (UTF-8).
    void showNonLocalizedMessage(const std::string& text, float seconds);
    void hideAllMessages();

    // The text's opacity at that age: in over the first 0.25 s, out over the last, within 0..1 (a
    // duration that is not a number gives 0).
    static float alphaAt(float elapsed, float duration);
    // The text box for a virtual screen of that width fitted into the window at that offset and
    // scale: only a crop (a negative offset) moves it inwards; side bars show the whole screen.
    static Box boxFor(float virtualWidth, QX::Vector2f fitOffset, float fitScale);

    const std::vector<Message*>& messages() const { return mList; }
    bool isInitialized() const { return mInitialized; }
    const Box& box() const { return mBox; }
    QX::Sprite* band() const { return mBand; }
    QX::UIFont* font() const { return mFont; }
    size_t freeCount() const { return mFreeCount; }

private:
    Message* take();
    void giveBack(Message* message);
    void updateBox();

    std::array<Message, kPoolSize> mPool{};
    int32_t mFreeHead = -1;
    size_t mFreeCount = 0;
    std::vector<Message*> mList;
    QX::UIFont* mFont = nullptr;
    QX::Sprite* mBand = nullptr;
    Box mBox;
    bool mInitialized = false;
};

}  // namespace HOG
