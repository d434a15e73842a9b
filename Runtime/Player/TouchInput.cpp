/*
 * Turns platform touch callbacks into per-frame touch records that readers see as a steady
 * snapshot. ProcessTouchEvents finds or claims a slot for a changed touch and adds its movement
 * and time to that slot's record. UpdateTouchStates closes the frame: it delivers held-back
 * endings, marks slots without news as stationary, copies the taken slots into the snapshot,
 * advances the frame counter and frees ended slots. GetTouch and the counting functions read the
 * snapshot, not the live slots. Comparing a slot's lastUpdateFrame with the counter tells whether
 * an event has reached it in the current frame.
 */
#include "Runtime/Player/TouchInput.h"
#include "Runtime/Player/MouseEmulation.h"
#include "Runtime/Player/SensorInput.h"
#include "Platform/Foundation/Device.h"
#include "Platform/Helpers/DeviceInfo.h"
#include "Platform/Shell/Application.h"
#include "Platform/Shell/Touch.h"
#include "Platform/Shell/View.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Player/ScreenManager.h"

#include <algorithm>
#include <atomic>

const pal::View* (*gTouchRenderingView)() = nullptr;
void (*gTouchMouseEmulation)(int display) = nullptr;
void (*gTouchControllerPoll)() = nullptr;

namespace
{
    // The build's precise-stylus switch; off in this program.
    const bool kPreciseStylusFeature = false;

    // The slot is taken while touch is set, and the shared pointer keeps the platform object
    // alive, so its address cannot be reused for another finger meanwhile. pendingPhase holds an
    // ending (3 or 4) that has to wait a frame; 0 means nothing is waiting.
    struct TouchSlot
    {
        Touch record;
        std::shared_ptr<pal::Touch> touch;
        uint32_t lastUpdateFrame = 0;
        double timestamp = 0;
        int32_t pendingPhase = 0;
    };

    struct TouchState
    {
        TouchSlot slots[kMaxTouchCount];
        // One past the highest taken slot, not the number of taken slots: with slots 0 and 2 taken
        // it is 3. Loops up to it still have to test touch for the gaps.
        unsigned usedSlotCount = 0;
        TouchSlot snapshot[kMaxTouchCount];
        unsigned snapshotCount = 0;
        // Read by the accelerometer thread to tell frames apart; written here only.
        std::atomic<uint32_t> frame{1};
        std::vector<const pal::View*> mappedViews;
        std::vector<const pal::View*> ignoredViews;
        // Cached answers: -1 not asked yet, 0 no, 1 yes.
        int forceTouch = -1, preciseStylus = -1, pressure = -1;
    };

    TouchState& State()
    {
        // Allocated once and not freed, so it stays usable while other statics are destroyed. A
        // slot's index is its fingerId.
        static TouchState* s = [] { auto* t = new TouchState(); for (int i = 0; i < kMaxTouchCount; ++i) { t->slots[i].record = Touch(); t->slots[i].record.fingerId = i; t->slots[i].record.phase = 4; } return t; }();
        return *s;
    }

    bool Contains(const std::vector<const pal::View*>& v, const pal::View* x) { return std::find(v.begin(), v.end(), x) != v.end(); }
    void Remove(std::vector<const pal::View*>& v, const pal::View* x) { v.erase(std::remove(v.begin(), v.end(), x), v.end()); }
    bool IsEnd(int p) { return p == 3 || p == 4; }

    bool ForceTouchAvailable()
    {
        TouchState& s = State();
        if (s.forceTouch < 0)
            s.forceTouch = pal::SystemVersionAtLeast(9, 0) && pal::CurrentDevice().forceTouch ? 1 : 0;
        return s.forceTouch == 1;
    }

    bool PreciseStylusSupported()
    {
        TouchState& s = State();
        if (s.preciseStylus < 0)
            s.preciseStylus = pal::SystemVersionAtLeast(9, 1) && DeviceSupportsStylus() ? 1 : 0;
        return s.preciseStylus == 1;
    }

