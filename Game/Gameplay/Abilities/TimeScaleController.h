#pragma once
// The one component that writes the engine's time scale. Pause, halt, slow
// motion, a custom scale and the base scale are requests; a routine of the
// component applies the one of highest priority each frame, easing into the
// halt (12 frames) and slow motion (8 frames), and every real change of the
// scale is announced just before (event 70) and after (71). It also watches
// the device clock and reports a clock set back by more than 120 s (event 102).
#include <cstdint>
#include <functional>

#include "Game/Utilities/CoroutineHelper.h"
#include "ScriptApi/MonoBehaviour.h"

namespace OrvanEngine
{
class ScriptImageBuilder;
}

namespace Game
{
class TimeScaleController final : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr float kNearStop = 0.001f;
    static constexpr float kMaxScale = 100.0f;
    static constexpr float kSlowMotion = 0.7f;
    static constexpr int32_t kHaltFrames = 12;
    static constexpr int32_t kSlowMotionFrames = 8;
    // A difference of this many seconds or more backwards is reported.
    static constexpr int64_t kClockTolerance = 121;

    // The device's UTC time in Unix seconds; tests set another clock.
    static std::function<int64_t()>& Clock();
    // The controller the gameplay set-up made; none before it.
    static TimeScaleController* Current();

    bool get_Paused() const { return m_Paused; }
    void set_Paused(bool value);
    bool get_SlowMotion() const { return m_SlowMotion; }
    void set_SlowMotion(bool value);
    bool get_Halted() const { return m_Halted; }
    void set_Halted(bool value);
    bool get_CustomScaleActive() const { return m_CustomScaleActive; }
    void set_CustomScaleActive(bool value);
    float get_CustomScale() const { return m_CustomScale; }
    void SetCustomScale(float scale);
    void ClearCustomScale();
    float get_BaseScale() const { return m_BaseScale; }
    void set_BaseScale(float scale);
    bool get_IsDirty() const { return m_Dirty; }

    // Sets the engine's scale, with events 70 and 71, unless it already is that scale.
    static void SetTimeScale(float scale);

    void Awake();
    void OnEnable();
    void OnDisable();
    void OnDestroy();
    // The clock check.
    void Update();
    void CheckSavedClock();

private:
    static OrvanEngine::Enumerator ScaleRoutine(OrvanEngine::Ref<TimeScaleController> owner);

    CoroutineHelper::Handle m_Routine;
    bool m_Halted = false;
    bool m_Paused = false;
    bool m_SlowMotion = false;
    bool m_CustomScaleActive = false;
    float m_BaseScale = 1.0f;
    float m_CustomScale = 1.0f;
    int64_t m_LastClock = 0;
    bool m_Dirty = false;
};

void RegisterTimeScaleControllerClass(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game
