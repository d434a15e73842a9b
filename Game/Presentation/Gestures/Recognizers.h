/*
 * Turns raw touches into gestures that game code can subscribe to. The recognizers here derive,
 * directly or through one another, from GestureRecognizer and override its three touch steps:
 * TouchesBegan may change the touch list it is handed and answers with a bool, while TouchesMoved
 * and TouchesEnded only read theirs. Settings and most results are public fields on the same
 * object, and a callback receives the recognizer itself, so a handler reads the outcome from its
 * argument. FireRecognized links the base class to the typed recognized list; the touch area and
 * the button leave it empty and report through callbacks of their own.
 */
#pragma once
// The gesture kit's recognizers: one-shot swipe, angle swipe, tap and long
// press; the continuous pan, pinch, rotations and curve, which report every
// change; and the touch area, button and joystick bound to a screen rectangle.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Game/Presentation/Gestures/GestureKit.h"
#include "ScriptApi/AnimationCurve.h"
#include "ScriptApi/Coroutine.h"

namespace Game
{
// Each value is a separate bit, so several directions fit in one integer mask once cast: Left and
// Up together make 1 + 4 = 5. A diagonal has its own bit and is not the sum of its sides: UpLeft
// is 16, so a mask of 5 does not contain it. No value is zero, so there is no "none".
enum class SwipeDirection : int32_t
{
    Left = 1,
    Right = 2,
    Up = 4,
    Down = 8,
    UpLeft = 16,
    DownLeft = 32,
    UpRight = 64,
    DownRight = 128,
};
const char* SwipeDirectionName(SwipeDirection direction);

// Keeps the points of the stroke rather than just its two ends; the start and end getters read the
// first and last of them.
class SwipeRecognizer : public GestureRecognizer
{
public:
    // Explicit, so a bare float is never silently turned into a recognizer. The length is in
    // centimetres, which ties the threshold to finger travel rather than to pixel density.
    explicit SwipeRecognizer(float minimumDistanceCm = 2.0f) : minimumDistance(minimumDistanceCm) {}
    float maximumDuration = 0.5f;
    int32_t minimumTouches = 1;
    int32_t maximumTouches = 2;
    bool checkWhileMoving = true;
    float minimumDistance;
    float velocity = 0.0f;
    // Holds Right until something else is stored, so reading it before a swipe has been recognized
    // looks like a real answer. Read it from a recognized handler.
    SwipeDirection direction = SwipeDirection::Right;
    GestureCallbacks<SwipeRecognizer&> recognized;

    // The direction of a clockwise angle from the positive x axis (screen y up).
    static SwipeDirection DirectionOfClockwiseAngle(float degrees);
    // With no points recorded this returns a default vector instead of touching an empty list, so
    // the result alone does not tell "no stroke" from a stroke that began at that position. With a
    // single point, start and end are equal.
    OrvanEngine::Vector2 get_StartPoint() const { return m_Points.empty() ? OrvanEngine::Vector2() : m_Points.front(); }
    OrvanEngine::Vector2 get_EndPoint() const { return m_Points.empty() ? OrvanEngine::Vector2() : m_Points.back(); }
    std::string ToString() const override;

protected:
    bool TouchesBegan(GestureTouchList& touches) override;
    void TouchesMoved(const GestureTouchList& touches) override;
    void TouchesEnded(const GestureTouchList& touches) override;
    // Handlers get a mutable reference, so one that changes a setting such as minimumDistance
    // changes this recognizer for later strokes too.
    void FireRecognized() override { recognized.Raise(*this); }
    const char* TypeName() const override { return "SwipeRecognizer"; }

private:
    bool StrokePasses();
    std::vector<OrvanEngine::Vector2> m_Points;
    float m_StartTime = 0.0f;
};

// A one-finger stroke measured by its angle; handlers registered per direction
// hear it when the stroke's direction lies within their tolerance.
class AngleSwipeRecognizer : public GestureRecognizer
{
public:
    using Handler = std::function<void(AngleSwipeRecognizer&)>;
    explicit AngleSwipeRecognizer(float minimumDistanceCm = 2.0f) : minimumDistance(minimumDistanceCm) {}
    float maximumDuration = 0.5f;
    float minimumDistance;
    float distance = 0.0f;
    // Degrees in [0, 360), counter-clockwise from the positive x axis.
    float angle = 0.0f;
    // End point minus start point, in pixels.
    OrvanEngine::Vector2 direction{};
    // Separate from the per-direction handlers: RemoveAllDirectionHandlers does not touch this
    // list.
    GestureCallbacks<AngleSwipeRecognizer&> recognized;