    Vector2f Convert(pal::Point p, const pal::View* v)
    {
        // Scales view coordinates to screen pixels and flips y, so 0 becomes the bottom. In a 100
        // by 200 view on a 200 by 400 screen, (25, 50) becomes (50, 300).
        Vector2f r(0.0f, 0.0f);
        ScreenManagerIPhone* screen = GetScreenManagerPtr();
        float W = screen ? static_cast<float>(screen->GetWidth()) : 0.0f;
        float H = screen ? static_cast<float>(screen->GetHeight()) : 0.0f;
        float bw = v ? static_cast<float>(v->Bounds().size.width) : 0.0f;
        float bh = v ? static_cast<float>(v->Bounds().size.height) : 0.0f;
        // A zero-sized view has no meaningful conversion; keep 0 instead of inf/NaN.
        if (bw != 0.0f)
            r.x = W * static_cast<float>(p.x) / bw;
        if (bh != 0.0f)
            r.y = H * (1.0f - static_cast<float>(p.y) / bh);
        return r;
    }

    void ResetSlot(TouchSlot& s, int phase)
    {
        // Starts the per-frame sums again but leaves position, type, radius and fingerId alone.
        // Pressure 1 out of 1 is what readers get when force is not measured.
        s.record.deltaPosition = Vector2f(0.0f, 0.0f);
        s.record.deltaTime = 0;
        s.record.tapCount = 0;
        s.record.phase = phase;
        s.pendingPhase = 0;
        s.record.pressure = 1.0f;
        s.record.maximumPossibleForce = 1.0f;
        s.record.altitudeAngle = 0;
        s.record.azimuthAngle = 0;
    }
}

void ResetTouches()
{
    TouchState& s = State();
    s.usedSlotCount = 0;
    s.snapshotCount = 0;
    for (int i = 0; i < kMaxTouchCount; ++i)
    {
        s.slots[i].record.fingerId = i;
        s.slots[i].touch.reset();
        s.slots[i].lastUpdateFrame = 0;
        s.slots[i].record.phase = 4;
        s.slots[i].pendingPhase = 0;
    }
    for (auto& snap : s.snapshot)
        snap.touch.reset();
}

void InitTouchInput()
{
    // The counter starts at 1 while ResetTouches sets lastUpdateFrame to 0, so an unused slot
    // counts as not yet updated in this frame.
    State().frame = 1;
    ResetTouches();
    MouseEmulation::Reset();
    ClearAccelerationEvents();
}

void ShutdownTouchInput()
{
    ResetTouches();
    ClearAccelerationEvents();
    pal::Application& app = pal::Application::Shared();
    if (app.GeneratesDeviceOrientationNotifications())
        app.SetGeneratesDeviceOrientationNotifications(false);
}

void ResetTouchCapabilities()
{
    TouchState& s = State();
    s.forceTouch = s.preciseStylus = s.pressure = -1;
    s.mappedViews.clear();
    s.ignoredViews.clear();
}

void SetViewTouchMode(const pal::View* view, int mode)
{
    TouchState& s = State();
    // Leaving both lists first keeps a view in at most one of them; a mode other than 0 and 1
    // returns it to plain handling. The lists hold bare addresses, so a view that goes away must
    // be removed or a later one at the same address inherits its mode.
    Remove(s.mappedViews, view);
    Remove(s.ignoredViews, view);
    if (mode == 1)
        s.mappedViews.push_back(view);
    else if (mode == 0)
        s.ignoredViews.push_back(view);
}

void RemoveViewTouchMode(const pal::View* view)
{
    Remove(State().mappedViews, view);
    Remove(State().ignoredViews, view);
}

