/*
 * Drives a TimeManager with a fake clock, so that frame times, fixed steps, limits and stored
 * values can be checked against exact numbers. Frame moves s_Now and calls Update; FixedSteps then
 * runs the fixed steps which that frame made due, so it has to come after Frame. Many expected
 * values rest on the first two frames after a reset: the first leaves game time at 0 and the
 * second adds 0.02, whatever real time has passed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Loading/Settings/TimeManager.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/DelayedCall/DelayedCalls.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// Shared by the tests because the clock is a plain function without arguments; SetUp puts it back
// to 100, so no test starts from the time another one left.
double s_Now = 100.0;
double FakeClock() { return s_Now; }

class TimeManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_Now = 100.0;
        // The clock is installed before the manager is created and reset, so the reset counts from
        // s_Now = 100 and not from the real clock.
        TimeManager::SetRealTimeFunction(&FakeClock);
        time = static_cast<TimeManager*>(CreateObjectFromCode(ClassID(TimeManager)));
        time->ResetTime(true);
    }
    void TearDown() override
    {
        DestroyObject(time);
        TimeManager::SetRealTimeFunction(nullptr);
    }
    void Frame(double seconds)
    {
        s_Now += seconds;
        time->Update();
    }
    int FixedSteps()
    {
        int n = 0;
        while (time->StepFixed())
            ++n;
        return n;
    }
    TimeManager* time = nullptr;
};
} // namespace

TEST_F(TimeManagerTest, FirstFrameStandsStillAndTheNextAdvances)
{
    Frame(0.5);
    EXPECT_EQ(time->GetCurTime(), 0.0);
    EXPECT_FLOAT_EQ(time->GetDeltaTime(), 0.02f);
    EXPECT_EQ(time->GetFrameCount(), 1);
    // The first frame after a reset also counts as the first after a pause: 0.02 x scale.
    Frame(0.5);
    EXPECT_NEAR(time->GetCurTime(), 0.02, 1e-6);
    Frame(0.016);
    EXPECT_NEAR(time->GetDeltaTime(), 0.016, 1e-5);
    // Unscaled time takes the real frames in full, 0.5 + 0.5 + 0.016 = 1.016, while game time has
    // moved only about 0.036.
    EXPECT_NEAR(time->GetUnscaledTime(), 1.016, 1e-9);
}

TEST_F(TimeManagerTest, AStallAdvancesByTheMaximumStepAndMovesTheZero)
{
    Frame(0.1);
    Frame(0.1);
    Frame(0.1);
    const double before = time->GetCurTime();
    // Game time stands at 0.12 here. The 5 second frame adds only the maximum step of 1/3, and the
    // zero moves forward by the rest, so later frames do not catch up the lost time.
    Frame(5.0);
    EXPECT_NEAR(time->GetCurTime() - before, 1.0 / 3.0, 1e-6);
    EXPECT_DOUBLE_EQ(time->GetGameTimeZero(), s_Now - time->GetCurTime());
    // At normal speed time is exactly real time since the zero.
    Frame(0.25);
    EXPECT_DOUBLE_EQ(time->GetCurTime(), s_Now - time->GetGameTimeZero());
}

TEST_F(TimeManagerTest, FixedStepsFollowTheFrameClock)
{
    Frame(0.1);
    EXPECT_EQ(FixedSteps(), 1);   // the first fixed step runs without advancing
    EXPECT_EQ(time->GetFixedTime(), 0.0);
    Frame(0.1);
    Frame(0.1);   // time 0.02 + 0.1
    // The step at 0 has already run, so the steps due up to 0.12 are 0.02, 0.04, 0.06, 0.08, 0.10
    // and 0.12.
    EXPECT_EQ(FixedSteps(), 6);
    EXPECT_LE(time->GetFixedTime(), time->GetCurTime());
    EXPECT_FALSE(time->IsUsingFixedTimeStep());
    time->SetTimeScale(0.0f);
    Frame(0.1);
    EXPECT_EQ(time->GetDeltaTime(), 0.0f);
    EXPECT_EQ(FixedSteps(), 0);
}

TEST_F(TimeManagerTest, ScaleAndStepLimits)
{
    LogCapture log;
    time->SetTimeScale(100.0f);
    EXPECT_EQ(time->GetTimeScale(), 100.0f);
    time->SetTimeScale(100.5f);
    time->SetTimeScale(-1.0f);
    EXPECT_EQ(time->GetTimeScale(), 100.0f);
    EXPECT_TRUE(log.ExpectMessages({"Time.timeScale is out of range. Needs to be between 0 and 100.",
                                    "Time.timeScale is out of range. Needs to be between 0 and 100."}));
    time->SetMaximumDeltaTime(0.001f);
    // The maximum step may not be below the fixed step: 0.001 becomes 0.02. Below, a fixed step of
    // 20 is cut to 10 and pulls the maximum up with it.
    EXPECT_FLOAT_EQ(time->GetMaximumDeltaTime(), 0.02f);
    time->SetFixedDeltaTime(20.0f);
    EXPECT_FLOAT_EQ(time->GetFixedDeltaTime(), 10.0f);
    EXPECT_FLOAT_EQ(time->GetMaximumDeltaTime(), 10.0f);
    time->SetFixedDeltaTime(0.0f);
    EXPECT_FLOAT_EQ(time->GetFixedDeltaTime(), 0.0001f);
}

// Stored values come from the data file: a time scale outside [0, 100] or not a number never
// reaches the clock (a huge one would make every frame run billions of fixed steps).
TEST_F(TimeManagerTest, StoredValuesOutOfRangeAreRepairedOnLoad)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        float fixedDelta, maximumStep, timeScale;
        float expectedFixed, expectedMaximum, expectedScale;
    };
    // Numbers out of range go to the nearest limit, while a NaN fixed step or scale becomes 0.02
    // or 1. In the last row the maximum step is raised to the repaired fixed step, 0.0001.
    const Case cases[] = {
        {0.02f, 0.25f, 1e9f, 0.02f, 0.25f, 100.0f},
        {0.02f, 0.25f, -3.0f, 0.02f, 0.25f, 0.0f},
        {0.02f, 0.25f, nan, 0.02f, 0.25f, 1.0f},
        {nan, nan, 0.5f, 0.02f, 0.02f, 0.5f},
        {1e-9f, 1e-12f, 2.0f, 0.0001f, 0.0001f, 2.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.fixedDelta << " " << c.maximumStep << " " << c.timeScale);
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        WriteObjectToVector(*time, bytes);
        ASSERT_GE(bytes.size(), 12u);
        // The three fields close the record: fixed delta, maximum step, time scale.
        const float stored[3] = {c.fixedDelta, c.maximumStep, c.timeScale};
        // The bytes are overwritten directly because the setters would refuse or clamp these
        // values before they were stored.
        std::memcpy(&bytes[bytes.size() - 12], stored, 12);
        TimeManager* loaded = static_cast<TimeManager*>(CreateObjectFromCode(ClassID(TimeManager)));
        ASSERT_TRUE(ReadObjectFromVector(*loaded, bytes));
        loaded->AwakeAfterLoad(kDidLoadFromDisk);
        EXPECT_FLOAT_EQ(loaded->GetFixedDeltaTime(), c.expectedFixed);
        EXPECT_FLOAT_EQ(loaded->GetMaximumDeltaTime(), c.expectedMaximum);
        EXPECT_FLOAT_EQ(loaded->GetTimeScale(), c.expectedScale);
        DestroyObject(loaded);
    }
}

TEST_F(TimeManagerTest, PauseAndLevelLoadRestartTheFrameClock)
{
    Frame(0.1);
    Frame(0.1);
    Frame(0.1);
    const double t = time->GetCurTime();
    time->SetFirstFrameAfterPause();
    Frame(30.0);
    EXPECT_NEAR(time->GetCurTime() - t, 0.02, 1e-6);
    time->DidFinishLoadingLevel();
    Frame(0.1);   // first frame after the load stands still
    EXPECT_NEAR(time->GetTimeSinceLevelLoad(), 0.0, 1e-9);
    // Real time counts the pause as well: 0.3 + 30 + 0.1 = 30.4.
    EXPECT_NEAR(time->GetRealtimeSinceStartup(), 30.4, 1e-9);
}

TEST_F(TimeManagerTest, DelayedCallsReadTheTimeManagersClocks)
{
    SetManager(kTimeManager, time);
    Frame(0.1);
    Frame(0.1);
    const DelayedCallClock clock = GetDelayedCallClock();
    EXPECT_DOUBLE_EQ(clock.frameTime, time->GetCurTime());
    EXPECT_EQ(clock.frameCount, 2);
    // The slot is cleared before TearDown destroys the object it points to.
    SetManager(kTimeManager, nullptr);
}
