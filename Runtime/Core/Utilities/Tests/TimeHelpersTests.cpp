/*
 * Checks the tick conversion, the download time estimate and the copying of a command byte stream.
 * The first two run tables of cases with hand-computed results through the overloads that take
 * every input, which makes them repeatable. The overloads that read the platform timebase or clock
 * themselves are tested separately, against a reference computed here or against bounds.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "Platform/Foundation/AbsoluteTime.h"
#include "Platform/Helpers/PlatformHelpers.h"
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Core/Utilities/CommandByteStream.h"
#include "Runtime/Core/Utilities/TimeHelpers.h"

TEST(TicksToNanoseconds, ConvertsWithTheTimebaseTruncating)
{
    struct Case { uint64_t ticks; uint32_t num; uint32_t den; uint64_t ns; };
    // At 125/3 one tick is 41.67 ns, so 1 tick gives 41 (the fraction is dropped, not rounded) and
    // 3 ticks give exactly 125.
    const Case cases[] = {
        {0, 125, 3, 0},
        {12345, 1, 1, 12345},
        {3, 125, 3, 125},
        {1, 125, 3, 41},
        {147573952589676412ull, 125, 3, 6148914691236517166ull},   // the last exact tick in 64 bits
        {147573952589676413ull, 125, 3, 6148914691236517208ull},   // beyond it the wide product stays right
        {99, 125, 0, 0},                                           // no timebase
    };
    for (const Case& c : cases)
        EXPECT_EQ(TicksToNanoseconds(c.ticks, c.num, c.den), c.ns) << c.ticks << " " << c.num << "/" << c.den;
}

TEST(TicksToNanoseconds, PlatformClockIsMonotonicNanoseconds)
{
    pal::TimebaseInfo info;
    ASSERT_TRUE(pal::GetTimebaseInfo(info));
    // 1000 times a 32-bit numerator fits 64 bits, so plain arithmetic can serve as the reference
    // here.
    EXPECT_EQ(TicksToNanoseconds(1000), 1000ull * info.numerator / info.denominator);
    const uint64_t a = pal::GetAbsoluteTime();
    const uint64_t b = pal::GetAbsoluteTime();
    // Equality is allowed because two readings in a row may fall on the same tick.
    EXPECT_LE(a, b);
}

TEST(EstimateRemainingDownloadTime, FollowsTheRateSinceTheStart)
{
    struct Case { int32_t downloaded; int32_t total; double start; double now; double seconds; };
    // First row: 500 bytes in 5 s is 100 bytes/s, so the other 500 need 5 s. With 700 of 0 bytes
    // the remainder of -700 is raised to 0, which gives 0 s.
    const Case cases[] = {
        {500, 1000, 10.0, 15.0, 5.0},
        {100, 200, 10.0, 10.05, 0.1},     // elapsed below 0.1 s counts as 0.1 s
        {100, 200, 20.0, 10.0, 0.1},      // a start later than now too
        {1000, 1000, 0.0, 2.0, 0.0},
        {1500, 1000, 0.0, 2.0, 0.0},
        {700, 0, 0.0, 2.0, 0.0},          // total unknown
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(EstimateRemainingDownloadTime(c.downloaded, c.total, c.start, c.now), c.seconds)
            << c.downloaded << "/" << c.total;
    // Nothing received means a rate of 0, and 1000 / 0.0 is infinity in floating point.
    EXPECT_EQ(EstimateRemainingDownloadTime(0, 1000, 0.0, 1.0), std::numeric_limits<double>::infinity());
}

TEST(CommandByteStream, CopyIsAnIndependentBlockOfTheSourceCapacity)
{
    CommandByteStream source;
    source.capacity = 256;
    source.size = 100;
    source.reserved = 0xABCDEF;
    source.data = static_cast<uint8_t*>(AllocateMemory(256, 64, kMemUtility, 0, "", __LINE__));
    for (int i = 0; i < 256; ++i)
        source.data[i] = static_cast<uint8_t>(i);

    CommandByteStream copy(source);
    ASSERT_NE(copy.data, nullptr);
    EXPECT_NE(copy.data, source.data);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(copy.data) % 64, 0u);
    EXPECT_EQ(copy.capacity, 256u);
    EXPECT_EQ(copy.size, 100u);
    EXPECT_EQ(copy.reserved, 0xABCDEFu);
    // Only the 100 bytes in use are compared; the test demands nothing of the contents from there
    // up to the capacity.
    EXPECT_EQ(std::memcmp(copy.data, source.data, 100), 0);

    // A write through the copy must not show in the source, whose first byte was filled with 0.
    copy.data[0] = 0xFF;
    EXPECT_EQ(source.data[0], 0);

    CommandByteStream empty;
    ReleaseCommandByteStream(empty);   // a null block frees nothing
    EXPECT_EQ(empty.data, nullptr);
}

TEST(EstimateRemainingDownloadTime, ReadsTheClockSinceStartUp)
{
    // Started "now": elapsed counts as at least 0.1 s, so 100 of 200 bytes leave at most 0.1 s.
    const double start = GetTimeSinceStartup();
    const double estimate = EstimateRemainingDownloadTime(100, 200, start);
    EXPECT_GT(estimate, 0.0);
    EXPECT_LE(estimate, 0.1);
}
