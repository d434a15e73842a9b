/*
 * Advances one playing clip: its unwrapped time, its time within the clip's range, its weight and
 * its fades, and fires the clip's events on the way. UpdateAnimation is the per-update step: it
 * moves the time, works out by wrap mode which stretches of the clip were crossed, hands each to
 * FireEvents, and then lets UpdateEndOfPlay fade or stop the state. The event cursor links the
 * setters to that step: a setter that breaks continuity marks it kCursorSeek, and the next walk
 * finds its place again from the wrapped time. Event handlers run in the middle of a step and may
 * change or destroy nearly everything, so times, signs and ids are copied before a call and
 * compared after it.
 */
#include "Runtime/Animation/AnimationState.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Loading/Settings/TimeManager.h"

namespace
{
namespace statestep
{
double NowOfTimeManager()
{
    const TimeManager* time = GetTimeManagerIfExists();
    return time ? time->GetCurTime() : 0.0;
}

// The leg of a back-and-forth time: even legs play forward.
int32_t Leg(double x, float start, float length)
{
    float y = static_cast<float>((x - start) / length);
    if (y < 0)
        y -= 0.99999994f;
    return static_cast<int32_t>(std::trunc(y));
}

constexpr int32_t kMaxLoopsPerStep = 64;

float Sign(float v) { return v > 0 ? 1.0f : v < 0 ? -1.0f : 0.0f; }
} // namespace statestep
} // namespace

namespace
{
AnimationState::WrapperReleaser s_StateWrapperReleaser = nullptr;
} // namespace

void AnimationState::SetWrapperReleaser(WrapperReleaser releaser) { s_StateWrapperReleaser = releaser; }

AnimationState::AnimationState() = default;

// The state takes itself off its clip's list, so that the clip is not left with a pointer to a
// dead state.
AnimationState::~AnimationState()
{
    if (m_WrapperHandle && s_StateWrapperReleaser)
        s_StateWrapperReleaser(m_WrapperHandle);
    m_WrapperHandle = 0;
    if (m_Clip)
        m_Clip->RemoveState(this);
    m_Clip = nullptr;
}

// Maps any time into [s, e] for the looping and clamping modes; other modes give a finite time
// back unchanged. With s = 1, e = 3 and t = 4.5, mode 1 or 8 gives 3, mode 2 gives 1 + (3.5 - 2) =
// 2.5, and mode 4 gives 1 + (2 - 1.5) = 1.5, on its way back. In mode 2 a time of exactly e is
// already the next loop's s.
float AnimationState::WrapTime(float s, float e, int32_t mode, float t)
{
    if (!std::isfinite(t))
        return s;
    if (t >= e)
    {
        if (mode == 1 || mode == 8)
            return e;
    }
    else if (t >= s)
        return t;
    else if (mode == 1 || mode == 8)
        return s;
    const float length = e - s;
    const float x = t - s;
    // A range of no length has nowhere to go but its start (never a division by zero).
    if ((mode == 2 || mode == 4) && !(length > 0))
        return s;
    if (mode == 2)
        return s + (x - length * std::floor(x / length));
    if (mode == 4)
        return s + (length - std::fabs(x - 2 * length * std::floor(x / (2 * length)) - length));
    return t;
}

// Resets the state for a clip, and can be called again on a live state. The registration with the
// clip moves only when the clip differs; a null clip leaves the old name and range in place.
void AnimationState::Init(const core::string& name, AnimationClip* clip, int32_t wrapMode, double currentTime)
{
    uint32_t events = 0;
    if (m_Clip != clip)
    {
        if (m_Clip)
            m_Clip->RemoveState(this);
        m_Clip = clip;
        if (clip)
            clip->AddState(this);
    }
    if (clip)
    {
        clip->GetRange(m_ClipStart, m_ClipStop);
        m_Name = name;
        events = clip->HasEvents() ? static_cast<uint32_t>(kHasEvents) : 0u;
    }
    m_BlendMode = 0;
    m_Weight = 0;
    m_FadeOutLength = 0;
    m_WrappedTime = 0;
    m_EventCursor = -1;
    m_Time = 0;
    m_LastGlobalTime = currentTime;
    m_Layer = 0;
    m_Speed = 1;
    m_EffectiveSpeed = 1;
    // Only curve ownership survives a new Init; enabled, fading and destroy flags are all dropped.
    m_Flags = (m_Flags & kOwnsCurves) | events | kCursorSeek;
    // Comes after the range and the speed are set, because the stop time it works out depends on
    // both.
    SetWrapMode(wrapMode);
    m_Time = 0;
    m_WrappedTime = WrapTime(m_ClipStart, m_ClipStop, m_WrapMode, 0);
    SetCursorState(kCursorSeek);
    m_DirtyFlags = kRebind | kResort;
}

