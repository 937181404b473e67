// The game's mouse cursors.
#include "game/core/game_cursor_manager.h"

#include <pugixml.hpp>
#include <string>

#include "animationeditor/scene_loader.h"
#include "animationeditor/scene_node.h"
#include "base/log_system.h"
#include "files/xml_data_reader.h"
#include "input/input_manager_win_mac.h"
#include "input/mouse_device_win.h"
#include "render/render_system_dx8.h"

namespace HOG {

namespace {
// Keeps a list of animated cursor scenes and draws the one that the current index selects. The
// constructor fills the list, setCursor() only changes indexes, and update() and drawCursor() both
// find their scene through currentScene(), so an index outside the list makes them do nothing.
constexpr char kDocument[] = "custom_cursors_xml";
}

GameCursorManager::GameCursorManager(SystemCursorOption systemCursorOption)
    : mSystemCursorOption(std::move(systemCursorOption)) {
    loadCursors();
}

GameCursorManager::~GameCursorManager() = default;

// Scenes are added to whatever the list already holds; nothing is cleared first.
void GameCursorManager::loadCursors() {
    QX::XmlDataReader reader;
    if (!reader.open(kDocument, "default")) {
        QX::log("Failed to load '%s'", kDocument);
        return;
    }
    const pugi::xml_node list = reader.cursor.child("cursors");
    if (!list) {
        QX::log("Failed to open table 'cursors' in '%s'", kDocument);
        return;
    }
    reader.cursor = list;
    for (auto it = QX::XmlDataReader::ArrayIterator::begin(reader); it != QX::XmlDataReader::ArrayIterator::end();
         ++it) {
        std::string sceneFile;
        reader.readString("sceneFile", &sceneFile);
        AE::ISceneNode* root = nullptr;
        pugi::xml_document scratch;
        // Success alone is not enough, since the root is used at once. If the second of three
        // entries fails, the third becomes cursor 1.
        if (!AE::loadSceneInto(sceneFile.c_str(), root, scratch) || !root) {
            QX::log("Failed to load cursor %s", sceneFile.c_str());
            continue;
        }
        root->play();
        // The list takes ownership of the root here.
        mCursors.emplace_back(root);
    }
}

AE::ISceneNode* GameCursorManager::currentScene() const {
    // Cursor types come from content and may be negative.
    if (mCurrentCursor < 0 || static_cast<size_t>(mCurrentCursor) >= mCursors.size()) return nullptr;
    return mCursors[static_cast<size_t>(mCurrentCursor)].get();
}

void GameCursorManager::setCursor(int32_t index) {
    // Choosing the same cursor again must not overwrite the previous one: after going from 0 to 2,
    // a second setCursor(2) still leaves 0 to return to.
    if (index == mCurrentCursor) return;
    mPreviousCursor = mCurrentCursor;
    mCurrentCursor = index;
}

void GameCursorManager::update(float dt) {
    if (AE::ISceneNode* scene = currentScene()) scene->update(dt);
}

void GameCursorManager::drawCursor(float scale) {
    // With the option on, the normal cursor is the system arrow alone.
    if (systemArrowWanted() && mCurrentCursor == 0) return;
    AE::ISceneNode* scene = currentScene();
    if (!scene) return;
    const QX::InputManager* input = QX::InputManager::instancePtr();
    const QX::MouseDevice* mouse = input ? input->mouse() : nullptr;
    // Without a mouse the cursor is drawn at the origin.
    const QX::Vector2f at = mouse ? QX::Vector2f(static_cast<float>(mouse->x), static_cast<float>(mouse->y))
                                  : QX::Vector2f(0.0f, 0.0f);
    scene->setGlobalPosition(at);
    scene->setScaleX(scale);
    scene->setScaleY(scale);
    // Needed after the new position and scale and before the draw, which would otherwise use the
    // old placement.
    scene->updateWorldTransform();
    QX::RenderSystem* renderSystem = QX::RenderSystem::instancePtr();
    if (!renderSystem) return;
    // Locked, the view stays the window's whatever the scene's cameras ask.
    const bool wasLocked = renderSystem->isViewLocked();
    // The earlier state is put back after the draw, so a view that was already locked stays
    // locked.
    renderSystem->setViewLocked(true);
    AE::renderSceneTree(scene);
    renderSystem->setViewLocked(wasLocked);
}

}  // namespace HOG
