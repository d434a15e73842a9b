/*
 * Carries a frame's touches from the engine to the gesture classes and keeps the screen scale they
 * rely on. GestureManager::UpdateTouches copies engine data into per-finger records, and
 * RecognizeTouches sorts those by phase into TouchesBegan, TouchesMoved and TouchesEnded, whose
 * overrides report back through set_State. The live list is passed by reference from one
 * recognizer to the next, so what one removes the later ones don't see. The manager sits behind a
 * weak static reference, and get_Instance refreshes its scale on each call. A ScaledRect takes
 * that scale when it is built, so the design resolution has to be set before the rectangles are
 * made.
 */
#include "Game/Presentation/Gestures/GestureKit.h"

#include <algorithm>
#include <cstdio>

#include "Game/Base/GameLog.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Input.h"
#include "ScriptApi/Screen.h"
#include "ScriptApi/System.h"
#include "ScriptApi/TypedLookups.h"

namespace Game
{
namespace
{
// The reference is allocated once and not deleted, so it can still be read while other statics are
// being destroyed at exit.
OrvanEngine::WeakRef<GestureManager>& StoredGestureManager()
{
    static auto* instance = new OrvanEngine::WeakRef<GestureManager>();
    return *instance;
}

std::string GestureVectorText(OrvanEngine::Vector2 v)
{
    char text[64];
    std::snprintf(text, sizeof text, "(%.1f, %.1f)", v.x, v.y);
    return text;
}

// The mean of the current or the start positions, in pixels. Touches at (10, 0) and (30, 20) give
// (20, 10). An empty list gives (0, 0), which also keeps the division below from having a zero
// count.
OrvanEngine::Vector2 GestureMeanOf(const GestureTouchList& touches, bool start)
{
    if (touches.empty())
        return OrvanEngine::Vector2();
    OrvanEngine::Vector2 sum{};
    for (const GestureTouchRef& t : touches)
        sum = sum + (start ? t->startPosition : t->position);
    return sum / static_cast<float>(touches.size());
}
} // namespace

// ---- GestureTouch

void GestureTouch::Populate(const OrvanEngine::Touch& touch)
{
    position = touch.get_position();
    deltaPosition = touch.get_deltaPosition();
    deltaTime = touch.get_deltaTime();
    tapCount = touch.get_tapCount();
    const auto p = touch.get_phase();
    // The record is reused for each touch of this finger, so the start position changes only on a
    // new touch and then stays put while later frames move the position.
    if (p == OrvanEngine::TouchPhase::Began)
        startPosition = position;
    // Folding canceled into 3 lets recognizers handle a touch the system took away as a lifted
    // finger, with a single number to test for.
    phase = p == OrvanEngine::TouchPhase::Canceled ? 3 : static_cast<int32_t>(p);
}

std::string GestureTouch::ToString() const { return "Touch " + std::to_string(fingerId) + " phase " + std::to_string(phase) + " at " + GestureVectorText(position); }

// ---- ScaledRect

ScaledRect::ScaledRect(float x, float y, float width, float height)
{
    // Each axis has its own factor. With a design of 320 x 180 on a 1280 x 720 screen the scale is
    // (4, 4), so (10, 10, 20, 20) becomes (40, 40, 80, 80). Asking for the instance creates a
    // manager if there is none.
    const OrvanEngine::Vector2 s = GestureManager::get_Instance()->get_RuntimeScale();
    *this = ScaledRect(Raw{}, x * s.x, y * s.y, width * s.x, height * s.y);
}

// Works in design units and leaves the scaling to the constructor: a 40 x 20 rectangle centred on
// (100, 100) starts at (80, 90).
ScaledRect ScaledRect::FromCentre(float width, float height, float centreX, float centreY)
{
    return ScaledRect(centreX - width / 2, centreY - height / 2, width, height);
}

ScaledRect ScaledRect::Expanded(float dx, float dy) const
{
    const OrvanEngine::Vector2 s = GestureManager::get_Instance()->get_RuntimeScale();
    // The members are already pixels while the margins are design units, so just the margins are
    // scaled. The Raw constructor keeps the result from being scaled a second time. The size grows
    // by twice the margin because both sides move out.
    return ScaledRect(Raw{}, x - s.x * dx, y - s.y * dy, width + 2 * s.x * dx, height + 2 * s.y * dy);
}

std::string ScaledRect::ToString() const
{
    char text[160];
    std::snprintf(text, sizeof text, "Rect x %.1f..%.1f y %.1f..%.1f size %.1f x %.1f centre %s", x, get_Right(), y, get_Top(), width, height,
                  GestureVectorText(get_Centre()).c_str());
    return text;
}

// ---- GestureRecognizer

void GestureRecognizer::set_State(GestureState state)
{
    // The state is stored before firing so that handlers read the new one.
    m_State = state;
    if (state == GestureState::Changed || state == GestureState::Recognized)
        FireRecognized();
    // Tests the member and not the argument, because a handler run by FireRecognized may have
    // changed the state. Recognized and Finished don't last: after this reset get_State answers
    // Possible and no touch is tracked, so callers must read what they need from the tracked list
    // before setting either.
    if (m_State == GestureState::Recognized || m_State == GestureState::Finished)
        Reset();
}

void GestureRecognizer::Reset()
{
    m_State = GestureState::Possible;
    m_Tracked.clear();
}

// Compares pointers, not contents. That identifies a finger, since the manager keeps one record
// per finger id.
bool GestureRecognizer::IsTrackingTouch(const GestureTouchRef& touch) const { return std::find(m_Tracked.begin(), m_Tracked.end(), touch) != m_Tracked.end(); }

bool GestureRecognizer::IsTrackingAnyTouch(const GestureTouchList& touches) const
{
    return std::any_of(touches.begin(), touches.end(), [this](const GestureTouchRef& t) { return IsTrackingTouch(t); });
}

// Refills m_Subset with the touches this recognizer should hear about and tells whether there are
// some. With alwaysSendMoves set, untracked touches get in too, and that holds for ended touches
// as well as moved ones.
bool GestureRecognizer::PopulateTrackedSubset(const GestureTouchList& touches)
{
    m_Subset.clear();
    for (const GestureTouchRef& t : touches)
        if (alwaysSendMoves || IsTrackingTouch(t))
            m_Subset.push_back(t);
    return !m_Subset.empty();
}

// A touch already tracked isn't added again, so the list size can be used as a finger count.
void GestureRecognizer::Track(const GestureTouchRef& touch)
{
    if (!IsTrackingTouch(touch))
        m_Tracked.push_back(touch);
}

void GestureRecognizer::Untrack(const GestureTouchRef& touch) { std::erase(m_Tracked, touch); }

OrvanEngine::Vector2 GestureRecognizer::TouchLocation() const { return GestureMeanOf(m_Tracked, false); }
OrvanEngine::Vector2 GestureRecognizer::StartTouchLocation() const { return GestureMeanOf(m_Tracked, true); }

std::string GestureRecognizer::ToString() const
{
    return std::string(TypeName()) + " state " + std::to_string(static_cast<int32_t>(m_State)) + " at " + GestureVectorText(TouchLocation()) + " z " +
           std::to_string(zOrder);
}

// Calls each of the three handlers at most once for a frame, however many touches share a phase. A
// handler therefore gets a list and has to look through it itself. TouchesBegan receives the whole
// live list, including touches in other phases, while the other two receive the subset. Whether
// the recognizer may take part is checked once, on entry.
void GestureRecognizer::RecognizeTouches(GestureTouchList& touches)
{
    if (!get_CanRecognize())
        return;
    m_BeganSent = m_MovedSent = m_EndedSent = false;
    // Held: a handler may unregister this recognizer.
    const std::shared_ptr<GestureRecognizer> self = shared_from_this();
    // Walks from the end so that erasing entries doesn't shift the ones still to be visited.
    for (int32_t k = static_cast<int32_t>(touches.size()) - 1; k >= 0; --k)
    {
        // A handler can shorten the list, so the index is pulled back to the last entry, or the
        // walk stops when nothing is left.
        if (k >= static_cast<int32_t>(touches.size()))
            k = static_cast<int32_t>(touches.size()) - 1;
        if (k < 0)
            break;
        const GestureTouchRef touch = touches[static_cast<size_t>(k)];
        switch (touch->phase)
        {
        case 1:
            if (!m_MovedSent && PopulateTrackedSubset(touches))
            {
                // A copy, because m_Subset is a member that the next PopulateTrackedSubset call
                // clears, even one made while the handler is running.
                const GestureTouchList subset = m_Subset;
                TouchesMoved(subset);
                m_MovedSent = true;
            }
            break;
        case 0:
            if (!m_BeganSent && IsTouchWithinBoundary(*touch))
            {
                // Touches are taken from later recognizers only if the handler returns true and
                // the z-order isn't 0. A recognizer at z-order 0 can return true without effect.
                if (TouchesBegan(touches) && zOrder != 0)
                {
                    int32_t removed = 0;
                    // Every began touch leaves the live list, not just the one that led here. With
                    // a moved touch at index 0 and a began one at index 1, one entry is removed, k
                    // stays 1, and the loop's step then reaches the moved touch.
                    for (int32_t i = static_cast<int32_t>(touches.size()) - 1; i >= 0; --i)
                        if (touches[static_cast<size_t>(i)]->phase == 0)
                        {
                            touches.erase(touches.begin() + i);
                            ++removed;
                        }
                    // The walk goes on at k - r (the loop's own step follows).
                    k = k - removed + 1;
                }
                m_BeganSent = true;
            }
            break;
        case 3:
            if (!m_EndedSent && PopulateTrackedSubset(touches))
            {
                const GestureTouchList subset = m_Subset;
                TouchesEnded(subset);
                m_EndedSent = true;
            }
            break;
        default: break;
        }
    }
}

// ---- GestureManager

OrvanEngine::Ref<GestureManager> GestureManager::get_ExistingInstance()
{
    OrvanEngine::Ref<GestureManager> m = StoredGestureManager().Lock();
    return m == nullptr ? nullptr : m;
}

// Looks in the stored reference, then in the scene, and creates an object that survives scene
// loads if both fail. The ratio and scale are worked out again on each call, which overwrites
// values given through set_RuntimeScale, set_DistanceModifier or set_OrthographicRatio.
OrvanEngine::Ref<GestureManager> GestureManager::get_Instance()
{
    OrvanEngine::Ref<GestureManager> m = get_ExistingInstance();
    if (m == nullptr)
    {
        m = OrvanEngine::Object::FindObjectOfType<GestureManager>();
        if (m == nullptr)
        {
            OrvanEngine::Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>(kObjectName);
            m = go->AddComponent<GestureManager>();
            OrvanEngine::Object::DontDestroyOnLoad(go);
        }
        StoredGestureManager() = m;
    }
    // Without any camera the ratio stays (1, 1) rather than failing the lookup.
    OrvanEngine::Ref<OrvanEngine::Camera> camera = OrvanEngine::Camera::get_main();
    if (camera == nullptr && OrvanEngine::Camera::get_allCamerasCount() > 0)
        camera = OrvanEngine::Camera::get_allCameras()->operator[](0);
    if (camera != nullptr && camera->get_orthographic())
        m->SetUpOrthographicRatio(camera);
    else
        m->m_OrthographicRatio = OrvanEngine::Vector2(1, 1);
    m->SetUpRuntimeScale();
    return m;
}

void GestureManager::AddRecognizer(const GestureRecognizerRef& recognizer)
{
    if (!recognizer)
        return;
    GestureManager& m = *get_Instance();
    m.m_Recognizers.push_back(recognizer);
    // A z-order of 0 is simply appended. Otherwise the list is sorted upwards and reversed: adding
    // 3 to [5, 0] gives [0, 3, 5] and then [5, 3, 0]. The z-order is read here, so changing it on
    // a registered recognizer doesn't move it until a later sort.
    if (recognizer->zOrder != 0)
    {
        // Not stable, as the game's lists never were: equal z-orders may swap.
        std::sort(m.m_Recognizers.begin(), m.m_Recognizers.end(), [](const GestureRecognizerRef& a, const GestureRecognizerRef& b) { return a->CompareTo(*b) < 0; });
        std::reverse(m.m_Recognizers.begin(), m.m_Recognizers.end());
    }
}

void GestureManager::RemoveRecognizer(const GestureRecognizerRef& recognizer)
{
    // Uses the existing instance so that removing something during shutdown doesn't create a new
    // manager.
    OrvanEngine::Ref<GestureManager> m = get_ExistingInstance();
    if (m == nullptr)
        return;
    auto it = std::find(m->m_Recognizers.begin(), m->m_Recognizers.end(), recognizer);
    if (it == m->m_Recognizers.end())
    {
        LogError("GestureManager: " + (recognizer ? recognizer->ToString() : std::string("null")) + " is not registered");
        return;
    }
    // Null never gets this far, as AddRecognizer refuses it and the search then fails. Resetting
    // first lets the recognizer be registered again without touches left from before.
    recognizer->Reset();
    m->m_Recognizers.erase(it);
}

void GestureManager::RemoveAllRecognizers()
{
    // Drops the references without resetting the recognizers, unlike RemoveRecognizer.
    if (OrvanEngine::Ref<GestureManager> m = get_ExistingInstance(); m != nullptr)
        m->m_Recognizers.clear();
}

void GestureManager::UpdateTouchesNow()
{
    if (OrvanEngine::Ref<GestureManager> m = get_ExistingInstance(); m != nullptr)
        m->UpdateTouches();
}

float GestureManager::get_PixelsPerCm()
{
    const float dpi = OrvanEngine::Screen::get_dpi();
    // A density of 254 dots per inch gives 100 pixels per centimetre. A reported density of 0
    // would make every distance in centimetres a division by zero, hence the constant.
    return dpi == 0.0f ? kPixelsPerCmWithoutDpi : dpi / 2.54f;
}

void GestureManager::Awake()
{
    // The first manager stays the stored one; a second one waking up doesn't replace it.
    if (get_ExistingInstance() == nullptr)
        StoredGestureManager() = OrvanEngine::Ref<GestureManager>(this);
    BuildCache();
    SetUpRuntimeScale();
}

// The record at index i has finger id i, which is what lets UpdateTouches index by id. The number
// of records is fixed by maxTouches at this moment. New records start in phase 3, so EndAllTouches
// passes over fingers that were never used.
void GestureManager::BuildCache()
{
    m_Cache.clear();
    for (int32_t i = 0; i < maxTouches; ++i)
        m_Cache.push_back(std::make_shared<GestureTouch>(i));
}

void GestureManager::Update()
{
    if (autoUpdate)
        UpdateTouches();
}

void GestureManager::OnApplicationQuit()
{
    StoredGestureManager() = OrvanEngine::WeakRef<GestureManager>();
}

void GestureManager::OnDestroy()
{
    // Just the stored manager clears the reference, so destroying a duplicate leaves the real one
    // registered.
    if (get_ExistingInstance() == OrvanEngine::Ref<GestureManager>(this))
        StoredGestureManager() = OrvanEngine::WeakRef<GestureManager>();
}

// One pass: fill the live list, let each recognizer work on it, then empty it. The list must be
// empty at the start of the next pass or old touches would be delivered again.
void GestureManager::UpdateTouches()
{
    const int32_t count = OrvanEngine::Input::get_touchCount();
    // Finger ids index the cache, so never past its size.
    const int32_t limit = std::min<int32_t>(maxTouches, static_cast<int32_t>(m_Cache.size()));
    if (count > 0)
    {
        m_TouchesWereActive = true;
        for (int32_t i = 0; i < std::min(count, maxTouches); ++i)
        {
            const OrvanEngine::Touch touch = OrvanEngine::Input::GetTouch(i);
            const int32_t id = touch.get_fingerId();
            if (id < 0 || id >= limit)
                continue;
            const GestureTouchRef& record = m_Cache[static_cast<size_t>(id)];
            record->Populate(touch);
            m_Live.push_back(record);
        }
    }
    else if (m_TouchesWereActive)
    {
        // The first pass without touches closes records that never got an end phase, so
        // recognizers aren't left waiting for a lift. Later passes without touches skip this.
        EndAllTouches();
        m_TouchesWereActive = false;
    }
    if (m_Live.empty())
        return;
    // A copy of the list: a handler may register or remove recognizers.
    const std::vector<GestureRecognizerRef> recognizers = m_Recognizers;
    for (const GestureRecognizerRef& r : recognizers)
        r->RecognizeTouches(m_Live);
    m_Live.clear();
}

void GestureManager::EndAllTouches()
{
    // Records keep their last position, so the recognizers see the touch end where it was last
    // seen.
    for (const GestureTouchRef& t : m_Cache)
    {
        if (t->phase == 3)
            continue;
        LogWarning("GestureManager: ending a touch left in phase " + std::to_string(t->phase));
        t->phase = 3;
        m_Live.push_back(t);
    }
}

void GestureManager::set_DesignResolution(OrvanEngine::Vector2 value)
{
    m_DesignResolution = value;
    SetUpRuntimeScale();
}

// Both components of the design resolution are divisors and must not be zero. A 640 x 720 screen
// with a 320 x 180 design gives the scale (2, 4) and the modifier 3, their mean. With autoScale
// off, design units equal pixels.
void GestureManager::SetUpRuntimeScale()
{
    if (!autoScale)
    {
        m_RuntimeScale = OrvanEngine::Vector2(1, 1);
        m_DistanceModifier = 1.0f;
        return;
    }
    m_RuntimeScale = OrvanEngine::Vector2(static_cast<float>(OrvanEngine::Screen::get_width()) / m_DesignResolution.x,
                                          static_cast<float>(OrvanEngine::Screen::get_height()) / m_DesignResolution.y);
    m_DistanceModifier = (m_RuntimeScale.x + m_RuntimeScale.y) * 0.5f;
}

// World units per screen pixel. An orthographic size of 5 and an aspect of 2 show 20 x 10 units,
// which on a 1000 x 500 screen gives (0.02, 0.02). After an error the earlier ratio stays.
void GestureManager::SetUpOrthographicRatio(const OrvanEngine::Ref<OrvanEngine::Camera>& camera)
{
    if (camera == nullptr || !camera->get_orthographic())
    {
        LogError("GestureManager: the orthographic ratio needs an orthographic camera");
        return;
    }
    const float h = camera->get_orthographicSize() * 2.0f;
    const float w = h * camera->get_aspect();
    m_OrthographicRatio = OrvanEngine::Vector2(w / static_cast<float>(OrvanEngine::Screen::get_width()), h / static_cast<float>(OrvanEngine::Screen::get_height()));
}
} // namespace Game