void ProcessTouchEvents(const PlatformTouchSet& changed, const PlatformTouchSet& all)
{
    TouchState& s = State();
    const uint32_t F = s.frame;
    for (const auto& T : changed)
    {
        if (!T || Contains(s.ignoredViews, T->GetView()))
            continue;
        TouchSlot* slot = nullptr;
        for (unsigned i = 0; i < s.usedSlotCount; ++i)
        {
            TouchSlot& c = s.slots[i];
            // A slot whose touch already ended in this frame, or has an ending waiting, no longer
            // matches. If the platform reuses the same touch object for a quick second tap, that
            // tap gets a slot of its own and the first ending is not overwritten.
            if (c.touch == T && !IsEnd(c.pendingPhase) && (c.lastUpdateFrame < F || !IsEnd(c.record.phase)))
            {
                slot = &c;
                break;
            }
        }
        bool fresh = false;
        if (!slot)
        {
            // Searches the whole table, not just the used part, so the lowest gap is filled first.
            // With all 128 slots taken the touch is logged and skipped.
            for (unsigned i = 0; i < kMaxTouchCount; ++i)
                if (!s.slots[i].touch)
                {
                    slot = &s.slots[i];
                    slot->touch = T;
                    s.usedSlotCount = std::max(s.usedSlotCount, i + 1);
                    fresh = true;
                    break;
                }
            if (!slot)
            {
                ErrorString("Out of free touches!");
                continue;
            }
        }
        (void)fresh;
        int P = T->phase;
        // A beginning takes the touch's own timestamp, so its first deltaTime is 0. The first
        // event of a later frame clears the old sums and takes the new phase outright. Further
        // events in the same frame keep the sums: a move turns a stationary 2 into 1 but leaves a
        // 0, so readers still see the beginning.
        if (P == 0)
        {
            slot->timestamp = T->timestamp;
            ResetSlot(*slot, P);
        }
        else if (slot->lastUpdateFrame < F)
            ResetSlot(*slot, P);
        else if (P == 1)
        {
            if (slot->record.phase == 2)
                slot->record.phase = 1;
        }
        else if (IsEnd(P))
        {
            // A touch that begins and ends within one frame must show both. If both happen in
            // frame 5, readers get phase 0 for frame 5; the update of frame 6 moves the pending 3
            // into the record, and the slot is freed after that snapshot.
            if (slot->record.phase == 0)
                slot->pendingPhase = P;
            else
                slot->record.phase = P;
        }

        const pal::View* V = T->GetView();
        // Touches on a mapped view are measured in the rendering view instead, so both the
        // location and the bounds used by Convert come from that view.
        if (Contains(s.mappedViews, V) && gTouchRenderingView)
            V = gTouchRenderingView();
        if (pal::SystemVersionAtLeast(9, 0))
            slot->record.type = T->type;
        pal::Point loc = T->LocationInView(V);
        pal::Point prev = T->PreviousLocationInView(V);
        if (kPreciseStylusFeature && PreciseStylusSupported() && slot->record.type == 2)
        {
            slot->record.azimuthAngle = 0;
            slot->record.altitudeAngle = static_cast<float>(T->altitudeAngle);
        }
        Vector2f now = Convert(loc, V), before = Convert(prev, V);
        slot->record.position = now;
        slot->record.rawPosition = Vector2f{static_cast<float>(loc.x), static_cast<float>(loc.y)};
        // Added, not assigned: two moves of 3 and 4 pixels in one frame give 7.
        slot->record.deltaPosition.x += now.x - before.x;
        slot->record.deltaPosition.y += now.y - before.y;
        if (pal::SystemVersionAtLeast(8, 0))
        {
            slot->record.radius = static_cast<float>(T->majorRadius);
            slot->record.radiusVariance = static_cast<float>(T->majorRadiusTolerance);
        }
        slot->record.tapCount = T->tapCount;
        double dt = T->timestamp - slot->timestamp;
        slot->record.deltaTime += static_cast<float>(dt > 0 ? dt : 0);
        slot->timestamp = T->timestamp;
        slot->lastUpdateFrame = F;
        if (slot->record.type == 2 || ForceTouchAvailable())
        {
            slot->record.pressure = static_cast<float>(T->force);
            slot->record.maximumPossibleForce = static_cast<float>(T->maximumPossibleForce);
        }
        if (slot->record.deltaTime < 0) slot->record.deltaTime = 0;
        if (slot->timestamp < 0) slot->timestamp = 0;
    }

    for (unsigned i = 0; i < s.usedSlotCount; ++i)
    {
        TouchSlot& c = s.slots[i];
        if (!c.touch || IsEnd(c.record.phase) || IsEnd(c.pendingPhase))
            continue;
        // A live slot missing from the event's full set will get no ending from the platform.
        // Phase 4 makes the next update report it as ended and then free it.
        if (std::find(all.begin(), all.end(), c.touch) == all.end())
        {
            c.record.phase = 4;
            ErrorString("Stale touch detected!");
        }
    }
}

