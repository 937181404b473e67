// The hidden-object scene of a view: which of its items are to be found now (at most so many groups at
// once, in trigger order), the found item's disappearance, the finish once none is left, and the
// penalty for random clicking on the hard difficulty.
#pragma once

#include <array>
#include <cstdint>
#include <set>
#include <string>

#include "base/timer_manager.h"
#include "game/core/game_state/services/game_message_dispatcher.h"
#include "game/core/game_state/views/view_extension.h"

namespace QX {
class ParticleFX;
}

namespace HOG {

class HOSItemTrigger;

class HOSViewExtension : public IViewExtension, public GameMessageListener {
public:
    static constexpr uint32_t kMaxActiveItems = 32;
    static constexpr size_t kMaxParticleName = 127;
    static constexpr const char* kConfigSection = "HOSConfig";
    static constexpr const char* kDefaultPenaltyParticle = "blackout_screen_fx";

    HOSViewExtension();
    ~HOSViewExtension() override;

    void render() override;
    void update(float dt) override;
    // At the view's activation: the state reset, then the refresh.
    void reset() override;
    void onDeactivate() override {}
    void onLoad() override;
    void onUnload() override;
    // Swallows clicks (kInputMissed) while the penalty lasts.
    int32_t onMouse(const InputSnapshot& input) override;
    // The view always passes the mouse to this extension, finished or not.
    bool isSuspended() const override { return false; }
    int32_t getType() const override { return kTypeHiddenObjectScene; }
    void loadConfig(const char* fileName) override;
    void onGameMessage(const GameMessage& message) override;

    // The list, counters and activation flags back to nothing found since the view's last activation.
    void resetState();
    // Activates the next items up to the group limit, sets the related triggers, sends 18s and 15.
    void refresh();

    // The items to be found now, in panel order.
    const std::array<HOSItemTrigger*, kMaxActiveItems>& activeItems() const { return mActiveItems; }
    uint32_t activeCount() const { return mActiveCount; }
    uint32_t remainingCount() const { return mRemainingCount; }
    uint32_t missCount() const { return mMissCount; }
    bool finishAnnounced() const { return mFinishAnnounced; }
    QX::ParticleFX* penaltyEffect() const { return mPenaltyEffect; }

    uint32_t activeGroupLimit = 8;
    float penaltyTime = 5.0f;
    uint32_t missThreshold = 5;
    std::string penaltyParticle = kDefaultPenaltyParticle;

private:
    void updatePenalty();
    void onItemFound(HOSItemTrigger& item);
    void startDisappearance(HOSItemTrigger& item);
    void activate(HOSItemTrigger& item);
    // Counts the item's group into the set (an ungrouped item is a group of its own).
    static void countGroup(const HOSItemTrigger& item, std::set<int32_t>& groups, uint32_t& count);

    uint32_t mActiveCount = 0;
    uint32_t mRemainingCount = 0;
    bool mFinishAnnounced = false;
    uint32_t mMissCount = 0;
    QX::WTimer mPenaltyClock;
    std::array<HOSItemTrigger*, kMaxActiveItems> mActiveItems{};
    QX::ParticleFX* mPenaltyEffect = nullptr;
};

}  // namespace HOG
