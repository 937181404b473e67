// Curve evaluation, default lines, deep copies and the checks after a curve is read.
#include "particles/timed_value_interval.h"

#include <algorithm>

#include "base/assertion.h"
#include "base/log_system.h"
#include "files/xml_iarchive.h"

namespace QX {
namespace {

// The upper bound a default curve starts with, chosen at compile time by the value type; the lower
// bound stays at T{}.
template <typename T>
T defaultMax() {
    if constexpr (std::is_same_v<T, Color>) {
        return Color::fromBytes(100, 100, 100, 100);
    } else {
        return 100.0f;
    }
}

// A colour per channel from a function of the channel index (r, g, b, a).
template <typename F>
Color eachChannel(F f) {
    return Color::fromBytes(static_cast<uint32_t>(f(0)), static_cast<uint32_t>(f(1)), static_cast<uint32_t>(f(2)),
                            static_cast<uint32_t>(f(3)));
}

int channel(const Color& c, int i) {
    switch (i) {
        case 0:
            return c.r();
        case 1:
            return c.g();
        case 2:
            return c.b();
        default:
            return c.a();
    }
}

}  // namespace

// Only the bounds are set. mLinesCount is 1 but mValues holds no line yet, so getValue returns T{}
// until points are added.
template <typename T>
TimedValueInterval<T>::TimedValueInterval() : mMaxValue(defaultMax<T>()) {}

template <typename T>
TimedValueInterval<T>::TimedValueInterval(const T& minValue, const T& maxValue)
    : mMinValue(minValue), mMaxValue(maxValue) {
    // initDefaultLines reads the line count and both bounds, so they must be in place before it
    // runs. Bounds 0 and 100 give one line that is 50 throughout.
    mLinesCount = 1;
    initDefaultLines();
}

template <typename T>
TimedValueInterval<T>::TimedValueInterval(const TimedValueInterval& other) {
    *this = other;
}

template <typename T>
TimedValueInterval<T>& TimedValueInterval<T>::operator=(const TimedValueInterval& other) {
    if (this == &other) return *this;
    mLinesCount = other.mLinesCount;
    mMinValue = other.mMinValue;
    mMaxValue = other.mMaxValue;
    mSingleLine = other.mSingleLine;
    clear();
    // The lines the source holds; for a sound curve that is its line count.
    mValues.resize(other.mValues.size());
    for (size_t j = 0; j < other.mValues.size(); ++j) {
        for (const timevalue* point : other.mValues[j]) {
            if (!point) continue;
            // A full arena gives null here; that point is left out and the copy goes on with the
            // rest.
            timevalue* copy = particleArena().construct<timevalue>(*point);
            if (copy) mValues[j].push_back(copy);
        }
    }
    return *this;
}

// The single-line flag caps the count at 1 but lets zero or less through, so getValue still sees
// that there is nothing to average.
template <typename T>
int TimedValueInterval<T>::getUsedLinesCount() const {
    if (mSingleLine) return mLinesCount >= 1 ? 1 : mLinesCount;
    return mLinesCount;
}

// Interpolates between the two points around t. With (0, 10) and (100, 20), t = 25 gives f = 75 /
// 100 and 0.75 * 10 + 0.25 * 20 = 12.5. Before the first point or after the last, lo and hi have
// the same time and that point's value is returned.
template <typename T>
T TimedValueInterval<T>::getLineValue(int line, int t) const {
    QX_ASSERT_AT(line >= 0 && line < mLinesCount, "", "src/timed_value_interval", 180);
    if (static_cast<size_t>(line) >= mValues.size()) return T{};
    const Line& points = mValues[static_cast<size_t>(line)];
    if (points.empty()) return T{};
    if (points.size() == 1) return points[0]->value;

    // lo: the last of the latest points at or before t (else the first of the earliest); hi: the
    // first of the earliest points after t (else lo). Points may come in any order.
    const timevalue* lo = nullptr;
    const timevalue* hi = nullptr;
    if (points.size() == 2) {
        // The common line of two points, without the walk.
        const timevalue* a = points[0];
        const timevalue* b = points[1];
        if (a->time <= t) lo = a;
        // On equal times the point listed later wins, so two points at one time make a step that
        // takes its new value from that time on.
        if (b->time <= t && (!lo || b->time >= lo->time)) lo = b;
        if (a->time > t) hi = a;
        if (b->time > t && (!hi || b->time < hi->time)) hi = b;
        if (!lo) lo = b->time < a->time ? b : a;
    } else {
        const timevalue* earliest = points[0];
        for (const timevalue* p : points) {
            if (p->time < earliest->time) earliest = p;
            if (p->time <= t && (!lo || p->time >= lo->time)) lo = p;
            if (p->time > t && (!hi || p->time < hi->time)) hi = p;
        }
        if (!lo) lo = earliest;
    }
    if (!hi) hi = lo;
    // Besides clamping at the ends, this keeps the division below from a zero denominator.
    if (hi->time == lo->time) return lo->value;

    // In 64 bits: times and t span the whole 32-bit range.
    const float f = static_cast<float>(static_cast<int64_t>(hi->time) - t) /
                    static_cast<float>(static_cast<int64_t>(hi->time) - lo->time);
    if constexpr (std::is_same_v<T, Color>) {
        return hi->value * Color::fromScalar(1.0f - f) + lo->value * Color::fromScalar(f);
    } else {
        return f * lo->value + (1.0f - f) * hi->value;
    }
}

template <typename T>
T TimedValueInterval<T>::getValue(int t) const {
    const int n = getUsedLinesCount();
    if (n <= 0) return T{};
    // One line, without the averaging loop: the same sums over a single term.
    if (n == 1) {
        if constexpr (std::is_same_v<T, Color>) {
            return getLineValue(0, t);
        } else {
            // Starting from 0.0f turns a negative zero into a plain one, just as the loop's sum
            // does.
            return (0.0f + getLineValue(0, t)) / 1.0f;
        }
    }
    if constexpr (std::is_same_v<T, Color>) {
        // Channels are summed whole and divided once, with the fraction dropped: 10 and 15 average
        // to 12.
        int64_t sums[4] = {0, 0, 0, 0};
        for (int i = 0; i < n; ++i) {
            const Color c = getLineValue(i, t);
            for (int k = 0; k < 4; ++k) sums[k] += channel(c, k);
        }
        return eachChannel([&](int k) { return sums[k] / n; });
    } else {
        float sum = 0.0f;
        for (int i = 0; i < n; ++i) sum += getLineValue(i, t);
        return sum / static_cast<float>(n);
    }
}

// The line must lie below mLinesCount, which is not raised here; mValues grows to reach it, with
// empty lines in any gap.
template <typename T>
bool TimedValueInterval<T>::addPoint(int line, int time, const T& value) {
    QX_ASSERT_AT(line >= 0 && line < mLinesCount, "", "src/timed_value_interval", 149);
    if (mValues.size() < static_cast<size_t>(line) + 1) mValues.resize(static_cast<size_t>(line) + 1);
    timevalue* point = particleArena().construct<timevalue>();
    if (!point) return false;
    point->time = time;
    point->value = value;
    mValues[static_cast<size_t>(line)].push_back(point);
    return true;
}

template <typename T>
void TimedValueInterval<T>::clear() {
    // Only the pointers go: the points stay in the arena, and mLinesCount keeps its value.
    mValues.clear();
}

// The first line lies at the middle of the bounds and each further one a step of range / count
// lower. Colours do the same per channel in whole numbers.
template <typename T>
void TimedValueInterval<T>::initDefaultLines() {
    clear();
    if (mLinesCount <= 0) return;
    mValues.resize(static_cast<size_t>(mLinesCount));
    for (int i = 0; i < mLinesCount; ++i) {
        T value{};
        if constexpr (std::is_same_v<T, Color>) {
            value = eachChannel([&](int k) {
                const int range = channel(mMaxValue, k) - channel(mMinValue, k);
                const int step = range / mLinesCount;
                return channel(mMinValue, k) + (range / 2 - i * step);
            });
        } else {
            const float range = mMaxValue - mMinValue;
            const float step = range / static_cast<float>(mLinesCount);
            value = mMinValue + (range / 2.0f - static_cast<float>(i) * step);
        }
        addPoint(i, 0, value);
        addPoint(i, 100, value);
    }
}

// Null points must go because getLineValue dereferences points unchecked. The count then follows
// the lines really held; an empty line stays, and weighs in the average as T{}.
template <typename T>
void TimedValueInterval<T>::afterRead() {
    for (Line& line : mValues) line.erase(std::remove(line.begin(), line.end(), nullptr), line.end());
    const int32_t lines = static_cast<int32_t>(mValues.size());
    if (mLinesCount != lines) {
        log("ERROR: Curve declares %i lines but holds %i; using %i", mLinesCount, lines, lines);
        mLinesCount = lines;
    }
}

// The member definitions are visible only in this source file, so a further value type needs its
// instantiation here as well as the header's declarations.
template class TimedValueInterval<float>;
template class TimedValueInterval<Color>;

}  // namespace QX
