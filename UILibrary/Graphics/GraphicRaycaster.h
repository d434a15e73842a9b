#pragma once
// The event system's raycaster for one canvas: the graphics of the canvas under
// the pointer, front to back, less those facing away and those hidden behind
// physics objects.
#include <cstdint>
#include <vector>

#include "ScriptApi/Canvas.h"
#include "UILibrary/EventSystem/BaseRaycaster.h"

namespace OrvanEngine::UI
{
class Graphic;

class GraphicRaycaster : public BaseRaycaster
{
public:
    enum class BlockingObjects : int32_t
    {
        None = 0,
        TwoD = 1,
        ThreeD = 2,
        All = 3,
    };

    void Raycast(const Ref<PointerEventData>& eventData, std::vector<RaycastResult>& resultAppendList) override;
    Ref<Camera> get_eventCamera() const override;
    int32_t get_sortOrderPriority() const override;
    int32_t get_renderOrderPriority() const override;

    bool get_ignoreReversedGraphics() const { return m_IgnoreReversedGraphics; }
    void set_ignoreReversedGraphics(bool value) { m_IgnoreReversedGraphics = value; }
    BlockingObjects get_blockingObjects() const { return m_BlockingObjects; }
    void set_blockingObjects(BlockingObjects value) { m_BlockingObjects = value; }

    // The canvas's hit graphics at the point, front-most first.
    static void Raycast(const Ref<Canvas>& canvas, const Ref<Camera>& eventCamera, Vector2 pointerPosition, std::vector<Ref<Graphic>>& results);

    bool m_IgnoreReversedGraphics = true;
    BlockingObjects m_BlockingObjects = BlockingObjects::None;
    int32_t m_BlockingMask = -1;

private:
    Ref<Canvas> get_canvas() const;

    mutable Ref<Canvas> m_Canvas;
    std::vector<Ref<Graphic>> m_RaycastResults;
};
} // namespace OrvanEngine::UI
