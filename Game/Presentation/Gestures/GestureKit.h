#pragma once
// The game's touch gestures: one manager turns each frame's engine touches into
// reused touch records and hands them to every registered recognizer, highest
// z-order first; a recognizer may take the frame's began touches from the ones
// after it. Rectangles are given in design-resolution units and scaled to the
// screen; distances that must not depend on the density are in centimetres.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ScriptApi/Camera.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Touch.h"
#include "ScriptApi/Vector2.h"

namespace Game
{
enum class GestureState : int32_t
{
    Possible = 0,
    Began = 1,
    Finished = 2,
    Changed = 3,
    Recognized = 4,
};

// Handlers kept in the order added; a handler may add or remove handlers while
// the list is raised (the raise walks a copy).
template <class Arg>
class GestureCallbacks
{
public:
    using Handler = std::function<void(Arg)>;
    int32_t Add(Handler handler)
    {
        m_Handlers.push_back({++m_LastId, std::move(handler)});
        return m_LastId;
    }
    void Remove(int32_t id) { std::erase_if(m_Handlers, [id](const auto& h) { return h.first == id; }); }
    void Clear() { m_Handlers.clear(); }
    bool empty() const { return m_Handlers.empty(); }
    void Raise(Arg arg) const
    {
        const auto copy = m_Handlers;
        for (const auto& h : copy)
            h.second(arg);
    }

private:
    std::vector<std::pair<int32_t, Handler>> m_Handlers;
    int32_t m_LastId = 0;
};

struct GestureTouch
{
    explicit GestureTouch(int32_t id) : fingerId(id) {}
    const int32_t fingerId;
    OrvanEngine::Vector2 position{};
    OrvanEngine::Vector2 startPosition{};
    OrvanEngine::Vector2 deltaPosition{};
    float deltaTime = 0.0f;
    int32_t tapCount = 0;
    // The engine's numbering; canceled is kept as ended.
    int32_t phase = 3;

    void Populate(const OrvanEngine::Touch& touch);
    OrvanEngine::Vector2 get_PreviousPosition() const { return position - deltaPosition; }
    std::string ToString() const;
};
using GestureTouchRef = std::shared_ptr<GestureTouch>;
using GestureTouchList = std::vector<GestureTouchRef>;

// Screen pixels from the bottom-left corner, scaled from design units when built.
struct ScaledRect
{
    float x = 0, y = 0, width = 0, height = 0;

    ScaledRect() = default;
    ScaledRect(float x, float y, float width, float height);
    static ScaledRect FromCentre(float width, float height, float centreX, float centreY);
    float get_Right() const { return x + width; }
    float get_Top() const { return y + height; }
    OrvanEngine::Vector2 get_Centre() const { return OrvanEngine::Vector2(x + width / 2, y + height / 2); }
    // Inclusive on all four edges.
    bool Contains(OrvanEngine::Vector2 p) const { return x <= p.x && p.x <= x + width && y <= p.y && p.y <= y + height; }
    ScaledRect Expanded(float dx, float dy) const;
    ScaledRect Expanded(float d) const { return Expanded(d, d); }
    std::string ToString() const;

private:
    struct Raw
    {
    };
    ScaledRect(Raw, float x, float y, float width, float height) : x(x), y(y), width(width), height(height) {}
};

class GestureRecognizer : public std::enable_shared_from_this<GestureRecognizer>
{
public:
    virtual ~GestureRecognizer() = default;

    bool enabled = true;
    std::optional<ScaledRect> boundary;
    int32_t zOrder = 0;
    bool alwaysSendMoves = false;

