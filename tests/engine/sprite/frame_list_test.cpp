// A sprite's source rectangles: the list operations its callers use, the first rectangle at one address
// through all of them, and an index past the end refused.
#include "sprite/frame_list.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "support/test_support.h"

namespace {

using QX::FrameList;
using QX::Rect;

// Runs FrameList next to std::vector and compares the two after each change. The rectangles come
// from a numbered pattern, so a value that is lost, swapped or left over shows up as the wrong
// number. Most tests take the address of the first rectangle before a change and compare it
// afterwards, which also holds for lists that have become empty. The copy tests then write to one
// list and look at the other to prove that they share no storage.
Rect nth(int i) { return Rect(float(i), float(2 * i), float(i + 10), float(2 * i + 10)); }

// Reads through size() and the index operator, so toVector() can be checked against it as a
// separate path.
std::vector<Rect> values(const FrameList& list) {
    std::vector<Rect> out;
    for (size_t i = 0; i < list.size(); ++i) out.push_back(list[i]);
    return out;
}

TEST(FrameList, OperationsKeepValuesInOrderAndTheFirstInPlace) {
    // The source for the "copy of more" case, whose lambda captures it by reference.
    FrameList three;
    for (int i = 0; i < 3; ++i) three.push_back(nth(i));
    struct Case {
        const char* name;
        std::function<void(FrameList&)> change;
        std::vector<Rect> expected;
    };
    const std::vector<Case> cases = {
        {"push_back", [](FrameList& l) { l.push_back(nth(7)); }, {nth(0), nth(7)}},
        {"emplace_back", [](FrameList& l) { l.emplace_back(); }, {nth(0), Rect()}},
        {"assign", [](FrameList& l) { l.assign(3, nth(4)); }, {nth(4), nth(4), nth(4)}},
        {"assign none", [](FrameList& l) { l.assign(0, nth(4)); }, {}},
        {"copy of more", [&](FrameList& l) { l = three; }, {nth(0), nth(1), nth(2)}},
        {"copy of none", [](FrameList& l) { l = FrameList(); }, {}},
        {"from a vector",
         [](FrameList& l) {
             l = std::vector<Rect>{nth(5), nth(6)};
         },
         {nth(5), nth(6)}},
        {"resize up", [](FrameList& l) { l.resize(3); }, {nth(0), Rect(), Rect()}},
        {"resize down", [](FrameList& l) { l.resize(0); }, {}},
        {"pop_back", [](FrameList& l) { l.pop_back(); }, {}},
        {"clear", [](FrameList& l) { l.clear(); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a list holding just nth(0), so the expected values can be read on
        // their own.
        FrameList list;
        list.push_back(nth(0));
        const Rect* first = &list[0];
        c.change(list);
        EXPECT_EQ(values(list), c.expected);
        EXPECT_EQ(list.size(), c.expected.size());
        EXPECT_EQ(list.empty(), c.expected.empty());
        // Compared for emptied lists as well: the first rectangle must keep its place even when
        // size() is 0.
        EXPECT_EQ(&list[0], first);
        EXPECT_EQ(&list.front(), first);
        if (!c.expected.empty()) {
            EXPECT_EQ(list.back(), c.expected.back());
        }
        EXPECT_EQ(list.toVector(), c.expected);
    }
}

TEST(FrameList, CopiesAreApartAndAnIndexPastTheEndIsRefused) {
    FrameList a;
    for (int i = 0; i < 4; ++i) a.push_back(nth(i));
    FrameList b(a);
    // One write past the first rectangle and one to the first itself, as the copy has to be
    // separate in both places.
    b[3] = nth(9);
    b[0] = nth(8);
    EXPECT_EQ(a[3], nth(3));
    EXPECT_EQ(a[0], nth(0));
    EXPECT_EQ(b.at(3), nth(9));
    // Four entries make 3 the last valid index, so 4 is the nearest one refused.
    EXPECT_THROW(b.at(4), QXTest::AssertionFailure);
    FrameList none;
    EXPECT_THROW(none.at(0), QXTest::AssertionFailure);
}

TEST(FrameList, SizeOnSixtyFourBit) {
    if constexpr (sizeof(void*) == 8) {
        EXPECT_EQ(sizeof(FrameList), 32u);
    } else {
        GTEST_SKIP() << "sizes are pinned for 64-bit only";
    }
}

// The base sets the numbers apart: lists made with bases 0 and 20 share no value at the sizes used
// here.
FrameList listOf(size_t count, int base) {
    FrameList list;
    for (size_t i = 0; i < count; ++i) list.push_back(nth(base + int(i)));
    return list;
}

// Copies between lists of every size around the first rectangle, both ways and over lists that grew
// and shrank: the values are the source's, the copy is apart from it and its first rectangle stays put.
TEST(FrameList, CopiesBetweenAnySizesKeepTheFirstInPlace) {
    // None, only the first rectangle, one beyond it, and several.
    const size_t sizes[] = {0, 1, 2, 5};
    for (const size_t from : sizes) {
        const FrameList source = listOf(from, 0);
        for (const size_t to : sizes) {
            SCOPED_TRACE(testing::Message() << from << " over " << to);
            FrameList target = listOf(to, 20);
            const Rect* first = &target.front();
            target = source;
            EXPECT_EQ(values(target), values(source));
            EXPECT_EQ(target.size(), from);
            EXPECT_EQ(&target.front(), first);
            if (from > 0) {
                // Writing to the copy's last rectangle must leave the source's as it was.
                target.back() = nth(99);
                EXPECT_EQ(source.back(), nth(int(from) - 1));
            }
            // Growing after the copy shows empty rectangles, not the ones the target held before.
            target.resize(from + 2);
            // With from = 0 this is the first rectangle, which has to be blanked too: a target of
            // 5 held nth(20) there before the copy.
            EXPECT_EQ(target[from], Rect());
            EXPECT_EQ(target[from + 1], Rect());
            EXPECT_EQ(&target.front(), first);
            target = FrameList();
            EXPECT_TRUE(target.empty());
        }
        FrameList copy(source);
        EXPECT_EQ(values(copy), values(source)) << from;
        FrameList self = listOf(from, 3);
        const FrameList& same = self;
        // Assigning a list to itself must not clear it before its values are read.
        self = same;
        EXPECT_EQ(values(self), values(listOf(from, 3))) << from;
    }
}

// Growing, shrinking back to one or none and growing again keeps the values that remain.
TEST(FrameList, GrowsAndShrinksAroundTheFirstRectangle) {
    // The chains drop to one or to none and grow again; 6 to 6 is a resize that must change
    // nothing.
    const std::vector<std::vector<size_t>> chains = {{1, 3, 1, 4}, {5, 0, 2}, {2, 1, 0, 1}, {0, 6, 6, 3}};
    for (const std::vector<size_t>& chain : chains) {
        FrameList list;
        list.push_back(nth(0));
        const Rect* first = &list[0];
        std::vector<Rect> expected{nth(0)};
        int step = 0;
        for (const size_t count : chain) {
            SCOPED_TRACE(testing::Message() << "step " << step++ << " to " << count);
            list.resize(count);
            // The vector gets the same resize and serves as the model: entries it adds are empty
            // rectangles, so old values reappearing in the list would differ.
            expected.resize(count);
            EXPECT_EQ(values(list), expected);
            for (size_t i = 0; i < count; ++i) {
                // The trace above has already raised step, so the first pass writes from nth(10)
                // and the second from nth(20). Values left from an earlier pass are therefore
                // recognisable.
                list[i] = nth(int(i) + 10 * step);
                expected[i] = list[i];
            }
            EXPECT_EQ(list.toVector(), expected);
            EXPECT_EQ(&list[0], first);
        }
    }
}

}  // namespace
