// Timed value curves: the evaluation table, colour lines, default lines, deep copies, the failed
// assertions of a bad line, reading hand-written curves and a write-read-write round trip.
#include "particles/timed_value_interval.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "support/particle_test_world.h"
#include "particles/line_memo.h"
#include "particles/particle_numbers.h"
#include "particles/value_range.h"
#include "support/test_support.h"
#include "files/xml_iarchive.h"
#include "files/xml_oarchive.h"

namespace {

using FloatCurve = QX::TimedValueInterval<float>;
using ColorCurve = QX::TimedValueInterval<QX::Color>;

// The curves take their points from the arena of a particle world, so each test needs one alive
// even where it never mentions it.
class CurveTest : public ::testing::Test {
protected:
    QXTest::ParticleWorld world;
};

// Builds a curve of one line, adding the points in the order given. They need not be sorted by
// time, and several tests depend on that.
FloatCurve line(std::initializer_list<std::pair<int, float>> points) {
    FloatCurve curve;
    for (auto [t, v] : points) curve.addPoint(0, t, v);
    return curve;
}

TEST_F(CurveTest, EvaluatesOneLineByItsTable) {
    // A single point gives its value at every time, before and after it.
    const FloatCurve single = line({{50, 7}});
    for (int t : {-10, 50, 1000}) EXPECT_EQ(single.getLineValue(0, t), 7.0f) << t;

    struct Case {
        int t;
        float expected;
    };
    // Outside the points the nearest end value holds: 10 at -5 and 20 at 250. Between them the
    // blend is linear, so 25 gives 0.75 * 10 + 0.25 * 20 = 12.5.
    const Case cases[] = {{-5, 10}, {0, 10}, {50, 15}, {100, 20}, {250, 20}, {25, 12.5f}};
    // The same line in both insertion orders, since the result must not depend on it.
    for (const FloatCurve& curve : {line({{0, 10}, {100, 20}}), line({{100, 20}, {0, 10}})}) {
        for (const Case& c : cases) EXPECT_FLOAT_EQ(curve.getValue(c.t), c.expected) << c.t;
    }

    // Ties: the lower point is the last of its time, the earliest point the first of its time.
    const FloatCurve ties = line({{100, 20}, {0, 10}, {0, 30}});
    // At 0 the lower point is the later of the two tied ones, 30. At -1 no point lies at or before
    // the time, so the first of the earliest is used, 10. At 50 the blend runs from 30 to 20 and
    // gives 25.
    EXPECT_EQ(ties.getLineValue(0, 0), 30.0f);
    EXPECT_EQ(ties.getLineValue(0, -1), 10.0f);
    EXPECT_FLOAT_EQ(ties.getLineValue(0, 50), 25.0f);

    // A default curve counts one line but holds no points yet, and still evaluates to zero.
    FloatCurve empty;
    EXPECT_EQ(empty.getValue(3), 0.0f);
}

// Lines of two points, in either order and with tied times, give what the walk over every point gives:
// the last of the latest points at or before t, the first of the earliest after it, to the bit.
TEST_F(CurveTest, TwoPointLinesPickTheirPointsLikeTheWalk) {
    auto walk = [](const FloatCurve& curve, int t) {
        const auto& points = curve.mValues[0];
        const FloatCurve::timevalue* earliest = points[0];
        const FloatCurve::timevalue* lo = nullptr;
        const FloatCurve::timevalue* hi = nullptr;
        for (const auto* p : points) {
            // The strict comparison keeps the first of several points tied for the earliest time.
            if (p->time < earliest->time) earliest = p;
            // Here a tie replaces the point found before, so the last one at that time wins. The
            // line below uses a strict comparison, so there the first one wins.
            if (p->time <= t && (!lo || p->time >= lo->time)) lo = p;
            if (p->time > t && (!hi || p->time < hi->time)) hi = p;
        }
        // Before the first point there is no lower one and the earliest stands in. After the last
        // there is no upper one and the lower stands in. Both cases then leave through the
        // equal-time return, which also keeps the division below from being by zero.
        if (!lo) lo = earliest;
        if (!hi) hi = lo;
        if (hi->time == lo->time) return lo->value;
        // The differences are taken in 64 bits: between the smallest and the largest int32 time
        // lie 4294967295 units, which would overflow 32 bits. The factor is the weight of the
        // lower point: for 0.1 at 0 and 0.7 at 100, time 30 gives 0.7 and a value of about 0.28.
        const float f = float(int64_t(hi->time) - t) / float(int64_t(hi->time) - lo->time);
        return f * lo->value + (1.0f - f) * hi->value;
    };
    const FloatCurve lines[] = {
        line({{0, 0.1f}, {100, 0.7f}}), line({{100, 0.7f}, {0, 0.1f}}), line({{30, 3}, {30, 5}}),
        line({{-20, 1.5f}, {7, -2.25f}}), line({{7, -2.25f}, {-20, 1.5f}}),
        line({{std::numeric_limits<int32_t>::min(), 1}, {std::numeric_limits<int32_t>::max(), 2}}),
    };
    for (const FloatCurve& curve : lines) {
        for (int t : {-100000, -21, -20, -19, 0, 1, 6, 7, 8, 29, 30, 31, 33, 99, 100, 101, 100000}) {
            const float got = curve.getLineValue(0, t), want = walk(curve, t);
            // Compared bit by bit, because even a last-digit difference or a zero of the other
            // sign counts as a deviation.
            EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0) << t << ": " << got << " against " << want;
        }
    }
}

