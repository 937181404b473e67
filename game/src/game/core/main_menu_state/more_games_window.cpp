// The more-games window.
#include "game/core/main_menu_state/more_games_window.h"

#include <vector>

#include "base/log_system.h"
#include "files/base_paths.h"
#include "files/file.h"
#include "files/file_system.h"
#include "game/core/game_cursor_manager.h"
#include "platform/link_opener.h"
#include "sprite/fast_sprite.h"
#include "sprite/sprite_manager.h"
#include "ui/ui_sprite.h"
#include "ui/ui_widget.h"

namespace HOG {

namespace {

constexpr char kPackage[] = "default";

// A file on the disk, asked for by its own path so that no pack answers for it.
std::unique_ptr<QX::File> openDiskFile(const std::string& path) {
    QX::FileSystem* files = QX::FileSystem::instancePtr();
    if (!files) return nullptr;
    // The path serves as both the registered name and the location. The registration outlasts the
    // returned handle, and preparePicture asks for its texture by the same path and package.
    files->registerFile(path, path, kPackage);
    return files->openFile(path, kPackage);
}

void setGameCursor(int32_t index) {
    if (GameCursorManager* cursors = GameCursorManager::instancePtr()) cursors->setCursor(index);
}

}  // namespace

// The order matters: the list is read first because its areas are shifted by the window's
// position, and the picture comes last because it needs both the window and the path from the
// list.
MoreGamesWindow::MoreGamesWindow(const std::string& folder) {
    readList(folder.empty() ? QX::programFolder() : folder);
    bindAction("onButtonClick", this, &MoreGamesWindow::onButtonClick);
    bindAction("onCloseClick", this, &MoreGamesWindow::onCloseClick);
    if (loadWindow("more_games_window_ui", "more_games_window")) {
        window->hideForcibly();
        // The areas are held on the screen, where the window stands now.
        const QX::Vector2f at = window->getAbsolutePosition();
        // An area from x 50 to 150 in a window standing at x 200 becomes 250 to 350. Clicks and
        // the cursor can then be tested directly against virtualMousePosition. The shift happens
        // once, so the areas do not follow a window moved later.
        for (PromoEntry& entry : entries) {
            entry.rect.left += at.x;
            entry.rect.right += at.x;
            entry.rect.top += at.y;
            entry.rect.bottom += at.y;
        }
    }
    preparePicture();
}

MoreGamesWindow::~MoreGamesWindow() {
    // The picture widget shows the sprite without owning it: the window goes first.
    removeWindow();
    if (promoSprite) {
        if (auto* sprites = QX::SpriteManager<QX::FastSprite>::instancePtr()) sprites->releaseSprite(promoSprite);
        promoSprite = nullptr;
    }
}

// The members are filled only after the whole file has been read. On an earlier return the path
// stays empty, preparePicture stops, and promoReady stays false, which keeps open from showing
// anything.
void MoreGamesWindow::readList(const std::string& folder) {
    std::unique_ptr<QX::File> file = openDiskFile(folder + kListName);
    if (!file) {
        QX::log("Failed to load cmg.xml");
        return;
    }
    std::vector<uint8_t> bytes;
    const uint32_t size = file->size();
    try {
        bytes.resize(size);
    } catch (const std::bad_alloc&) {
        QX::log("Failed to allocate memory block for reading cmg.xml");
        return;
    }
    // A short read counts as a failure. An empty file skips the read and reaches the parser as
    // zero bytes, which gives an empty list.
    if (size > 0 && file->read(bytes.data(), static_cast<int32_t>(size)) != static_cast<int32_t>(size)) {
        QX::log("Failed to load cmg.xml");
        return;
    }
    PromoList list = parsePromoList(bytes.data(), bytes.size(), folder);
    promoImagePath = std::move(list.imagePath);
    entries = std::move(list.entries);
}

void MoreGamesWindow::preparePicture() {
    if (!window || promoImagePath.empty()) return;
    // Opened only to learn whether the picture is there and to register its path; the handle
    // closes again at the end of this statement.
    if (!openDiskFile(promoImagePath)) return;
    auto* sprites = QX::SpriteManager<QX::FastSprite>::instancePtr();
    auto* picture = dynamic_cast<QX::UISprite*>(window->findChild("PromoImage"));
    if (!sprites || !picture) return;
    promoSprite = sprites->createSpriteFromTexture(promoImagePath, kPackage);
    if (!promoSprite) return;
    picture->setSprite(promoSprite);
    // Set last, so true means that the window, its picture widget and the sprite were all found.
    promoReady = true;
}

void MoreGamesWindow::open() {
    if (!window || !promoReady) return;
    hideWindow(true);
    showWindow();
}

void MoreGamesWindow::onButtonClick() {
    const QX::Vector2f at = virtualMousePosition();
    // The loop goes on after a match, so a point inside two overlapping areas opens both links.
    for (const PromoEntry& entry : entries) {
        if (promoRectContains(entry.rect, at.x, at.y)) QX::openLink(entry.link);
    }
}

void MoreGamesWindow::updateCursor() {
    const QX::Vector2f at = virtualMousePosition();
    bool over = false;
    for (const PromoEntry& entry : entries) over = over || promoRectContains(entry.rect, at.x, at.y);
    setGameCursor(over ? 1 : 0);
}

void MoreGamesWindow::onCloseClick() {
    if (!window || !promoReady) return;
    // The main menu calls updateCursor only while the window is shown, so a hand cursor left from
    // the last area has to be put back here.
    setGameCursor(0);
    hideWindow(false);
}

}  // namespace HOG
