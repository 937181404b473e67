// A view's three script state values, kept in the view factory's state area, and the view's handle
// on them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace HOG {

// Twelve bytes in the state area; saved little-endian, value by value.
struct VariantData {
    int32_t values[3] = {};
};

// Count values of Size bytes each behind one pointer into the state area.
template <uint32_t Count, uint32_t Size>
class VariantDataProvider {
public:
    // The address of value index; any other index is a failed assertion.
    int32_t* getValue(uint32_t index);

    VariantData* data = nullptr;
};

extern template class VariantDataProvider<3, 4>;

}  // namespace HOG