// A memo of a line gives the line's own values at every time, the whole percents it keeps and the
// times outside them; a curve without lines gives zero.
TEST_F(CurveTest, ALineMemoGivesTheLinesOwnValues) {
    const FloatCurve floats = line({{0, 0.3f}, {37, 1.9f}, {100, -0.7f}});
    ColorCurve colors;
    colors.addPoint(0, 100, QX::Color::fromBytes(1, 200, 30, 255));
    colors.addPoint(0, 0, QX::Color::fromBytes(250, 3, 90, 10));
    QX::LineMemo<float> floatMemo(floats);
    QX::LineMemo<QX::Color> colorMemo(colors);
    for (int pass = 0; pass < 2; ++pass) {  // the second pass reads what the first kept
        // Runs from -3 to 103, so both ends of the kept range 0 to 100 and the times just outside
        // it are covered.
        for (int t = -3; t <= 103; ++t) {
            const float got = floatMemo.at(t), want = floats.getLineValue(0, t);
            EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0) << t;
            EXPECT_EQ(colorMemo.at(t), colors.getLineValue(0, t)) << t;
        }
    }
    FloatCurve none;
    none.mLinesCount = 0;
    QX::LineMemo<float> noneMemo(none);
    EXPECT_EQ(noneMemo.at(50), 0.0f);
}

TEST_F(CurveTest, AveragesLinesUnlessSingle) {
    FloatCurve curve;
    curve.mLinesCount = 2;
    curve.addPoint(0, 0, 2);
    curve.addPoint(1, 0, 4);
    EXPECT_EQ(curve.getValue(10), 3.0f);
    EXPECT_EQ(curve.getUsedLinesCount(), 2);
    curve.mSingleLine = true;
    EXPECT_EQ(curve.getValue(10), 2.0f);
    EXPECT_EQ(curve.getUsedLinesCount(), 1);
    // A count of zero takes precedence over mSingleLine, which is still set here.
    curve.mLinesCount = 0;
    EXPECT_EQ(curve.getUsedLinesCount(), 0);
    EXPECT_EQ(curve.getValue(10), 0.0f);  // no lines to average: 0, not a division by zero
}

