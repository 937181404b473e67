// The start-up logos.
#include "game/core/logo_state/logo_game_state.h"

#include <algorithm>
#include <cmath>

#include "base/assertion.h"
#include "base/log_system.h"
#include "files/config_manager.h"
#include "files/file_system.h"
#include "game/core/app_state_manager.h"
#include "game/core/logo_state/logo_list.h"
#include "input/input_manager_win_mac.h"
#include "input/mouse_device_win.h"
#include "memory/engine_allocators.h"
#include "memory/stack_allocator.h"
#include "platform/sdl/keyboard.h"
#include "render/png_image.h"
#include "render/render_system_dx8.h"
#include "render/texture_manager.h"
#include "sound_system/sound_manager.h"
#include "sprite/sprite.h"
#include "sprite/sprite_manager.h"

namespace HOG {

namespace {

// Plays a timed sequence of images and then hands over to the "MainMenu" state. Loading reads the
// list, makes one sprite per entry and fits it to the screen; a sprite that fails to build leaves
// its entry in place. Each update then moves the clock of the current logo only, and render draws
// that logo and sets the global fade from the same clock. The index of the current logo ties the
// two together: once it reaches the end of the list, render draws nothing and the next update
// switches state. Load must come first, since update and render do nothing without it.
constexpr char kPackage[] = "default";

// The list's bytes in a block from the top of this thread's stack allocator, parsed, the block
// handed back. False without a list file.
bool readList(LogoList& list) {
    QX::FileSystem& files = QX::FileSystem::instance();
    files.registerFile("logo.xml", "/pc_logo/logo.xml", kPackage);
    std::unique_ptr<QX::File> file = files.openFile("logo.xml", kPackage);
    if (!file) {
        QX::log("Failed to load logo.xml");
        return false;
    }
    QX::EngineAllocators* allocators = QX::EngineAllocators::instancePtr();
    QX::StackAllocator* stack = allocators ? allocators->stack() : nullptr;
    QX_ASSERT(stack, "Failed to allocate memory block for reading logo.xml");
    QX::StackAllocatorScope scope(*stack);
    // An empty file still asks for one byte, and a read that fails or returns nothing is passed to
    // the parser as length 0.
    const uint32_t size = file->size();
    void* block = stack->alloc(size ? size : 1);
    QX_ASSERT(block, "Failed to allocate memory block for reading logo.xml");
    const int32_t read = size ? file->read(block, static_cast<int32_t>(size)) : 0;
    list = parseLogoList(block, read > 0 ? static_cast<size_t>(read) : 0);
    QX_ASSERT(list.parsed, "Failed to parse XML");
    return true;
}

// The logo's sprite over its image, or null for a file that is not PNG. The source rectangle is the
// decoded size: padding to powers of two must not show.
QX::Sprite* makeLogoSprite(const std::string& name) {
    if (!QX::PngImage::isPng(name, kPackage)) return nullptr;
    auto image = std::make_unique<QX::PngImage>();
    if (!image->load(name, kPackage)) return nullptr;
    // Taken before the padding below, which can enlarge the image: a 300x200 picture padded to
    // 512x256 still gets a 300x200 frame and sprite size.
    const float width = static_cast<float>(image->getDecodedWidth());
    const float height = static_cast<float>(image->getDecodedHeight());
    image->padToPowerOfTwo();
    // The texture adopts the image.
    QX::Texture* texture = QX::TextureManager::instance().getTextureFromImage(image.release(), name, kPackage);
    if (!texture) return nullptr;
    QX::Sprite* sprite = QX::SpriteManager<QX::Sprite>::instance().createSprite(texture);
    if (sprite->frames.empty()) sprite->frames.emplace_back();
    sprite->frames[0] = QX::Rect(0, 0, width, height);
    sprite->updateTexCoords();
    sprite->setSize(QX::Vector2f(width, height));
    return sprite;
}

// Fills the screen height, keeps the aspect ratio, centred across.
void fitToScreen(QX::Sprite& sprite) {
    const QX::ConfigManager::Platform* platform = QX::ConfigManager::instance().currentPlatform;
    const float w = platform ? static_cast<float>(platform->resolution.x) : 0.0f;
    const float h = platform ? static_cast<float>(platform->resolution.y) : 0.0f;
    if (sprite.size.y <= 0.0f) return;
    const float newWidth = h * (sprite.size.x / sprite.size.y);
    sprite.setSize(QX::Vector2f(newWidth, h));
    sprite.setPosition((w - newWidth) * 0.5f, 0.0f);
}

}  // namespace

LogoGameState::~LogoGameState() { unload(); }

void LogoGameState::load() {
    if (mLogosLoaded) return;
    loadList();
    mCurrent = 0;
    // Set even when the list could not be read: the logos are then empty and the first update goes
    // straight to the main menu.
    mLogosLoaded = true;
}

void LogoGameState::loadList() {
    mLogos.clear();
    LogoList list;
    if (!readList(list)) return;
    const QX::ConfigManager* config = QX::ConfigManager::instancePtr();
    const std::string language = config ? config->currentLanguage : std::string();
    mLogos.resize(list.entries.size());
    for (size_t i = 0; i < list.entries.size(); ++i) {
        const LogoListEntry& entry = list.entries[i];
        // Registered before the sprite is made, because makeLogoSprite gets only the name and
        // finds the image through it.
        QX::FileSystem::instance().registerFile(entry.name, logoImagePath(entry, language), kPackage);
        Logo& logo = mLogos[i];
        logo.sprite = makeLogoSprite(entry.name);
        if (logo.sprite) fitToScreen(*logo.sprite);
        logo.duration = entry.duration;
        logo.esc = entry.esc;
        logo.sound = entry.sound;
    }
}

void LogoGameState::unload() {
    // Makes a repeated call harmless: onDeactivate unloads, and the destructor does so again.
    if (!mLogosLoaded) return;
    if (auto* sprites = QX::SpriteManager<QX::Sprite>::instancePtr()) {
        for (Logo& logo : mLogos) sprites->releaseSprite(logo.sprite);
    }
    mLogos.clear();
    mCurrent = 0;
    mLogosLoaded = false;
}

void LogoGameState::onDeactivate() {
    // Render leaves the fade at the last logo's value, often near 0, so full brightness is
    // restored for whatever is drawn next.
    if (QX::RenderSystem* renderSystem = QX::RenderSystem::instancePtr()) renderSystem->setFade(1.0f);
    unload();
}

bool LogoGameState::skipRequested() const {
    const QX::InputManager* input = QX::InputManager::instancePtr();
    if (!input) return false;
    if (const QX::KeyboardDevice* keys = input->keyboard()) {
        for (const uint8_t vk : {QX::Platform::VK::Escape, QX::Platform::VK::Return, QX::Platform::VK::Space})
            if (keys->wasReleased(vk)) return true;
    }
    if (const QX::MouseDevice* mouse = input->mouse()) {
        if (mouse->leftReleased() || mouse->rightReleased()) return true;
    }
    return false;
}

void LogoGameState::update(float dt) {
    if (!mLogosLoaded) return;
    if (mCurrent < mLogos.size()) {
        const Logo& logo = mLogos[mCurrent];
        // A skip counts only after a third of the duration, capped at half a second: 0.3 s for a
        // 0.9 s logo, 0.5 s for a 3 s one. The next logo starts with its own elapsed time at 0, so
        // one key release cannot skip two.
        if (logo.esc != 0 && logo.elapsed > std::min(logo.duration / 3.0f, 0.5f) && skipRequested()) ++mCurrent;
    }
    // Tested after the skip, so skipping the last logo switches state in the same update.
    if (mCurrent >= mLogos.size()) {
        // The switch unloads this state: nothing of it may be touched afterwards.
        AppStateManager::instance().setState("MainMenu");
        return;
    }
    Logo& logo = mLogos[mCurrent];
    if (!logo.soundStarted) {
        // A sound that cannot be loaded is logged by the sound manager; the logo shows silent. A
        // skipped logo's sound rings on into the next one: cut short, it would click.
        logo.soundStarted = true;
        QX::SoundManager* sounds = QX::SoundManager::instancePtr();
        if (sounds && !logo.sound.empty()) logo.soundHandle = sounds->playSoundByName(logo.sound);
    }
    logo.elapsed += dt;
    // Time beyond the duration is not carried over: the next logo starts from 0 even after a long
    // frame.
    if (logo.elapsed > logo.duration) ++mCurrent;
}

float LogoGameState::fadeOf(const Logo& logo) {
    // With a duration of 4, the fade is 0.5 at 0.5 s, 1 in the middle and 0.25 at 3.75 s. Below 2
    // seconds the two ramps overlap and full brightness is never reached: a 1 s logo peaks at
    // 0.25.
    return std::min(logo.elapsed, 1.0f) * std::min(logo.duration - logo.elapsed, 1.0f);
}

void LogoGameState::render() {
    if (!mLogosLoaded || mCurrent >= mLogos.size()) return;
    const Logo& logo = mLogos[mCurrent];
    if (logo.sprite) {
        logo.sprite->updateTransform();
        logo.sprite->render();
    }
    if (QX::RenderSystem* renderSystem = QX::RenderSystem::instancePtr()) renderSystem->setFade(fadeOf(logo));
}

}  // namespace HOG
