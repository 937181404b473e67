// The background thread that keeps the right views loaded: the top of the view stack and the views
// around it in the neighbour network, the views that keep their resources, and the held items' sprites.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "base/scoped_lock.h"
#include "game/core/game_state/services/game_seams.h"

namespace HOG {

class InventoryItem;
class View;

class ViewStreamer : public ViewStreamerControl {
public:
    static constexpr const char* kConfigName = "view_streamer_config_xml";
    static constexpr const char* kPackage = "default";
    static constexpr uint32_t kQueueSize = 256;
    // A request is dropped once this many entries are queued.
    static constexpr uint32_t kQueueLimit = 255;
    static constexpr uint32_t kDefaultMaxLoadedViewCount = 16;
    static constexpr uint32_t kDefaultMaxStreamingDepth = 3;
    // The depth when the document has its record but not that key.
    static constexpr uint32_t kDepthWhenKeyMissing = 16;
    // Larger values only make the walk run for minutes: the view pool holds 256 views.
    static constexpr uint32_t kMaxLoadedViewCountLimit = 256;
    static constexpr uint32_t kMaxStreamingDepthLimit = 16;
    static constexpr int kBusyWaitMs = 0;
    static constexpr int kIdleWaitMs = 250;
    static constexpr int kPausedWaitMs = 500;

    struct Entry {
        View* view = nullptr;
        uint32_t priority = 0;
    };

    // What a pass works on. Every member may be empty; load and unload default to the view's own.
    struct Links {
        // The view list in list order; read under the streamer's lock (a reload holds it too).
        std::function<const std::vector<View*>*()> viewList;
        // Copies the view stack, bottom first; called under the view-stack lock (stackLock).
        std::function<void(std::vector<View*>&)> viewStack;
        std::function<QX::RecursiveMutex*()> stackLock;
        // The item records whose sprites follow their held flag.
        std::function<std::vector<InventoryItem*>*()> items;
        std::function<void(View&)> load;
        std::function<void(View&)> unload;
    };

    // Paused, with the default settings, then the settings document read.
    ViewStreamer();
    explicit ViewStreamer(Links links);
    // Stops and joins the thread.
    ~ViewStreamer() override;
    ViewStreamer(const ViewStreamer&) = delete;
    ViewStreamer& operator=(const ViewStreamer&) = delete;

    // Replaces the links under the streamer's lock, so no pass sees half of them.
    void setLinks(Links links);

    // ---- ViewStreamerControl ----
    // Starts the thread once; when no thread can be made, nothing is ever streamed.
    void start() override;
    void stop() override;
    // Returns once a pass under way has ended: nothing is loaded or unloaded after it.
    void pause() override;
    void resume() override;
    // The streamer's lock: held by every pass, a whole save or load, and a reload of the view list.
    void lock() override { mLock.lock(); }
    void unlock() override { mLock.unlock(); }
    QX::RecursiveMutex& mutex() { return mLock; }

    // Reads "view_streamer_config_xml" (a cached document first); what is missing keeps the defaults.
    void readSettings();

    // One whole pass on the calling thread, under the lock: the wanted set, the item sprites, then
    // the unloads and at most one load.
    void runPass();
    void buildLoadingQueue();
    void addViewAndNeighbours(View* view, uint32_t depth);
    void putViewToLoadingQueue(View* view, uint32_t priority);
    void updateItemSprites();
    void processQueue();

    bool isPaused() const { return mPaused.load(); }
    bool isStarted() const { return mThread.joinable(); }
    uint32_t passCount() const { return mPassCount.load(); }
    uint32_t maxLoadedViewCount() const { return mMaxLoadedViewCount; }
    uint32_t maxStreamingDepth() const { return mMaxStreamingDepth; }
    void setMaxLoadedViewCount(uint32_t count);
    void setMaxStreamingDepth(uint32_t depth);
    uint32_t wantedCount() const { return mWantedCount; }
    uint32_t stillToLoad() const { return mStillToLoad.load(); }
    const std::vector<Entry>& queue() const { return mQueue; }

private:
    void threadFunc();
    const std::vector<View*>& viewList() const;
    void copyViewStack(std::vector<View*>& out) const;
    void loadView(View& view);
    void unloadView(View& view);
    bool isQueued(const View* view) const;

    Links mLinks;
    QX::RecursiveMutex mLock;
    // The flags and the wait between passes.
    std::mutex mFlagLock;
    std::condition_variable mWake;
    std::atomic<bool> mStopRequested{false};
    std::atomic<bool> mPaused{true};
    std::thread mThread;

    uint32_t mMaxLoadedViewCount = kDefaultMaxLoadedViewCount;
    uint32_t mMaxStreamingDepth = kDefaultMaxStreamingDepth;
    uint32_t mWantedCount = 0;
    // Set while the wanted flags of earlier passes were kept (a view that keeps its resources on top).
    bool mKeptWanted = false;
    std::atomic<uint32_t> mStillToLoad{0};
    std::atomic<uint32_t> mPassCount{0};
    std::vector<Entry> mQueue;
    std::vector<View*> mStack;
};

}  // namespace HOG
