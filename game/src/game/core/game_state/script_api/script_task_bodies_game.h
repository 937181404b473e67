// The script task bodies: what each script request does when its task runs, and the scene-node
// changes triggers and views make directly. Scene-node changes go into the animation-state journal.
#pragma once

#include <cstdint>
#include <string>

#include "game/core/game_state/services/script_task_bodies.h"

namespace HOG {

namespace LuaIntegration {

// ---- scene nodes of a view's scene (recorded in the journal) ----
// A view that is not loaded yet, or busy with another thread, gets the record only: the view
// replays it when it is next activated. A loaded scene without the node records nothing.
void setNodePlay(uint32_t viewId, const std::string& nodeName, bool play);
void setNodePlayReversed(uint32_t viewId, const std::string& nodeName, bool play);
void setNodeEnable(uint32_t viewId, const std::string& nodeName, bool enabled);
void rewindNodeAnimationToBegin(uint32_t viewId, const std::string& nodeName);
void rewindNodeAnimationToEnd(uint32_t viewId, const std::string& nodeName);

// ---- inventory ----
void updateInventoryItemsUI();
void addItem(const std::string& name);
void addItemForcibly(const std::string& name);
void addItemNonModal(const std::string& name, float x, float y);

void forceTriggerProcessing(uint32_t viewId, uint32_t triggerId);

// ---- notebook, messages ----
void pushNotebookRecord(const std::string& section, const std::string& record);
void pushNotebookRecordImmediately(const std::string& section, const std::string& record);
void showNotebookRecord(const std::string& section, const std::string& record);
void showMessage(const std::string& textKey, float seconds);
void showNonLocalizedMessage(const std::string& text, float seconds);

// ---- sound, movies, cut scenes ----
void playEventSound(uint32_t type);
void startVolumeFilterSingleGroup(int32_t group, float fadeOut, float silent, float fadeIn);
void startVolumeFilterAllGroups(float fadeOut, float silent, float fadeIn);
void playSound(const std::string& fileName);
void stopAllSounds();
void stopSoundsInGroup(int32_t group);
void playMovie(const std::string& description);
void playCutScene(uint32_t viewId, const std::string& description);

// ---- amulets, view changes, the end ----
void enableAmuletsBtn(bool enabled);
void openAmulets();
void setAmuletScenePlay(const std::string& name, bool play);
void lockViewChanging(bool locked);
void endGame();

}  // namespace LuaIntegration

// The node commands of views and triggers, run through the bodies above (at once or as tasks).
class LuaTaskBodies : public ScriptTaskBodies {
public:
    void run(const NodeCommand& command) override;
    void queue(const NodeCommand& command) override;
};

}  // namespace HOG
