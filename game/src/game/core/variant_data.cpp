// The view state values' accessor; the index check reports the site the saved logs expect.
#include "game/core/variant_data.h"

#include "base/assertion.h"

namespace HOG {

static_assert(sizeof(VariantData) == 12, "a view's state values take 12 bytes of the state area");

template <uint32_t Count, uint32_t Size>
int32_t* VariantDataProvider<Count, Size>::getValue(uint32_t index) {
    static_assert(Size == sizeof(int32_t), "state values are 32-bit");
    static_assert(Count <= 3, "a view has three state values");
    QX_ASSERT_AT(index < Count && data != nullptr, "", "variant_data", 40);
    return &data->values[index];
}

template class VariantDataProvider<3, 4>;

}  // namespace HOG