TEST_F(CurveTest, ColorLinesModulateAndAverageByChannel) {
    ColorCurve two;
    two.mLinesCount = 2;
    two.addPoint(0, 0, QX::Color::fromBytes(200, 200, 200, 200));
    two.addPoint(1, 0, QX::Color::fromBytes(100, 100, 100, 101));
    // Fractions are cut off, not rounded: the alpha average of 200 and 101 is 150.5 and becomes
    // 150.
    EXPECT_EQ(two.getValue(0), QX::Color::fromBytes(150, 150, 150, 150));

    ColorCurve ramp;
    ramp.addPoint(0, 0, QX::Color::fromBytes(0, 0, 0, 0));
    ramp.addPoint(0, 100, QX::Color::fromBytes(255, 255, 255, 255));
    // Halfway between 0 and 255 is 127.5, cut to 127. The ends must come out exactly, without
    // losing a step to the blend.
    EXPECT_EQ(ramp.getLineValue(0, 50), QX::Color::fromBytes(127, 127, 127, 127));
    EXPECT_EQ(ramp.getLineValue(0, 0), QX::Color::fromBytes(0, 0, 0, 0));
    EXPECT_EQ(ramp.getLineValue(0, 100), QX::Color::fromBytes(255, 255, 255, 255));
}

TEST_F(CurveTest, DefaultLinesSitAtTheMiddleOfTheRange) {
    // The constructor with a range lays one flat line, with points at 0 and 100 that both hold the
    // middle value.
    const FloatCurve hundred(0.0f, 100.0f);
    ASSERT_EQ(hundred.mValues.size(), 1u);
    ASSERT_EQ(hundred.mValues[0].size(), 2u);
    EXPECT_EQ(hundred.mValues[0][0]->time, 0);
    EXPECT_EQ(hundred.mValues[0][0]->value, 50.0f);
    EXPECT_EQ(hundred.mValues[0][1]->time, 100);
    EXPECT_EQ(hundred.mValues[0][1]->value, 50.0f);
    EXPECT_EQ(FloatCurve(0.0f, 5.0f).getValue(40), 2.5f);

    FloatCurve three(0.0f, 90.0f);
    three.mLinesCount = 3;
    // Rebuilds the lines for the new count. The first sits at the middle, 45, and each further one
    // lies a third of the range, 30, lower: 15 and then -15. The last falls below the minimum of
    // 0, so the values are not clamped to the range.
    three.initDefaultLines();
    ASSERT_EQ(three.mValues.size(), 3u);
    EXPECT_EQ(three.getLineValue(0, 0), 45.0f);
    EXPECT_EQ(three.getLineValue(1, 0), 15.0f);
    EXPECT_EQ(three.getLineValue(2, 0), -15.0f);

    // The middle is taken for each channel and cut to a whole byte: 255 / 2 gives 127 and 3 / 2
    // gives 1.
    const ColorCurve colors(QX::Color::fromBytes(0, 10, 0, 0), QX::Color::fromBytes(100, 20, 255, 3));
    EXPECT_EQ(colors.getValue(0), QX::Color::fromBytes(50, 15, 127, 1));

    // The default constructor, in contrast, lays no points, though it already counts one line.
    const FloatCurve plain;
    EXPECT_TRUE(plain.mValues.empty());
    EXPECT_EQ(plain.mLinesCount, 1);
    EXPECT_EQ(plain.mMaxValue, 100.0f);
}

TEST_F(CurveTest, AddPointGrowsLinesAndCopiesAreDeep) {
    FloatCurve curve;
    curve.addPoint(0, 5, 1.0f);
    // mValues starts out empty, and the line appears with its first point.
    ASSERT_EQ(curve.mValues.size(), 1u);
    curve.addPoint(0, 10, 3.0f);

    FloatCurve copy(curve);
    FloatCurve assigned;
    assigned = curve;
    // Clearing the source shows that neither copy shares its points. Time 7 lies between 5 and 10,
    // so the expected value is 0.6 * 1 + 0.4 * 3 = 1.8.
    curve.clear();
    EXPECT_TRUE(curve.mValues.empty());
    EXPECT_FLOAT_EQ(copy.getValue(7), 1.8f);
    EXPECT_FLOAT_EQ(assigned.getValue(7), 1.8f);
    EXPECT_NE(copy.mValues[0][0], assigned.mValues[0][0]);
}

