#pragma once
// The strip along the right edge of the screen during play: a drag from it to
// the left brings in the augment tab screen (window 34) when the screen may open.
#include <cstdint>

#include "ScriptApi/MonoBehaviour.h"
#include "UILibrary/EventSystem/EventInterfaces.h"

namespace Game
{
class ShopEdgeDrag : public OrvanEngine::MonoBehaviour,
                     public OrvanEngine::UI::IBeginDragHandler,
                     public OrvanEngine::UI::IDragHandler,
                     public OrvanEngine::UI::IEndDragHandler
{
public:
    static constexpr const char* kPrefabPath = "Ui/ShopEdge";
    // A drag opens the screen once it went this share of the screen's width to the left.
    static constexpr float kOpeningShare = 0.08f;

    void OnBeginDrag(const OrvanEngine::Ref<OrvanEngine::UI::PointerEventData>& eventData) override;
    void OnDrag(const OrvanEngine::Ref<OrvanEngine::UI::PointerEventData>&) override {}
    void OnEndDrag(const OrvanEngine::Ref<OrvanEngine::UI::PointerEventData>& eventData) override;

    // Whether a drag from x0 to x1 (pixels) on a screen of the width opens the screen.
    static bool Opens(float x0, float x1, float screenWidth);

private:
    bool m_Dragging = false;
};
} // namespace Game
