// The program's random generator: fixed range, same sequence for the same seed.
#include <vector>

#include <gtest/gtest.h>

#include "base/random.h"

TEST(RandomTest, SeedGivesTheSameSequenceInRange) {
    QX::srand(1234);
    std::vector<int> first;
    for (int i = 0; i < 1000; ++i) first.push_back(QX::rand());
    QX::srand(1234);
    int low = QX::kRandMax, high = 0;
    for (int i = 0; i < 1000; ++i) {
        const int v = QX::rand();
        EXPECT_EQ(v, first[i]);
        low = std::min(low, v);
        high = std::max(high, v);
    }
    EXPECT_GE(low, 0);
    EXPECT_LE(high, QX::kRandMax);
    EXPECT_GT(high - low, 30000);  // spread over the range
    QX::srand(1);
    EXPECT_EQ(QX::rand(), 41);     // the classic generator's first draw for seed 1
}
