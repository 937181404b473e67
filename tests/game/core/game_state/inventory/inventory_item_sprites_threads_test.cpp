// The items' pictures follow their held flag on the view streamer's thread while the main thread
// takes items, drops them and draws what is loaded; a bad sprite table fails its assertion on the
// streamer's thread and leaves the item and the locks in order.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/assertion.h"
#include "game/core/game_state/inventory/inventory_item.h"
#include "game/core/game_state/views/view_streamer.h"
#include "sprite/fast_sprite.h"
#include "sprite/sprite_manager.h"
#include "support/scene_world.h"

namespace HOG {
namespace {

struct Failed : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::atomic<std::thread::id> gFailedOn{};

void throwingHandler(const std::string&, const std::string& description, const char*, int) {
    gFailedOn.store(std::this_thread::get_id());
    throw Failed(description);
}

class ItemSpritesThreadsTest : public ::testing::Test {
protected:
    ItemSpritesThreadsTest() {
        world.addImage("key_png", 8, 8);
        world.addImage("coin_png", 4, 4);
        world.files().addFile("items_lua", "key = { Image0 = 'key_png' }\ncoin = { Image0 = 'coin_png' }\n");
        for (const char* name : {"key", "coin", "key", "coin"}) {
            auto item = std::make_unique<InventoryItem>();
            InventoryItem::setText(item->name, name);
            InventoryItem::setText(item->spriteFile, "items_lua");
            InventoryItem::setText(item->spriteTable, name);
            list.push_back(item.get());
            items.push_back(std::move(item));
        }
    }

    ViewStreamer::Links links() {
        ViewStreamer::Links l;
        l.items = [this] { return &list; };
        return l;
    }

    QXTest::SceneWorld world;
    QX::SpriteManager<QX::FastSprite> fastSprites;
    std::vector<std::unique_ptr<InventoryItem>> items;
    std::vector<InventoryItem*> list;
};

TEST_F(ItemSpritesThreadsTest, SpritesAreMadeAndGivenBackOnTheStreamerWhileTheMainThreadDraws) {
    ViewStreamer streamer(links());
    streamer.start();
    streamer.resume();
    // At least 600 ms of frames, and on a loaded machine on until the streamer has made a sprite to draw.
    const auto start = std::chrono::steady_clock::now();
    const auto end = start + std::chrono::milliseconds(600);
    const auto giveUp = start + std::chrono::seconds(20);
    uint32_t frames = 0;
    uint32_t drawn = 0;
    for (auto now = start; now < end || (drawn == 0 && now < giveUp); now = std::chrono::steady_clock::now()) {
        ++frames;
        // The main thread's frame: the inventory changes, the panels draw, the scene ends.
        InventoryItem& changed = *list[frames % list.size()];
        changed.setHeld(!changed.isHeld());
        for (InventoryItem* item : list) {
            if (QX::FastSprite* sprite = item->currentSprite()) {
                sprite->position = {10.0f, 20.0f};
                sprite->draw();
                ++drawn;
            }
        }
        fastSprites.releaseDeferredSprites();
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    for (InventoryItem* item : list) item->setHeld(false);
    const uint32_t passes = streamer.passCount();
    while (streamer.passCount() < passes + 2) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    streamer.stop();
    fastSprites.releaseDeferredSprites();
    EXPECT_GT(drawn, 0u);
    for (InventoryItem* item : list) {
        EXPECT_FALSE(item->isSpriteLoaded());
        EXPECT_EQ(item->currentSprite(), nullptr);
    }
    // Every sprite made was given back and deleted on the main thread.
    EXPECT_EQ(fastSprites.count(), 0u);
    EXPECT_EQ(fastSprites.deferredCount(), 0u);
}

TEST_F(ItemSpritesThreadsTest, ABadSpriteTableFailsItsAssertionOnTheStreamerThread) {
    InventoryItem::setText(list[0]->spriteTable, "no_such_table");
    list[0]->setHeld(true);
    const QX::AssertHandler previous = QX::setAssertHandler(&throwingHandler);
    ViewStreamer streamer(links());
    std::string failure;
    std::thread::id streamerThread;
    std::thread pass([&] {
        streamerThread = std::this_thread::get_id();
        try {
            streamer.runPass();
        } catch (const Failed& e) {
            failure = e.what();
        }
    });
    pass.join();
    QX::setAssertHandler(previous);
    EXPECT_EQ(gFailedOn.load(), streamerThread);
    EXPECT_NE(failure.find("no_such_table"), std::string::npos) << failure;
    EXPECT_FALSE(list[0]->isSpriteLoaded());
    EXPECT_EQ(list[0]->currentSprite(), nullptr);
    // The pass's locks were let go: the main thread takes the streamer's lock at once.
    streamer.lock();
    streamer.unlock();
    EXPECT_EQ(fastSprites.count(), 0u);
}

}  // namespace
}  // namespace HOG
