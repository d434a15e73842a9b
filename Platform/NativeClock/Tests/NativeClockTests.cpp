// The native time source against a wall clock and a time since boot the test
// moves: the offset it measures, what it keeps under its three keys, and a
// reboot keeping the last offset.
#include <gtest/gtest.h>

#include <memory>

#include "Platform/NativeClock/NativeClock.h"

namespace
{
struct Device
{
    int64_t now = 1'700'000'000;
    int64_t uptime = 5'000;
    nativeclock::NativeClock::Sources Sources()
    {
        return {[this] { return now; }, [this] { return uptime; }};
    }
};
} // namespace

TEST(NativeClock, AFirstRunMeasuresNothingAndAClockMovedWhileAwayBecomesTheOffset)
{
    Device device;
    auto store = std::make_shared<nativeclock::MemoryValueStore>();
    nativeclock::NativeClock clock;
    clock.SetStore(store);
    clock.SetSources(device.Sources());
    clock.Load();
    EXPECT_EQ(clock.GetOffset(), 0) << "nothing stored: the two differences cancel";

    // Ten minutes of play, then the game goes away and saves.
    device.now += 600;
    device.uptime += 600;
    EXPECT_EQ(clock.GetOffset(), 0);
    EXPECT_FALSE(clock.WasRebooted());
    clock.Save();
    EXPECT_EQ(store->Get(nativeclock::kLastConnectionKey), device.now);
    EXPECT_EQ(store->Get(nativeclock::kTotalKey), device.uptime);
    EXPECT_EQ(store->Get(nativeclock::kCreditsKey), 0);
    EXPECT_EQ(store->synchronized, 1);

    // Away for five minutes, during which the user moved the clock an hour forward.
    device.now += 300 + 3600;
    device.uptime += 300;
    clock.Load();
    EXPECT_EQ(clock.GetOffset(), 3600);
    EXPECT_FALSE(clock.WasRebooted());

    // Saved and loaded again by a new run: the offset is kept.
    clock.Save();
    device.now += 60;
    device.uptime += 60;
    nativeclock::NativeClock next;
    next.SetStore(store);
    next.SetSources(device.Sources());
    next.Load();
    EXPECT_EQ(next.GetOffset(), 3600);
}

TEST(NativeClock, ARebootOrAnUnknownTimeSinceBootKeepsTheLastOffsetAndSaysSo)
{
    Device device;
    auto store = std::make_shared<nativeclock::MemoryValueStore>();
    store->Set(nativeclock::kLastConnectionKey, device.now);
    store->Set(nativeclock::kTotalKey, device.uptime);
    store->Set(nativeclock::kCreditsKey, 1234);
    nativeclock::NativeClock clock;
    clock.SetStore(store);
    clock.SetSources(device.Sources());
    for (int64_t uptime : {int64_t{40}, int64_t{-1}})
    {
        device.now += 7200;
        device.uptime = uptime;
        clock.Load();
        EXPECT_EQ(clock.GetOffset(), 1234) << uptime;
        EXPECT_TRUE(clock.WasRebooted()) << uptime;
    }
    // Edited values far apart saturate instead of wrapping.
    store->Set(nativeclock::kLastConnectionKey, INT64_MIN);
    store->Set(nativeclock::kTotalKey, 0);
    device.uptime = 10;
    clock.Load();
    EXPECT_EQ(clock.GetOffset(), INT64_MAX);
}

TEST(NativeClock, TheTimeSinceBootIsKnownAndNeverGoesBack)
{
    const int64_t first = nativeclock::BootUptimeSeconds();
    ASSERT_GE(first, 0);
    EXPECT_GE(nativeclock::BootUptimeSeconds(), first);
    EXPECT_GT(nativeclock::WallClockSeconds(), 1'600'000'000);
}