// Modes above 1 never reach a stop time, which includes mode 8: it holds the end without ending.
// For the others it is the end the play runs towards, so it has to be worked out again whenever
// speed, mode or range changes.
void AnimationState::UpdateStopTime()
{
    if (m_WrapMode > 1)
        m_StopTime = m_Speed >= 0 ? INFINITY : -INFINITY;
    else
        m_StopTime = m_Speed >= 0 ? m_ClipStop : m_ClipStart;
}

void AnimationState::SetTime(float time)
{
    if (!std::isfinite(time))
        return;
    m_Time = time;
    m_WrappedTime = WrapTime(m_ClipStart, m_ClipStop, m_WrapMode, time);
    // The cursor still points at the event due after the old time; the next walk searches again
    // from the new wrapped time.
    SetCursorState(kCursorSeek);
}

void AnimationState::SetWrapMode(int32_t mode)
{
    m_WrapMode = mode;
    m_WrappedTime = WrapTime(m_ClipStart, m_ClipStop, mode, static_cast<float>(m_Time));
    UpdateStopTime();
}

// Changes the speed and keeps the event cursor consistent with the new direction. The comparison
// of signs needs the old m_Speed, so the assignment comes last.
void AnimationState::SetSpeed(float v)
{
    // An infinite or NaN speed would carry the time (and every sample) to NaN.
    if (!std::isfinite(v))
        return;
    // A paused cursor rests on the event whose handler set the speed to 0. Stepping it one event
    // on in the direction of play keeps that event from firing twice; on an odd leg of mode 4,
    // forward play runs backwards through the events, hence the flip.
    if (CursorState() == kCursorPaused && v != 0)
    {
        int direction = v > 0 ? 1 : -1;
        if (m_WrapMode == 4 && m_ClipStop > m_ClipStart && (statestep::Leg(m_Time, m_ClipStart, m_ClipStop - m_ClipStart) & 1))
            direction = -direction;
        SetCursorState(0);
        m_EventCursor += direction;
    }
    else if (statestep::Sign(v) != statestep::Sign(m_Speed))
        SetCursorState(kCursorSeek);
    m_Speed = m_EffectiveSpeed = v;
    UpdateStopTime();
}

// Leaves the event cursor and the stop time as they were, unlike SetSpeed.
void AnimationState::SetSpeedOnly(float speed)
{
    if (std::isfinite(speed))
        m_Speed = m_EffectiveSpeed = speed;
}

void AnimationState::SetWeight(float weight)
{
    if (std::isfinite(weight))
        m_Weight = weight;
}

void AnimationState::SetEnabled(bool enabled)
{
    // Restarting the clock here keeps the time spent disabled out of the next step. Enabling a
    // state that is already enabled must not do this, or it would lose the time since its last
    // update.
    if (enabled && !IsEnabled())
        m_LastGlobalTime = statestep::NowOfTimeManager();
    m_Flags = enabled ? (m_Flags | kEnabled) : (m_Flags & ~kEnabled);
}

// Starts a linear fade from the current weight; with stop set, the state stops when the fade
// arrives. From weight 0 to 1 over 0.5 seconds the speed is 2 per second.
void AnimationState::FadeTo(bool stop, float target, float length)
{
    if (!std::isfinite(target) || std::isnan(length))
        return;
    const float v = static_cast<double>(length) > 0.001 ? (target - m_Weight) / length : (target - m_Weight) * 100000.0f;
    // A fade already running to the same target at a higher speed keeps its speed, so a repeated
    // request cannot slow it down.
    const bool keep = IsFading() && std::fabs(m_TargetWeight - target) <= 1e-4f && std::fabs(m_FadeSpeed) > std::fabs(v);
    if (!keep)
        m_FadeSpeed = v;
    // A weight already at its target would give speed 0 and never pass it, so the fade would not
    // complete. The large speed carries it past on the next positive step, where UpdateFade snaps
    // it back.
    if (std::fabs(m_FadeSpeed) <= 1e-4f)
        m_FadeSpeed = 100000.0f;
    m_TargetWeight = target;
    m_Flags &= ~(kFadeOutStarted | kStopWhenFaded);
    m_Flags |= kFading | (stop ? static_cast<uint32_t>(kStopWhenFaded) : 0u);
}