// The four callbacks can share one path because the phase is read from each touch.
void PlayerSendTouchesBegan(const PlatformTouchSet& t, const pal::Event& e) { ProcessTouchEvents(t, e.allTouches); }
void PlayerSendTouchesMoved(const PlatformTouchSet& t, const pal::Event& e) { ProcessTouchEvents(t, e.allTouches); }
void PlayerSendTouchesEnded(const PlatformTouchSet& t, const pal::Event& e) { ProcessTouchEvents(t, e.allTouches); }
void PlayerSendTouchesCancelled(const PlatformTouchSet& t, const pal::Event& e) { ProcessTouchEvents(t, e.allTouches); }

void UpdateTouchStates()
{
    TouchState& s = State();
    uint32_t F = s.frame;
    for (unsigned i = 0; i < s.usedSlotCount; ++i)
    {
        TouchSlot& c = s.slots[i];
        if (c.touch && c.lastUpdateFrame < F && !IsEnd(c.record.phase) && IsEnd(c.pendingPhase))
        {
            c.record.phase = c.pendingPhase;
            c.pendingPhase = 0;
            c.record.deltaPosition = Vector2f(0.0f, 0.0f);
            c.lastUpdateFrame = F;
        }
    }
    for (unsigned i = 0; i < s.usedSlotCount; ++i)
    {
        TouchSlot& c = s.slots[i];
        // No event reached this touch during the frame. Without clearing the delta, the last
        // frame's movement would be reported again.
        if (c.touch && c.lastUpdateFrame < F && !IsEnd(c.record.phase))
        {
            c.record.phase = 2;
            c.record.deltaPosition = Vector2f(0.0f, 0.0f);
            c.lastUpdateFrame = F;
        }
    }
    unsigned n = 0;
    for (unsigned i = 0; i < s.usedSlotCount; ++i)
        if (s.slots[i].touch)
            s.snapshot[n++] = s.slots[i];
    // Drops the touch objects held by entries beyond the new count. It needs the old
    // snapshotCount, so it must run before that is overwritten.
    for (unsigned i = n; i < s.snapshotCount; ++i)
        s.snapshot[i].touch.reset();
    s.snapshotCount = n;
    s.frame = ++F;
    for (unsigned i = 0; i < s.usedSlotCount; ++i)
    {
        // The counter has just advanced, so a slot that ended in the frame being closed already
        // counts as older. Freeing after the copy lets readers see the ending for one frame.
        TouchSlot& c = s.slots[i];
        if (c.touch && c.lastUpdateFrame < F && IsEnd(c.record.phase))
            c.touch.reset();
    }
    unsigned used = 0;
    for (unsigned i = 0; i < s.usedSlotCount; ++i)
        if (s.slots[i].touch)
            used = i + 1;
    s.usedSlotCount = used;
    if (gTouchMouseEmulation)
        gTouchMouseEmulation(0);
    if (gTouchControllerPoll)
        gTouchControllerPoll();
}

unsigned GetTouchCount() { return State().snapshotCount; }
uint32_t GetTouchFrameCounter() { return State().frame.load(std::memory_order_relaxed); }

bool GetTouch(unsigned index, Touch& out)
{
    TouchState& s = State();
    if (index >= s.snapshotCount)
        return false;
    out = s.snapshot[index].record;
    return true;
}

unsigned GetActiveTouchCount()
{
    TouchState& s = State();
    unsigned n = 0;
    for (unsigned i = 0; i < s.snapshotCount; ++i)
    {
        const TouchSlot& c = s.snapshot[i];
        if (c.touch && !IsEnd(c.record.phase) && c.record.type != 1)
            ++n;
    }
    return n;
}

bool IsTouchPressureSupported()
{
    TouchState& s = State();
    if (s.pressure < 0)
        s.pressure = ForceTouchAvailable() || PreciseStylusSupported() ? 1 : 0;
    return s.pressure == 1;
}

bool IsMultipleTouchEnabled()
{
    const pal::View* v = gTouchRenderingView ? gTouchRenderingView() : nullptr;
    return v && v->multipleTouchEnabled;
}

bool IsMousePresent() { return false; }
bool IsTouchSupported() { return true; }