    // The id to remove the handler by.
    int32_t AddDirectionHandler(OrvanEngine::Vector2 towards, float toleranceDegrees, Handler handler);
    void RemoveDirectionHandler(int32_t id);
    // Empties the list but leaves m_LastHandlerId where it was, so the numbering does not restart
    // at zero. Keep it so: a restarted count could give a new handler an id that an old caller
    // still holds and might remove.
    void RemoveAllDirectionHandlers() { m_Handlers.clear(); }
    OrvanEngine::Vector2 get_StartPoint() const { return m_StartPoint; }
    OrvanEngine::Vector2 get_EndPoint() const { return m_EndPoint; }
    std::string ToString() const override;

protected:
    bool TouchesBegan(GestureTouchList& touches) override;
    void TouchesMoved(const GestureTouchList& touches) override;
    void TouchesEnded(const GestureTouchList& touches) override;
    void FireRecognized() override;
    const char* TypeName() const override { return "AngleSwipeRecognizer"; }

private:
    // One registered direction. The id is stored in the entry because a position in the vector
    // would shift as soon as an earlier handler was removed.
    struct Entry
    {
        int32_t id;
        float tolerance;
        OrvanEngine::Vector2 towards;
        Handler handler;
    };
    bool Evaluate(const GestureTouch& touch);
    std::vector<Entry> m_Handlers;
    int32_t m_LastHandlerId = 0;
    OrvanEngine::Vector2 m_StartPoint{}, m_EndPoint{};
    float m_StartTime = 0.0f;
};

class TapRecognizer : public GestureRecognizer
{
public:
    TapRecognizer() = default;
    // Sets only the time and movement limits; tapsRequired and touchesRequired keep their defaults
    // of one, so a double tap needs tapsRequired set to 2 afterwards.
    TapRecognizer(float maxDuration, float maxMovementCm) : maximumDuration(maxDuration), maximumMovement(maxMovementCm) {}
    int32_t tapsRequired = 1;
    int32_t touchesRequired = 1;
    float maximumDuration = 0.5f;
    float maximumMovement = 1.0f;
    GestureCallbacks<TapRecognizer&> recognized;
    // Progress towards tapsRequired, readable from outside but changed only by the recognizer.
    int32_t get_TapsDone() const { return m_TapsDone; }

protected:
    bool TouchesBegan(GestureTouchList& touches) override;
    void TouchesMoved(const GestureTouchList& touches) override;
    void TouchesEnded(const GestureTouchList& touches) override;
    void FireRecognized() override { recognized.Raise(*this); }
    const char* TypeName() const override { return "TapRecognizer"; }

private:
    float m_TouchDownTime = 0.0f;
    int32_t m_TapsDone = 0;
};

// Time has to pass without any touch event for a finger held still, so the touch overrides alone
// cannot notice that the press is long enough; the Timer coroutine covers that gap.
class LongPressRecognizer : public GestureRecognizer
{
public:
    LongPressRecognizer() = default;
    LongPressRecognizer(float duration, int32_t touches, float allowedMovementCm) : pressDuration(duration), touchesRequired(touches), allowedMovement(allowedMovementCm) {}
    float pressDuration = 0.5f;
    int32_t touchesRequired = -1;
    float allowedMovement = 1.0f;
    GestureCallbacks<LongPressRecognizer&> recognized;
    GestureCallbacks<LongPressRecognizer&> completed;
    bool get_IsWaiting() const { return m_Waiting; }

protected:
    bool TouchesBegan(GestureTouchList& touches) override;
    void TouchesMoved(const GestureTouchList& touches) override;
    void TouchesEnded(const GestureTouchList& touches) override;
    void FireRecognized() override { recognized.Raise(*this); }
    const char* TypeName() const override { return "LongPressRecognizer"; }

private:
    // Static and given a weak pointer, so a running timer does not keep the recognizer alive. The
    // pointer must be locked, and the result checked, after every wait, because the owner may have
    // let go meanwhile. A weak pointer also requires the recognizer to be owned by a shared
    // pointer. The end is a moment rather than a length: a 0.5 second press begun at 10.0 ends at
    // 10.5.
    static OrvanEngine::Enumerator Timer(std::weak_ptr<GestureRecognizer> self, float endTime);
    OrvanEngine::Vector2 m_TouchDownPoint{};
    bool m_Waiting = false;
};

class PanRecognizer : public GestureRecognizer
{
public:
    explicit PanRecognizer(float minimumDistanceCm = 0.5f) : minimumDistance(minimumDistanceCm) {}
    OrvanEngine::Vector2 deltaTranslation{};
    float deltaCm = 0.0f;
    int32_t minimumTouches = 1;
    int32_t maximumTouches = 2;
    float minimumDistance;
    GestureCallbacks<PanRecognizer&> recognized;
    GestureCallbacks<PanRecognizer&> completed;
    OrvanEngine::Vector2 get_StartPoint() const { return m_StartPoint; }
    OrvanEngine::Vector2 get_EndPoint() const { return m_EndPoint; }
    // A plain length, so it tells how far the pan has gone but not which way; use the start and
    // end points for direction.
    float get_Travelled() const { return m_Travelled; }

protected:
    bool TouchesBegan(GestureTouchList& touches) override;
    void TouchesMoved(const GestureTouchList& touches) override;
    void TouchesEnded(const GestureTouchList& touches) override;
    void FireRecognized() override { recognized.Raise(*this); }
    const char* TypeName() const override { return "PanRecognizer"; }

private:
    float m_Travelled = 0.0f;
    OrvanEngine::Vector2 m_PreviousLocation{};
    OrvanEngine::Vector2 m_StartPoint{};
    OrvanEngine::Vector2 m_EndPoint{};
};

// Works from the distance between fingers. If they were 200 apart when the pinch began and are 300
// apart now, get_AccumulatedScale gives 1.5; values below 1 mean the fingers have closed in.
class PinchRecognizer : public GestureRecognizer
{
public:
    float minimumDistance = 0.0f;
    float deltaScale = 0.0f;
    GestureCallbacks<PinchRecognizer&> recognized;
    GestureCallbacks<PinchRecognizer&> completed;
    // Distance now over the distance when the pinch began.
    float get_AccumulatedScale() const;

protected:
    bool TouchesBegan(GestureTouchList& touches) override;
    void TouchesMoved(const GestureTouchList& touches) override;
    void TouchesEnded(const GestureTouchList& touches) override;
    void FireRecognized() override { recognized.Raise(*this); }
    const char* TypeName() const override { return "PinchRecognizer"; }

private:
    float Distance() const;
    float m_InitialDistance = 0.0f;
    float m_FirstDistance = 0.0f;
    float m_PreviousDistance = 0.0f;
};

// The turn of the second finger around the first; clockwise deltas are positive.
class RotationRecognizer : public GestureRecognizer
{
public:
    // The sign is opposite to that of AngleAround. Around (100, 100), a point at (100, 150) lies
    // at 90 degrees; moving it to (150, 100) brings the angle down to 0, yet that clockwise
    // quarter turn counts as +90.
    float deltaRotation = 0.0f;
    float minimumRotation = 0.0f;
    GestureCallbacks<RotationRecognizer&> recognized;
    GestureCallbacks<RotationRecognizer&> completed;
    // Degrees from the reference angle while two fingers are down, else 0.
    float get_AccumulatedRotation() const;
    std::string ToString() const override;
    // Degrees in [0, 360) of a point around a centre, counter-clockwise from the positive x axis.
    static float AngleAround(OrvanEngine::Vector2 point, OrvanEngine::Vector2 centre);

protected:
    bool TouchesBegan(GestureTouchList& touches) override;
    void TouchesMoved(const GestureTouchList& touches) override;
    void TouchesEnded(const GestureTouchList& touches) override;
    void FireRecognized() override { recognized.Raise(*this); }
    const char* TypeName() const override { return "RotationRecognizer"; }
    // The point of variation for subclasses: the base measures the second finger around the first,
    // and the one-finger version replaces just this measurement. Angles from AngleAround wrap at
    // 360, so 5 and 355 are ten degrees apart although they differ by 350.
    virtual float CurrentAngle() const;

