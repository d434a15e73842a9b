#pragma once
// Scrolls the floor map by a finger or the mouse: the view follows the drag,
// gives less and less beyond the map's ends (none at 400 units over), coasts on
// after a fling and slows down, and eases back inside the ends. The view is the
// map's own offset in its viewport: the window stays a screen-space canvas, so a
// view moved up by d draws the map d lower. Sections (the map's direct children)
// that hold none of seven points down the screen's middle have the UI
// behaviours they had on at set-up switched off. Their places are read at set-up,
// when the map's children or size change, and when SectionsChanged is called (a
// section moved in the map), not every frame. Once a drag's view has come to
// rest inside the ends, the log says where ("Floor map: the view comes to rest at").
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "ScriptApi/Matrix4x4.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Rect.h"
#include "ScriptApi/RectTransform.h"
#include "ScriptApi/Touch.h"
#include "ScriptApi/Vector2.h"
#include "ScriptApi/Vector3.h"

namespace OrvanEngine::UI
{
class UIBehaviour;
}

namespace Game
{
// One frame of pointer input as the scroller reads it.
struct FloorMapPointer
{
    // The menu side's input controller lets input through (mouse presses only).
    bool inputEnabled = true;
    bool mouseDown = false;
    bool mouseUp = false;
    OrvanEngine::Vector2 mouse{};
    bool touchSupported = true;
    int32_t touchCount = 0;
    OrvanEngine::TouchPhase touchPhase = OrvanEngine::TouchPhase::Stationary;
    OrvanEngine::Vector2 touchPosition{};
    OrvanEngine::Vector2 touchDelta{};

    // This frame's input from the engine.
    static FloorMapPointer Read();
};

class FloorMapScroller : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr float kSmoothing = 0.5f;
    // The step is scaled to the frame of this length: at 60 frames a second the map follows the finger.
    static constexpr float kReferenceFrame = 1.0f / 60.0f;
    static constexpr float kRubberBand = 400.0f;
    static constexpr float kFollow = 10.0f;
    static constexpr float kFlingBoost = 5.0f;
    static constexpr float kTapFraction = 0.05f;
    static constexpr float kCoastDecay = 0.135f;
    static constexpr float kSampleYs[7] = {-0.25f, 0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 1.25f};

    // The map's lowest and highest view (only y is used).
    OrvanEngine::Vector3 lowerBound{};
    OrvanEngine::Vector3 upperBound{};

    void Awake();
    // The map's rectangle, its sections and the behaviours on in each; the screen's size for the drag and the points.
    void Setup();
    bool get_IsReady() const { return m_Ready; }
    bool get_IsDragging() const { return m_Dragging; }
    void StopDrag()
    {
        m_Dragging = false;
        m_Settling = false;
    }
    // The press since the last one moved the pointer beyond a tap (a release then is no tap on what is under it).
    bool get_IsDragGesture() const { return m_DragGesture; }
    OrvanEngine::Vector3 get_CameraPosition() const { return OrvanEngine::Vector3(0.0f, m_CameraY, 0.0f); }
    OrvanEngine::Vector2 get_Velocity() const { return m_Velocity; }
    // The view on y, clamped to the bounds.
    void CenterOn(float y);
    // The view to y: unclamped, clamped, or eased toward the clamped y (unscaled frame time × 10).
    void MoveCamera(bool clamp, bool smooth, float y, float unscaledDt);
    // A frame of dragging from the engine's input.
    void UpdateDrag(float dt);
    // A frame of dragging from the given input (the face the tests drive).
    void Step(float dt, float unscaledDt, const FloorMapPointer& input);
    // A section was moved in the map (or its size or turn changed): the places are read again.
    void SectionsChanged();
    // Each section's recorded behaviours on when it holds a sample point, else off.
    void UpdateVisibility();
    void Update();
    // The screen the drag and the sample points are measured on.
    void SetScreenSize(float width, float height);
    const std::vector<OrvanEngine::Vector2>& get_SamplePoints() const { return m_SamplePoints; }
    const std::vector<OrvanEngine::Ref<OrvanEngine::RectTransform>>& get_Sections() const { return m_Sections; }

private:
    // Where a section lies in the map: its offset, size and local rectangle, read when the sections change. An upright
    // one (no turn of its own) is placed each frame from the map's one matrix; a turned one reads its corners.
    struct SectionPlace
    {
        OrvanEngine::Vector3 position{};
        OrvanEngine::Vector3 scale{};
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool upright = false;
    };
    // The map's children as sections; those known already keep their recorded behaviours.
    void ReadSections();
    void ReadPlaces();
    static SectionPlace ReadPlace(const OrvanEngine::Ref<OrvanEngine::RectTransform>& section);
    bool SectionHoldsAPoint(const OrvanEngine::Ref<OrvanEngine::RectTransform>& section);
    bool PlacedSectionHoldsAPoint(const SectionPlace& place, const OrvanEngine::Matrix4x4& map) const;
    std::vector<SectionPlace> m_Places;
    // The map's rectangle and child count when its sections were read.
    OrvanEngine::Rect m_MapRect{};
    int32_t m_ChildCount = 0;
    OrvanEngine::Ref<OrvanEngine::RectTransform> m_RectTransform;
    // The corners of the section tested last (one array, kept).
    OrvanEngine::Ref<OrvanEngine::Array<OrvanEngine::Vector3>> m_Corners;
    // Each section's visibility as last applied; -1 before the first.
    std::vector<int8_t> m_Shown;
    std::vector<OrvanEngine::Ref<OrvanEngine::RectTransform>> m_Sections;
    std::vector<std::vector<OrvanEngine::Ref<OrvanEngine::UI::UIBehaviour>>> m_SectionBehaviours;
    std::vector<OrvanEngine::Vector2> m_SamplePoints;
    float m_ScreenHeight = 1.0f;
    float m_CameraY = 0.0f;
    // Where the map's offset stood at set-up: the view moves it from there.
    float m_BaseOffset = 0.0f;
    bool m_Dragging = false;
    bool m_DragGesture = false;
    // A drag was released and its view has not come to rest yet.
    bool m_Settling = false;
    OrvanEngine::Vector2 m_LastPointer{};
    OrvanEngine::Vector2 m_Velocity{};
    OrvanEngine::Vector2 m_PressPosition{};
    OrvanEngine::Vector2 m_SmoothedDelta{};
    bool m_Ready = false;
};
} // namespace Game
