// Timed value curves: lines of (whole-number time, value) points, evaluated per line by linear
// interpolation (clamped at the ends) and averaged over the lines. Points live in the particle arena.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "base/color.h"
#include "files/nvp.h"
#include "particles/particle_arena.h"

namespace QX {

class XmlIArchive;

template <typename T>
class TimedValueInterval {
    static_assert(std::is_same_v<T, float> || std::is_same_v<T, Color>);

public:
    struct timevalue {
        using ObjectPlacement = ParticleArenaPlacement;
        int32_t time = 0;
        T value{};

        template <typename Archive>
        void serialize(Archive& ar) {
            ar& make_nvp("time", time);
            ar& make_nvp("value", value);
        }
    };
    using Line = std::vector<timevalue*>;

    TimedValueInterval();
    // Bounds, then one flat line at the middle of them.
    TimedValueInterval(const T& minValue, const T& maxValue);
    TimedValueInterval(const TimedValueInterval& other);
    // A deep copy: the points are placed anew, never shared with the source.
    TimedValueInterval& operator=(const TimedValueInterval& other);
    ~TimedValueInterval() = default;

    T getValue(int t) const;
    T getLineValue(int line, int t) const;
    int getUsedLinesCount() const;
    // False when the arena has no room for the point (the line is left as it was).
    bool addPoint(int line, int time, const T& value);
    void clear();
    void initDefaultLines();

    template <typename Archive>
    void serialize(Archive& ar) {
        ar& make_nvp("mValues", mValues);
        ar& make_nvp("mLinesCount", mLinesCount);
        ar& make_nvp("mMinValue", mMinValue);
        ar& make_nvp("mMaxValue", mMaxValue);
        ar& make_nvp("mSingleLine", mSingleLine);
        if constexpr (std::is_same_v<Archive, XmlIArchive>) afterRead();
    }

    std::vector<Line> mValues;
    int32_t mLinesCount = 1;
    T mMinValue{};
    T mMaxValue{};
    bool mSingleLine = false;

private:
    // A document may leave out points the arena could not hold, or declare a line count that
    // differs from the lines it holds; both are mended here, so evaluation stays on real lines.
    void afterRead();
};

extern template class TimedValueInterval<float>;
extern template class TimedValueInterval<Color>;

}  // namespace QX
