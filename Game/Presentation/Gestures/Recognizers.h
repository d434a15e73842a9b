#pragma once
// The gesture kit's recognizers: one-shot swipe, tap and long press; the
// continuous pan, pinch and curve, which report every change; and the
// joystick bound to a screen rectangle.
#include <cstdint>

#include "Game/Presentation/Gestures/GestureKit.h"
#include "ScriptApi/AnimationCurve.h"
#include "ScriptApi/Coroutine.h"

namespace Game
{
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

class SwipeRecognizer : public GestureRecognizer
{
public:
    explicit SwipeRecognizer(float minimumDistanceCm = 2.0f) : minimumDistance(minimumDistanceCm) {}
    float maximumDuration = 0.5f;
    int32_t minimumTouches = 1;
    int32_t maximumTouches = 2;
    bool checkWhileMoving = true;
    float minimumDistance;
    float velocity = 0.0f;
    SwipeDirection direction = SwipeDirection::Right;
    GestureCallbacks<SwipeRecognizer&> recognized;

    // The direction of a clockwise angle from the positive x axis (screen y up).
    static SwipeDirection DirectionOfClockwiseAngle(float degrees);
    OrvanEngine::Vector2 get_StartPoint() const { return m_Points.empty() ? OrvanEngine::Vector2() : m_Points.front(); }
    OrvanEngine::Vector2 get_EndPoint() const { return m_Points.empty() ? OrvanEngine::Vector2() : m_Points.back(); }
    std::string ToString() const override;

protected:
    bool TouchesBegan(GestureTouchList& touches) override;
    void TouchesMoved(const GestureTouchList& touches) override;
    void TouchesEnded(const GestureTouchList& touches) override;
    void FireRecognized() override { recognized.Raise(*this); }
    const char* TypeName() const override { return "SwipeRecognizer"; }

private:
    bool StrokePasses();
    std::vector<OrvanEngine::Vector2> m_Points;
    float m_StartTime = 0.0f;
};

class TapRecognizer : public GestureRecognizer
{
public:
    TapRecognizer() = default;
    TapRecognizer(float maxDuration, float maxMovementCm) : maximumDuration(maxDuration), maximumMovement(maxMovementCm) {}
    int32_t tapsRequired = 1;
    int32_t touchesRequired = 1;
    float maximumDuration = 0.5f;
    float maximumMovement = 1.0f;
    GestureCallbacks<TapRecognizer&> recognized;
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

class JoystickRecognizer : public GestureRecognizer
{
public:
    // The rectangle in design units; it is also where the stick may be taken.
    JoystickRecognizer(float x, float y, float width, float height);
    OrvanEngine::Ref<OrvanEngine::AnimationCurve> responseCurve;
    OrvanEngine::Vector2 value{};
    GestureCallbacks<JoystickRecognizer&> recognized;
    GestureCallbacks<JoystickRecognizer&> completed;

protected:
    bool TouchesBegan(GestureTouchList& touches) override;
    void TouchesMoved(const GestureTouchList& touches) override;
    void TouchesEnded(const GestureTouchList& touches) override;
    void FireRecognized() override { recognized.Raise(*this); }
    const char* TypeName() const override { return "JoystickRecognizer"; }
};
} // namespace Game