void AnimationState::SetWeightImmediate(bool stop, float weight)
{
    if (!std::isfinite(weight))
        return;
    m_Weight = weight;
    m_Flags &= ~(kFading | kFadeOutStarted | kStopWhenFaded);
    if (stop)
        m_Flags |= kStopWhenFaded;
}

// Rewinds and disables the state but leaves its weight alone. Destruction is only flagged for a
// later update, and only if the state was enabled when stopped.
void AnimationState::Stop()
{
    if (IsEnabled() && (m_Flags & kDestroyWhenStopped))
        m_Flags |= kDestroyNextUpdate;
    m_Flags &= ~(kFading | kEnabled | kStopWhenFaded);
    m_Time = 0;
    m_WrappedTime = WrapTime(m_ClipStart, m_ClipStop, m_WrapMode, 0);
    SetCursorState(kCursorSeek);
}

// Moves the weight by one step and returns true only if the fade's end stopped the state. A fade
// completes once the weight has gone past the target, not on reaching it, and is then set to the
// target exactly.
bool AnimationState::UpdateFade(bool immediate, float dt)
{
    m_Weight += m_FadeSpeed * dt;
    const bool complete = immediate || (m_FadeSpeed > 0 && m_Weight > m_TargetWeight) || (m_FadeSpeed <= 0 && m_Weight < m_TargetWeight);
    if (!complete)
        return false;
    m_Weight = m_TargetWeight;
    const bool stop = (m_Flags & kStopWhenFaded) != 0;
    m_Flags &= ~(kFading | kFadeOutStarted);
    if (!stop)
        return false;
    // Stop rewinds the wrapped time, so the pose's time is saved first; BeginFinalFrame swaps it
    // back in.
    m_SavedWrappedTime = m_WrappedTime;
    Stop();
    return true;
}

// Begins the automatic fade-out of modes 0 and 1 and advances whatever fade is running. Returns
// true if the state stopped.
bool AnimationState::UpdateEndOfPlay(float dt)
{
    bool stopped = false;
    if (!(m_Flags & kFadeOutStarted) && m_WrapMode <= 1)
    {
        // How far the time has gone past the point where the fade-out begins, in either direction
        // of play. With stop time 2, fade length 0.5 and time 1.6 it is 0.1; at exactly 1.5 it is
        // 0 and nothing starts yet.
        const double overshoot = m_Speed >= 0 ? m_Time - (m_StopTime - m_FadeOutLength) : (m_StopTime + m_FadeOutLength) - m_Time;
        if (overshoot > 0)
        {
            FadeTo(true, 0, m_FadeOutLength);
            // Set after FadeTo, which clears this flag. It keeps later updates from starting the
            // fade-out again.
            m_Flags |= kFadeOutStarted;
            // A fade length of 0 completes at once, so the state stops in this same update.
            stopped = UpdateFade(m_FadeOutLength == 0, static_cast<float>(overshoot));
        }
    }
    if (IsFading())
        stopped = UpdateFade(false, dt);
    return stopped;
}