TEST_F(CurveTest, ALineOutsideTheCurveIsAFailedAssertion) {
    FloatCurve curve;
    try {
        // The curve counts one line, so 0 is the only valid index.
        curve.addPoint(1, 0, 0.0f);
        // Reached only when nothing was thrown.
        FAIL();
    } catch (const QXTest::AssertionFailure& failure) {
        // The name, file and line carried by the failure are part of the expected result. addPoint
        // reports 149 and getLineValue 180, so changing the values passed to either assertion
        // breaks this test.
        EXPECT_EQ(failure.name, "QX");
        EXPECT_EQ(failure.description, "");
        EXPECT_EQ(failure.file, "src/timed_value_interval");
        EXPECT_EQ(failure.line, 149);
    }
    try {
        curve.getLineValue(1, 0);
        FAIL();
    } catch (const QXTest::AssertionFailure& failure) {
        EXPECT_EQ(failure.line, 180);
    }
    EXPECT_THROW(curve.getLineValue(-1, 0), QXTest::AssertionFailure);
}

TEST_F(CurveTest, AFullArenaLeavesThePointOut) {
    // While this second world lives, points come from its 4096 bytes and not from the arena of the
    // fixture, so the loop below ends quickly.
    QXTest::ParticleWorld small(4096);
    FloatCurve curve;
    // Counts the points that fitted and also serves as the time of the next one.
    int added = 0;
    while (curve.addPoint(0, added, 1.0f)) ++added;
    EXPECT_GT(added, 0);
    // A refused point must not leave an empty entry in the line.
    EXPECT_EQ(curve.mValues[0].size(), static_cast<size_t>(added));
    // One more refused call must not move the top either.
    const uint32_t top = small.arena().top();
    EXPECT_FALSE(curve.addPoint(0, 1, 2.0f));
    EXPECT_EQ(small.arena().top(), top);
}

// One serialize serves both directions, so reading and writing use the same names in the same
// order.
struct Holder {
    template <typename A>
    void serialize(A& ar) {
        ar& QX::make_nvp("mCurve", curve);
        ar& QX::make_nvp("mColors", colors);
        ar& QX::make_nvp("mRange", range);
    }
    FloatCurve curve;
    ColorCurve colors;
    // Four different non-zero values, so a bound missing from a document can be told from one that
    // was reset or swapped.
    QX::ValueRange<QX::Vector2f> range{QX::Vector2f(7, 8), QX::Vector2f(9, 10)};
};

void readHolder(const std::string& document, Holder& holder) {
    // The image is given as a pointer and a size. The string belongs to the caller and outlives
    // the archive.
    QX::XmlIArchive in(QX::XmlIArchive::DocumentImage{document.data(), document.size()});
    in& QX::make_nvp("Holder", holder);
}

std::string writeHolder(Holder& holder) {
    QX::XmlOArchive out;
    out& QX::make_nvp("Holder", holder);
    return out.toString();
}

