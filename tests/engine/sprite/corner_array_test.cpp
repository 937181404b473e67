// The per-corner array: values kept across growth past the inline corners and back, copies of either
// kind, and filling.
#include "sprite/corner_array.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/vector2.h"

namespace {

using Corners = QX::CornerArray<int, 4>;
using QX::Vector2f;
using Grid = QX::CornerArray<Vector2f, 4>;

bool insideOf(const void* p, const void* object, size_t size) {
    const auto* at = static_cast<const char*>(p);
    const auto* begin = static_cast<const char*>(object);
    return at >= begin && at < begin + size;
}

Vector2f nth(size_t i) { return Vector2f(float(i) + 0.5f, -float(i)); }

Grid filled(size_t count) {
    Grid g;
    g.resize(count);
    for (size_t i = 0; i < count; ++i) g[i] = nth(i);
    return g;
}

std::vector<int> values(const Corners& c) { return std::vector<int>(c.begin(), c.end()); }

TEST(CornerArray, ResizeKeepsValuesAcrossTheInlineLimit) {
    struct Case {
        size_t from, to;
    };
    const Case cases[] = {{0, 4}, {4, 2}, {2, 9}, {9, 16}, {16, 3}, {4, 4}, {9, 0}, {0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        Corners a;
        a.resize(c.from);
        for (size_t i = 0; i < c.from; ++i) a[i] = int(i) + 1;
        a.resize(c.to);
        ASSERT_EQ(a.size(), c.to);
        EXPECT_EQ(a.empty(), c.to == 0);
        for (size_t i = 0; i < c.to; ++i) EXPECT_EQ(a[i], i < c.from ? int(i) + 1 : 0) << i;
    }
}

TEST(CornerArray, CopiesAndAssignIndependently) {
    for (size_t count : {size_t(3), size_t(7)}) {
        SCOPED_TRACE(count);
        Corners a;
        a.assign(count, 5);
        EXPECT_EQ(values(a), std::vector<int>(count, 5));
        Corners b(a);
        b[0] = 1;
        EXPECT_EQ(a[0], 5);
        Corners c;
        c.assign(10, 2);
        c = a;
        EXPECT_EQ(values(c), values(a));
        const Corners& same = c;
        c = same;  // assigning itself keeps the values
        EXPECT_EQ(values(c), values(a));
        c[count - 1] = 9;
        EXPECT_EQ(a[count - 1], 5);
    }
}

TEST(CornerArray, SizeOnSixtyFourBit) {
    if constexpr (sizeof(void*) == 8) {
        EXPECT_EQ(sizeof(Grid), 40u);
    } else {
        GTEST_SKIP() << "sizes are pinned for 64-bit only";
    }
}

// A chain of resizes over the inline limit and back: the values that fit are kept, new ones are zero,
// and the values lie inside the array exactly while they fit there.
TEST(CornerArray, ResizeChainsAcrossTheLimitKeepValuesAndPlace) {
    const std::vector<std::vector<size_t>> chains = {{0, 4, 5, 4, 0}, {5, 3, 9, 2}, {1, 16, 8, 4, 5},
                                                     {4, 0, 4},       {6, 6, 7, 1}, {0, 0, 5, 5}};
    for (const std::vector<size_t>& chain : chains) {
        Grid g;
        std::vector<Vector2f> expected;
        int step = 0;
        for (const size_t count : chain) {
            SCOPED_TRACE(testing::Message() << "step " << step++ << " to " << count);
            g.resize(count);
            expected.resize(count);
            ASSERT_EQ(g.size(), count);
            EXPECT_EQ(std::vector<Vector2f>(g.begin(), g.end()), expected);
            EXPECT_EQ(insideOf(g.data(), &g, sizeof(g)), count <= 4);
            for (size_t i = 0; i < count; ++i) {
                g[i] = nth(i + 10 * size_t(step));
                expected[i] = g[i];
            }
        }
    }
}

// Copies between every pair of sizes around the limit, by construction and by assignment over a
// list of the other size; the copy is apart from its source and a self-assignment changes nothing.
TEST(CornerArray, CopiesBothWaysAcrossTheLimit) {
    const size_t sizes[] = {0, 1, 4, 5, 11};
    for (const size_t from : sizes) {
        const Grid source = filled(from);
        const std::vector<Vector2f> values(source.begin(), source.end());
        Grid constructed(source);
        EXPECT_EQ(std::vector<Vector2f>(constructed.begin(), constructed.end()), values) << from;
        for (const size_t to : sizes) {
            SCOPED_TRACE(testing::Message() << from << " over " << to);
            Grid target = filled(to);
            for (auto& v : target) v = Vector2f(-7, -7);
            target = source;
            ASSERT_EQ(target.size(), from);
            EXPECT_EQ(std::vector<Vector2f>(target.begin(), target.end()), values);
            EXPECT_EQ(insideOf(target.data(), &target, sizeof(target)), from <= 4);
            if (from > 0) {
                EXPECT_NE(target.data(), source.data());
                target[from - 1] = Vector2f(99, 99);
                EXPECT_EQ(source[from - 1], nth(from - 1));
            }
            // Growing a copy past its size shows zeros, never the values it held before.
            target.resize(from + 1);
            EXPECT_EQ(target[from], Vector2f());
        }
        Grid self = filled(from);
        const Grid& same = self;
        self = same;
        EXPECT_EQ(std::vector<Vector2f>(self.begin(), self.end()), values) << from;
    }
}

}  // namespace
