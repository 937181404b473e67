// Two threads take and release the same textures while the main thread ends frames: references are
// counted under the registry lock, so no texture is destroyed while a holder has it.
#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "writers/png_writer.h"
#include "support/image_fixtures.h"
#include "support/test_support.h"
#include "support/texture_fixture.h"

namespace {

TEST(TextureManagerThreads, TakeAndReleaseOnTwoThreadsWhileFramesEnd) {
    QXTest::TextureWorld world;
    const int kNames = 4;
    for (int i = 0; i < kNames; ++i) {
        const auto rgba = QXTest::solidRGBA(8, 8, 0x01020300u + uint32_t(i));
        world.files.addFile("t" + std::to_string(i) + "_png", QX::encodePng(QX::PngPicture::fromRGBA(rgba.data(), 8, 8)));
    }
    std::atomic<bool> stop{false};
    std::atomic<int> bad{0};
    auto worker = [&](int seed) {
        QX::EngineAllocators::instance().stack();  // this thread's scratch space
        for (int round = 0; round < 300; ++round) {
            const std::string name = "t" + std::to_string((round + seed) % kNames) + "_png";
            QX::Texture* texture = world.manager->takeTexture(name, "default");
            texture->addReference();
            // While held, the texture stays registered under its name with its size.
            if (texture->getWidth() != 8 || world.manager->findTexture(name, "default") != texture) ++bad;
            texture->releaseReference();
            world.manager->releaseTexture(texture);
        }
    };
    std::thread a(worker, 0), b(worker, 1);
    std::thread frames([&] {
        while (!stop) world.manager->processPending();
    });
    a.join();
    b.join();
    stop = true;
    frames.join();
    world.manager->processPending();
    EXPECT_EQ(bad.load(), 0);
    for (int i = 0; i < kNames; ++i) EXPECT_EQ(world.manager->findTexture("t" + std::to_string(i) + "_png", "default"), nullptr);
    EXPECT_EQ(world.manager->destroyCount(), 0u);
}

}  // namespace
