// A pair of bounds from which a value is drawn per particle (min + (max - min) * r).
#pragma once

#include "files/nvp.h"

namespace QX {

template <typename T>
class ValueRange {
public:
    ValueRange() = default;
    ValueRange(const T& minValue, const T& maxValue) : mMinVal(minValue), mMaxVal(maxValue) {}
    virtual ~ValueRange() = default;
    ValueRange(const ValueRange&) = default;
    ValueRange& operator=(const ValueRange&) = default;

    template <typename Archive>
    void serialize(Archive& ar) {
        ar& make_nvp("mMinVal", mMinVal);
        ar& make_nvp("mMaxVal", mMaxVal);
    }

    // The same fraction r for every component.
    T at(float r) const { return mMinVal + (mMaxVal - mMinVal) * r; }

    T mMinVal{};
    T mMaxVal{};
};

}  // namespace QX
