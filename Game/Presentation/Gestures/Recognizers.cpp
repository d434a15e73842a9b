#include "Game/Presentation/Gestures/Recognizers.h"

#include <cmath>
#include <cstdio>

#include "Game/Base/GameLog.h"
#include "ScriptApi/Mathf.h"
#include "ScriptApi/Time.h"
#include "ScriptApi/Vector3.h"

namespace Game
{
namespace
{
using OrvanEngine::Vector2;

float GestureNow() { return OrvanEngine::Time::get_time(); }
float GesturePixelsPerCm() { return GestureManager::get_PixelsPerCm(); }

bool GestureSignOfCrossZ(Vector2 a, Vector2 b) { return OrvanEngine::Vector3::Cross(OrvanEngine::Vector3(a.x, a.y, 0), OrvanEngine::Vector3(b.x, b.y, 0)).z > 0; }
} // namespace

const char* SwipeDirectionName(SwipeDirection direction)
{
    switch (direction)
    {
    case SwipeDirection::Left: return "Left";
    case SwipeDirection::Right: return "Right";
    case SwipeDirection::Up: return "Up";
    case SwipeDirection::Down: return "Down";
    case SwipeDirection::UpLeft: return "UpLeft";
    case SwipeDirection::DownLeft: return "DownLeft";
    case SwipeDirection::UpRight: return "UpRight";
    case SwipeDirection::DownRight: return "DownRight";
    }
    return "None";
}

// ---- Swipe

SwipeDirection SwipeRecognizer::DirectionOfClockwiseAngle(float c)
{
    struct Band
    {
        float low, high;
        SwipeDirection direction;
    };
    static constexpr Band kBands[] = {{292.5f, 337.5f, SwipeDirection::UpRight}, {247.5f, 292.5f, SwipeDirection::Up},
                                      {202.5f, 247.5f, SwipeDirection::UpLeft},  {157.5f, 202.5f, SwipeDirection::Left},
                                      {112.5f, 157.5f, SwipeDirection::DownLeft}, {67.5f, 112.5f, SwipeDirection::Down},
                                      {22.5f, 67.5f, SwipeDirection::DownRight}};
    for (const Band& b : kBands)
        if (c >= b.low && c <= b.high)
            return b.direction;
    return SwipeDirection::Right;
}

bool SwipeRecognizer::TouchesBegan(GestureTouchList& touches)
{
    if (get_State() != GestureState::Possible)
        return false;
    for (const GestureTouchRef& t : touches)
        Track(t);
    const int32_t n = static_cast<int32_t>(m_Tracked.size());
    if (n < minimumTouches || n > maximumTouches)
        return false;
    m_Points.clear();
    m_Points.push_back(touches.front()->position);
    m_StartTime = GestureNow();
    set_State(GestureState::Began);
    return false;
}

void SwipeRecognizer::TouchesMoved(const GestureTouchList& touches)
{
    if (get_State() != GestureState::Began)
        return;
    m_Points.push_back(touches.front()->position);
    if (checkWhileMoving && StrokePasses())
        set_State(GestureState::Recognized);
}

void SwipeRecognizer::TouchesEnded(const GestureTouchList& touches)
{
    if (get_State() != GestureState::Began)
        return;
    m_Points.push_back(touches.front()->position);
    set_State(StrokePasses() ? GestureState::Recognized : GestureState::Finished);
}

bool SwipeRecognizer::StrokePasses()
{
    const float elapsed = GestureNow() - m_StartTime;
    if (maximumDuration > 0.0f && elapsed > maximumDuration)
        return false;
    if (m_Points.size() < 2)
        return false;
    const Vector2 first = m_Points.front(), last = m_Points.back();
    const float d = Vector2::Distance(first, last);
    if (d / GesturePixelsPerCm() < minimumDistance)
        return false;
    float length = 0.0f;
    for (size_t i = 1; i < m_Points.size(); ++i)
        length += Vector2::Distance(m_Points[i - 1], m_Points[i]);
    if (length > 1.1f * d)
        return false;
    velocity = (d / GesturePixelsPerCm()) / elapsed;
    const Vector2 v = (last - first).get_normalized();
    float a = std::atan2(v.y, v.x) * 57.29578f;
    if (a < 0)
        a += 360.0f;
    direction = DirectionOfClockwiseAngle(360.0f - a);
    return true;
}

std::string SwipeRecognizer::ToString() const
{
    char text[200];
    std::snprintf(text, sizeof text, "%s direction %s velocity %.2f from (%.1f, %.1f) to (%.1f, %.1f)", GestureRecognizer::ToString().c_str(),
                  SwipeDirectionName(direction), velocity, get_StartPoint().x, get_StartPoint().y, get_EndPoint().x, get_EndPoint().y);
    return text;
}

// ---- Tap

bool TapRecognizer::TouchesBegan(GestureTouchList& touches)
{
    const float now = GestureNow();
    if (now > m_TouchDownTime + maximumDuration && m_TapsDone > 0 && m_TapsDone < tapsRequired)
        set_State(GestureState::Finished);
    if (get_State() != GestureState::Possible)
        return false;
    for (const GestureTouchRef& t : touches)
    {
        if (static_cast<int32_t>(m_Tracked.size()) >= touchesRequired)
            break;
        if (t->phase == 0)
            Track(t);
    }
    if (static_cast<int32_t>(m_Tracked.size()) != touchesRequired)
        return false;
    m_TouchDownTime = now;
    m_TapsDone = 0;
    set_State(GestureState::Began);
    return true;
}

void TapRecognizer::TouchesMoved(const GestureTouchList& touches)
{
    if (get_State() != GestureState::Began)
        return;
    const float ppc = GesturePixelsPerCm();
    for (const GestureTouchRef& t : touches)
        if (std::fabs(t->position.x - t->startPosition.x) / ppc > maximumMovement || std::fabs(t->position.y - t->startPosition.y) / ppc > maximumMovement)
        {
            set_State(GestureState::Finished);
            return;
        }
}

void TapRecognizer::TouchesEnded(const GestureTouchList&)
{
    if (get_State() == GestureState::Began && GestureNow() <= m_TouchDownTime + maximumDuration)
    {
        ++m_TapsDone;
        if (m_TapsDone == tapsRequired)
            set_State(GestureState::Recognized);
        return;
    }
    set_State(GestureState::Finished);
}

// ---- Long press

bool LongPressRecognizer::TouchesBegan(GestureTouchList& touches)
{
    if (m_Waiting || get_State() != GestureState::Possible || (touchesRequired != -1 && static_cast<int32_t>(touches.size()) != touchesRequired))
    {
        if (touchesRequired != -1)
            m_Waiting = false;
        return false;
    }
    m_TouchDownPoint = touches.front()->position;
    m_Waiting = true;
    if (OrvanEngine::Ref<GestureManager> manager = GestureManager::get_ExistingInstance(); manager != nullptr)
        manager->StartCoroutine(Timer(weak_from_this(), GestureNow() + pressDuration));
    Track(touches.front());
    set_State(GestureState::Began);
    return false;
}

OrvanEngine::Enumerator LongPressRecognizer::Timer(std::weak_ptr<GestureRecognizer> self, float endTime)
{
    for (;;)
    {
        auto press = std::static_pointer_cast<LongPressRecognizer>(self.lock());
        if (!press || !press->m_Waiting || GestureNow() >= endTime)
            break;
        press.reset();
        co_yield nullptr;
    }
    auto press = std::static_pointer_cast<LongPressRecognizer>(self.lock());
    if (!press)
        co_return;
    if (GestureNow() >= endTime && press->get_State() == GestureState::Began)
        press->set_State(GestureState::Changed);
    press->m_Waiting = false;
}

void LongPressRecognizer::TouchesMoved(const GestureTouchList& touches)
{
    const GestureState s = get_State();
    if (s != GestureState::Began && s != GestureState::Changed)
        return;
    if (Vector2::Distance(touches.front()->position, m_TouchDownPoint) / GesturePixelsPerCm() > allowedMovement)
    {
        if (s == GestureState::Changed)
            completed.Raise(*this);
        set_State(GestureState::Finished);
        m_Waiting = false;
    }
}

void LongPressRecognizer::TouchesEnded(const GestureTouchList&)
{
    if (get_State() == GestureState::Changed)
        completed.Raise(*this);
    set_State(GestureState::Finished);
    m_Waiting = false;
}

// ---- Pan

bool PanRecognizer::TouchesBegan(GestureTouchList& touches)
{
    if (static_cast<int32_t>(m_Tracked.size() + touches.size()) > maximumTouches)
    {
        set_State(GestureState::Finished);
        return false;
    }
    const GestureState s = get_State();
    if (s == GestureState::Finished || s == GestureState::Recognized ||
        ((s == GestureState::Began || s == GestureState::Changed) && static_cast<int32_t>(m_Tracked.size()) >= maximumTouches))
        return false;
    for (const GestureTouchRef& t : touches)
    {
        if (static_cast<int32_t>(m_Tracked.size()) >= maximumTouches)
            break;
        if (t->phase == 0)
        {
            Track(t);
            m_StartPoint = touches.front()->position;
        }
    }
    if (static_cast<int32_t>(m_Tracked.size()) < minimumTouches)
        return false;
    m_PreviousLocation = TouchLocation();
    if (get_State() != GestureState::Changed)
    {
        m_Travelled = 0.0f;
        set_State(GestureState::Began);
    }
    return false;
}

void PanRecognizer::TouchesMoved(const GestureTouchList&)
{
    const int32_t n = static_cast<int32_t>(m_Tracked.size());
    if (n < minimumTouches || n > maximumTouches)
        return;
    const Vector2 loc = TouchLocation();
    deltaTranslation = loc - m_PreviousLocation;
    deltaCm = deltaTranslation.get_magnitude() / GesturePixelsPerCm();
    m_PreviousLocation = loc;
    if (get_State() == GestureState::Began)
    {
        m_Travelled += deltaCm;
        if (std::fabs(m_Travelled) < minimumDistance)
            return;
    }
    set_State(GestureState::Changed);
}

void PanRecognizer::TouchesEnded(const GestureTouchList& touches)
{
    m_EndPoint = TouchLocation();
    for (const GestureTouchRef& t : touches)
        if (t->phase == 3)
            Untrack(t);
    if (static_cast<int32_t>(m_Tracked.size()) < minimumTouches)
    {
        if (get_State() == GestureState::Changed)
            completed.Raise(*this);
        set_State(GestureState::Finished);
        return;
    }
    m_PreviousLocation = TouchLocation();
    set_State(GestureState::Changed);
}

// ---- Pinch

float PinchRecognizer::Distance() const
{
    if (m_Tracked.size() < 2)
        return 0.0f;
    return std::max(0.0001f, Vector2::Distance(m_Tracked[0]->position, m_Tracked[1]->position)) / GesturePixelsPerCm();
}

float PinchRecognizer::get_AccumulatedScale() const { return m_InitialDistance > 0.0f ? Distance() / m_InitialDistance : 1.0f; }

bool PinchRecognizer::TouchesBegan(GestureTouchList& touches)
{
    if (get_State() != GestureState::Possible)
        return false;
    for (const GestureTouchRef& t : touches)
    {
        if (m_Tracked.size() >= 2)
            break;
        if (t->phase == 0)
            Track(t);
    }
    if (m_Tracked.size() == 2)
        m_FirstDistance = Distance();
    return false;
}

void PinchRecognizer::TouchesMoved(const GestureTouchList&)
{
    if (m_Tracked.size() != 2)
        return;
    const GestureState s = get_State();
    if (s == GestureState::Began || s == GestureState::Changed)
    {
        const float d = Distance();
        deltaScale = (d - m_PreviousDistance) / m_InitialDistance;
        m_PreviousDistance = d;
        set_State(GestureState::Changed);
    }
    else if (s == GestureState::Possible && std::fabs(Distance() - m_FirstDistance) >= minimumDistance)
    {
        deltaScale = 0.0f;
        m_InitialDistance = m_PreviousDistance = Distance();
        set_State(GestureState::Began);
    }
}

void PinchRecognizer::TouchesEnded(const GestureTouchList& touches)
{
    for (const GestureTouchRef& t : touches)
        if (t->phase == 3)
            Untrack(t);
    if (get_State() == GestureState::Changed)
        completed.Raise(*this);
    if (m_Tracked.size() == 1)
    {
        SetStateField(GestureState::Possible);
        deltaScale = 0.0f;
        return;
    }
    set_State(GestureState::Finished);
}

// ---- Curve

bool CurveRecognizer::TouchesBegan(GestureTouchList& touches)
{
    const GestureState s = get_State();
    if (s != GestureState::Possible && !((s == GestureState::Began || s == GestureState::Changed) && static_cast<int32_t>(m_Tracked.size()) < maximumTouches))
        return false;
    for (const GestureTouchRef& t : touches)
    {
        if (static_cast<int32_t>(m_Tracked.size()) >= maximumTouches)
            break;
        if (t->phase == 0)
            Track(t);
    }
    if (static_cast<int32_t>(m_Tracked.size()) >= minimumTouches)
    {
        m_PreviousLocation = TouchLocation();
        if (get_State() != GestureState::Changed)
        {
            SetStateField(GestureState::Possible);
            accumulatedTurn = 0.0f;
            deltaTranslation = previousDelta = Vector2();
        }
    }
    return false;
}

void CurveRecognizer::TouchesMoved(const GestureTouchList&)
{
    const Vector2 loc = TouchLocation();
    if (get_State() == GestureState::Possible)
    {
        deltaTranslation = previousDelta = loc - m_PreviousLocation;
        m_PreviousLocation = loc;
        set_State(GestureState::Began);
        return;
    }
    const Vector2 m = loc - m_PreviousLocation;
    if (m.x * m.x + m.y * m.y < 10.0f)
        return;
    const float a = Vector2::Angle(previousDelta, m);
    if (a > maximumTurn)
    {
        Log("CurveRecognizer: a turn of " + std::to_string(a) + " degrees is more than " + std::to_string(maximumTurn));
        set_State(GestureState::Finished);
        return;
    }
    deltaTranslation = m;
    accumulatedTurn += GestureSignOfCrossZ(previousDelta, m) ? -a : a;
    if (std::fabs(accumulatedTurn) >= reportStep)
    {
        set_State(GestureState::Changed);
        accumulatedTurn = 0.0f;
    }
    m_PreviousLocation = loc;
    previousDelta = deltaTranslation;
}

void CurveRecognizer::TouchesEnded(const GestureTouchList& touches)
{
    for (const GestureTouchRef& t : touches)
        if (t->phase == 3)
            Untrack(t);
    if (static_cast<int32_t>(m_Tracked.size()) < minimumTouches)
    {
        if (get_State() == GestureState::Changed)
            completed.Raise(*this);
        set_State(GestureState::Finished);
        return;
    }
    m_PreviousLocation = TouchLocation();
    set_State(GestureState::Changed);
}

// ---- Joystick

JoystickRecognizer::JoystickRecognizer(float x, float y, float width, float height) : responseCurve(OrvanEngine::AnimationCurve::Linear(0, 0, 1, 1))
{
    boundary = ScaledRect(x, y, width, height);
}

bool JoystickRecognizer::TouchesBegan(GestureTouchList& touches)
{
    if (get_State() != GestureState::Possible)
        return false;
    for (const GestureTouchRef& t : touches)
        if (t->phase == 0)
            Track(t);
    if (m_Tracked.empty())
        return false;
    set_State(GestureState::Began);
    TouchesMoved(touches);
    return false;
}

void JoystickRecognizer::TouchesMoved(const GestureTouchList&)
{
    const GestureState s = get_State();
    if ((s != GestureState::Began && s != GestureState::Changed) || !boundary)
        return;
    const Vector2 d = TouchLocation() - boundary->get_Centre();
    Vector2 v(OrvanEngine::Mathf::Clamp(d.x / (boundary->width * 0.5f), -1.0f, 1.0f), OrvanEngine::Mathf::Clamp(d.y / (boundary->height * 0.5f), -1.0f, 1.0f));
    if (responseCurve != nullptr)
    {
        v.x = responseCurve->Evaluate(std::fabs(v.x)) * OrvanEngine::Mathf::Sign(v.x);
        v.y = responseCurve->Evaluate(std::fabs(v.y)) * OrvanEngine::Mathf::Sign(v.y);
    }
    value = v;
    set_State(GestureState::Changed);
}

void JoystickRecognizer::TouchesEnded(const GestureTouchList& touches)
{
    for (const GestureTouchRef& t : touches)
        if (t->phase == 3)
            Untrack(t);
    if (get_State() == GestureState::Changed)
        completed.Raise(*this);
    value = Vector2();
    set_State(GestureState::Finished);
}
} // namespace Game
