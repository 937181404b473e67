// A view's state values: the three addresses in the state area, and the failed assertion for any
// other index.
#include "game/core/variant_data.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace {

TEST(VariantDataTest, GivesTheThreeValuesAndAssertsOnAnyOtherIndex) {
    HOG::VariantData data;
    HOG::VariantDataProvider<3, 4> provider;
    provider.data = &data;
    for (uint32_t i = 0; i < 3; ++i) {
        // An ASSERT, so a wrong address ends the test before the next line writes through it.
        ASSERT_EQ(provider.getValue(i), &data.values[i]);
        *provider.getValue(i) = static_cast<int32_t>(i) * 10 - 5;
    }
    // Written through the provider, read from the struct: index 0 gives 0 * 10 - 5 = -5, index 2
    // gives 15.
    EXPECT_EQ(data.values[0], -5);
    EXPECT_EQ(data.values[2], 15);
    // 3 is the first index past the end; 0xFFFFFFFF would be -1 in a signed comparison and slip
    // under an upper bound.
    for (uint32_t bad : {3u, 4u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(bad);
        try {
            provider.getValue(bad);
            ADD_FAILURE() << "no assertion";
        } catch (const QXTest::AssertionFailure& failure) {
            EXPECT_EQ(failure.name, "QX");
            EXPECT_EQ(failure.description, "");
            EXPECT_EQ(failure.file, "variant_data");
            EXPECT_EQ(failure.line, 40);
        }
    }
}

TEST(VariantDataTest, AProviderWithoutDataAssertsInsteadOfReadingNull) {
    HOG::VariantDataProvider<3, 4> provider;
    // Index 0 is valid once data is set, so only the unset pointer can cause this throw.
    EXPECT_THROW(provider.getValue(0), QXTest::AssertionFailure);
}

}  // namespace
