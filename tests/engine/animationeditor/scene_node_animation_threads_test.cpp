// Node tracks made, played and destroyed on two threads at once (the view streamer loads scenes while
// the main thread plays and frees others): their arenas share one source of blocks.
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "animationeditor/scene_node.h"

namespace {

std::unique_ptr<AE::ISceneNode> keyedNode(float from, float to) {
    auto node = std::make_unique<AE::ISceneNode>();
    node->setKeyValues(0, from, 0, 0, 0, 1, 1, QX::kWhite, AE::Matrix3(), {0, 0});
    node->setKeyValues(24, to, 0, 0, 0, 1, 1, QX::kWhite, AE::Matrix3(), {0, 0});
    return node;
}

TEST(NodeTrackThreads, TracksOfTwoThreadsKeepTheirOwnKeys) {
    constexpr int kNodes = 200;
    std::vector<std::unique_ptr<AE::ISceneNode>> made[2];
    const auto work = [&](int side) {
        std::vector<std::unique_ptr<AE::ISceneNode>> passing;
        for (int i = 0; i < kNodes; ++i) {
            const float from = static_cast<float>(side * 1000 + i);
            auto node = keyedNode(from, from + 24);
            node->play();
            node->update(0.5f);
            // Some are copied and dropped at once, so blocks go back while the other side takes some.
            if (i % 3 == 0) passing.emplace_back(node->clone(nullptr));
            if (i % 5 == 0) passing.clear();
            made[side].push_back(std::move(node));
        }
    };
    std::thread other(work, 1);
    work(0);
    other.join();
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < kNodes; ++i) {
            EXPECT_FLOAT_EQ(made[side][static_cast<size_t>(i)]->getPosition().x,
                            static_cast<float>(side * 1000 + i) + 12)
                << side << " " << i;
        }
    }
    // Nodes made on the other thread are freed on this one.
    made[1].clear();
    auto late = keyedNode(5, 29);
    late->play();
    late->update(1.0f);
    EXPECT_FLOAT_EQ(late->getPosition().x, 29);
}

}  // namespace
