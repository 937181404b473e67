// On-screen messages.
#include "game/core/game_state/in_game_ui/ui_message_manager.h"

#include <algorithm>
#include <cmath>

#include "base/color.h"
#include "base/log_system.h"
#include "base/rect.h"
#include "files/config_manager.h"
#include "files/file_system.h"
#include "render/render_system_dx8.h"
#include "sprite/sprite.h"
#include "sprite/sprite_manager.h"
#include "text/text_manager.h"
#include "text/ui_font.h"
#include "text/ui_font_manager.h"

namespace HOG {

namespace {

// Shows one timed message at a time as white text over a dark band at the top of the screen,
// fading in and out. Showing a message returns the previous one to a fixed pool, takes a record
// from it and puts that in mList; update ages the record and gives it back when its time is over,
// and render draws it with the opacity from alphaAt. A record is either in mList or in the free
// chain, which links the pool by index. init has to run before messages can show, and after
// shutdown requests do nothing until init runs again.
QX::Vector2f virtualScreen() {
    const QX::ConfigManager* config = QX::ConfigManager::instancePtr();
    if (!config || !config->currentPlatform) return {0.0f, 0.0f};
    const QX::Vector2i size = config->currentPlatform->resolution;
    return {static_cast<float>(size.x), static_cast<float>(size.y)};
}

}  // namespace

UIMessageManager::~UIMessageManager() { shutdown(); }

void UIMessageManager::init() {
    // A repeated init releases the earlier band and font first; on a manager that is not
    // initialized this does nothing.
    shutdown();
    mList.clear();
    mList.reserve(kPoolSize);
    // The records chained by index, the last one ending the chain.
    for (size_t i = 0; i < kPoolSize; ++i) {
        mPool[i] = Message{};
        // With a pool of four the links would be 1, 2, 3 and -1.
        mPool[i].nextFree = i + 1 < kPoolSize ? static_cast<int32_t>(i + 1) : -1;
    }
    mFreeHead = 0;
    mFreeCount = kPoolSize;
    // Content without the font shows the band alone: a font that cannot be read stops the program.
    QX::UIFontManager* fonts = QX::UIFontManager::instancePtr();
    QX::FileSystem* files = QX::FileSystem::instancePtr();
    if (fonts && files && files->hasFile(fonts->getFontPackage(), kFontName)) mFont = fonts->getFont(kFontName);
    if (!mFont) QX::log("WARNING: UIMessageManager: no font %s, messages show without their text", kFontName);
    updateBox();
    if (auto* sprites = QX::SpriteManager<QX::Sprite>::instancePtr()) {
        mBand = sprites->createSprite(static_cast<QX::TextureBase*>(nullptr));
        mBand->setPosition(0.0f, 0.0f);
        // The band spans the whole virtual width, while the text keeps to the narrower mBox.
        mBand->setSize({virtualScreen().x, kBandHeight});
        mBand->updateTransform();
    }
    mInitialized = true;
}

void UIMessageManager::shutdown() {
    if (!mInitialized) return;
    hideAllMessages();
    if (mBand) {
        if (auto* sprites = QX::SpriteManager<QX::Sprite>::instancePtr()) sprites->releaseSprite(mBand);
        mBand = nullptr;
    }
    if (mFont) {
        if (QX::UIFontManager* fonts = QX::UIFontManager::instancePtr()) fonts->releaseFont(mFont);
        mFont = nullptr;
    }
    // Cut only after hideAllMessages has returned its records, since giveBack would otherwise
    // start the chain again. From here take returns null.
    mFreeHead = -1;
    mFreeCount = 0;
    mInitialized = false;
}

UIMessageManager::Message* UIMessageManager::take() {
    if (mFreeHead < 0) return nullptr;
    Message* message = &mPool[static_cast<size_t>(mFreeHead)];
    // The link must be read before the record is reset below, which wipes it.
    mFreeHead = message->nextFree;
    --mFreeCount;
    *message = Message{};
    return message;
}

void UIMessageManager::giveBack(Message* message) {
    // The index comes from the distance to the pool's start, so the pointer must be one that take
    // returned. The record becomes the new head and is the next to be taken.
    const auto index = static_cast<int32_t>(message - mPool.data());
    *message = Message{};
    message->nextFree = mFreeHead;
    mFreeHead = index;
    ++mFreeCount;
}

// The text is looked up once, here, and kept in the record. Without a text manager the key itself
// is shown.
void UIMessageManager::showMessage(const std::string& textKey, float seconds) {
    hideAllMessages();
    Message* message = take();
    if (!message) return;
    message->text = textKey;
    message->localized = true;
    if (const QX::TextManager* texts = QX::TextManager::instancePtr())
        message->shown = texts->getText(textKey);
    else
        message->shown = QX::toWideString(textKey);
    message->duration = seconds;
    mList.push_back(message);
}

// The text is shown as given, with no lookup.
void UIMessageManager::showNonLocalizedMessage(const std::string& text, float seconds) {
    hideAllMessages();
    Message* message = take();
    if (!message) return;
    message->text = text;
    message->shown = QX::toWideString(text);
    message->duration = seconds;
    mList.push_back(message);
}

void UIMessageManager::hideAllMessages() {
    for (Message* message : mList) giveBack(message);
    mList.clear();
}

void UIMessageManager::update(float dt) {
    if (mList.empty()) return;
    Message* first = mList.front();
    first->elapsed += dt;
    // A duration that is not a number never ends by comparison: it goes at once.
    if (first->elapsed > first->duration || std::isnan(first->duration)) {
        giveBack(first);
        mList.erase(mList.begin());
    }
    // Repeated while a message is up, so the text follows a change of the screen fit.
    updateBox();
}

float UIMessageManager::alphaAt(float elapsed, float duration) {
    const float t = elapsed;
    const float r = duration - t;
    // One factor rises from 0 after the start and the other falls to 0 at the end, each held level
    // beyond kFadeTime. At 0.1 seconds, if kFadeTime is no shorter, the first factor is 0.4.
    const float product = (4.0f * std::min(t, kFadeTime)) * (4.0f * std::min(r, kFadeTime));
    // The colour packing wraps values outside 0..1, and a duration that is not a number shows nothing.
    if (!(product > 0.0f)) return 0.0f;
    return std::min(1.0f, product);
}

UIMessageManager::Box UIMessageManager::boxFor(float virtualWidth, QX::Vector2f fitOffset, float fitScale) {
    // A negative offset means the picture runs off the screen's side; dividing by the scale turns
    // that into virtual units. An offset of -40 at scale 2 crops 20, moving the left edge in by 20
    // and narrowing the box by 40. A scale of 0 gives no crop instead of a division by zero.
    const float crop = fitScale > 0.0f ? std::max(0.0f, -fitOffset.x) / fitScale : 0.0f;
    Box box;
    box.left = kMargin + crop;
    box.top = 0.0f;
    box.width = virtualWidth - 2.0f * box.left;
    box.height = kBandHeight;
    return box;
}

void UIMessageManager::updateBox() {
    QX::Vector2f fitted, offset;
    float scale = 1.0f;
    const QX::ConfigManager* config = QX::ConfigManager::instancePtr();
    if (QX::RenderSystem::instancePtr() && config && config->currentPlatform) QX::getScreenFit(fitted, offset, scale);
    mBox = boxFor(virtualScreen().x, offset, scale);
}

void UIMessageManager::render() {
    if (mList.empty()) return;
    const Message& first = *mList.front();
    const float a = alphaAt(first.elapsed, first.duration);
    if (mBand) {
        // The band fades with the text but stops at kBandAlpha, while the text goes on to its full
        // opacity.
        mBand->setColor(QX::Color(0.0f, 0.0f, 0.0f, std::min(a, kBandAlpha)));
        mBand->render();
    }
    if (!mFont) return;
    mFont->color = QX::Color(1.0f, 1.0f, 1.0f, a);
    mFont->drawText(QX::Rect(), {mBox.left, mBox.top}, first.shown, true, 1, 1, -1.0f, -2.0f, false, true,
                    {mBox.width, mBox.height});
}

}  // namespace HOG
