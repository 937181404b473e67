// The first line of a curve read at the whole percents 0..100 within one pass over a pool: each
// value is worked out once, on first use, and is the same value the curve itself gives.
#pragma once

#include <array>
#include <cstdint>

#include "particles/timed_value_interval.h"

namespace QX {

template <typename T>
class LineMemo {
public:
    // The curve must not change while the memo is in use.
    explicit LineMemo(const TimedValueInterval<T>& curve) : mCurve(curve), mHasLine(curve.mLinesCount > 0) {}

    // Line 0 at t; a curve without lines gives the zero value.
    T at(int t) {
        if (!mHasLine) return T{};
        if (t < 0 || t >= kTimes) return mCurve.getLineValue(0, t);
        const auto i = static_cast<size_t>(t);
        if (!mKnown[i]) {
            mValues[i] = mCurve.getLineValue(0, t);
            mKnown[i] = true;
        }
        return mValues[i];
    }

private:
    static constexpr int kTimes = 101;
    const TimedValueInterval<T>& mCurve;
    bool mHasLine;
    std::array<bool, kTimes> mKnown{};
    std::array<T, kTimes> mValues;
};

}  // namespace QX
