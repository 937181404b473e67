// The script services over the game hub and its features; the view list comes from the view factory
// through the functions given (views lists them in order, findByName looks one up).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "game/core/game_state/script_api/script_api.h"

namespace HOG {

// Declares the adapter between the script API and the running game: scripts call it through
// ScriptGameServices, and the overrides act on the game and on views supplied by two functions.
// Because the views come as functions, this header needs no view factory, and the forward
// declaration of Game is enough for the stored reference. The list function is called again for
// each request, so the answer is as current as that function makes it.
class Game;

class GameScriptServices : public ScriptGameServices {
public:
    using ViewList = std::function<std::vector<View*>()>;
    using ViewByName = std::function<View*(const std::string&)>;

    GameScriptServices(Game& game, ViewList views, ViewByName findByName);

    GameServices& game() override;
    View* findView(int32_t viewId) override;
    View* findViewByName(const std::string& name) override;
    std::vector<View*> viewList() override;
    void setDebugTriggersEnabled(bool enabled) override;
    void setSavingEnabled(bool enabled) override;
    void setGameCompleted() override;
    void playCutScene(uint32_t viewId, const std::string& description) override;
    bool isItemPresent(const std::string& name) override;
    int32_t addItem(const std::string& name, bool announce) override;
    int32_t removeItem(const std::string& name) override;
    InventoryItem* findItemDefinition(const std::string& name) override;
    void updateInventoryItemsUI() override;
    void setInventoryPanelLocked(bool locked) override;
    void showMessage(const std::string& textKey, float seconds) override;
    void showNonLocalizedMessage(const std::string& text, float seconds) override;
    void hideAllMessages() override;
    void pushNotebookRecord(const std::string& section, const std::string& record) override;
    void pushNotebookRecordImmediately(const std::string& section, const std::string& record) override;
    void showNotebookRecord(const std::string& section, const std::string& record) override;
    void enableAmuletsButton(bool enabled) override;
    void openAmulets() override;
    void setAmuletScenePlay(const std::string& name, bool play) override;
    void startVolumeFilter(int32_t group, float fadeOut, float silent, float fadeIn) override;
    void playSound(const std::string& fileName) override;
    void stopAllSounds() override;
    void stopSoundsInGroup(int32_t group) override;
    void playEventSound(uint32_t type) override;
    void playMovie(const std::string& description) override;

private:
    // Bound once in the constructor; a reference member cannot be pointed at another game later.
    Game& mGame;
    ViewList mViews;
    // Used for names alone, while findView() walks the list from mViews, so both functions have to
    // describe the same views.
    ViewByName mFindByName;
};

}  // namespace HOG
