// One place the player can be (a location or a close-up over one): its triggers, the names of its
// content and, while loaded, the content itself, drawn and updated under the view's own lock.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "base/vector2.h"
#include "game/core/variant_data.h"

namespace AE {
class ISceneNode;
}

namespace QX {
class Animation;
class ParticleFX;
class Sprite;
class UIWidget;
}  // namespace QX

namespace HOG {

class IBaseAreaTrigger;
class IViewExtension;
class InventoryItem;
struct InputSnapshot;
struct ViewDesc;

class View {
public:
    static constexpr size_t kNameSize = 64;  // at most 63 characters and the terminating zero
    static constexpr uint32_t kNeighbourSlots = 16;
    static constexpr uint32_t kMaxHighlights = 16;
    static constexpr int32_t kTypeCloseUp = 1;

    struct Highlight {
        QX::ParticleFX* effect = nullptr;
        IBaseAreaTrigger* trigger = nullptr;
    };

    View();
    // Unloads the content; the triggers belong to the view factory.
    virtual ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    void initFromDesc(const ViewDesc& desc);
    void addTrigger(IBaseAreaTrigger* trigger);
    // The first trigger with that id, or null.
    IBaseAreaTrigger* findTrigger(int32_t triggerId) const;
    // Half-open: the right and bottom edges are outside.
    bool containsPoint(QX::Vector2f p) const;

    // Both wait for the view's lock (the streamer's thread, the saved-game loader, the destructor).
    void loadContent();
    void unloadContent();

    // Runs from update or render, under the lock, once the view is loaded and activation pending.
    void activate();
    void deactivate();
    // Main thread; both skip the view for the frame when the lock is held elsewhere.
    void update(float dt);
    void render();

    bool isLoaded() const { return mLoaded.load(std::memory_order_acquire); }
    bool isCloseUp() const { return type == kTypeCloseUp; }
    std::string_view nameText() const;
    // The name as initFromDesc set it.
    const std::string& nameString() const { return mNameString; }
    const std::vector<IBaseAreaTrigger*>& triggerList() const { return triggers; }
    std::recursive_mutex& mutex() { return mMutex; }

    // The view's content while loaded (null otherwise).
    QX::Sprite* backgroundSprite() const { return background; }
    QX::UIWidget* uiWindow() const { return window; }
    AE::ISceneNode* sceneRoot() const { return scene; }
    uint32_t highlightCount() const { return mHighlightCount; }
    const Highlight& highlight(uint32_t index) const { return mHighlights.at(index); }

    // ---- input and the carried object (view_input.cpp) ----
    // Triggers under the pointer kept for one event; the nearest is added on top of them.
    static constexpr size_t kMaxCandidates = 32;
    struct Candidates {
        std::array<IBaseAreaTrigger*, kMaxCandidates> entries{};
        size_t count = 0;
    };
    // The flight home of a dropped object ends at this animation time.
    static constexpr float kReturnDuration = 1.35f;

    // 0 nothing done, 1 an action (or the extension took it), 2 a press on nothing.
    int32_t processInput(const InputSnapshot& input);
    // Strict on all four sides of the trigger's turned box; a null trigger is never hit.
    bool isPointInTrigger(const IBaseAreaTrigger* trigger, QX::Vector2f p) const;
    void applyTakenObject(IBaseAreaTrigger* best, Candidates& candidates);
    void applyInventoryItem(IBaseAreaTrigger* best, Candidates& candidates, InventoryItem* item);
    int32_t applyItemToTrigger(InventoryItem* item, IBaseAreaTrigger* trigger);
    void takeObject(IBaseAreaTrigger* trigger);
    void dropObject(IBaseAreaTrigger* trigger, bool immediate);
    void moveTakenObject(const InputSnapshot& input);
    void startObjectReturn();
    void updateObjectReturn(float dt);
    void createReturnAnimation();
    bool isObjectReturning() const;

    // The highlight effects draw only on the easiest difficulty.
    static bool highlightsDrawnOn(int32_t difficulty) { return difficulty == 0; }

    std::vector<IBaseAreaTrigger*> triggers;
    int32_t id = 0;
    std::array<View*, kNeighbourSlots> neighbours{};
    uint32_t neighbourCount = 0;
    bool wanted = false;
    IViewExtension* extension = nullptr;
    // The depth at which the hint search last entered the view; all bits set: not entered yet.
    uint32_t hintDepth = 0;
    char name[kNameSize] = {};
    char backgroundFile[kNameSize] = {};
    char backgroundTable[kNameSize] = {};
    char sceneFile[kNameSize] = {};
    char uiFile[kNameSize] = {};
    char uiTable[kNameSize] = {};
    QX::Vector2f position;
    QX::Vector2f size;
    int32_t type = 0;
    bool activationPending = false;
    int32_t visits = 0;
    bool active = false;
    int32_t lastInputResult = 0;

    // The object the player carries from this view, and its flight back home.
    AE::ISceneNode* carriedNode = nullptr;
    QX::Vector2f carriedHome;
    float carriedDepth = 0.0f;
    std::unique_ptr<QX::Animation> returnAnimation;
    QX::Vector2f animatedPosition;
    IBaseAreaTrigger* returningTrigger = nullptr;

    bool closeOnOutsideClick = true;
    bool doNotUnloadResources = false;
    VariantDataProvider<3, 4> state;

private:
    // Frees whatever content exists; a loaded view also tells its window's removal and its extension.
    void releaseContent(bool wasLoaded);
    void updateHighlights(float dt);
    void renderHighlights();
    void prewarmHighlights();
    void setHighlightEmission(const Highlight& slot);
    // The carried node back home at its depth; nothing is carried or flying afterwards.
    void landCarriedObject();

    QX::Sprite* background = nullptr;
    QX::UIWidget* window = nullptr;
    AE::ISceneNode* scene = nullptr;
    std::array<Highlight, kMaxHighlights> mHighlights{};
    uint32_t mHighlightCount = 0;
    // Written by the loading thread at the end of a load; read without the lock by the main thread.
    std::atomic<bool> mLoaded{false};
    std::recursive_mutex mMutex;
    std::string mNameString;
};

}  // namespace HOG
