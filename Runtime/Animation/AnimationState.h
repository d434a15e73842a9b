#pragma once
// The playback record of one clip inside a legacy `Animation` component: its
// time, speed, weight and fade, wrap mode, layer and blend mode, and the cursor
// of the next clip event. The component owns its states, steps them every update
// and blends what they sample.
#include <cstdint>
#include <memory>
#include <vector>

#include "Runtime/Core/Strings/String.h"

class Animation;
class AnimationClip;

// Which clip curve drives one bound curve of the component: the group (1 rotation,
// 2 euler, 3 position, 4 scale, 5 float; 0 none) and the index in that group.
struct LegacyCurveRef
{
    uint8_t group = 0;
    uint32_t index = 0;
};
using LegacyCurveArray = std::vector<LegacyCurveRef>;

class AnimationState
{
public:
    enum Flags : uint32_t
    {
        kFading = 0x0001,
        kEnabled = 0x0002,
        kStopWhenFaded = 0x0004,
        kDestroyWhenStopped = 0x0008,
        kOwnsCurves = 0x0010,
        kFadeOutStarted = 0x0020,
        kDestroyNextUpdate = 0x0040,
        kHasEvents = 0x0080,
        kCursorMask = 0x0600,
        kCursorSeek = 0x0200,
        kCursorPaused = 0x0600,
    };
    enum DirtyFlags : uint32_t
    {
        kRebind = 1,
        kResort = 2,
    };
    // What one time step did.
    enum StepResult
    {
        kStepContinued,
        kStepStopped,
        // An event handler destroyed the component: nothing of it, this state included, may be touched.
        kStepOwnerGone,
    };

    AnimationState();
    ~AnimationState();
    AnimationState(const AnimationState&) = delete;
    AnimationState& operator=(const AnimationState&) = delete;

    void Init(const core::string& name, AnimationClip* clip, int32_t wrapMode, double currentTime);
    // Clip time of a play time under a wrap mode (1 once, 2 loop, 4 ping-pong, 8 hold; others unchanged).
    static float WrapTime(float start, float stop, int32_t wrapMode, float time);

    void SetTime(float time);
    void SetSpeed(float speed);
    void SetWrapMode(int32_t mode);
    void SetEnabled(bool enabled);
    void FadeTo(bool stopWhenFaded, float targetWeight, float length);
    void SetWeightImmediate(bool stopWhenFaded, float weight);
    void SetFadeOutLength(float length) { m_FadeOutLength = length; }
    void Stop();

    // One time step to the global time; may call script event handlers through the owner.
    StepResult UpdateAnimation(double globalTime, Animation& owner);
    void BeginFinalFrame();
    void EndFinalFrame();
    // The clip changed (its range and events are read again) or, with null, is going.
    void OnClipChanged(AnimationClip* clip);

    const core::string& GetName() const { return m_Name; }
    AnimationClip* GetClip() const { return m_Clip; }
    bool IsEnabled() const { return (m_Flags & kEnabled) != 0; }
    bool IsFading() const { return (m_Flags & kFading) != 0; }
    uint32_t GetFlags() const { return m_Flags; }
    void AddFlags(uint32_t flags) { m_Flags |= flags; }
    float GetWeight() const { return m_Weight; }
    // A weight that is not a finite number is refused: it would poison every blend.
    void SetWeight(float weight);
    float GetTargetWeight() const { return m_TargetWeight; }
    double GetTime() const { return m_Time; }
    float GetWrappedTime() const { return m_WrappedTime; }
    float GetSpeed() const { return m_Speed; }
    // normalizedSpeed's write: the speed the step uses, nothing else.
    void SetSpeedOnly(float speed);
    int32_t GetWrapMode() const { return m_WrapMode; }
    int32_t GetLayer() const { return m_Layer; }
    void SetLayer(int32_t layer)
    {
        m_Layer = layer;
        m_DirtyFlags |= kResort;
    }
    int32_t GetBlendMode() const { return m_BlendMode; }
    void SetBlendMode(int32_t mode) { m_BlendMode = mode; }
    float GetClipStart() const { return m_ClipStart; }
    float GetClipStop() const { return m_ClipStop; }
    float GetStopTime() const { return m_StopTime; }
    float GetFadeOutLength() const { return m_FadeOutLength; }
    uint32_t TakeDirtyFlags()
    {
        const uint32_t d = m_DirtyFlags;
        m_DirtyFlags = 0;
        return d;
    }
    void SetDirtyFlags(uint32_t flags) { m_DirtyFlags = flags; }

    // The bound-curve table: owned, or shared with the state this one was cloned from.
    void AllocateCurveArray(size_t count);
    void FreeCurveArray();
    void ShareCurvesOf(const AnimationState& other);
    const LegacyCurveArray* GetCurves() const { return m_Curves.get(); }

    // The strong handle of the state's script object (0 for none); released with the state,
    // which also clears the script object's pointer to it.
    uint32_t& WrapperHandle() { return m_WrapperHandle; }
    using WrapperReleaser = void (*)(uint32_t handle);
    static void SetWrapperReleaser(WrapperReleaser releaser);
    LegacyCurveArray* GetOwnCurves() { return (m_Flags & kOwnsCurves) ? m_Curves.get() : nullptr; }

private:
    void UpdateStopTime();
    bool UpdateFade(bool immediate, float dt);
    bool UpdateEndOfPlay(float dt);
    int32_t CursorState() const { return static_cast<int32_t>(m_Flags & kCursorMask); }
    void SetCursorState(uint32_t state) { m_Flags = (m_Flags & ~kCursorMask) | state; }
    enum FireResult
    {
        kFireContinue,
        kFireStop,
        kFireOwnerGone,
    };
    // The event cursor at the first event (forward) or the last, for a pass that starts over.
    void RestartEventCursor(bool forward);
    FireResult FireEvents(bool forward, float target, float origin, double base, bool mirrored, Animation& owner);
    // One walk over the clip's event range from the cursor's event to the target.
    struct EventWalk;
    static bool VisitEvent(void* walk, uint32_t index);
    bool FireVisitedEvent(EventWalk& walk, uint32_t index);

    uint32_t m_WrapperHandle = 0;
    std::shared_ptr<LegacyCurveArray> m_Curves;
    float m_Weight = 0;
    float m_WrappedTime = 0;
    double m_Time = 0;
    double m_LastGlobalTime = 0;
    int32_t m_Layer = 0;
    float m_Speed = 1;
    float m_EffectiveSpeed = 1;
    float m_StopTime = 0;
    float m_FadeOutLength = 0;
    float m_TargetWeight = 0;
    uint32_t m_Flags = 0;
    int32_t m_EventCursor = -1;
    // Moves on whenever the clip tells the state it changed (its events among what may have).
    uint32_t m_ClipChanges = 0;
    uint32_t m_DirtyFlags = 0;
    int32_t m_WrapMode = 0;
    int32_t m_BlendMode = 0;
    float m_FadeSpeed = 0;
    float m_SavedWrappedTime = 0;
    float m_SavedWeight = 0;
    float m_ClipStart = 0;
    float m_ClipStop = 1;
    AnimationClip* m_Clip = nullptr;
    core::string m_Name;
};
