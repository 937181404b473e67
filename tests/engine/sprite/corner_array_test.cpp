// The per-corner array: values kept across growth past the inline corners and back, copies of either
// kind, and filling.
#include "sprite/corner_array.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Corners = QX::CornerArray<int, 4>;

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

}  // namespace
