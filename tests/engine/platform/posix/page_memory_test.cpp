// Regions of whole pages for the engine's pools: aligned to the large page, zeroed, writable, and sizes
// the mapper refuses.
#include "platform/posix/page_memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

using QX::Platform::kLargePageBytes;

TEST(PageMemory, RegionsStartOnALargePageAndAreZeroedAndWritable) {
    for (const size_t pages : {1, 3}) {
        const size_t bytes = pages * kLargePageBytes;
        auto* region = static_cast<unsigned char*>(QX::Platform::mapPages(bytes));
        ASSERT_NE(region, nullptr) << pages;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(region) % kLargePageBytes, 0u) << pages;
        // Both ends and a page in the middle: the whole region is mapped.
        for (const size_t at : {size_t(0), bytes / 2, bytes - 1}) {
            EXPECT_EQ(region[at], 0) << at;
            region[at] = 0x5A;
            EXPECT_EQ(region[at], 0x5A) << at;
        }
        QX::Platform::unmapPages(region, bytes);
    }
}

TEST(PageMemory, SizesThatAreNotWholeLargePagesAreRefused) {
    for (const size_t bytes : {size_t(0), size_t(1), kLargePageBytes - 1, kLargePageBytes + 4096})
        EXPECT_EQ(QX::Platform::mapPages(bytes), nullptr) << bytes;
    QX::Platform::unmapPages(nullptr, kLargePageBytes);  // nothing to give back
}