    void RecognizeTouches(GestureTouchList& touches);
    GestureState get_State() const { return m_State; }
    // Changed and Recognized fire the recognizer; Recognized and Finished then reset it.
    void set_State(GestureState state);
    void Reset();
    bool IsTrackingTouch(const GestureTouchRef& touch) const;
    bool IsTrackingAnyTouch(const GestureTouchList& touches) const;
    bool PopulateTrackedSubset(const GestureTouchList& touches);
    bool get_CanRecognize() const { return enabled && m_State != GestureState::Finished && m_State != GestureState::Recognized; }
    bool IsTouchWithinBoundary(const GestureTouch& touch) const { return !boundary || boundary->Contains(touch.position); }
    OrvanEngine::Vector2 TouchLocation() const;
    OrvanEngine::Vector2 StartTouchLocation() const;
    int32_t CompareTo(const GestureRecognizer& other) const { return zOrder < other.zOrder ? -1 : (zOrder > other.zOrder ? 1 : 0); }
    const GestureTouchList& get_TrackedTouches() const { return m_Tracked; }
    virtual std::string ToString() const;

protected:
    virtual bool TouchesBegan(GestureTouchList& touches) { (void)touches; return false; }
    virtual void TouchesMoved(const GestureTouchList& touches) { (void)touches; }
    virtual void TouchesEnded(const GestureTouchList& touches) { (void)touches; }
    virtual void FireRecognized() = 0;
    virtual const char* TypeName() const = 0;

    void Track(const GestureTouchRef& touch);
    void Untrack(const GestureTouchRef& touch);
    // The state without the setter's firing and resetting.
    void SetStateField(GestureState state) { m_State = state; }

    GestureTouchList m_Tracked;
    GestureTouchList m_Subset;

private:
    GestureState m_State = GestureState::Possible;
    bool m_BeganSent = false, m_MovedSent = false, m_EndedSent = false;
};
using GestureRecognizerRef = std::shared_ptr<GestureRecognizer>;

class GestureManager : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr const char* kObjectName = "GestureManager";
    static constexpr float kPixelsPerCmWithoutDpi = 128.34647f;

    bool option1 = true, option2 = true, option3 = false, option4 = false;
    bool autoScale = true;
    bool autoUpdate = true;
    int32_t maxTouches = 2;

    // The manager, found or made; its camera sets the orthographic ratio
    // ((1, 1) without an orthographic camera, or without any camera).
    static OrvanEngine::Ref<GestureManager> get_Instance();
    // The instance if there is one, made by nothing.
    static OrvanEngine::Ref<GestureManager> get_ExistingInstance();
    static void AddRecognizer(const GestureRecognizerRef& recognizer);
    static void RemoveRecognizer(const GestureRecognizerRef& recognizer);
    static void RemoveAllRecognizers();
    static void UpdateTouchesNow();
    static float get_PixelsPerCm();

    void Awake();
    void Update();
    void OnApplicationQuit();
    void OnDestroy();
    void UpdateTouches();
    void EndAllTouches();
    void SetUpRuntimeScale();
    void SetUpOrthographicRatio(const OrvanEngine::Ref<OrvanEngine::Camera>& camera);

    OrvanEngine::Vector2 get_DesignResolution() const { return m_DesignResolution; }
    void set_DesignResolution(OrvanEngine::Vector2 value);
    OrvanEngine::Vector2 get_RuntimeScale() const { return m_RuntimeScale; }
    void set_RuntimeScale(OrvanEngine::Vector2 value) { m_RuntimeScale = value; }
    float get_DistanceModifier() const { return m_DistanceModifier; }
    void set_DistanceModifier(float value) { m_DistanceModifier = value; }
    OrvanEngine::Vector2 get_OrthographicRatio() const { return m_OrthographicRatio; }
    void set_OrthographicRatio(OrvanEngine::Vector2 value) { m_OrthographicRatio = value; }
    const std::vector<GestureRecognizerRef>& get_Recognizers() const { return m_Recognizers; }

private:
    void BuildCache();

    OrvanEngine::Vector2 m_DesignResolution{320, 180};
    std::vector<GestureRecognizerRef> m_Recognizers;
    GestureTouchList m_Cache;
    GestureTouchList m_Live;
    bool m_TouchesWereActive = false;
    OrvanEngine::Vector2 m_RuntimeScale{1, 1};
    float m_DistanceModifier = 1.0f;
    OrvanEngine::Vector2 m_OrthographicRatio{1, 1};
};
} // namespace Game
