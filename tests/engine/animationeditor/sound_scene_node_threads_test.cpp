// Sound nodes loading the same sound from two threads at once (the view streamer loads scenes while the
// main thread plays): every node gets the sound's id, none is left silent by losing the race.
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "animationeditor/sound_scene_node.h"
#include "support/sound_world.h"

namespace {

TEST(SoundSceneNodeThreads, TwoThreadsLoadingOneSoundBothGetItsId) {
    QXTest::SoundWorld world;
    world.addFile("shared_ogg", QXTest::oggTone(2000));
    constexpr int kNodes = 100;
    std::vector<std::unique_ptr<AE::SoundSceneNode>> nodes[2];
    const auto load = [&](int side) {
        for (int i = 0; i < kNodes; ++i) {
            auto node = std::make_unique<AE::SoundSceneNode>();
            node->setFileName("shared_ogg");
            node->loadSound();
            nodes[side].push_back(std::move(node));
        }
    };
    std::thread other(load, 1);
    load(0);
    other.join();
    const int32_t id = nodes[0].front()->getSoundId();
    EXPECT_GT(id, 0);
    for (const auto& side : nodes) {
        for (const auto& node : side) EXPECT_EQ(node->getSoundId(), id);
    }
}

}  // namespace
