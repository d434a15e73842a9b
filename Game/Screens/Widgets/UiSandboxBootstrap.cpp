#include "Game/Screens/Widgets/UiSandboxBootstrap.h"

#include <algorithm>
#include <cmath>

#include "Game/Base/Errors.h"
#include "ScriptApi/Rect.h"

namespace Game
{
void UiSandboxBootstrap::ClampInsideParent(const OrvanEngine::Ref<OrvanEngine::RectTransform>& rect, const OrvanEngine::Ref<OrvanEngine::RectTransform>& parent,
                                           float marginX, float marginY)
{
    OrvanEngine::RectTransform& r = Deref(rect);
    const OrvanEngine::Rect area = Deref(parent).get_rect();
    const OrvanEngine::Vector2 half = r.get_sizeDelta() * 0.5f;
    const float w = area.get_width();
    const float h = area.get_height();
    const OrvanEngine::Vector2 p = r.get_anchoredPosition();
    // A rect too large for the margins gets the lower bound.
    auto clamp = [](float v, float lo, float hi) { return std::max(lo, std::min(v, hi)); };
    r.set_anchoredPosition(OrvanEngine::Vector2(clamp(p.x, half.x + marginX - w / 2, w / 2 - marginX - half.x),
                                                clamp(p.y, half.y + marginY - h / 2, h / 2 - marginY - half.y)));
}

std::pair<float, float> UiSandboxBootstrap::CenteredScrollPosition(float itemOffset, float contentHeight, float viewportHeight)
{
    const float range = contentHeight - viewportHeight;
    // Not taller than the viewport (or a number that is none): nothing to scroll, the top.
    if (!(range > 0.0f) || !std::isfinite(itemOffset))
        return {1.0f, 1.0f};
    const float t = std::max(itemOffset - viewportHeight / 2.0f, 0.0f) / range;
    return {1.0f - std::clamp(t, 0.0f, 1.0f), 1.0f};
}
} // namespace Game
