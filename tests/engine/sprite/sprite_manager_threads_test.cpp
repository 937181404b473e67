// Two threads creating and releasing sprites at once, as the main thread and the view streamer do:
// every creation ends up registered and every release leaves the registry consistent.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "sprite/sprite_manager.h"
#include "support/memory_file_reader.h"
#include "support/sprite_fixtures.h"

namespace {

using QX::FastSprite;
using QX::Sprite;
using QX::SpriteManager;

TEST(SpriteManagerThreads, TwoThreadsCreateAndReleaseAtOnce) {
    QXTest::MemoryFileSystem files;
    // Tables without images: the load runs a whole Lua state per sprite and needs no texture manager.
    files.addFile("t_lua", "t = { Size = {16, 8}, Mesh = { sizeX = 2, sizeY = 2 } }  f = { Size = {4, 4} }");
    SpriteManager<Sprite> sprites;
    SpriteManager<FastSprite> fastSprites;
    QXTest::SizedTexture texture(16, 16);
    constexpr int kEach = 60;

    std::atomic<bool> go{false};
    std::vector<Sprite*> kept[2];
    auto work = [&](int id) {
        while (!go.load()) std::this_thread::yield();
        for (int i = 0; i < kEach; ++i) {
            Sprite* a = sprites.createSprite("t_lua", "t", "default");
            Sprite* b = (i & 1) ? sprites.createSprite(&texture) : sprites.loadSprite("t_lua", "t", "default");
            FastSprite* f = fastSprites.createSprite("t_lua", "f", "default");
            Sprite* c = sprites.createSprite(*a);
            sprites.releaseSprite(a);
            fastSprites.releaseSprite(f);
            kept[id].push_back(b);
            kept[id].push_back(c);
        }
    };
    std::thread first(work, 0);
    std::thread second(work, 1);
    go = true;
    first.join();
    second.join();

    EXPECT_EQ(sprites.count(), size_t(4 * kEach));
    EXPECT_EQ(fastSprites.count(), 0u);
    for (const auto& list : kept) {
        for (Sprite* s : list) EXPECT_TRUE(sprites.contains(s));
    }
    EXPECT_EQ(texture.references(), 2 * kEach);  // half of each thread's b sprites, two references each
    sprites.clear();
    EXPECT_EQ(texture.references(), 0);
}

}  // namespace
