#pragma once
// The side menu's drag over the play field. A pan whose first movement lies in
// the left half of the screen, over the field and while the menu may slide in,
// opens window 33 and from then on the menu's panel follows the finger (the HUD
// moving aside with it and the scene camera panning in proportion); an open menu
// on top is grabbed by a drag anywhere on it. On release the menu settles open,
// or closes when the last movement went back toward the edge. The panel reads the finger
// from the menu side's pan every frame, so moves dropped while the window opens
// (input is off then) do not leave it behind, and a release it never heard of
// still ends the drag.
#include <cstdint>

#include "Game/Events/GameEvents.h"
#include "Game/Events/UiEvents.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Transform.h"

namespace Game
{
class PanRecognizer;
class SideMenuScreen;

class SlidePanel : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr int32_t kMenuId = 33;
    // The camera's travel for a fully open menu, in the rig's x units.
    static constexpr float kCameraOffset = 2.0f;
    static constexpr const char* kLogPrefix = "Slide panel: ";

    // The menu side's panel; none before the set-up made it.
    static SlidePanel* Current();
    static bool IsDraggingNow();
    static OrvanEngine::Ref<OrvanEngine::MonoBehaviour> Create(const OrvanEngine::Ref<OrvanEngine::Transform>& parent);

    // A first movement at x (pixels) of a screen of the width starts the left menu:
    // the left half, its middle included.
    static bool StartsOnLeft(float x, float screenWidth);
    // The panel's x for a finger dx pixels from where it grabbed a panel at grabX:
    // within the hidden place and the open one (0).
    static float FollowX(float grabX, float dxPixels, float localPerPixel, float hiddenX);
    // How far open a panel at x is, 0 to 1.
    static float Progress(float x, float hiddenX);
    // A release whose last movement went left closes the menu; none at all leaves it open.
    static bool ClosesOnRelease(float lastDeltaX) { return lastDeltaX < 0.0f; }

    bool get_IsDragging() const { return m_Dragging; }
    bool get_ClosedByDrag() const { return m_ClosedByDrag; }
    void set_ClosedByDrag(bool value) { m_ClosedByDrag = value; }

    void OnEnable();
    void OnDisable();
    void Update();

    // Event handlers (UI events 19, 20 and 1; game event 1).
    void OnPanMoved(PanRecognizer* pan);
    void OnPanEnded(PanRecognizer* pan);
    void OnMenuClosed(AnyObject closed, AnyObject next);
    void OnFloorEntered(FloorState* floor);

private:
    // Where the drag's start and the finger now are, in screen pixels.
    bool TryStart(float x, float startX);
    void Follow(float x);
    void Release(float lastDeltaX);
    void EndDrag();

    bool m_Dragging = false;
    bool m_ClosedByDrag = false;
    int32_t m_Moves = 0;
    float m_StartX = 0.0f;
    float m_GrabX = 0.0f;
    float m_LastX = 0.0f;
    float m_LastDelta = 0.0f;
    // The panel's place of this drag so far.
    bool m_Placed = false;
    float m_PlacedX = 0.0f;
};
} // namespace Game