TEST_F(CurveTest, ReadsHandWrittenCurves) {
    Holder holder;
    readHolder(
        "<root><Holder>"
        "<mCurve class_name=''><mValues sz='2'>"
        "<e0 sz='2'><e0 class_name=''><time v='0'/><value v='1.5'/></e0><e1><time v='100'/><value v='3.5'/></e1></e0>"
        "<e1 sz='1'><e0 class_name=''><time v='50'/><value v='-2'/></e0></e1></mValues>"
        "<mLinesCount v='2'/><mMinValue v='-1'/><mMaxValue v='4'/><mSingleLine v='true'/></mCurve>"
        "<mColors><mValues sz='1'><e0 sz='1'><e0><time v='3'/><value r='1' g='2' b='3' a='4'/></e0></e0></mValues>"
        "<mLinesCount v='1'/></mColors>"
        "<mRange><mMinVal x='1' y='2'/></mRange>"
        "</Holder></root>",
        holder);
    EXPECT_EQ(holder.curve.mLinesCount, 2);
    EXPECT_EQ(holder.curve.mMinValue, -1.0f);
    EXPECT_EQ(holder.curve.mMaxValue, 4.0f);
    EXPECT_TRUE(holder.curve.mSingleLine);
    EXPECT_EQ(holder.curve.getValue(50), 2.5f);
    EXPECT_EQ(holder.curve.getLineValue(1, 0), -2.0f);
    EXPECT_EQ(holder.colors.getValue(0), QX::Color::fromBytes(1, 2, 3, 4));
    EXPECT_EQ(holder.colors.mMaxValue, QX::Color());  // missing: 0
    // A range treats missing elements differently from the curve above: its absent bound is left
    // alone.
    EXPECT_EQ(holder.range.mMinVal, QX::Vector2f(1, 2));
    EXPECT_EQ(holder.range.mMaxVal, QX::Vector2f(9, 10));  // missing bound keeps its value
}

TEST_F(CurveTest, ALineCountThatDiffersFromTheLinesReadIsMended) {
    QXTest::LogCapture log;
    Holder holder;
    readHolder(
        "<root><Holder><mCurve><mValues sz='1'><e0 sz='1'><e0><time v='0'/><value v='6'/></e0></e0></mValues>"
        "<mLinesCount v='3'/></mCurve></Holder></root>",
        holder);
    // The count follows the lines really read. Dividing by the declared 3 would turn the value 6
    // into 2.
    EXPECT_EQ(holder.curve.mLinesCount, 1);
    EXPECT_EQ(holder.curve.getValue(0), 6.0f);  // not 6 / 3
    EXPECT_TRUE(log.contains("ERROR: Curve declares 3 lines but holds 1"));

    Holder missing;
    readHolder("<root><Holder/></root>", missing);
    EXPECT_TRUE(missing.curve.mValues.empty());
    // When the whole curve element is missing, the count drops to 0 from the default of 1,
    // matching the empty list of lines.
    EXPECT_EQ(missing.curve.mLinesCount, 0);
    EXPECT_EQ(missing.curve.getValue(10), 0.0f);

    // A point naming a class leaves no hole in its line.
    Holder named;
    readHolder(
        "<root><Holder><mCurve><mValues sz='1'><e0 sz='2'><e0 class_name='ParticleBoxEmitter'/>"
        "<e1><time v='0'/><value v='4'/></e1></e0></mValues><mLinesCount v='1'/></mCurve></Holder></root>",
        named);
    // The line declares two entries but keeps only the readable one, so evaluation never meets an
    // empty entry.
    ASSERT_EQ(named.curve.mValues[0].size(), 1u);
    EXPECT_EQ(named.curve.getValue(0), 4.0f);
}

TEST_F(CurveTest, WriteReadWriteIsUnchanged) {
    Holder source;
    source.curve = FloatCurve(-3.0f, 12.5f);
    source.curve.mLinesCount = 2;
    // The second line gets its points out of time order and with a negative time, to show that
    // both survive the round trip.
    source.curve.addPoint(1, 40, 0.25f);
    source.curve.addPoint(1, -20, 7.0f);
    source.curve.mSingleLine = true;
    source.colors = ColorCurve(QX::Color(0x10203040u), QX::Color(0xFFEEDDCCu));
    const std::string first = writeHolder(source);
    EXPECT_NE(first.find("<mLinesCount v=\"2\""), std::string::npos);
    EXPECT_NE(first.find("<time v=\"-20\""), std::string::npos);

    Holder back;
    readHolder(first, back);
    // Comparing the whole text covers every serialized field as well as the order of the points.
    EXPECT_EQ(writeHolder(back), first);
    EXPECT_EQ(back.curve.getLineValue(1, 10), source.curve.getLineValue(1, 10));
}

