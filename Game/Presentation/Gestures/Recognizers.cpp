/*
 * Decides which finger movements count as a swipe, tap, long press, pan, pinch, curve, joystick
 * move, rotation, area touch or button press. Each recognizer collects its fingers in
 * TouchesBegan, measures them in TouchesMoved and closes in TouchesEnded. Progress goes through
 * set_State, where Changed and Recognized fire the handlers, and Recognized and Finished then
 * clear the tracked touches. Results such as velocity or deltaScale are therefore stored before
 * the state is set, and completed is raised before Finished. Positions are in pixels, while most
 * thresholds are compared in centimetres through GesturePixelsPerCm.
 */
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

// True when b lies counterclockwise of a with y pointing up: (1, 0) and (0, 1) give a z of 1.
// Parallel vectors give false.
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
    // Reached by a value that is none of the cases above.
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
    // The angle runs clockwise from the right, so straight up is 270 and falls in the Up band.
    // Bands share their edges and the first match wins: 292.5 is UpRight, not Up. What the table
    // leaves out, below 22.5 and above 337.5, is Right, which saves splitting that band at 0.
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
    // With too few fingers the ones tracked so far are kept and the state stays Possible, so a
    // finger landing in a later frame can still complete the set.
    const int32_t n = static_cast<int32_t>(m_Tracked.size());
    if (n < minimumTouches || n > maximumTouches)
        return false;
    m_Points.clear();
    // The stroke is followed by one point per event, taken from the first touch in the list, even
    // when several fingers swipe.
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
    // A stroke that doesn't pass yet isn't given up here; it is tested again with the next point.
    // When it passes, the swipe is reported before the finger lifts.
    if (checkWhileMoving && StrokePasses())
        set_State(GestureState::Recognized);
}

void SwipeRecognizer::TouchesEnded(const GestureTouchList& touches)
{
    if (get_State() != GestureState::Began)
        return;
    // The lift position has to be in the list before the test, since it is the stroke's end point.
    m_Points.push_back(touches.front()->position);
    set_State(StrokePasses() ? GestureState::Recognized : GestureState::Finished);
}

// Checks duration, distance and straightness in turn, and writes velocity and direction only after
// they all hold. A failed stroke leaves the values of the last good one.
bool SwipeRecognizer::StrokePasses()
{
    const float elapsed = GestureNow() - m_StartTime;
    // A maximum of zero or less means no time limit.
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
    // The path may be at most a tenth longer than the straight line. Points (0, 0), (50, 50) and
    // (100, 0) have a path of about 141 for a distance of 100, over the limit of 110, so the bend
    // is refused.
    if (length > 1.1f * d)
        return false;
    // Centimetres per second along the straight line: 6 cm in half a second is 12.
    velocity = (d / GesturePixelsPerCm()) / elapsed;
    const Vector2 v = (last - first).get_normalized();
    float a = std::atan2(v.y, v.x) * 57.29578f;
    if (a < 0)
        a += 360.0f;
    // Turns the counterclockwise angle into the clockwise one the bands use. A stroke towards (-1,
    // -1) gives -135, then 225, and 360 - 225 = 135 is DownLeft.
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
    // An unfinished series of taps whose time ran out is dropped here. Finished resets the state
    // to Possible at once, so the check below lets this same touch open a new series.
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
    // With fewer fingers than required, those already down stay tracked and wait for the rest. The
    // clock starts when the set is complete.
    if (static_cast<int32_t>(m_Tracked.size()) != touchesRequired)
        return false;
    m_TouchDownTime = now;
    m_TapsDone = 0;
    set_State(GestureState::Began);
    // Returning true claims the began touches, so with a z-order other than 0 recognizers further
    // down don't get them.
    return true;
}

