#pragma once
// The global manager (slot 7) that owns game time: the scaled frame clock, the
// fixed-timestep clock, the time scale, the cap on one frame's advance, the
// unscaled real time and the frame counter. The player loop calls Update once
// a frame and StepFixed until it answers false.
#include <cstdint>

#include "Runtime/Objects/GameManager.h"

struct DelayedCallClock;

class TimeManager : public GlobalGameManager
{
    ORVAN_DECLARE_OBJECT(TimeManager, GlobalGameManager)
    ORVAN_DECLARE_SERIALIZE(TimeManager)
public:
    struct TimeHolder
    {
        double currentTime = 0.0;
        double lastTime = 0.0;
        float deltaTime = 0.0f;
        float smoothDeltaTime = 0.0f;
        float smoothingWeight = 0.0f;
        float invDeltaTime = 0.0f;
    };

    // Makes the delayed calls measure against this manager's clocks.
    static void InitializeClass();
    // Those clocks as the delayed calls read them: all zero while there is no manager.
    static DelayedCallClock DelayedCallClockNow();

    void Reset() override;
    void CheckConsistency() override;
    void AwakeAfterLoad(int awakeMode) override;

    virtual void Update();
    bool StepFixed();
    void ResetTime(bool playing);
    void SetFixedDeltaTime(float value);
    void SetMaximumDeltaTime(float value);
    void SetTimeScale(float value);
    void SetFirstFrameAfterPause() { m_FirstFrameAfterPause = true; }
    void DidFinishLoadingLevel();
    double GetRealtimeSinceStartup() const;

    // Script-facing values.
    double GetCurTime() const { return m_ActiveTime.currentTime; }
    double GetTimeSinceLevelLoad() const { return m_ActiveTime.currentTime + m_LevelLoadOffset; }
    float GetDeltaTime() const { return m_ActiveTime.deltaTime; }
    float GetSmoothDeltaTime() const { return m_ActiveTime.smoothDeltaTime; }
    double GetFixedTime() const { return m_FixedTime.currentTime; }
    float GetFixedDeltaTime() const { return m_FixedTime.deltaTime; }
    float GetMaximumDeltaTime() const { return m_MaximumTimestep; }
    float GetTimeScale() const { return m_TimeScale; }
    double GetUnscaledTime() const { return m_UnscaledTime; }
    double GetUnscaledDeltaTime() const { return m_UnscaledDeltaTime; }
    int32_t GetFrameCount() const { return m_FrameCount; }
    int32_t GetSecondFrameCount() const { return m_SecondFrameCount; }
    bool IsUsingFixedTimeStep() const { return m_InFixedStep; }
    double GetGameTimeZero() const { return m_ZeroTime; }
    const TimeHolder& GetDynamicTime() const { return m_DynamicTime; }

    // Where real time comes from: the platform clock, or a test's.
    typedef double (*RealTimeFunction)();
    static void SetRealTimeFunction(RealTimeFunction function);

protected:
    TimeManager(MemoryLabel label, ObjectCreationMode mode);
    ~TimeManager() override {}

private:
    double RealTime() const;
    void RecomputeFixedRate();

    TimeHolder m_FixedTime;
    TimeHolder m_DynamicTime;
    TimeHolder m_ActiveTime;
    bool m_FirstFrame = true;
    bool m_FirstFrameAfterPause = true;
    bool m_FirstFixedFrameAfterReset = true;
    bool m_InFixedStep = false;
    int32_t m_FrameCount = 0;
    int32_t m_SecondFrameCount = 0;
    double m_ZeroTime = 0.0;
    double m_StartupRealTime = 0.0;
    double m_LevelLoadOffset = 0.0;
    double m_UnscaledTime = 0.0;
    double m_UnscaledDeltaTime = 0.0;
    float m_TimeScale = 1.0f;
    float m_MaximumTimestep = 1.0f / 3.0f;
};

TimeManager& GetTimeManager();
TimeManager* GetTimeManagerIfExists();
