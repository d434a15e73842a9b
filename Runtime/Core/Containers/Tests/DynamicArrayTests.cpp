#include <gtest/gtest.h>

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Strings/String.h"

namespace
{
// Counts live instances so leaks and double destruction show.
struct DynArrayTracked
{
    static int live;
    int value;
    DynArrayTracked(int v = 0) : value(v) { ++live; }
    DynArrayTracked(const DynArrayTracked& o) : value(o.value) { ++live; }
    DynArrayTracked(DynArrayTracked&& o) noexcept : value(o.value) { ++live; o.value = -1; }
    DynArrayTracked& operator=(const DynArrayTracked&) = default;
    DynArrayTracked& operator=(DynArrayTracked&&) = default;
    ~DynArrayTracked() { --live; }
    bool operator==(const DynArrayTracked& o) const { return value == o.value; }
};
int DynArrayTracked::live = 0;

template <class T>
std::vector<int> DynArrayValues(const dynamic_array<T>& a)
{
    std::vector<int> v;
    for (const T& x : a)
        v.push_back(static_cast<int>(x.value));
    return v;
}

TEST(DynamicArray, PushDoublesTheCapacityFromOne)
{
    dynamic_array<int> a;
    EXPECT_EQ(a.get_memory_label(), kMemDynamicArray);
    std::vector<size_t> capacities;
    for (int i = 0; i < 9; ++i)
    {
        a.push_back(i);
        capacities.push_back(a.capacity());
    }
    EXPECT_EQ(capacities, (std::vector<size_t>{1, 2, 4, 4, 8, 8, 8, 8, 16}));
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(a[i], i);
}

TEST(DynamicArray, ResizeAndReserveGrowToExactlyTheRequest)
{
    dynamic_array<uint8_t> a(kMemFile);
    a.resize(5, 7);
    EXPECT_EQ(a.capacity(), 5u);
    EXPECT_EQ(a.get_memory_label(), kMemFile);
    a.reserve(3);
    EXPECT_EQ(a.capacity(), 5u);
    a.resize(13);
    EXPECT_EQ(a.capacity(), 13u);
    EXPECT_EQ(a[4], 7);
    EXPECT_EQ(a[12], 0);
    a.resize(2);
    EXPECT_EQ(a.capacity(), 13u);
    a.shrink_to_fit();
    EXPECT_EQ(a.capacity(), 2u);
    // Shrinking an emptied array releases its storage exactly once.
    a.clear();
    a.shrink_to_fit();
    EXPECT_EQ(a.capacity(), 0u);
    EXPECT_EQ(a.data(), nullptr);
    a.push_back(9);
    EXPECT_EQ(a[0], 9);
}

TEST(DynamicArray, ExternalMemoryIsNeverFreedAndGrowingCopiesOutOfIt)
{
    int external[4] = {1, 2, 3, 4};
    {
        dynamic_array<int> a(kMemSerialization);
        a.assign_external(external, external + 3);
        EXPECT_FALSE(a.owns_data());
        EXPECT_EQ(a.capacity(), 3u);
        EXPECT_EQ(a.data(), external);

        dynamic_array<int> copy(a);
        EXPECT_TRUE(copy.owns_data());
        EXPECT_EQ(copy.get_memory_label(), kMemSerialization);
        EXPECT_NE(copy.data(), external);

        a.push_back(9);
        EXPECT_TRUE(a.owns_data());
        EXPECT_NE(a.data(), external);
        EXPECT_EQ(a.capacity(), 6u);
        EXPECT_EQ(std::vector<int>(a.begin(), a.end()), (std::vector<int>{1, 2, 3, 9}));
    }
    EXPECT_EQ(external[3], 4);  // the owner's memory is untouched

    // With room reserved by the owner, pushes stay in the external storage.
    dynamic_array<int> b;
    b.assign_external(external, external + 2, external + 4);
    b.push_back(8);
    EXPECT_EQ(b.data(), external);
    EXPECT_EQ(external[2], 8);
    EXPECT_FALSE(b.owns_data());
}

TEST(DynamicArray, InsertAndEraseKeepOrderAndBalanceLifetimes)
{
    {
        dynamic_array<DynArrayTracked> a;
        for (int i = 0; i < 5; ++i)
            a.emplace_back(i);
        a.insert(a.begin() + 2, DynArrayTracked(20));
        a.insert(a.begin(), 2, DynArrayTracked(-5));
        EXPECT_EQ(DynArrayValues(a), (std::vector<int>{-5, -5, 0, 1, 20, 2, 3, 4}));
        a.erase(a.begin() + 1, a.begin() + 3);
        EXPECT_EQ(DynArrayValues(a), (std::vector<int>{-5, 1, 20, 2, 3, 4}));
        a.erase(a.begin());
        a.erase_swap_back(a.begin());
        EXPECT_EQ(DynArrayValues(a), (std::vector<int>{4, 20, 2, 3}));
        std::list<DynArrayTracked> more = {DynArrayTracked(7), DynArrayTracked(8)};
        a.insert(a.end(), more.begin(), more.end());
        EXPECT_EQ(DynArrayValues(a), (std::vector<int>{4, 20, 2, 3, 7, 8}));
        dynamic_array<DynArrayTracked> b = a;
        b.resize(1);
        a = std::move(b);
        EXPECT_EQ(DynArrayValues(a), (std::vector<int>{4}));
    }
    EXPECT_EQ(DynArrayTracked::live, 0);
}

TEST(DynamicArray, PushingOwnElementWhileFullCopiesItFirst)
{
    dynamic_array<core::string> a;
    a.push_back(core::string(40, 'x'));
    ASSERT_EQ(a.size(), a.capacity());
    a.push_back(a[0]);
    a.insert(a.begin(), a[1]);
    a.resize(10, a[0]);
    ASSERT_EQ(a.size(), 10u);
    for (const core::string& s : a)
        EXPECT_EQ(s, std::string(40, 'x'));

    dynamic_array<int> b = {1, 2, 3};
    b.insert(b.begin() + 1, b.begin(), b.end());
    EXPECT_EQ(std::vector<int>(b.begin(), b.end()), (std::vector<int>{1, 1, 2, 3, 2, 3}));
}

// Bytes inserted from a pointer range, where ranges from outside go straight in: at each place, an
// empty range, into an empty array, into storage the array does not own, and from the array itself
// (full, and with room to spare so nothing moves) where a copy must come first.
TEST(DynamicArray, InsertsAPointerRangeOfBytesFromInsideAndOutside)
{
    const char word[] = "xyz";
    char external[8] = {'a', 'b', 'c'};
    struct Case
    {
        const char* what;
        std::string start;
        size_t reserve;
        bool external;
        bool fromSelf;
        size_t at, from, count;
        std::string expected;
    };
    const Case cases[] = {
        {"front", "abc", 0, false, false, 0, 0, 3, "xyzabc"},
        {"middle", "abc", 0, false, false, 1, 0, 2, "axybc"},
        {"end", "abc", 0, false, false, 3, 1, 2, "abcyz"},
        {"empty range", "abc", 0, false, false, 1, 0, 0, "abc"},
        {"empty array", "", 0, false, false, 0, 0, 3, "xyz"},
        {"not owned", "abc", 0, true, false, 1, 0, 3, "axyzbc"},
        {"itself, full", "abc", 0, false, true, 1, 0, 3, "aabcbc"},
        {"itself, room to spare", "abcd", 16, false, true, 0, 2, 2, "cdabcd"},
        {"itself, its end", "abcd", 16, false, true, 4, 1, 3, "abcdbcd"},
    };
    for (const Case& c : cases)
    {
        dynamic_array<char> a;
        if (c.external)
            a.assign_external(external, external + c.start.size(), external + sizeof(external));
        else
        {
            a.reserve(c.reserve);
            a.insert(a.end(), c.start.data(), c.start.data() + c.start.size());
        }
        const char* from = c.fromSelf ? a.data() + c.from : word + c.from;
        a.insert(a.begin() + c.at, from, from + c.count);
        EXPECT_EQ(std::string(a.begin(), a.end()), c.expected) << c.what;
    }
}
}  // namespace
