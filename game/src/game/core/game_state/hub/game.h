// The game hub: the app state "Game" that owns the game's parts, runs a frame of play or of a cut
// scene, saves every minute, draws the view stack with its close-ups through a stencil mask and
// routes each frame's input to the in-game UI or the top view.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/scoped_lock.h"
#include "base/singleton.h"
#include "base/vector2.h"
#include "game/core/app_state.h"
#include "game/core/game_state/views/animation_state_journal.h"
#include "game/core/game_state/cut_scenes/cut_scene.h"
#include "game/core/game_state/services/feature_game_links.h"
#include "game/core/game_state/services/game_lua_state.h"
#include "game/core/game_state/services/game_message_dispatcher.h"
#include "game/core/game_state/services/game_seams.h"
#include "game/core/game_state/services/game_services.h"
#include "game/core/game_state/services/game_task_manager.h"
#include "game/core/game_state/services/input_snapshot.h"

namespace QX {
class ILexBinder;
class Sprite;
}  // namespace QX

namespace HOG {

class GameViewAccess;
class HOSItemDisapperenceEffectManager;
class InGameUI;
class Inventory;
class InventoryItemFactory;
class MusicPlayer;
class Tutorial;
class TutorialMessageBox;
class UIMessageManager;
class ViewEffect;

class Game : public QX::Singleton<Game>,
             public IAppState,
             public GameMessageListener,
             public GameServices,
             public GameTaskGate {
public:
    static constexpr uint32_t kModePlay = 0;
    static constexpr uint32_t kModeCutScene = 1;
    // Views collected for an update or a drawing: the top and the close-ups down to a location.
    static constexpr size_t kMaxCollectedViews = 5;
    static constexpr size_t kMaxStackedViews = 5;
    static constexpr size_t kMaxEffects = 4;
    static constexpr size_t kMaxTargetTriggers = 16;
    static constexpr float kAutosavePeriod = 60.0f;
    static constexpr const char* kFirstView = "location01";
    static constexpr const char* kLoadingImage = "loading_image";
    static constexpr const char* kIntroMovie = "movie_intro_xml";
    static constexpr const char* kTutorialName = "tutorial0_xml";
    static constexpr const char* kCloseActiveViewAction = "closeActiveView";

    explicit Game(GameSeams seams = {});
    ~Game() override;

    // ---- IAppState ----
    const char* getName() override { return "Game"; }
    void load() override;
    void unload() override;
    void onActivate() override;
    void onDeactivate() override;
    void update(float dt) override;
    void render() override;

    // ---- GameMessageListener ----
    // Passed on to each tutorial, the hint system and the amulets button, in that order.
    void onGameMessage(const GameMessage& message) override;

    // ---- ViewExtensionHost ----
    GameMessageDispatcher* messageBus() override { return &mDispatcher; }
    void callScriptFunction(const std::string& name) override { scriptState().callFunction(name); }
    int32_t viewIdOf(const View& view) const override;

    // ---- GameTaskGate and the lock ----
    bool isLocked() const override;
    bool isTopViewActive() const override;
    void addLockTime(float seconds) override;
    float lockTime() const override { return mLockTime; }
    void setLockFlag(bool locked) override { mLockFlag = locked; }
    bool lockFlag() const override { return mLockFlag; }

    // ---- the view stack ----
    View* getActiveView() override;
    void openView(const std::string& name) override;
    void openViewWithFade(const std::string& name) override;
    void closeActiveView() override;
    void raiseViewChangeLock() override { ++mViewChangeLock; }
    void lowerViewChangeLock() override {
        if (mViewChangeLock > 0) --mViewChangeLock;
    }
    int32_t viewChangeLock() const override { return mViewChangeLock; }
    size_t copyViewStack(View** out, size_t capacity) override;
    const std::vector<View*>& knownViews() override;
    IViewExtension* activeExtension() override;
    // Appends to the stack as the navigation does, without activation or effects (tests, and the
    // saved-game loader's rebuild until the navigation is in place).
    void pushViewForTest(View* view);
    const std::vector<View*>& viewStack() const { return mViewStack; }
    QX::RecursiveMutex& viewStackLock() const { return mViewStackLock; }
    // From the top down, each view deactivated (message 20), then the stack emptied.
    void closeAllViews();
    // Back to no views, no locks, no tasks and nothing carried; the saved-game loader's first step.
    void resetState();
    // Fresh tutorials, script state, inventory, journal and view list; the caller opens the first view.
    void startNewGame();
    // ---- what a saved game's load does to the hub (after resetState) ----
    // Pushes a restored view and activates it (visit, sound, message 19); no fade runs.
    void pushRestoredView(View* view);
    void deactivateRestoredView(View* view) { deactivateView(view); }

    // ---- carried things ----
    InventoryItem* selectedItem() const override { return mSelectedItem; }
    void setSelectedInventoryItem(InventoryItem* item) override;
    int32_t takenObjectId() const override { return mTakenObjectId; }
    void takeTriggerObject(uint32_t triggerId) override;
    void dropTakedObject(bool immediately) override;

    // ---- triggers ----
    void disableActiveViewTrigger(uint32_t triggerId) override;
    void sendTriggerMessage(IBaseAreaTrigger* trigger) override;
    bool debugTriggersEnabled() const override { return debugTriggers; }

    // ---- the game's parts ----
    const InputSnapshot& lastInput() const override { return mLastInput; }
    GameTaskManager& tasks() override { return mTasks; }
    GameLuaState& scriptState() override { return mScriptState; }
    AnimationStateJournal& journal() override { return mJournal; }
    void setNodeEnabled(uint32_t viewId, const std::string& nodeName, bool enabled) override;
    Profile* currentProfile() override;
    int32_t currentDifficulty() const override;
    View* findView(int32_t viewId) override;
    void queueEventSound(uint32_t type) override;
    void playEventSound(uint32_t type) override;
    void showMessage(const std::string& textKey, float seconds) override;
    int32_t removeInventoryItem(const std::string& name) override;
    const InventoryItem* findItemDefinition(const std::string& name) override;
    bool acceptsTrigger(const IBaseAreaTrigger* trigger) const override;
    void setCursor(int32_t cursor) override;

    // The tutorial's click filter: 1 when the list is full or no view has the id; else the view's
    // trigger of that id (null when it has none) is appended and 0 returned.
    int32_t addTargetTrigger(int32_t viewId, int32_t triggerId);
    void setTargetTriggersActive(bool active) { mTargetTriggersActive = active; }
    void clearTargetTriggers() {
        mTargetTriggerCount = 0;
        mTargetTriggersActive = false;
    }
    size_t targetTriggerCount() const { return mTargetTriggerCount; }
    // The cursor the view last asked for, and the one it replaced.
    int32_t currentCursor() const { return mCursor; }
    int32_t previousCursor() const { return mPreviousCursor; }
    ViewFactory* viewFactory() const { return mSeams.viewFactory; }

    // ---- frame parts ----
    void processInput();
    void readInput(InputSnapshot& input);
    void applyProfileOptions();
    void playCutScene(uint32_t viewId, const char* description, bool resume);
    void onCutSceneFinished();

    // The virtual screen's size from the configuration; 0 x 0 without one.
    static QX::Vector2i virtualScreenSize();

    uint32_t mode() const { return mMode; }
    float loadingAlpha() const { return mLoadingAlpha; }
    float autosaveTimer() const { return mAutosaveTimer; }
    QX::Sprite* dimQuad() const { return mDimQuad; }
    QX::Sprite* maskQuad() const { return mMaskQuad; }
    QX::Sprite* loadingImage() const { return mLoadingImage; }
    InGameUI& inGameUI() { return *mInGameUI; }
    Inventory& inventory() { return *mInventory; }
    InventoryItemFactory& itemFactory() { return *mItemFactory; }
    UIMessageManager& uiMessages() { return *mUIMessages; }
    MusicPlayer& musicPlayer() { return *mMusicPlayer; }
    TutorialMessageBox& tutorialMessageBox() { return *mTutorialMessageBox; }
    CutScene& cutScene() { return mCutScene; }
    const std::vector<std::unique_ptr<Tutorial>>& tutorials() const { return mTutorials; }
    Tutorial* findTutorial(const std::string& name) const;
    size_t effectCount() const { return mEffectCount; }

    // Set by the script API; read by the views' input.
    bool debugTriggers = false;
    // The saving switch (the script API sets it).
    bool savingEnabled = true;
    // Set by the script's end-of-game request; the next update leaves for the credits.
    bool gameCompleted = false;
    // Set by the saved-game loader: the cut scene resumes once the top view is active.
    bool cutSceneResumePending = false;
    float autosavePeriod = kAutosavePeriod;

private:
    void playUpdate(float dt);
    void cutSceneUpdate(float dt);
    void autosave(float dt);
    // The top view and the close-ups beneath it down to the first location, top first.
    size_t collectViews(std::array<View*, kMaxCollectedViews>& views) const;
    void renderViews();
    void renderCloseUp(View& view);
    void renderLocation(View& view);
    void activateView(View* view);
    void deactivateView(View* view);
    void sendToAll(GameMessageType type);
    // What the game's features reach of it.
    FeatureGameLinks makeLinks();
    void startFadeOut();
    void applyWindowOptions(const ProfileOptions& options);
    void pushView(View* view);
    View* lookUpView(const std::string& name) const;
    // Reloads the view list (and its script) under the streamer's lock.
    void reloadViewList();

    // The fade-out's length, which the lock time waits for before a faded open.
    static constexpr float kDefaultFadeOutDuration = 0.5f;

    GameSeams mSeams;
    uint32_t mMode = kModePlay;
    GameLuaState mScriptState;
    std::unique_ptr<InventoryItemFactory> mItemFactory;
    std::unique_ptr<Inventory> mInventory;
    std::unique_ptr<UIMessageManager> mUIMessages;
    std::unique_ptr<InGameUI> mInGameUI;
    std::unique_ptr<MusicPlayer> mMusicPlayer;

    std::vector<View*> mViewStack;
    mutable QX::RecursiveMutex mViewStackLock;
    int32_t mTakenObjectId = -1;
    InventoryItem* mSelectedItem = nullptr;
    InputSnapshot mLastInput;

    QX::Sprite* mDimQuad = nullptr;
    QX::Sprite* mLoadingImage = nullptr;
    QX::Sprite* mMaskQuad = nullptr;
    std::unique_ptr<TutorialMessageBox> mTutorialMessageBox;
    float mLoadingAlpha = 0.0f;
    float mLockTime = 0.0f;
    bool mLockFlag = false;
    GameTaskManager mTasks;
    GameMessageDispatcher mDispatcher;
    std::array<ViewEffect*, kMaxEffects> mEffects{};
    size_t mEffectCount = 0;
    std::array<IBaseAreaTrigger*, kMaxTargetTriggers> mTargetTriggers{};
    size_t mTargetTriggerCount = 0;
    bool mTargetTriggersActive = false;
    int32_t mViewChangeLock = 0;
    std::vector<std::unique_ptr<Tutorial>> mTutorials;
    CutScene mCutScene;
    AnimationStateJournal mJournal;
    float mAutosaveTimer = 0.0f;
    int32_t mCursor = 0;
    int32_t mPreviousCursor = 0;
    bool mSkipFadeIn = false;
    // The "closeActiveView" binder this game registered; null when another held the name first.
    const QX::ILexBinder* mCloseActiveViewBinder = nullptr;
    // Made here when none existed; deleted at destruction.
    std::unique_ptr<HOSItemDisapperenceEffectManager> mDisappearanceEffects;
};

}  // namespace HOG