TEST(ParticleNumbers, CurveTimesAndChannelsAreDefinedForEveryInput) {
    struct Case {
        double in;
        int32_t expected;
    };
    // Fractions are cut towards zero, NaN becomes 0, and values outside the range stop at the
    // nearest int32 limit.
    const Case cases[] = {{2.9, 2},
                          {-2.9, -2},
                          {std::nan(""), 0},
                          {1e300, std::numeric_limits<int32_t>::max()},
                          {-1e300, std::numeric_limits<int32_t>::min()},
                          {std::numeric_limits<double>::infinity(), std::numeric_limits<int32_t>::max()}};
    for (const Case& c : cases) EXPECT_EQ(QX::toCurveTime(c.in), c.expected) << c.in;
    // Color bytes wrap around instead of stopping at a limit: 300.7 is cut to 300, and 300 - 256 =
    // 44, while -1 becomes 255.
    EXPECT_EQ(QX::toColorByte(300.7), 44);
    EXPECT_EQ(QX::toColorByte(-1.0), 255);
    EXPECT_EQ(QX::toColorByte(std::nan("")), 0);
}

TEST(ParticleNumbers, CurveTimesAndFloatsAtTheEdgesOfTheirRanges) {
    struct TimeCase {
        double in;
        int32_t expected;
    };
    constexpr int32_t kMaxTime = std::numeric_limits<int32_t>::max(), kMinTime = std::numeric_limits<int32_t>::min();
    // Pairs just inside and just outside each limit. 2147483646.9 must still be cut to 2147483646,
    // while everything from 2147483647 upwards gives the maximum.
    const TimeCase times[] = {{2147483646.9, 2147483646}, {2147483647.0, kMaxTime},       {2147483647.5, kMaxTime},
                              {2147483648.0, kMaxTime},   {-2147483648.0, kMinTime},      {-2147483648.5, kMinTime},
                              {-2147483649.0, kMinTime},  {-2147483647.9, -2147483647},   {-0.0, 0},
                              {-std::numeric_limits<double>::infinity(), kMinTime}};
    for (const TimeCase& c : times) EXPECT_EQ(QX::toCurveTime(c.in), c.expected) << c.in;

    // Held as a double, so the cases below can step past the largest float by a fraction that a
    // float could not represent.
    const double top = std::numeric_limits<float>::max();
    const float inf = std::numeric_limits<float>::infinity();
    struct FloatCase {
        double in;
        float expected;
    };
    // Just past the largest float rounds to it in hardware, but is out of range: infinity.
    const FloatCase floats[] = {{top, std::numeric_limits<float>::max()},
                                {-top, -std::numeric_limits<float>::max()},
                                {top * (1.0 + 0x1p-40), inf},
                                {-top * (1.0 + 0x1p-40), -inf},
                                {1e300, inf},
                                {-std::numeric_limits<double>::infinity(), -inf},
                                {0.1, 0.1f},
                                {-0.0, -0.0f},
                                {1e-300, 0.0f}};
    for (const FloatCase& c : floats) {
        const float out = QX::toFloat(c.in);
        // A bitwise comparison tells -0.0 from 0.0, which == would treat as equal. 1e-300 is too
        // small for a float and must give positive zero.
        EXPECT_EQ(std::memcmp(&out, &c.expected, sizeof out), 0) << c.in << " gave " << out;
    }
    // NaN is checked apart, since it equals nothing and its bit pattern is not fixed.
    EXPECT_TRUE(std::isnan(QX::toFloat(std::nan(""))));
}

}  // namespace
