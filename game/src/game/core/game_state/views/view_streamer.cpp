// The view streamer: its thread and waits, the settings, the wanted set built from the view stack
// and the neighbour network, the held items' sprites, and the unloads and the one load of a pass.
#include "game/core/game_state/views/view_streamer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <pugixml.hpp>
#include <string>
#include <system_error>

#include "base/crash_handler.h"
#include "base/log_system.h"
#include "files/xml_cached_files_manager.h"
#include "files/xml_data_reader.h"
#include "game/core/game_state/inventory/inventory_item.h"
#include "game/core/game_state/inventory/inventory_item_factory.h"
#include "game/core/game_state/views/view.h"
#include "game/core/game_state/views/view_factory.h"

namespace HOG {
namespace {

const std::vector<View*> kNoViews;

// An unsigned setting as a 32-bit reader takes it; false when the key is missing.
bool readUnsigned(const pugi::xml_node& record, const char* key, uint32_t& out) {
    const pugi::xml_node node = record.child(key);
    if (!node) return false;
    const pugi::xml_attribute value = node.attribute("v");
    if (!value) return false;
    out = value.as_uint();
    return true;
}

bool isOnStack(const std::vector<View*>& stack, const View* view) {
    return std::find(stack.begin(), stack.end(), view) != stack.end();
}

}  // namespace

ViewStreamer::ViewStreamer() : ViewStreamer(Links{}) {}

ViewStreamer::ViewStreamer(Links links) : mLinks(std::move(links)) {
    mQueue.reserve(kQueueSize);
    readSettings();
}

ViewStreamer::~ViewStreamer() { stop(); }

void ViewStreamer::setLinks(Links links) {
    QX::ScopedLock lock(mLock);
    mLinks = std::move(links);
}

void ViewStreamer::setMaxLoadedViewCount(uint32_t count) {
    mMaxLoadedViewCount = std::min(count, kMaxLoadedViewCountLimit);
}

void ViewStreamer::setMaxStreamingDepth(uint32_t depth) {
    mMaxStreamingDepth = std::min(depth, kMaxStreamingDepthLimit);
}

void ViewStreamer::readSettings() {
    uint32_t count = kDefaultMaxLoadedViewCount;
    uint32_t depth = kDefaultMaxStreamingDepth;
    const auto readRecord = [&](const pugi::xml_node& root) {
        const pugi::xml_node record = root.child("config");
        if (!record) return;
        if (!readUnsigned(record, "maxLoadedViewCount", count)) count = kDefaultMaxLoadedViewCount;
        if (!readUnsigned(record, "maxStreamingDepth", depth)) depth = kDepthWhenKeyMissing;
    };
    pugi::xml_document* cached = nullptr;
    if (auto* cache = QX::XmlCachedFilesManager::instancePtr()) cached = cache->getDocument(kConfigName, kPackage);
    if (cached) {
        readRecord(cached->child("root"));
    } else {
        QX::XmlDataReader reader;
        if (reader.open(kConfigName, kPackage)) readRecord(reader.cursor);
    }
    setMaxLoadedViewCount(count);
    setMaxStreamingDepth(depth);
}

// ---- the thread ----

void ViewStreamer::start() {
    if (mThread.joinable()) return;
    mStopRequested.store(false);
    try {
        mThread = std::thread(&ViewStreamer::threadFunc, this);
    } catch (const std::system_error&) {
        // No thread: no view is ever streamed.
    }
}

void ViewStreamer::stop() {
    {
        std::lock_guard<std::mutex> flags(mFlagLock);
        mStopRequested.store(true);
    }
    mWake.notify_all();
    if (mThread.joinable()) mThread.join();
}

void ViewStreamer::pause() {
    {
        std::lock_guard<std::mutex> flags(mFlagLock);
        mPaused.store(true);
    }
    mWake.notify_all();
    // A pass under way ends first; the next one sees the flag.
    QX::ScopedLock pass(mLock);
}

void ViewStreamer::resume() {
    {
        std::lock_guard<std::mutex> flags(mFlagLock);
        mPaused.store(false);
    }
    mWake.notify_all();
}

void ViewStreamer::threadFunc() {
    QX::prepareThreadForCrashReport();
    std::unique_lock<std::mutex> flags(mFlagLock);
    while (!mStopRequested.load()) {
        if (mPaused.load()) {
            mWake.wait_for(flags, std::chrono::milliseconds(kPausedWaitMs),
                           [this] { return mStopRequested.load() || !mPaused.load(); });
            continue;
        }
        flags.unlock();
        {
            // A pause or stop that came in meanwhile holds: pause waits for this lock only after
            // setting its flag.
            QX::ScopedLock pass(mLock);
            if (!mPaused.load() && !mStopRequested.load()) runPass();
        }
        flags.lock();
        if (mStopRequested.load()) break;
        const int waitMs = mStillToLoad.load() > 0 ? kBusyWaitMs : kIdleWaitMs;
        if (waitMs == 0) {
            flags.unlock();
            std::this_thread::yield();
            flags.lock();
        } else {
            mWake.wait_for(flags, std::chrono::milliseconds(waitMs),
                           [this] { return mStopRequested.load() || mPaused.load(); });
        }
    }
}

// ---- a pass ----

const std::vector<View*>& ViewStreamer::viewList() const {
    const std::vector<View*>* list = mLinks.viewList ? mLinks.viewList() : nullptr;
    return list ? *list : kNoViews;
}

void ViewStreamer::copyViewStack(std::vector<View*>& out) const {
    out.clear();
    if (!mLinks.viewStack) return;
    QX::RecursiveMutex* stackLock = mLinks.stackLock ? mLinks.stackLock() : nullptr;
    if (stackLock) {
        QX::ScopedLock lock(*stackLock);
        mLinks.viewStack(out);
    } else {
        mLinks.viewStack(out);
    }
}

void ViewStreamer::loadView(View& view) {
    if (mLinks.load)
        mLinks.load(view);
    else
        view.loadContent();
}

void ViewStreamer::unloadView(View& view) {
    if (mLinks.unload)
        mLinks.unload(view);
    else
        view.unloadContent();
}

void ViewStreamer::runPass() {
    QX::ScopedLock lock(mLock);
    buildLoadingQueue();
    updateItemSprites();
    processQueue();
    mPassCount.fetch_add(1);
}

void ViewStreamer::buildLoadingQueue() {
    mWantedCount = 0;
    mQueue.clear();
    copyViewStack(mStack);
    View* top = mStack.empty() ? nullptr : mStack.back();
    const std::vector<View*>& views = viewList();

    // While a view that keeps its resources is on top, what was wanted before stays wanted.
    mKeptWanted = top && top->doNotUnloadResources;
    if (!mKeptWanted) {
        for (View* view : views) {
            if (view) view->wanted = view->doNotUnloadResources;
        }
    }
    addViewAndNeighbours(top, 0);
    for (View* view : views) {
        if (view && view->doNotUnloadResources) putViewToLoadingQueue(view, 1);
    }
    // The stacked views are always wanted, whatever the count allows: the top first, then the views
    // it covers (a location under a close-up need not be its neighbour).
    for (auto it = mStack.rbegin(); it != mStack.rend(); ++it) {
        View* view = *it;
        if (!view) continue;
        view->wanted = true;
        putViewToLoadingQueue(view, view == top ? 0 : 1);
    }
}

void ViewStreamer::addViewAndNeighbours(View* view, uint32_t depth) {
    if (!view || mWantedCount >= mMaxLoadedViewCount) return;
    view->wanted = true;
    putViewToLoadingQueue(view, depth);
    ++mWantedCount;

    const uint32_t count = std::min(view->neighbourCount, View::kNeighbourSlots);
    for (uint32_t i = 0; i < count && mWantedCount < mMaxLoadedViewCount; ++i) {
        View* neighbour = view->neighbours[i];
        // A flag kept from an earlier pass is no request of this one: the view is still queued.
        if (!neighbour) continue;
        if (neighbour->wanted && (!mKeptWanted || neighbour->doNotUnloadResources || isQueued(neighbour))) continue;
        neighbour->wanted = true;
        putViewToLoadingQueue(neighbour, neighbour->isCloseUp() ? depth + 1 : depth + 2);
        ++mWantedCount;
    }
    if (depth + 1 < mMaxStreamingDepth) {
        for (uint32_t i = 0; i < count; ++i) addViewAndNeighbours(view->neighbours[i], depth + 1);
    }
}

bool ViewStreamer::isQueued(const View* view) const {
    return std::any_of(mQueue.begin(), mQueue.end(), [view](const Entry& e) { return e.view == view; });
}

void ViewStreamer::putViewToLoadingQueue(View* view, uint32_t priority) {
    if (mQueue.size() >= kQueueLimit) {
        QX::log("ERROR: %s Loading queue overflow", "HOG::ViewStreamer::putViewToLoadingQueue");
        return;
    }
    const auto found = std::find_if(mQueue.begin(), mQueue.end(), [view](const Entry& e) { return e.view == view; });
    if (found != mQueue.end()) {
        // The nearer request wins, so the top view is never queued behind its own neighbours.
        found->priority = std::min(found->priority, priority);
        return;
    }
    mQueue.push_back({view, priority});
}

void ViewStreamer::updateItemSprites() {
    std::vector<InventoryItem*>* items = mLinks.items ? mLinks.items() : nullptr;
    if (!items) return;
    for (InventoryItem* item : *items) {
        if (!item) continue;
        // The inventory sets the flag on the main thread, which draws the sprite meanwhile.
        const bool held = item->isHeld();
        if (!held && item->isSpriteLoaded())
            item->releaseSprite();
        else if (held && !item->isSpriteLoaded())
            item->loadSprite();
    }
}

void ViewStreamer::processQueue() {
    // Equal priorities keep their queue order.
    std::stable_sort(mQueue.begin(), mQueue.end(),
                     [](const Entry& a, const Entry& b) { return a.priority < b.priority; });

    const std::vector<View*>& views = viewList();
    for (View* view : views) {
        if (!view || !view->isLoaded() || view->wanted) continue;
        // Checked again under the view-stack lock, held through the unload: a view pushed since the
        // wanted set was built stays, and input handled under that lock never meets it half gone.
        QX::RecursiveMutex* stackLock = mLinks.stackLock ? mLinks.stackLock() : nullptr;
        std::unique_lock<QX::RecursiveMutex> stack;
        if (stackLock) stack = std::unique_lock<QX::RecursiveMutex>(*stackLock);
        std::vector<View*> current;
        if (mLinks.viewStack) mLinks.viewStack(current);
        if (isOnStack(current, view)) continue;
        unloadView(*view);
    }

    for (const Entry& entry : mQueue) {
        if (entry.view && entry.view->wanted && !entry.view->isLoaded()) {
            loadView(*entry.view);
            break;
        }
    }

    // Only what a pass can load counts: a wanted view left out of the queue (an overflow, a kept
    // flag) would keep the thread spinning without a wait.
    uint32_t still = 0;
    for (const Entry& entry : mQueue) {
        if (entry.view && entry.view->wanted && !entry.view->isLoaded()) ++still;
    }
    mStillToLoad.store(still);
}

}  // namespace HOG
