// Colour arithmetic, vectors, rectangles and the geometric helpers.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "base/color.h"
#include "base/geometry.h"
#include "base/rect.h"

using QX::Color;
using QX::Vector2f;

TEST(ColorTest, FromFloatsTruncatesAndKeepsLowByte) {
    struct Case {
        double in;
        uint8_t out;
    };
    const Case cases[] = {{1.0, 255}, {0.5, 127}, {1.5, 126}, {-0.5, 129}, {0.0, 0}, {2.0, 254},
                          {std::numeric_limits<double>::quiet_NaN(), 0},
                          {std::numeric_limits<double>::infinity(), 0},
                          {1e300, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(Color::channelFromFloat(c.in), c.out) << "input " << c.in;
    }
    EXPECT_EQ(Color(1.0f, 1.0f, 1.0f, 1.0f).value, 0xFFFFFFFFu);
    EXPECT_EQ(Color(0.5f, 0.5f, 0.5f, 0.5f).value, 0x7F7F7F7Fu);
    const Color c(1.0f, 0.0f, 0.5f, 1.5f);
    EXPECT_EQ(c.r(), 255);
    EXPECT_EQ(c.g(), 0);
    EXPECT_EQ(c.b(), 127);
    EXPECT_EQ(c.a(), 126);
    EXPECT_EQ(Color::fromScalar(1.0f).value, 0xFFFFFFFFu);
}

TEST(ColorTest, ChannelsAreInMemoryOrderBlueGreenRedAlpha) {
    // Alpha takes the highest byte of the value and blue the lowest. The byte checks below
    // therefore hold on a little-endian machine, where the lowest byte comes first in memory.
    const Color c = Color::fromBytes(0x11, 0x22, 0x33, 0x44);
    EXPECT_EQ(c.value, 0x44112233u);
    const auto* bytes = reinterpret_cast<const uint8_t*>(&c.value);
    EXPECT_EQ(bytes[0], 0x33);  // blue
    EXPECT_EQ(bytes[3], 0x44);  // alpha
}

// No carry or borrow may pass into a neighbouring channel: alpha 255 + 1 becomes 0, blue 0 - 1
// becomes 255 with green still 20, and red 10 + 250 = 260 becomes 4.
TEST(ColorTest, AddAndSubtractWrapPerChannel) {
    const Color a = Color::fromBytes(10, 20, 0, 255);
    const Color one = Color::fromBytes(0, 0, 1, 1);
    EXPECT_EQ(a + one, Color::fromBytes(10, 20, 1, 0));
    EXPECT_EQ(a - one, Color::fromBytes(10, 20, 255, 254));
    Color b = a;
    b += Color::fromBytes(250, 0, 0, 0);
    EXPECT_EQ(b, Color::fromBytes(4, 20, 0, 255));
}

TEST(ColorTest, ModulationDividesBy255RoundingDown) {
    struct Case {
        uint32_t a, b, out;
    };
    // For example, 128 * 128 = 16384, and 16384 / 255 = 64.25 gives 64. Dividing by 255 and not by
    // 256 is what makes white neutral, as the last check requires.
    const Case cases[] = {{255, 255, 255}, {128, 128, 64}, {100, 128, 50}, {255, 128, 128}, {0, 200, 0}, {1, 254, 0}};
    for (const Case& c : cases) {
        const Color x = Color::fromBytes(c.a, c.a, c.a, c.a);
        const Color y = Color::fromBytes(c.b, c.b, c.b, c.b);
        EXPECT_EQ((x * y).r(), c.out) << c.a << " * " << c.b;
        EXPECT_EQ((x * y).a(), c.out);
    }
    const Color any = Color::fromBytes(12, 34, 56, 78);
    EXPECT_EQ(any * QX::kWhite, any);
}

// The quotient is not scaled back to 0..255: 200 / 3 gives 66, and 255 / 255 gives 1, not full
// alpha.
TEST(ColorTest, DivisionIsIntegerAndAZeroChannelGivesZero) {
    const Color x = Color::fromBytes(200, 9, 50, 255);
    const Color y = Color::fromBytes(3, 2, 0, 255);
    EXPECT_EQ(x / y, Color::fromBytes(66, 4, 0, 1));
}

TEST(VectorTest, DistanceAndNormalize) {
    EXPECT_FLOAT_EQ(QX::distance({0, 0}, {3, 4}), 5.0f);
    Vector2f v(3, 4);
    v.normalize();
    EXPECT_FLOAT_EQ(v.x, 0.6f);
    EXPECT_FLOAT_EQ(v.y, 0.8f);
    // A vector of length zero has no direction and must stay zero instead of turning into NaN.
    Vector2f zero;
    zero.normalize();
    EXPECT_EQ(zero, Vector2f(0, 0));
    EXPECT_EQ(QX::Vector2i(), QX::Vector2i(0, 0));
}

TEST(RectTest, BordersCountAsInside) {
    // The four numbers are two corners, not a corner and a size: the width is 30 - 10 = 20.
    const QX::Rect r(10, 20, 30, 40);
    const struct {
        Vector2f p;
        bool inside;
    } cases[] = {{{10, 20}, true}, {{30, 40}, true}, {{20, 30}, true}, {{9.99f, 30}, false},
                 {{20, 40.01f}, false}, {{30, 20}, true}};
    for (const auto& c : cases) EXPECT_EQ(QX::contains(c.p, r), c.inside) << c.p.x << "," << c.p.y;
    EXPECT_FLOAT_EQ(r.width(), 20);
    EXPECT_FLOAT_EQ(r.height(), 20);
}

// With y pointing down, turning (1, 0) by 90 degrees to (0, 1) is clockwise. The point is changed
// in place and the same object is returned, as the address check shows.
TEST(GeometryTest, RotatePointTurnsClockwiseOnScreen) {
    Vector2f p(1, 0);
    QX::rotatePoint(p, 90.0f, {0, 0});
    EXPECT_NEAR(p.x, 0.0f, 1e-6);
    EXPECT_NEAR(p.y, 1.0f, 1e-6);
    Vector2f q(12, 10);
    const Vector2f& r = QX::rotatePoint(q, 180.0f, {10, 10});
    EXPECT_EQ(&r, &q);
    EXPECT_NEAR(q.x, 8.0f, 1e-5);
    EXPECT_NEAR(q.y, 10.0f, 1e-5);
}

TEST(GeometryTest, ParallelogramContainsItsBordersAndNotOutside) {
    // A rotated square: O, A and B are the reference corner and the ends of its edges.
    Vector2f corners[3] = {{0, 0}, {-10, 10}, {10, 10}};
    EXPECT_TRUE(QX::isPointInParallelogram(corners, {0, 10}));   // centre
    EXPECT_TRUE(QX::isPointInParallelogram(corners, {10, 10}));  // corner B
    EXPECT_TRUE(QX::isPointInParallelogram(corners, {0, 0}));
    EXPECT_FALSE(QX::isPointInParallelogram(corners, {0, -0.5f}));
    EXPECT_FALSE(QX::isPointInParallelogram(corners, {10, 0}));
    // The x result runs along the edge to the third corner and y along the edge to the second: (5,
    // 5) is half of (10, 10) and has no share of (-10, 10).
    const Vector2f uv = QX::projectOnParallelogram(corners, {5, 5});
    EXPECT_NEAR(uv.x, 0.5f, 1e-6);
    EXPECT_NEAR(uv.y, 0.0f, 1e-6);
    // An edge of length zero spans no area, so even the shared corner counts as outside.
    Vector2f flat[3] = {{0, 0}, {0, 0}, {10, 0}};
    EXPECT_FALSE(QX::isPointInParallelogram(flat, {0, 0}));
}
