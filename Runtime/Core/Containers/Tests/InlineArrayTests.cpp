#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "Runtime/Core/Containers/InlineArray.h"
#include "Runtime/Core/Memory/MemoryManager.h"

TEST(InlineArray, KeepsItsFirstValuesInPlaceAndGrowsPastThemIntact)
{
    InlineArray<int32_t, 4> a;
    const uint64_t before = MemoryManager::GetThreadHeapAllocationCount();
    for (int i = 0; i < 4; ++i)
        a.push_back(i);
    a.reserve(3);
    EXPECT_EQ(MemoryManager::GetThreadHeapAllocationCount() - before, 0u);
    EXPECT_EQ(a.capacity(), 4u);

    // Growing by pushing one of its own values: the value survives the move.
    a.push_back(a[0]);
    for (int i = 5; i < 20; ++i)
        a.push_back(i);
    std::vector<int32_t> want{0, 1, 2, 3, 0};
    for (int i = 5; i < 20; ++i)
        want.push_back(i);
    EXPECT_TRUE(a == want);

    // Copies are deep, moves take the storage and leave an empty array behind.
    InlineArray<int32_t, 4> copy = a;
    copy[0] = 99;
    EXPECT_EQ(a[0], 0);
    const int32_t* storage = a.data();
    InlineArray<int32_t, 4> moved = std::move(a);
    EXPECT_EQ(moved.data(), storage);
    EXPECT_TRUE(a.empty());
    a.push_back(7);
    EXPECT_TRUE(a == (std::vector<int32_t>{7}));

    // An inline array moved or assigned from part of itself.
    InlineArray<int32_t, 4> small{1, 2, 3};
    InlineArray<int32_t, 4> taken = std::move(small);
    EXPECT_TRUE(taken == (std::vector<int32_t>{1, 2, 3}));
    taken.assign(taken.begin() + 1, taken.end());
    EXPECT_TRUE(taken == (std::vector<int32_t>{2, 3}));
    moved.assign(moved.begin() + 10, moved.end());
    EXPECT_EQ(moved.size(), 10u);
    EXPECT_EQ(moved[0], 10);
    moved = {5, 6};
    EXPECT_TRUE(moved == (std::vector<int32_t>{5, 6}));
}