// One update of the state. After kStepOwnerGone neither the state nor the owner may be touched.
// The end-of-play check runs even when the time did not move, so a fade goes on at speed 0.
AnimationState::StepResult AnimationState::UpdateAnimation(double globalTime, Animation& owner)
{
    const float dt = static_cast<float>(globalTime - m_LastGlobalTime);
    m_LastGlobalTime = globalTime;
    const float delta = m_EffectiveSpeed * dt;
    if (delta != 0 && std::isfinite(delta))
    {
        m_Time += delta;
        // Handlers can set m_Time and m_WrappedTime, so the rest of the step works on these
        // copies.
        const double l = m_Time;
        const float w0 = m_WrappedTime;
        const float c = w0 + delta;
        const float s = m_ClipStart, e = m_ClipStop;
        const bool fwd = m_EffectiveSpeed >= 0;
        const bool events = (m_Flags & kHasEvents) && m_Clip;
        const InstanceID self = owner.GetInstanceID();
        FireResult fired = kFireContinue;
        // Does nothing when the clip has no events, and nothing more once a handler has destroyed
        // the owner, as FireEvents would then use a dead state.
        const auto fire = [&](bool direction, float target, float origin, double base, bool mirrored) {
            if (events && fired != kFireOwnerGone)
                fired = FireEvents(direction, target, origin, base, mirrored, owner);
            return fired;
        };
        float t = c;
        switch (m_WrapMode)
        {
        case 0:
            t = c;
            fire(fwd, c, s, s, false);
            break;
        case 1:
        case 8:
            t = static_cast<float>(std::clamp(l, static_cast<double>(s), static_cast<double>(e)));
            fire(fwd, static_cast<float>(l), s, s, false);
            break;
        case 2:
        {
            const double length = static_cast<double>(e) - s;
            if (!(length > 0))
            {
                // No range to loop over: each due event once an update, at the start.
                t = s;
                RestartEventCursor(fwd);
                fire(fwd, s, s, l, false);
            }
            else if (c >= e || c < s)
            {
                // Every loop passed in this step fires its events, loops unwrapped; a step
                // longer than kMaxLoopsPerStep loops (a hostile time) skips the loops between.
                t = static_cast<float>(s + (l - s) - length * std::floor((l - s) / length));
                const bool forwardWrap = c >= e;
                double loops = forwardWrap ? std::floor((static_cast<double>(c) - s) / length) : std::floor((s - static_cast<double>(c)) / length) + 1;
                loops = std::clamp(loops, 1.0, static_cast<double>(statestep::kMaxLoopsPerStep));
                const int32_t count = static_cast<int32_t>(loops);
                const double step = forwardWrap ? length : -length;
                // The unwrapped time at which the first loop's range starts. With a range of 0 to
                // 2, wrapped time 1.5 and a step of 3 from time 1.5: l = 4.5, t = 0.5, count = 2
                // and base = 4.5 - 0.5 - 4 = 0. The walks then cover 1.5 to 2 at base 0, the whole
                // range at base 2, and 0 to 0.5 at base 4, so an event at 0.5 fires twice.
                double base = forwardWrap ? l - (t - s) - length * count : l + (e - t) + length * (count - 1);
                FireResult r = fire(fwd, forwardWrap ? e : s, s, base, false);
                for (int32_t loop = 1; loop <= count && r == kFireContinue && events; ++loop)
                {
                    base += step;
                    // Each new loop starts from the clip's first event, or from its last when
                    // playing backwards. The clip is checked because a handler in the loop before
                    // may have removed it.
                    m_EventCursor = forwardWrap ? 0 : static_cast<int32_t>(m_Clip ? m_Clip->GetEvents().size() : 0) - 1;
                    SetCursorState(0);
                    const bool last = loop == count;
                    r = fire(fwd, last ? t : (forwardWrap ? e : s), s, base, false);
                }
            }
            else
            {
                t = c;
                fire(fwd, t, s, l - (t - s), false);
            }
            break;
        }
        case 4:
        {
            const float length = e - s;
            if (!(length > 0))
            {
                t = s;
                RestartEventCursor(fwd);
                fire(fwd, s, s, l, false);
                break;
            }
            t = s + (length - std::fabs(static_cast<float>(l - s) - 2 * length * std::floor(static_cast<float>(l - s) / (2 * length)) - length));
            const int32_t kOld = statestep::Leg(l - delta, s, length), kNew = statestep::Leg(l, s, length);
            // The direction in which the clip's own time runs on the new leg: playing forward on
            // leg 1 walks the events backwards.
            const bool d = (kNew % 2 == 0) ? fwd : !fwd;
            if (kOld == kNew)
                fire(d, t, s, l - (t - s), false);
            else if (d)
            {
                const double k = fwd ? l - (t - s) : l + (t - s);
                if (fire(false, s, s, k, fwd) == kFireContinue && events)
                {
                    const std::vector<AnimationEvent>& ev = m_Clip->GetEvents();
                    // An event exactly on the turning point was reached by the walk towards it, so
                    // the walk away starts one event further on.
                    m_EventCursor = !ev.empty() && ev.front().time == s ? 1 : 0;
                    SetCursorState(0);
                    fire(true, t, e, k, !fwd);
                }
            }
            else
            {
                const double k = fwd ? l - (e - t) : l + (e - t);
                if (fire(true, e, e, k, !fwd) == kFireContinue && events)
                {
                    const std::vector<AnimationEvent>& ev = m_Clip->GetEvents();
                    // The same at the far end: with three events and the last exactly at e, the
                    // walk back starts at index 1.
                    m_EventCursor = static_cast<int32_t>(ev.size()) - 1 - (!ev.empty() && ev.back().time == e ? 1 : 0);
                    SetCursorState(0);
                    fire(false, t, s, k, fwd);
                }
            }
            break;
        }
        default:
            ErrorString("Unknown wrapMode");
            t = c;
            break;
        }
        // Only a handler can have destroyed the owner.
        if (fired == kFireOwnerGone || (events && FindObjectByInstanceID(self) != &owner))
            return kStepOwnerGone;
        // A wrapped time that differs from the old one was set by a handler, through SetTime for
        // instance, and wins over this step's result.
        if (m_WrappedTime == w0)
            m_WrappedTime = t;
    }
    // Fades run on the global clock, so they get dt and not the step scaled by speed.
    return UpdateEndOfPlay(dt) ? kStepStopped : kStepContinued;
}

