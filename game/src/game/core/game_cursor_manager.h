// The game's mouse cursors: one animated scene per cursor from "custom_cursors_xml", the current
// one advanced every frame and drawn at the mouse over the fitted picture.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "base/singleton.h"
#include "game/core/game_application.h"

namespace AE {
class ISceneNode;
}

namespace HOG {

class GameCursorManager : public IGameCursor, public QX::Singleton<GameCursorManager> {
public:
    // Whether the player asked for the system arrow (the current profile's option byte 17 is 1; no
    // profile counts as off).
    using SystemCursorOption = std::function<bool()>;

    // Loads the cursors at once.
    explicit GameCursorManager(SystemCursorOption systemCursorOption = {});
    ~GameCursorManager() override;

    // Every cursor scene of the document, each playing; entries whose scene fails are skipped, so
    // the ones after them move down by one.
    void loadCursors();

    // The current cursor's scene advances; the others stand still.
    void update(float dt) override;
    void draw(float scale) override { drawCursor(scale); }
    // At the mouse, in drawable pixels, scaled like the virtual screen, with the view locked so that
    // no camera of the scene moves it.
    void drawCursor(float scale);

    // Picks a cursor; the one it replaces is kept as the previous cursor, for whoever puts it back.
    void setCursor(int32_t index);
    int32_t currentCursor() const { return mCurrentCursor; }
    int32_t previousCursor() const { return mPreviousCursor; }

    // The system arrow shows over the game's own cursor while the option is on.
    bool systemArrowWanted() const { return mSystemCursorOption && mSystemCursorOption(); }
    bool wantsSystemArrow() const override { return systemArrowWanted(); }
    size_t cursorCount() const { return mCursors.size(); }
    AE::ISceneNode* cursorScene(size_t index) const { return index < mCursors.size() ? mCursors[index].get() : nullptr; }

private:
    // The current cursor's scene, or null for an index outside the list.
    AE::ISceneNode* currentScene() const;

    SystemCursorOption mSystemCursorOption;
    int32_t mCurrentCursor = 0;
    int32_t mPreviousCursor = 0;
    std::vector<std::unique_ptr<AE::ISceneNode>> mCursors;
};

}  // namespace HOG