    // These angles are protected rather than private because the one-finger subclass overrides the
    // touch steps and needs the same state.
    float m_PreviousAngle = 0.0f;
    float m_FirstAngle = 0.0f;
    float m_ReferenceAngle = 0.0f;
};

// One finger turning around a fixed point of the screen.
class OneFingerRotationRecognizer : public RotationRecognizer
{
public:
    OrvanEngine::Vector2 targetPoint{};
    // Hides the base member of the same name so that handlers receive the derived type.
    // FireRecognized raises this list and not the hidden one, so subscribe through
    // OneFingerRotationRecognizer; a handler added through a RotationRecognizer reference lands in
    // the other list.
    GestureCallbacks<OneFingerRotationRecognizer&> recognized;
    GestureCallbacks<OneFingerRotationRecognizer&> completed;

protected:
    bool TouchesBegan(GestureTouchList& touches) override;
    void TouchesMoved(const GestureTouchList& touches) override;
    void TouchesEnded(const GestureTouchList& touches) override;
    void FireRecognized() override { recognized.Raise(*this); }
    const char* TypeName() const override { return "OneFingerRotationRecognizer"; }
    float CurrentAngle() const override;
};

class CurveRecognizer : public GestureRecognizer
{
public:
    float reportStep = 20.0f;
    float distanceSetting = 10.0f;
    float maximumTurn = 50.0f;
    int32_t minimumTouches = 1;
    int32_t maximumTouches = 2;
    float accumulatedTurn = 0.0f;
    OrvanEngine::Vector2 deltaTranslation{};
    // One movement has a direction but no turn; bending shows only between two successive ones.
    // From (10, 0) to (0, 10), for instance, the path turns by 90 degrees.
    OrvanEngine::Vector2 previousDelta{};
    GestureCallbacks<CurveRecognizer&> recognized;
    GestureCallbacks<CurveRecognizer&> completed;

protected:
    bool TouchesBegan(GestureTouchList& touches) override;
    void TouchesMoved(const GestureTouchList& touches) override;
    void TouchesEnded(const GestureTouchList& touches) override;
    void FireRecognized() override { recognized.Raise(*this); }
    const char* TypeName() const override { return "CurveRecognizer"; }

private:
    OrvanEngine::Vector2 m_PreviousLocation{};
};

// Fingers entering and leaving a rectangle (in design units).
class TouchAreaRecognizer : public GestureRecognizer
{
public:
    TouchAreaRecognizer(float x, float y, float width, float height);
    GestureCallbacks<TouchAreaRecognizer&> entered;
    GestureCallbacks<TouchAreaRecognizer&> exited;

protected:
    bool TouchesBegan(GestureTouchList& touches) override;
    void TouchesMoved(const GestureTouchList& touches) override;
    void TouchesEnded(const GestureTouchList& touches) override;
    // Intentionally empty: this recognizer speaks through entered and exited, which can both occur
    // during one touch.
    void FireRecognized() override {}
    const char* TypeName() const override { return "TouchAreaRecognizer"; }

private:
    void EnteredCheck();
    void ExitedCheck();
};

// An on-screen button: pressed inside its frame, it stays selected within a
// larger highlighted frame until released.
class ButtonRecognizer : public GestureRecognizer
{
public:
    // Highlighted: the frame grown by 40 design units each way.
    explicit ButtonRecognizer(const ScaledRect& frame);
    // Replaces the usual growth of 40 with the given margin. With 40, a frame of 100 by 60 gets a
    // highlighted frame of 180 by 140, since both sides grow.
    ButtonRecognizer(const ScaledRect& frame, float margin);
    ButtonRecognizer(const ScaledRect& frame, const ScaledRect& highlighted);
    ScaledRect defaultFrame;
    // The larger frame keeps a press from flickering at the edge. With the default margin, a
    // finger landing 20 units outside defaultFrame does not press the button, but one that pressed
    // inside and slid there keeps it selected.
    ScaledRect highlightedFrame;
    GestureCallbacks<ButtonRecognizer&> selected;
    GestureCallbacks<ButtonRecognizer&> deselected;
    GestureCallbacks<ButtonRecognizer&> touchedUpInside;

protected:
    bool TouchesBegan(GestureTouchList& touches) override;
    void TouchesMoved(const GestureTouchList& touches) override;
    void TouchesEnded(const GestureTouchList& touches) override;
    void FireRecognized() override {}
    const char* TypeName() const override { return "ButtonRecognizer"; }
    virtual void OnSelected();
    // The frame again: the deselected touch is no longer tracked, so no end would restore it.
    virtual void OnDeselected();
    // An override must call this version, or raise touchedUpInside itself, for subscribers to hear
    // the release.
    virtual void OnTouchedUpInside() { touchedUpInside.Raise(*this); }
};

class JoystickRecognizer : public GestureRecognizer
{
public:
    // The rectangle in design units; it is also where the stick may be taken.
    JoystickRecognizer(float x, float y, float width, float height);
    OrvanEngine::Ref<OrvanEngine::AnimationCurve> responseCurve;
    // The stick's current position as handlers read it; the callbacks carry no separate copy, so
    // keep your own if you need an earlier one.
    OrvanEngine::Vector2 value{};
    GestureCallbacks<JoystickRecognizer&> recognized;
    GestureCallbacks<JoystickRecognizer&> completed;
    std::string ToString() const override;

protected:
    bool TouchesBegan(GestureTouchList& touches) override;
    void TouchesMoved(const GestureTouchList& touches) override;
    void TouchesEnded(const GestureTouchList& touches) override;
    void FireRecognized() override { recognized.Raise(*this); }
    const char* TypeName() const override { return "JoystickRecognizer"; }
};
} // namespace Game
