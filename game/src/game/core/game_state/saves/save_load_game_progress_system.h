// The saved game of a profile ("savegame%i.sav"): the header and byte sum, then the trigger pool,
// the journal, the item pool, the views' state area, the view stack, the notebook pages, the
// tutorials, the view extensions' flags and the cut scene. A load checks the whole file before it
// changes anything.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/core/game_state/views/animation_state_journal.h"

namespace HOG {

class CutScene;
class GameViewAccess;
class InventoryItem;
class InventoryItemFactory;
class NotebookUI;
class TriggerPool;
class Tutorial;
class View;

// The parts of the running game a save is taken from and a load poured into. Pointers may be null
// and functions empty where a test or tool has no such part.
struct SaveGameParts {
    static constexpr size_t kStateAreaValues = 1024;

    TriggerPool* triggers = nullptr;
    InventoryItemFactory* items = nullptr;
    // The inventory's held items.
    std::vector<InventoryItem*>* heldItems = nullptr;
    AnimationStateJournal* journal = nullptr;
    // The views' 4096-byte state area, 1024 values in the host's order.
    uint8_t* stateArea = nullptr;
    // The view list, in the order the views were made.
    std::vector<View*> views;
    // How a view's id, type and extension are read; without it, from the view's own fields.
    GameViewAccess* viewAccess = nullptr;
    NotebookUI* notebook = nullptr;
    const std::vector<std::unique_ptr<Tutorial>>* tutorials = nullptr;
    CutScene* cutScene = nullptr;
    // The game's mode (0 play, 1 cut scene) and the flag that resumes a loaded cut scene.
    std::function<uint32_t()> mode;
    std::function<void(bool)> setCutSceneResume;

    // The hub's side: the path of the current profile's save (empty when there is none), its stack
    // from the bottom, and the steps a save or load takes on it.
    std::function<std::string()> savePath;
    std::function<std::vector<View*>()> viewStack;
    std::function<void()> lock;
    std::function<void()> unlock;
    std::function<void()> flushTasks;
    std::function<void()> resetState;
    std::function<void()> closeAllViews;
    std::function<void(View&)> unloadContent;
    std::function<void(View&)> deactivateView;
    // Pushes the view and activates it the hub's way.
    std::function<void(View&)> pushAndActivate;
    std::function<void()> hideTutorialBox;
    // The inventory panel's item slots: emptied before the items are replaced, filled after.
    std::function<void()> clearItemSlots;
    std::function<void()> fillItemSlots;
    // Destroys every view extension and makes it again with its owner and settings.
    std::function<void()> remakeExtensions;
    // Given a saved game that exists but was refused, and what was wrong: logs it and moves it
    // aside. Without it the file stays where it is.
    std::function<void(const std::string& path, const std::string& problem)> keepDamaged;
};

// What a file is checked against: the running trigger pool and view list.
struct RunningShape {
    const TriggerPool* triggers = nullptr;
    const std::vector<View*>* views = nullptr;
    GameViewAccess* viewAccess = nullptr;
};

// A checked file, ready to apply; points into the file's bytes.
struct SaveImage {
    struct Page {
        uint32_t full = 0;
        float usedHeight = 0.0f;
        std::vector<std::string> records;
    };
    struct TutorialRecord {
        std::string name;
        bool ended = false;
        bool active = false;
        int32_t partIndex = -1;
        bool windowClosed = false;
    };
    struct ExtensionRecord {
        uint32_t viewId = 0;
        bool suspendRequest = false;
        bool finished = false;
        bool suspendable = false;
    };

    const uint8_t* triggerPool = nullptr;
    AnimationStateJournal journal;
    const uint8_t* itemPool = nullptr;
    std::array<int32_t, SaveGameParts::kStateAreaValues> stateArea{};
    std::vector<uint32_t> stack;
    // The views the stack comes back as, from the bottom.
    std::vector<View*> restored;
    std::vector<Page> pages;
    std::vector<TutorialRecord> tutorials;
    std::vector<ExtensionRecord> extensions;
    uint32_t mode = 0;
    std::string cutSceneName;
    uint32_t cutSceneViewId = 0;
};

class SaveLoadGameProgressSystem {
public:
    static constexpr uint32_t kTag = 60;
    static constexpr size_t kHeaderSize = 12;
    static constexpr uint64_t kMaxFileSize = 64u << 20;
    static constexpr uint32_t kMaxStack = 5;
    static constexpr size_t kPageRecordSize = 128;
    static constexpr size_t kTutorialRecordSize = 135;
    static constexpr size_t kExtensionRecordSize = 16;
    static constexpr size_t kCutSceneSize = 263;
    static constexpr size_t kCutSceneNameSize = 255;

    explicit SaveLoadGameProgressSystem(SaveGameParts parts) : mParts(std::move(parts)) {}

    // 0 written; 1 when there is no path or the file could not be written whole; negative when a
    // section could not be written.
    int32_t saveGame();
    // 0 restored; 1 missing, too short or too long, another tag or a wrong byte sum; -1 when a
    // section is damaged or does not fit the running game. Nothing is applied unless all is sound;
    // a file that exists but is refused goes to keepDamaged.
    int32_t loadGame();

    // The whole file: header, byte sum and the nine sections; nothing when a section failed.
    std::optional<std::vector<uint8_t>> buildImage(int32_t* error = nullptr);
    // Checks every section of a whole file; the result code of loadGame, and what was wrong, when it
    // fails. Without a running shape the trigger pool is not checked at all.
    static std::optional<SaveImage> parseSaveImage(const std::vector<uint8_t>& bytes, const RunningShape& shape,
                                                   int32_t* error = nullptr, std::string* problem = nullptr);
    // Pours a checked image into the game, in file order.
    void apply(const SaveImage& image);

    // The sum of the bytes as unsigned values.
    static uint64_t checksum(const uint8_t* bytes, size_t count);

    SaveGameParts& parts() { return mParts; }

private:
    SaveGameParts mParts;
};

}  // namespace HOG
