#pragma once
// Window 20: a light popup that places its content next to an anchor in the
// screen above (above it in the lower three quarters, below it higher up, kept
// 50 and 160 units inside) and closes on a tap outside the content. While the
// anchor moves under a held finger the content is hidden.
#include "Game/Screens/Windows/WindowFrame.h"
#include "ScriptApi/RectTransform.h"

namespace Game
{
class ScrollListMenu : public WindowFrame
{
public:
    // The boxed parameters: the anchor and the content's own parameters.
    class InputParameters : public OrvanEngine::ScriptObject
    {
    public:
        OrvanEngine::Ref<OrvanEngine::Transform> CenterOnTm;
        OrvanEngine::Ref<OrvanEngine::ScriptObject> ContentParams;
    };
    static constexpr float kHorizontalMargin = 50.0f;
    static constexpr float kVerticalMargin = 160.0f;
    static constexpr float kAnchorGap = 30.0f;

    ScrollListMenu() { Id = 20; }
    void SetTitle(const std::string&, const std::string&, const std::string&) override {}
    void SetCloseButtonVisible(bool) override {}
    static void Close();
    void AlignToAnchor(const OrvanEngine::Ref<OrvanEngine::Transform>& panel, OrvanEngine::Vector3 offset);
    OrvanEngine::Enumerator PrepareRoutine(int32_t option, OrvanEngine::Ref<OrvanEngine::ScriptObject> parameters) override;
    OrvanEngine::Enumerator OpenRoutine(int32_t option, OrvanEngine::Ref<OrvanEngine::ScriptObject> parameters) override;
    OrvanEngine::Enumerator CloseRoutine(bool instant) override;
    void OnUpdate(float) override;
    // A release at the screen point: inside the content keeps the window, elsewhere closes it.
    void OnRelease(OrvanEngine::Vector2 screenPoint);

    // Keeps a rect of the given half size inside an area of the given size, with the margins.
    static OrvanEngine::Vector2 ClampInside(OrvanEngine::Vector2 anchored, OrvanEngine::Vector2 halfSize, OrvanEngine::Vector2 area);
    // The anchored position beside the anchor: below it when above a quarter of the
    // area's height, else above, then clamped.
    static OrvanEngine::Vector2 PlaceBeside(OrvanEngine::Vector2 anchored, float gap, OrvanEngine::Vector2 halfSize, OrvanEngine::Vector2 area);
    const OrvanEngine::Ref<OrvanEngine::Transform>& get_CenterOn() const { return m_CenterOn; }

private:
    OrvanEngine::Ref<OrvanEngine::Transform> m_CenterOn;
    OrvanEngine::Ref<OrvanEngine::ScriptObject> m_ContentParams;
    OrvanEngine::Vector3 m_LastAnchorPosition;
    bool m_PressSeen = false;
};

// The screen point of the object, through the camera its canvas is drawn by (an overlay
// canvas: its position itself).
OrvanEngine::Vector2 MenuScreenPoint(const OrvanEngine::Ref<OrvanEngine::Transform>& object);
// The world point of a screen point in the rect, through the camera its canvas is drawn by.
OrvanEngine::Vector3 MenuWorldPointIn(const OrvanEngine::Ref<OrvanEngine::RectTransform>& rect, OrvanEngine::Vector2 screenPoint);
// True when a UI element under the screen point is the object or inside it.
bool PointerHitsObject(const OrvanEngine::Ref<OrvanEngine::GameObject>& object, OrvanEngine::Vector2 screenPoint);
} // namespace Game
