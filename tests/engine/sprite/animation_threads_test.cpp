// Animations share one pool for their parameters: two threads making, running and dropping
// animations at once (the loading thread and the main thread do) each get their own values.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "sprite/animation.h"

namespace {

// Animations of `parameters` floats over three frames, some large enough to take more than the first
// block of their store; each keeps and checks its own keys.
void makeRunAndDrop(int seed, int rounds, bool& ok) {
    ok = true;
    for (int round = 0; round < rounds; ++round) {
        std::vector<std::unique_ptr<QX::Animation>> animations;
        std::vector<std::vector<float>> values;
        for (int i = 0; i < 8; ++i) {
            const int parameters = 1 + (round + i) % 24;
            auto a = std::make_unique<QX::Animation>();
            std::vector<float> targets(size_t(parameters), -1.0f);
            values.push_back(std::move(targets));
            for (int p = 0; p < parameters; ++p)
                a->bindParameter("value" + std::to_string(p), &values.back()[size_t(p)]);
            for (int f = 0; f < 3; ++f) a->addFrame(1.0f);
            for (int p = 0; p < parameters; ++p) {
                for (unsigned f = 0; f < 3; ++f)
                    a->getParameterKey<float>("value" + std::to_string(p), f) = float(seed * 1000 + p * 10 + int(f));
            }
            animations.push_back(std::move(a));
        }
        for (size_t i = 0; i < animations.size(); ++i) {
            animations[i]->update(1.0f);  // the start of frame 1: its key exactly
            for (size_t p = 0; p < values[i].size(); ++p) {
                if (values[i][p] != float(seed * 1000 + int(p) * 10 + 1)) ok = false;
            }
        }
    }
}

TEST(AnimationThreads, TwoThreadsMakeRunAndDropAnimationsApart) {
    bool first = false, second = false;
    std::thread other([&] { makeRunAndDrop(2, 40, second); });
    makeRunAndDrop(1, 40, first);
    other.join();
    EXPECT_TRUE(first);
    EXPECT_TRUE(second);
}

}  // namespace