// Puts the cursor on the first event in the direction of play and clears the seek state, so
// FireEvents does not search from the wrapped time. Without events, backward play gets -1, which
// ends the walk at once.
void AnimationState::RestartEventCursor(bool forward)
{
    const int32_t n = m_Clip ? static_cast<int32_t>(m_Clip->GetEvents().size()) : 0;
    m_EventCursor = forward ? 0 : n - 1;
    SetCursorState(0);
}

// What one walk carries through the clip's callback. It lives on FireEvents' stack for one visit;
// w0, s0 and clipChanges are the values from before the handlers, kept to detect what a handler
// changed.
struct AnimationState::EventWalk
{
    AnimationState& state;
    Animation& owner;
    InstanceID ownerID;
    AnimationClip* clip;
    uint32_t clipChanges;
    bool forward;
    float w0;
    float s0;
    float origin;
    double base;
    bool mirrored;
    // The cursor the walk started from: events of the same time before it have fired already.
    int32_t first;
    FireResult result;
    bool restart;
};

bool AnimationState::VisitEvent(void* walk, uint32_t index)
{
    auto& w = *static_cast<EventWalk*>(walk);
    return w.state.FireVisitedEvent(w, index);
}

// Fires the visited event unless the cursor is past it; false ends the walk, with its result.
bool AnimationState::FireVisitedEvent(EventWalk& w, uint32_t index)
{
    const int32_t k = static_cast<int32_t>(index);
    // The visited range starts just before the cursor event's time, so it also covers events of
    // that same time which fired earlier; these are passed over by index.
    if (w.forward ? k < w.first : k > w.first)
        return true;
    m_EventCursor = k;
    // A copy: the handler may edit the clip's events.
    const AnimationEvent event = w.clip->GetEvents()[index];
    const float x = event.time;
    w.owner.FireAnimationEvent(event, this);
    // The owner (and with it this state) may be gone: touch nothing of it.
    if (FindObjectByInstanceID(w.ownerID) != &w.owner)
    {
        w.result = kFireOwnerGone;
        return false;
    }
    // Removed by the handler: kept allocated until the update ends, but it fires no more.
    if (!w.owner.HasState(this))
    {
        w.result = kFireStop;
        return false;
    }
    // The walk began with the seek state cleared, so the handler set it: by moving the time,
    // stopping the state or changing the sign of the speed.
    if (CursorState() == kCursorSeek)
    {
        w.result = kFireStop;
        // With the sign unchanged or the wrapped time moved, the handler chose a new time, which
        // stands. What is left is a reversal or a halt, and for that the state is put back at the
        // event's own time.
        if (statestep::Sign(m_EffectiveSpeed) == w.s0 || m_WrappedTime != w.w0)
            return false;
        m_Time = w.mirrored ? w.base - (x - w.origin) : w.base + (x - w.origin);
        m_WrappedTime = x;
        if (m_EffectiveSpeed == 0)
            SetCursorState(kCursorPaused);
        else
        {
            SetCursorState(0);
            // After a reversal the next event due is the one before this, seen in the old
            // direction.
            m_EventCursor += w.forward ? -1 : 1;
        }
        return false;
    }
    m_EventCursor += w.forward ? 1 : -1;
    if (m_EventCursor < 0)
        return false;
    // The clip changed or went: the walk starts again from the cursor on what the state holds now.
    if (m_Clip != w.clip || m_ClipChanges != w.clipChanges)
    {
        w.restart = true;
        return false;
    }
    return true;
}

