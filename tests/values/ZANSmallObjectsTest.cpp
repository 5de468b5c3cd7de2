#include "values/ZANSmallObjects.h"
#include "values/ZANScalarData.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <cstring>
#include <thread>
#include <vector>

namespace {

// Every size gets a block that holds it, also one kept from a smaller size of its class.
TEST(SmallObjectsTest, BlocksHoldTheirSizeWhenKeptAndReused)
{
    for (int round = 0; round < 2; ++round) {
        std::vector<std::pair<void*, size_t>> blocks;
        for (size_t size = 1; size <= 320; ++size) {
            void* block = zanAllocateSmall(size);
            ASSERT_NE(block, nullptr);
            EXPECT_GE(malloc_usable_size(block), size) << size;
            std::memset(block, 0xA5, size);
            blocks.emplace_back(block, size);
        }
        // Freed largest first, so that the next round meets blocks of the smaller sizes of
        // each class kept from this one.
        for (auto it = blocks.rbegin(); it != blocks.rend(); ++it)
            zanFreeSmall(it->first, it->second);
    }
}

// Values made on one thread and freed on another, while both threads make and free their own.
TEST(SmallObjectsTest, ValuesFreedOnAnotherThread)
{
    constexpr int count = 20000;
    std::vector<CZANFloatData*> made(count);
    std::thread maker([&made] {
        for (CZANFloatData*& value : made) {
            value = new CZANFloatData();
            value->AddRef();
            value->setAsFloat(2.5);
        }
    });
    maker.join();
    std::thread freer([&made] {
        for (CZANFloatData* value : made) {
            EXPECT_EQ(value->asFloat(), 2.5);
            value->Release();
            // What the thread now keeps serves its own values.
            KoComPtr<CZANFloatData> own(new CZANFloatData());
            own->setAsFloat(1.0);
        }
    });
    freer.join();
    for (int i = 0; i < count; ++i) {
        KoComPtr<CZANFloatData> value(new CZANFloatData());
        value->setAsFloat(i);
        EXPECT_EQ(value->asFloat(), double(i));
    }
}

} // namespace