void TapRecognizer::TouchesMoved(const GestureTouchList& touches)
{
    if (get_State() != GestureState::Began)
        return;
    const float ppc = GesturePixelsPerCm();
    // Each axis is compared alone, so the allowed area is a square: with a limit of 0.8, a shift
    // of 0.7 cm on both axes passes although the finger is about 0.99 cm away. The method returns
    // at once after Finished because the gesture is over.
    for (const GestureTouchRef& t : touches)
        if (std::fabs(t->position.x - t->startPosition.x) / ppc > maximumMovement || std::fabs(t->position.y - t->startPosition.y) / ppc > maximumMovement)
        {
            set_State(GestureState::Finished);
            return;
        }
}

void TapRecognizer::TouchesEnded(const GestureTouchList&)
{
    // The limit runs from the first touch-down and covers the whole series: with two taps and a
    // maximum of 0.5, a series begun at time 10 must have its second lift by 10.5. Between taps
    // the state stays Began and the finger stays tracked. The reused record is what lets the next
    // lift of that finger arrive here.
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
    // A touchesRequired of -1 accepts any number of touches. With a fixed number, another finger
    // landing clears m_Waiting, and the running timer then stops without reporting a press.
    if (m_Waiting || get_State() != GestureState::Possible || (touchesRequired != -1 && static_cast<int32_t>(touches.size()) != touchesRequired))
    {
        if (touchesRequired != -1)
            m_Waiting = false;
        return false;
    }
    m_TouchDownPoint = touches.front()->position;
    // Set before the timer starts, because the timer gives up at any step that finds it false.
    m_Waiting = true;
    if (OrvanEngine::Ref<GestureManager> manager = GestureManager::get_ExistingInstance(); manager != nullptr)
        manager->StartCoroutine(Timer(weak_from_this(), GestureNow() + pressDuration));
    Track(touches.front());
    set_State(GestureState::Began);
    return false;
}

// Waits step by step until the time is reached, the press is called off or the recognizer is gone.
// Just a weak reference is held, so a waiting timer doesn't prolong the recognizer's life.
OrvanEngine::Enumerator LongPressRecognizer::Timer(std::weak_ptr<GestureRecognizer> self, float endTime)
{
    for (;;)
    {
        auto press = std::static_pointer_cast<LongPressRecognizer>(self.lock());
        if (!press || !press->m_Waiting || GestureNow() >= endTime)
            break;
        // The strong reference is let go before the pause; otherwise it would live in the
        // suspended coroutine until the next step.
        press.reset();
        co_yield nullptr;
    }
    auto press = std::static_pointer_cast<LongPressRecognizer>(self.lock());
    if (!press)
        co_return;
    // The loop also ends when waiting was called off, so both time and state are checked again.
    // Changed fires the handlers while the finger is still down. A press of 0.5 begun at time 3
    // fires on the first step at 3.5 or later.
    if (GestureNow() >= endTime && press->get_State() == GestureState::Began)
        press->set_State(GestureState::Changed);
    press->m_Waiting = false;
}