// Fires the events from the cursor up to target. Origin and base turn an event's clip time back
// into unwrapped time: with origin 0 and base 4, an event at 0.5 happened at 4.5. kFireContinue
// means the caller may go on to its next range; the other results end the step's firing.
AnimationState::FireResult AnimationState::FireEvents(bool forward, float target, float origin, double base, bool mirrored, Animation& owner)
{
    if (!m_Clip)
        return kFireStop;
    const float w0 = m_WrappedTime;
    const float s0 = statestep::Sign(m_EffectiveSpeed);
    const InstanceID ownerID = owner.GetInstanceID();
    if (CursorState() == kCursorSeek)
    {
        const std::vector<AnimationEvent>& events = m_Clip->GetEvents();
        const int32_t n = static_cast<int32_t>(events.size());
        // Both searches include an event exactly at the current time and rely on events sorted by
        // time. For times 0.2, 0.5, 0.5, 0.9 and w0 = 0.5, forward finds index 1 and backward
        // index 2. With no match the cursor lands just outside the list, which ends the walk.
        int32_t found = forward ? n : -1;
        if (forward)
        {
            for (int32_t i = 0; i < n; ++i)
                if (events[static_cast<size_t>(i)].time >= w0)
                {
                    found = i;
                    break;
                }
        }
        else
            for (int32_t i = n - 1; i >= 0; --i)
                if (events[static_cast<size_t>(i)].time <= w0)
                {
                    found = i;
                    break;
                }
        m_EventCursor = found;
        SetCursorState(0);
    }
    // A target beyond the float range still bounds the range; a NaN one reaches no event.
    if (std::isnan(target))
        return kFireContinue;
    target = std::clamp(target, -FLT_MAX, FLT_MAX);
    for (;;)
    {
        // The clip may be gone or changed after any handler: read it again each time.
        if (!m_Clip)
            return kFireStop;
        const std::vector<AnimationEvent>& events = m_Clip->GetEvents();
        if (m_EventCursor < 0 || m_EventCursor >= static_cast<int32_t>(events.size()))
            return kFireContinue;
        const float x = events[static_cast<size_t>(m_EventCursor)].time;
        // The next event lies beyond this step; the cursor stays on it for the next update.
        if ((forward && x > target) || (!forward && x < target))
            return kFireContinue;
        // The clip's range from just before the cursor's event (in the walk's direction) to the target.
        EventWalk walk{*this, owner, ownerID, m_Clip, m_ClipChanges, forward, w0, s0, origin, base, mirrored, m_EventCursor, kFireContinue, false};
        const float from = std::nextafter(x, forward ? -INFINITY : INFINITY);
        m_Clip->VisitEventsInRange(from, target, !forward, 0.0f, false, &AnimationState::VisitEvent, &walk);
        if (!walk.restart)
            return walk.result;
    }
}

// Brings a state that a fade has just stopped back for one last sample, at the time it stopped and
// with a tiny weight that is not zero. EndFinalFrame must follow, as it undoes the swap and
// restores the weight.
void AnimationState::BeginFinalFrame()
{
    std::swap(m_WrappedTime, m_SavedWrappedTime);
    m_SavedWeight = m_Weight;
    m_Weight = 1.0001e-4f;
    // Set directly, since SetEnabled would also restart the state's clock.
    m_Flags |= kEnabled;
}

void AnimationState::EndFinalFrame()
{
    std::swap(m_WrappedTime, m_SavedWrappedTime);
    m_Weight = m_SavedWeight;
    m_Flags &= ~kEnabled;
}

// Takes over an edited clip's range and events, or lets go of the clip when given null. The raised
// counter tells an event walk in progress that its view of the events is out of date.
void AnimationState::OnClipChanged(AnimationClip* clip)
{
    ++m_ClipChanges;
    if (clip)
    {
        clip->GetRange(m_ClipStart, m_ClipStop);
        m_Flags = clip->HasEvents() ? (m_Flags | kHasEvents) : (m_Flags & ~kHasEvents);
        UpdateStopTime();
    }
    else
    {
        m_Clip = nullptr;
        m_Flags &= ~kHasEvents;
    }
    m_DirtyFlags |= kRebind;
}

void AnimationState::AllocateCurveArray(size_t count)
{
    m_Curves = std::make_shared<LegacyCurveArray>(count);
    m_Flags |= kOwnsCurves;
}

void AnimationState::FreeCurveArray()
{
    m_Curves.reset();
}

// Both states then hold the same array, which lives until its last holder lets go. Without
// kOwnsCurves this state counts as a borrower, and a later Init keeps it so.
void AnimationState::ShareCurvesOf(const AnimationState& other)
{
    m_Flags &= ~kOwnsCurves;
    m_Curves = other.m_Curves;
}
