/*
 * Turns pointer input into a vertical view of the map and switches the map's sections on and off
 * to match. UpdateDrag reads a FloorMapPointer and hands it to Step, which works through press,
 * drag, release and coast and moves the view through MoveCamera, the one place that writes
 * m_CameraY. Update runs apart from that and tests the sections against the sample points. Setup
 * has to come first: until it has found a RectTransform, m_Ready stays false and Update does
 * nothing. m_Sections, m_SectionBehaviours, m_Shown and m_Places share one index, so they must be
 * rebuilt together.
 */
#include "Game/Hud/FloorMap/FloorMapScroller.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Screens/Widgets/InputController.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Input.h"
#include "ScriptApi/Mathf.h"
#include "ScriptApi/Screen.h"
#include "ScriptApi/Time.h"
#include "UILibrary/EventSystem/UIBehaviour.h"

namespace Game
{
// The touch fields keep their defaults when there is no touch, so the phase reads Stationary and
// matches neither a press nor a release in Step.
FloorMapPointer FloorMapPointer::Read()
{
    FloorMapPointer p;
    const Ui::InputController* controller = Ui::ServiceRegistry::get_Input();
    // With no controller registered, input counts as enabled.
    p.inputEnabled = !controller || controller->get_InputEnabled();
    p.mouseDown = OrvanEngine::Input::GetMouseButtonDown(0);
    p.mouseUp = OrvanEngine::Input::GetMouseButtonUp(0);
    const OrvanEngine::Vector3 mouse = OrvanEngine::Input::get_mousePosition();
    p.mouse = OrvanEngine::Vector2(mouse.x, mouse.y);
    p.touchSupported = OrvanEngine::Input::get_touchSupported();
    p.touchCount = OrvanEngine::Input::get_touchCount();
    if (p.touchCount > 0)
    {
        const OrvanEngine::Touch touch = OrvanEngine::Input::GetTouch(0);
        p.touchPhase = touch.get_phase();
        p.touchPosition = touch.get_position();
        p.touchDelta = touch.get_deltaPosition();
    }
    return p;
}

void FloorMapScroller::Awake() { m_RectTransform = get_transform().As<OrvanEngine::RectTransform>(); }

// On a 1080 by 1920 screen the points have x 540 and y -480, 0, 480 and so on up to 2400. They lie
// a quarter of the height apart, so a section at least that tall across the middle holds one while
// part of it is on screen. The points past the edges can switch a section on before it scrolls in.
void FloorMapScroller::SetScreenSize(float width, float height)
{
    // Kept above zero so the tap threshold is too: at zero, a press without movement would count
    // as a drag.
    m_ScreenHeight = height > 0.0f ? height : 1.0f;
    m_SamplePoints.clear();
    for (const float y : kSampleYs)
        m_SamplePoints.emplace_back(width * 0.5f, height * y);
}

void FloorMapScroller::Setup()
{
    if (!m_RectTransform)
        Awake();
    SetScreenSize(static_cast<float>(OrvanEngine::Screen::get_width()), static_cast<float>(OrvanEngine::Screen::get_height()));
    m_Sections.clear();
    m_SectionBehaviours.clear();
    m_Places.clear();
    m_Shown.clear();
    if (!m_RectTransform)
        return;
    // Adds back the view already applied, so a second call finds the same base: an offset of 70
    // with the view at 30 gives 100 again.
    m_BaseOffset = m_RectTransform->get_anchoredPosition().y + m_CameraY;
    ReadSections();
    m_Ready = true;
}

// Fills new lists and swaps them in at the end, because the old ones are still searched while the
// children are walked.
void FloorMapScroller::ReadSections()
{
    std::vector<OrvanEngine::Ref<OrvanEngine::RectTransform>> sections;
    std::vector<std::vector<OrvanEngine::Ref<OrvanEngine::UI::UIBehaviour>>> behaviours;
    std::vector<int8_t> shown;
    // Counts children without a RectTransform too, since UpdateVisibility compares this with the
    // raw child count. Counting sections alone would, with such a child, differ every frame and
    // read them all again.
    m_ChildCount = m_RectTransform->get_childCount();
    for (int32_t i = 0; i < m_ChildCount; ++i)
    {
        const auto section = m_RectTransform->GetChild(i).As<OrvanEngine::RectTransform>();
        if (!section)
            continue;
        // A section known already keeps its behaviours and state: those culled now are off but still its own.
        const auto known = std::find(m_Sections.begin(), m_Sections.end(), section);
        if (known != m_Sections.end())
        {
            const size_t k = static_cast<size_t>(known - m_Sections.begin());
            behaviours.push_back(std::move(m_SectionBehaviours[k]));
            shown.push_back(m_Shown[k]);
        }
        else
        {
            std::vector<OrvanEngine::Ref<OrvanEngine::UI::UIBehaviour>> on;
            // Only what is on now: what the map keeps off stays off.
            const auto found = section->GetComponentsInChildren<OrvanEngine::UI::UIBehaviour>(false);
            for (int32_t k = 0; k < found.Length(); ++k)
                if (found[k] && found[k]->get_isActiveAndEnabled())
                    on.push_back(found[k]);
            behaviours.push_back(std::move(on));
            // -1 equals neither 0 nor 1, so the next UpdateVisibility writes this section's
            // behaviours whichever way it falls.
            shown.push_back(-1);
        }
        sections.push_back(section);
    }
    m_Sections = std::move(sections);
    m_SectionBehaviours = std::move(behaviours);
    m_Shown = std::move(shown);
    ReadPlaces();
}

void FloorMapScroller::ReadPlaces()
{
    m_Places.clear();
    for (const auto& section : m_Sections)
        m_Places.push_back(ReadPlace(section));
    m_MapRect = m_RectTransform->get_rect();
}

// Before Setup there is nothing to read again. A child swapped for another leaves the child count
// unchanged, so that needs this call as well.
void FloorMapScroller::SectionsChanged()
{
    if (m_Ready && m_RectTransform)
        ReadSections();
}

// Jumps without easing, so the frame time is not used. The velocity is left alone: a coast under
// way carries on from the new place.
void FloorMapScroller::CenterOn(float y) { MoveCamera(true, false, y, 0.0f); }

void FloorMapScroller::MoveCamera(bool clamp, bool smooth, float y, float unscaledDt)
{
    // Plus infinity goes to the upper bound, minus infinity and NaN to the lower one. A NaN stored
    // in m_CameraY would spoil each later step computed from it.
    if (!std::isfinite(y))
        y = y > 0 ? upperBound.y : lowerBound.y;
    if (clamp)
    {
        const float clamped = y < lowerBound.y ? lowerBound.y : (y > upperBound.y ? upperBound.y : y);
        // Easing covers a share of the gap: from 500 toward 400 in a 60th of a second the share is
        // 10/60, and the view lands near 483.
        y = smooth ? OrvanEngine::Mathf::Lerp(m_CameraY, clamped, unscaledDt * kFollow) : clamped;
    }
    m_CameraY = y;
    if (m_RectTransform)
    {
        // A view that stays (a coast at rest) moves nothing: no change goes through the map's objects.
        OrvanEngine::Vector2 at = m_RectTransform->get_anchoredPosition();
        // The map moves against the view: with a base of 100, a view at 30 puts the map at 70.
        const float offset = m_BaseOffset - m_CameraY;
        if (at.y != offset)
        {
            at.y = offset;
            m_RectTransform->set_anchoredPosition(at);
        }
    }
}

void FloorMapScroller::UpdateDrag(float dt)
{
    Step(dt, OrvanEngine::Time::get_unscaledDeltaTime(), FloorMapPointer::Read());
}

// Press, drag, release and coast are taken in this order within one call, so a press and release
// in the same frame are both seen, and a release starts to coast at once.
void FloorMapScroller::Step(float dt, float unscaledDt, const FloorMapPointer& in)
{
    const bool touchBegan = in.touchCount > 0 && in.touchPhase == OrvanEngine::TouchPhase::Began;
    if ((in.inputEnabled && in.mouseDown) || touchBegan)
    {
        m_Dragging = true;
        m_DragGesture = false;
        // A press stops a coast under way and forgets the smoothing of the last drag.
        m_Velocity = OrvanEngine::Vector2(0, 0);
        m_SmoothedDelta = OrvanEngine::Vector2(0, 0);
        m_PressPosition = in.touchSupported && in.touchCount > 0 ? in.touchPosition : in.mouse;
        m_LastPointer = in.mouse;
    }
    if (m_Dragging)
    {
        bool moved = false;
        OrvanEngine::Vector2 d(0, 0);
        if (in.touchSupported && in.touchCount > 0)
        {
            if (in.touchPhase == OrvanEngine::TouchPhase::Moved)
            {
                // The view moves against the finger, hence the negated delta. A resting touch
                // skips the step and keeps the smoothed delta as it is.
                d = OrvanEngine::Vector2(-in.touchDelta.x, -in.touchDelta.y);
                moved = true;
            }
        }
        else
        {
            // Last minus current gives the same reversed sign as for a touch. On the frame of the
            // press both are equal, so the view stays put.
            d = OrvanEngine::Vector2(m_LastPointer.x - in.mouse.x, m_LastPointer.y - in.mouse.y);
            m_LastPointer = in.mouse;
            moved = true;
        }
        const OrvanEngine::Vector2 pointer = in.touchSupported && in.touchCount > 0 ? in.touchPosition : in.mouse;
        // Stays set until the next press, even if the pointer comes back. Only y counts: on a
        // screen 1920 high the limit is 96 pixels.
        if (std::fabs(pointer.y - m_PressPosition.y) >= m_ScreenHeight * kTapFraction)
            m_DragGesture = true;
        // A frame without time gives no step to scale (the step divides by it).
        if (moved && dt > 0.0f && std::isfinite(dt))
        {
            // Half new, half old: a steady 10 pixels a frame gives 5, 7.5, 8.75 and closes in on
            // 10.
            m_SmoothedDelta = OrvanEngine::Vector2(d.x * kSmoothing + m_SmoothedDelta.x * kSmoothing, d.y * kSmoothing + m_SmoothedDelta.y * kSmoothing);
            // Turns pixels into map units: 10 pixels at a scale of 2 are 5 units. A zero or
            // non-finite scale counts as 1, so it does not end up as the divisor.
            const float scale = m_RectTransform ? std::fabs(m_RectTransform->get_lossyScale().y) : 1.0f;
            const float perUnit = scale > 0.0f && std::isfinite(scale) ? scale : 1.0f;
            const float step = m_SmoothedDelta.y / perUnit * (kReferenceFrame / dt);
            // How far the step would take the view past either end; zero or less means inside.
            // With an upper bound of 1000, a view at 1080 and a step of 20, over is 100, the
            // factor 0.75, and the view moves 15.
            float over = step + m_CameraY - upperBound.y;
            if (over <= 0.0f)
                over = lowerBound.y - (step + m_CameraY);
            const float factor = over > 0.0f ? 1.0f - OrvanEngine::Mathf::Clamp01(over / kRubberBand) : 1.0f;
            const float t = dt * kFollow;
            // Tracks the step after damping, so a fling from beyond an end starts weaker.
            m_Velocity = OrvanEngine::Vector2(OrvanEngine::Mathf::Lerp(m_Velocity.x, 0.0f, t), OrvanEngine::Mathf::Lerp(m_Velocity.y, step * factor, t));
            MoveCamera(false, false, m_CameraY + step * factor, unscaledDt);
        }
    }
    const bool released = in.mouseUp || (in.touchCount > 0 && in.touchPhase == OrvanEngine::TouchPhase::Ended);
    if (released)
    {
        // Has to read m_Dragging before the next line clears it. A tap, or a release without a
        // drag, has nothing to settle and logs nothing.
        m_Settling = m_Dragging && m_DragGesture;
        m_Dragging = false;
        const OrvanEngine::Vector2 at = in.touchSupported && in.touchCount > 0 ? in.touchPosition : in.mouse;
        // Measured from press to release, unlike m_DragGesture: a drag that returns to its start
        // ends without a fling.
        if (std::fabs(m_PressPosition.y - at.y) < m_ScreenHeight * kTapFraction)
            m_Velocity = OrvanEngine::Vector2(0, 0);
        else
            m_Velocity = OrvanEngine::Vector2(m_Velocity.x * kFlingBoost, m_Velocity.y * kFlingBoost);
    }
    if (!m_Dragging)
    {
        // A velocity of 10 falls to 1.35 over a second. The eased move below covers only a share
        // of it: a release at 6 is boosted to 30, decays to about 29 in a 60th of a second and
        // moves the view some 4.8 units.
        float vy = m_Velocity.y * std::pow(kCoastDecay, std::max(dt, 0.0f));
        // Ends the coast below one unit, where decay alone would trail on, and drops a NaN that
        // came in through dt.
        if (std::fabs(vy) < 1.0f || !std::isfinite(vy))
            vy = 0.0f;
        m_Velocity = OrvanEngine::Vector2(0.0f, vy);
        // Runs in each step without a drag, even at zero velocity: this is what eases a view
        // pulled past an end back to it.
        MoveCamera(true, true, m_CameraY + vy, unscaledDt);
        // At rest once the coast is spent and the ease back inside the ends is within half a unit: what a
        // tap on a row meets from then on (a run driven from outside waits for this line).
        const float inside = std::clamp(m_CameraY, lowerBound.y, std::max(lowerBound.y, upperBound.y));
        if (m_Settling && vy == 0.0f && std::fabs(m_CameraY - inside) < 0.5f)
        {
            m_Settling = false;
            Log("Floor map: the view comes to rest at " + std::to_string(static_cast<int32_t>(std::lround(m_CameraY))) + " of " +
                std::to_string(static_cast<int32_t>(std::lround(lowerBound.y))) + ".." + std::to_string(static_cast<int32_t>(std::lround(upperBound.y))));
        }
    }
}

// The slower path, for when the section or the map is turned. The corner array is made on first
// use and then reused.
bool FloorMapScroller::SectionHoldsAPoint(const OrvanEngine::Ref<OrvanEngine::RectTransform>& section)
{
    if (!m_Corners)
        m_Corners = OrvanEngine::New<OrvanEngine::Array<OrvanEngine::Vector3>>(4);
    section->GetWorldCorners(m_Corners);
    const OrvanEngine::Vector3 c0 = (*m_Corners)[0], c1 = (*m_Corners)[1], c2 = (*m_Corners)[2], c3 = (*m_Corners)[3];
    // An upright rectangle (the map's sections): its corners' bounds, edges included, as the
    // engine's test counts them; one read of the corners a section instead of one a point.
    if (c0.x == c1.x && c2.x == c3.x && c1.y == c2.y && c0.y == c3.y)
    {
        // A mirrored section has its corners swapped, so min and max put the edges in order.
        const float x0 = std::min(c0.x, c2.x), x1 = std::max(c0.x, c2.x), y0 = std::min(c0.y, c1.y), y1 = std::max(c0.y, c1.y);
        for (const OrvanEngine::Vector2& point : m_SamplePoints)
            if (point.x >= x0 && point.x <= x1 && point.y >= y0 && point.y <= y1)
                return true;
        return false;
    }
    for (const OrvanEngine::Vector2& point : m_SamplePoints)
        if (OrvanEngine::RectTransformUtility::RectangleContainsScreenPoint(section, point))
            return true;
    return false;
}

// Takes local values only, so scrolling the map does not make a place stale; moving, turning or
// resizing the section does.
FloorMapScroller::SectionPlace FloorMapScroller::ReadPlace(const OrvanEngine::Ref<OrvanEngine::RectTransform>& section)
{
    SectionPlace place;
    if (!section)
        return place;
    place.position = section->get_localPosition();
    const OrvanEngine::Quaternion turn = section->get_localRotation();
    place.scale = section->get_localScale();
    const OrvanEngine::Rect r = section->get_rect();
    place.x0 = r.get_xMin();
    place.x1 = r.get_xMax();
    place.y0 = r.get_yMin();
    place.y1 = r.get_yMax();
    // A unit quaternion with x, y and z at zero is no turn at all. The test is exact, so the
    // slightest tilt sends the section to its corners.
    place.upright = turn.x == 0.0f && turn.y == 0.0f && turn.z == 0.0f;
    return place;
}

bool FloorMapScroller::PlacedSectionHoldsAPoint(const SectionPlace& place, const OrvanEngine::Matrix4x4& map) const
{
    // The section's rectangle in the map, then through the map's matrix (upright: no x from y nor y from x).
    const float ax = place.position.x + place.scale.x * place.x0, bx = place.position.x + place.scale.x * place.x1;
    const float ay = place.position.y + place.scale.y * place.y0, by = place.position.y + place.scale.y * place.y1;
    const float z = map.e02 * place.position.z, w = map.e12 * place.position.z;
    const float wx0 = map.e00 * ax + z + map.e03, wx1 = map.e00 * bx + z + map.e03;
    const float wy0 = map.e11 * ay + w + map.e13, wy1 = map.e11 * by + w + map.e13;
    // Negative scales swap the edges, so they are ordered here. They are held directly against
    // screen points, so the map's world units have to be pixels.
    const float x0 = std::min(wx0, wx1), x1 = std::max(wx0, wx1), y0 = std::min(wy0, wy1), y1 = std::max(wy0, wy1);
    for (const OrvanEngine::Vector2& point : m_SamplePoints)
        if (point.x >= x0 && point.x <= x1 && point.y >= y0 && point.y <= y1)
            return true;
    return false;
}

void FloorMapScroller::UpdateVisibility()
{
    // One read of the map's matrix a frame: upright sections are placed from it and their cached places.
    OrvanEngine::Matrix4x4 map{};
    // Stays false without a RectTransform or with a turned map, and each section is then tested by
    // its corners.
    bool flat = false;
    if (m_RectTransform)
    {
        map = m_RectTransform->get_localToWorldMatrix();
        flat = map.e01 == 0.0f && map.e10 == 0.0f;
        // Sections added or taken away are found again; a map resized (its sections may stretch with it)
        // has their places read again. A section moved in the map is read again when SectionsChanged says so.
        const OrvanEngine::Rect now = m_RectTransform->get_rect();
        if (m_RectTransform->get_childCount() != m_ChildCount)
            ReadSections();
        else if (now.width != m_MapRect.width || now.height != m_MapRect.height)
            ReadPlaces();
    }
    for (size_t i = 0; i < m_Sections.size(); ++i)
    {
        const OrvanEngine::Ref<OrvanEngine::RectTransform>& section = m_Sections[i];
        bool visible = false;
        if (section)
            visible = flat && m_Places[i].upright ? PlacedSectionHoldsAPoint(m_Places[i], map) : SectionHoldsAPoint(section);
        // The behaviours are written as a section comes into view or leaves it, not every frame.
        const int8_t shown = visible ? 1 : 0;
        if (m_Shown[i] == shown)
            continue;
        // A behaviour that other code switches is left that way until its section next changes
        // state.
        m_Shown[i] = shown;
        for (const auto& behaviour : m_SectionBehaviours[i])
            if (behaviour && behaviour->get_enabled() != visible)
                behaviour->set_enabled(visible);
    }
}

// Drives visibility only; dragging and coasting need their own call to UpdateDrag each frame.
void FloorMapScroller::Update()
{
    if (m_Ready)
        UpdateVisibility();
}
} // namespace Game