void LongPressRecognizer::TouchesMoved(const GestureTouchList& touches)
{
    const GestureState s = get_State();
    if (s != GestureState::Began && s != GestureState::Changed)
        return;
    // The straight distance from where the finger landed, not the path length, so a finger may
    // tremble around the point for as long as it likes.
    if (Vector2::Distance(touches.front()->position, m_TouchDownPoint) / GesturePixelsPerCm() > allowedMovement)
    {
        // Only a press that was already reported gets a completed call. Moving away earlier ends
        // it silently.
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
    // Also clears the way for the next press: m_Waiting goes false so that TouchesBegan doesn't
    // refuse it.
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
    // Too few fingers: they stay tracked until others join.
    if (static_cast<int32_t>(m_Tracked.size()) < minimumTouches)
        return false;
    // A new finger shifts the mean without anyone having moved. With one finger at (100, 100) and
    // another landing at (200, 100), the mean jumps 50 pixels; starting from the new mean keeps
    // that out of the next translation.
    m_PreviousLocation = TouchLocation();
    // A pan already reporting goes on as Changed when a finger joins, without having to cover the
    // minimum distance again.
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
    // The same step in centimetres, while deltaTranslation stays in pixels.
    deltaCm = deltaTranslation.get_magnitude() / GesturePixelsPerCm();
    m_PreviousLocation = loc;
    if (get_State() == GestureState::Began)
    {
        // Adds up the length of the steps, whatever their direction. With a minimum of 0.5 and two
        // steps of 0.3, the first is held back and the second reports at 0.6. Once Changed, the
        // threshold no longer applies.
        m_Travelled += deltaCm;
        if (std::fabs(m_Travelled) < minimumDistance)
            return;
    }
    set_State(GestureState::Changed);
}

void PanRecognizer::TouchesEnded(const GestureTouchList& touches)
{
    // Taken before the lifted fingers are untracked, since the mean of an empty list would be (0,
    // 0).
    m_EndPoint = TouchLocation();
    for (const GestureTouchRef& t : touches)
        if (t->phase == 3)
            Untrack(t);
    // The pan ends when fewer fingers than the minimum remain, and completed is raised only if it
    // had been reporting. With enough fingers left it goes on from their new mean, so the lift
    // itself causes no jump.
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
    // The small lower bound keeps two fingers on the same spot from giving 0, because this value
    // becomes the divisor for the scale.
    return std::max(0.0001f, Vector2::Distance(m_Tracked[0]->position, m_Tracked[1]->position)) / GesturePixelsPerCm();
}

// The spread now against the spread at the start: 6 cm after 4 cm gives 1.5. Before a first pinch
// has set the initial distance the answer is 1.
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
    // The fingers may land in different frames, so the first distance is taken when the second one
    // is there. The state stays Possible until the spread has changed enough.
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
        // The change relative to the starting spread, not to the last one, so the steps add up:
        // the sum of the deltas plus 1 is the accumulated scale.
        deltaScale = (d - m_PreviousDistance) / m_InitialDistance;
        m_PreviousDistance = d;
        set_State(GestureState::Changed);
    }
    else if (s == GestureState::Possible && std::fabs(Distance() - m_FirstDistance) >= minimumDistance)
    {
        deltaScale = 0.0f;
        // The scale starts from the spread at which the threshold was crossed, which avoids a
        // jump. With a first distance of 4.0 and a minimum of 0.5, a spread of 4.6 begins the
        // pinch at scale 1, and 5.06 next gives a delta of 0.1.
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
        // The field is set directly because set_State(Finished) would forget the finger still
        // down. It stays tracked, and another finger can start a new pinch with it.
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
    // Besides the idle state, a running curve takes more fingers as long as it is below its
    // maximum.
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
            // Going back to Possible makes the next move measure a fresh first direction. A curve
            // that is already Changed keeps its turn and gets just the new reference point.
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
    // A turn needs two directions, so the first move only supplies the one to compare with.
    if (get_State() == GestureState::Possible)
    {
        deltaTranslation = previousDelta = loc - m_PreviousLocation;
        m_PreviousLocation = loc;
        set_State(GestureState::Began);
        return;
    }
    const Vector2 m = loc - m_PreviousLocation;
    // Steps shorter than about 3.2 pixels have an unreliable direction. The previous location
    // isn't updated, so slow movement adds up: after 2 pixels nothing happens, after 4 the square
    // is 16 and the step counts.
    if (m.x * m.x + m.y * m.y < 10.0f)
        return;
    const float a = Vector2::Angle(previousDelta, m);
    // A sharp corner isn't a curve and ends the gesture. A turn exactly at the maximum is still
    // accepted.
    if (a > maximumTurn)
    {
        Log("CurveRecognizer: a turn of " + std::to_string(a) + " degrees is more than " + std::to_string(maximumTurn));
        set_State(GestureState::Finished);
        return;
    }
    deltaTranslation = m;
    // Clockwise turns count as positive. Going from (10, 0) to (0, 10) is counterclockwise and
    // adds -90. Turns in opposite directions cancel out.
    accumulatedTurn += GestureSignOfCrossZ(previousDelta, m) ? -a : a;
    if (std::fabs(accumulatedTurn) >= reportStep)
    {
        // Handlers read the accumulated turn, so it is cleared after firing. With a step of 30 and
        // turns of 12, the third one reports 36 and counting starts again at 0.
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
    // Lifting one of several fingers shifts the mean, so the next step is measured from where the
    // remaining ones are.
    m_PreviousLocation = TouchLocation();
    set_State(GestureState::Changed);
}

// ---- Joystick

JoystickRecognizer::JoystickRecognizer(float x, float y, float width, float height) : responseCurve(OrvanEngine::AnimationCurve::Linear(0, 0, 1, 1))
{
    // The area is given in design units, and its centre is the stick's rest position. The linear
    // curve passes the deflection through unchanged.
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
    // Works out the value straight away, so pressing off-centre deflects the stick before the
    // finger has moved. Began must be set first, because TouchesMoved ignores the idle state.
    TouchesMoved(touches);
    return false;
}

void JoystickRecognizer::TouchesMoved(const GestureTouchList&)
{
    const GestureState s = get_State();
    if ((s != GestureState::Began && s != GestureState::Changed) || !boundary)
        return;
    const Vector2 d = TouchLocation() - boundary->get_Centre();
    // Offset from the centre in half-sizes. In an area 200 pixels wide, 50 pixels to the right
    // gives 0.5. A tracked finger may slide out of the area, and the clamp then holds the value at
    // 1.
    Vector2 v(OrvanEngine::Mathf::Clamp(d.x / (boundary->width * 0.5f), -1.0f, 1.0f), OrvanEngine::Mathf::Clamp(d.y / (boundary->height * 0.5f), -1.0f, 1.0f));
    if (responseCurve != nullptr)
    {
        // The curve sees the size of the deflection, from 0 to 1, and the sign is put back
        // afterwards, so one curve serves both directions.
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
    // Cleared after completed, so those handlers still read the last deflection. The lift of one
    // finger ends the gesture even when others remain down.
    value = Vector2();
    set_State(GestureState::Finished);
}
std::string JoystickRecognizer::ToString() const
{
    char text[160];
    std::snprintf(text, sizeof text, "%s value (%.3f, %.3f)", GestureRecognizer::ToString().c_str(), value.x, value.y);
    return text;
}

// ---- Angle swipe

int32_t AngleSwipeRecognizer::AddDirectionHandler(Vector2 towards, float toleranceDegrees, Handler handler)
{
    // The id comes from a counter and not from the position in the list, so removing an entry
    // doesn't change the ids of the others.
    m_Handlers.push_back({++m_LastHandlerId, toleranceDegrees, towards, std::move(handler)});
    return m_LastHandlerId;
}

void AngleSwipeRecognizer::RemoveDirectionHandler(int32_t id)
{
    std::erase_if(m_Handlers, [id](const Entry& e) { return e.id == id; });
}

bool AngleSwipeRecognizer::TouchesBegan(GestureTouchList& touches)
{
    if (get_State() != GestureState::Possible || touches.empty())
        return false;
    m_StartPoint = touches.front()->position;
    m_StartTime = GestureNow();
    Track(touches.front());
    SetStateField(GestureState::Began);
    return false;
}

void AngleSwipeRecognizer::TouchesMoved(const GestureTouchList& touches)
{
    // Fires as soon as the stroke is long enough, without waiting for the lift. Recognized then
    // untracks the finger, so one touch reports one swipe.
    if (get_State() == GestureState::Began && !touches.empty() && Evaluate(*touches.front()))
        set_State(GestureState::Recognized);
}

void AngleSwipeRecognizer::TouchesEnded(const GestureTouchList&)
{
    // A lift before recognition drops the stroke without firing or measuring it.
    SetStateField(GestureState::Finished);
    Reset();
}

bool AngleSwipeRecognizer::Evaluate(const GestureTouch& touch)
{
    // Too slow: the recognizer resets itself, and false keeps the caller from setting Recognized
    // on top of that. Zero or less turns the limit off.
    if (maximumDuration > 0.0f && GestureNow() - m_StartTime > maximumDuration)
    {
        SetStateField(GestureState::Finished);
        Reset();
        return false;
    }
    m_EndPoint = touch.position;
    const float dx = std::fabs(m_StartPoint.x - m_EndPoint.x) / GesturePixelsPerCm();
    const float dy = std::fabs(m_StartPoint.y - m_EndPoint.y) / GesturePixelsPerCm();
    // In centimetres: 3 across and 4 up give 5. The direction below stays in pixels.
    distance = std::sqrt(dx * dx + dy * dy);
    direction = m_EndPoint - m_StartPoint;
    angle = std::atan2(direction.y, direction.x) * 57.29578f;
    // Brings the angle into 0 to 360, counterclockwise from the right; straight down is -90 and
    // becomes 270.
    if (angle < 0)
        angle += 360.0f;
    return distance > minimumDistance;
}

void AngleSwipeRecognizer::FireRecognized()
{
    // General handlers run first, then those whose direction fits.
    recognized.Raise(*this);
    // A handler may change the list: walk a copy.
    const std::vector<Entry> entries = m_Handlers;
    for (const Entry& e : entries)
        if (e.tolerance > Vector2::Angle(e.towards, direction))
            e.handler(*this);
}

std::string AngleSwipeRecognizer::ToString() const
{
    char text[240];
    std::snprintf(text, sizeof text, "%s distance %.3f angle %.2f from (%.1f, %.1f) to (%.1f, %.1f)", GestureRecognizer::ToString().c_str(), distance, angle,
                  m_StartPoint.x, m_StartPoint.y, m_EndPoint.x, m_EndPoint.y);
    return text;
}

// ---- Rotation

float RotationRecognizer::AngleAround(Vector2 point, Vector2 centre)
{
    const Vector2 v = point - centre;
    const float e = Vector2::Angle(v, Vector2(1, 0));
    // Vector2::Angle has no sign and ends at 180, so the side is taken from the cross product. A
    // point straight below the centre measures 90, lies on the far side and becomes 270; one
    // straight above stays 90.
    return GestureSignOfCrossZ(v, Vector2(1, 0)) ? 360.0f - e : e;
}

float RotationRecognizer::CurrentAngle() const
{
    // The first tracked finger is the pivot and the second one goes round it, so the order of
    // tracking matters.
    return m_Tracked.size() < 2 ? 0.0f : AngleAround(m_Tracked[1]->position, m_Tracked[0]->position);
}

float RotationRecognizer::get_AccumulatedRotation() const
{
    // DeltaAngle takes the short way round, so going from 359 to 1 counts as 2 degrees and not
    // 358.
    return m_Tracked.size() != 2 ? 0.0f : OrvanEngine::Mathf::DeltaAngle(CurrentAngle(), m_ReferenceAngle);
}

bool RotationRecognizer::TouchesBegan(GestureTouchList& touches)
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
    if (m_Tracked.size() != 2)
        return false;
    // With a minimum rotation the gesture stays Possible and remembers where it started. Without
    // one it begins as soon as both fingers are down.
    if (minimumRotation != 0.0f)
        m_FirstAngle = CurrentAngle();
    else
    {
        deltaRotation = 0.0f;
        m_PreviousAngle = CurrentAngle();
        set_State(GestureState::Began);
    }
    return false;
}

void RotationRecognizer::TouchesMoved(const GestureTouchList&)
{
    if (get_State() == GestureState::Possible && m_Tracked.size() == 2 &&
        minimumRotation < std::fabs(OrvanEngine::Mathf::DeltaAngle(CurrentAngle(), m_FirstAngle)))
    {
        // Rotation is counted from the angle at which the threshold was passed, so the slack isn't
        // reported as a sudden turn.
        m_ReferenceAngle = CurrentAngle();
        deltaRotation = 0.0f;
        m_PreviousAngle = m_ReferenceAngle;
        set_State(GestureState::Began);
    }
    // Read again because the block above may just have set Began. In that case this same call goes
    // on to fire Changed, with a delta of 0.
    const GestureState s = get_State();
    if (s == GestureState::Began || s == GestureState::Changed)
    {
        const float a = CurrentAngle();
        deltaRotation = OrvanEngine::Mathf::DeltaAngle(a, m_PreviousAngle);
        m_PreviousAngle = a;
        set_State(GestureState::Changed);
    }
}

void RotationRecognizer::TouchesEnded(const GestureTouchList& touches)
{
    for (const GestureTouchRef& t : touches)
        if (t->phase == 3)
            Untrack(t);
    if (get_State() == GestureState::Changed)
        completed.Raise(*this);
    if (m_Tracked.size() == 1)
    {
        // As with the pinch, the remaining finger stays tracked so that a second one can resume;
        // set_State(Finished) would drop it.
        SetStateField(GestureState::Possible);
        deltaRotation = 0.0f;
        return;
    }
    set_State(GestureState::Finished);
    m_ReferenceAngle = 0.0f;
}

std::string RotationRecognizer::ToString() const
{
    char text[200];
    std::snprintf(text, sizeof text, "%s delta rotation %.3f", GestureRecognizer::ToString().c_str(), deltaRotation);
    return text;
}

float OneFingerRotationRecognizer::CurrentAngle() const
{
    // The fixed point takes the role of the first finger. It has to be in screen pixels like the
    // touch position.
    return m_Tracked.empty() ? 0.0f : AngleAround(m_Tracked[0]->position, targetPoint);
}

bool OneFingerRotationRecognizer::TouchesBegan(GestureTouchList& touches)
{
    if (get_State() != GestureState::Possible || touches.empty())
        return false;
    Track(touches.front());
    deltaRotation = 0.0f;
    // Taken after tracking, since without a tracked finger the angle reads 0 and the first move
    // would report a false turn.
    m_PreviousAngle = CurrentAngle();
    set_State(GestureState::Began);
    return false;
}

void OneFingerRotationRecognizer::TouchesMoved(const GestureTouchList&)
{
    const GestureState s = get_State();
    if (s != GestureState::Began && s != GestureState::Changed)
        return;
    const float a = CurrentAngle();
    // There is no threshold here: each move fires, even with a very small turn.
    deltaRotation = OrvanEngine::Mathf::DeltaAngle(a, m_PreviousAngle);
    m_PreviousAngle = a;
    set_State(GestureState::Changed);
}

void OneFingerRotationRecognizer::TouchesEnded(const GestureTouchList&)
{
    if (get_State() == GestureState::Changed)
        completed.Raise(*this);
    set_State(GestureState::Finished);
}

// ---- Touch area

TouchAreaRecognizer::TouchAreaRecognizer(float x, float y, float width, float height)
{
    // Fingers that landed elsewhere aren't tracked, and this setting is what lets TouchesMoved see
    // them slide into the area.
    alwaysSendMoves = true;
    boundary = ScaledRect(x, y, width, height);
}

void TouchAreaRecognizer::EnteredCheck()
{
    // Called after Track, so a count of 1 means the area was empty before. Further fingers don't
    // raise it again.
    if (m_Tracked.size() == 1)
        entered.Raise(*this);
}

void TouchAreaRecognizer::ExitedCheck()
{
    if (m_Tracked.empty())
        exited.Raise(*this);
}

bool TouchAreaRecognizer::TouchesBegan(GestureTouchList& touches)
{
    if (get_State() != GestureState::Possible)
        return false;
    for (const GestureTouchRef& t : touches)
        if (t->phase == 0)
        {
            Track(t);
            set_State(GestureState::Changed);
            EnteredCheck();
            // One finger is enough to enter, and the claim is made at once. Others that landed
            // with it can be picked up by TouchesMoved.
            return true;
        }
    return false;
}

void TouchAreaRecognizer::TouchesMoved(const GestureTouchList& touches)
{
    for (const GestureTouchRef& t : touches)
    {
        // Acts on crossings of the edge only. A finger that stays inside, or stays outside,
        // changes nothing and fires nothing.
        const bool inside = IsTouchWithinBoundary(*t);
        const bool tracked = IsTrackingTouch(t);
        if (inside && !tracked)
        {
            Track(t);
            set_State(GestureState::Changed);
            EnteredCheck();
        }
        else if (!inside && tracked)
        {
            Untrack(t);
            set_State(GestureState::Finished);
            ExitedCheck();
        }
    }
}

void TouchAreaRecognizer::TouchesEnded(const GestureTouchList& touches)
{
    for (const GestureTouchRef& t : touches)
        if (t->phase == 3 && IsTrackingTouch(t))
        {
            Untrack(t);
            set_State(GestureState::Finished);
            ExitedCheck();
        }
}

// ---- Button

ButtonRecognizer::ButtonRecognizer(const ScaledRect& frame) : ButtonRecognizer(frame, frame.Expanded(40.0f, 40.0f)) {}

// The margin is in design units, as Expanded scales it; a negative one makes the highlighted frame
// smaller than the button.
ButtonRecognizer::ButtonRecognizer(const ScaledRect& frame, float margin) : ButtonRecognizer(frame, frame.Expanded(margin, margin)) {}

ButtonRecognizer::ButtonRecognizer(const ScaledRect& frame, const ScaledRect& highlighted) : defaultFrame(frame), highlightedFrame(highlighted)
{
    boundary = defaultFrame;
}

void ButtonRecognizer::OnSelected()
{
    // While the button is held, the highlighted frame decides what is inside. If it is the larger
    // one, a finger resting on the edge doesn't make the button flicker. The boundary is switched
    // before the handlers run, so they see the one in force.
    boundary = highlightedFrame;
    selected.Raise(*this);
}

void ButtonRecognizer::OnDeselected()
{
    boundary = defaultFrame;
    deselected.Raise(*this);
}

bool ButtonRecognizer::TouchesBegan(GestureTouchList& touches)
{
    if (get_State() != GestureState::Possible)
        return false;
    for (const GestureTouchRef& t : touches)
        if (t->phase == 0)
        {
            Track(t);
            // Changed fires the recognizer's own handlers before OnSelected raises selected. The
            // remaining began touches are ignored: one finger holds the button.
            set_State(GestureState::Changed);
            OnSelected();
            return true;
        }
    return false;
}

void ButtonRecognizer::TouchesMoved(const GestureTouchList& touches)
{
    for (const GestureTouchRef& t : touches)
    {
        if (t->phase != 2)
            continue;
        const bool inside = IsTouchWithinBoundary(*t);
        if (get_State() == GestureState::Began && inside)
        {
            set_State(GestureState::Changed);
            OnSelected();
        }
        else if (get_State() == GestureState::Changed && !inside)
        {
            // Finished untracks the finger and leaves the Changed state, so lifting it afterwards
            // doesn't count as a press.
            set_State(GestureState::Finished);
            OnDeselected();
        }
    }
}

void ButtonRecognizer::TouchesEnded(const GestureTouchList&)
{
    // Changed means the button was still selected at the lift. This runs before Finished, while
    // the finger is still tracked, and the normal frame is put back for the next touch.
    if (get_State() == GestureState::Changed)
        OnTouchedUpInside();
    boundary = defaultFrame;
    set_State(GestureState::Finished);
}
} // namespace Game
