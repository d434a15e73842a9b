#pragma once
// Layers of a scrolling screen that move at their own pace: a scroll source
// reports each scroll step, the parallax object beside it shifts its direct
// child layers vertically by step times their factor.
#include <vector>

#include "Game/Base/Delegate.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/RectTransform.h"
#include "ScriptApi/Vector2.h"
#include "UILibrary/Controls/ScrollRect.h"

namespace Game
{
// The scrolling component: its scroll event carries the step. Beside a scroll rect it
// reports, once a frame, how far the rect's content moved vertically in canvas units
// (a drag, the inertia after it, a clamp), whatever moved it.
class ScrollEventSource : public OrvanEngine::MonoBehaviour
{
public:
    using ScrollHandler = Delegate<void(float)>;
    void add_Scrolled(const ScrollHandler& h) { m_Scrolled += h; }
    void remove_Scrolled(const ScrollHandler& h) { m_Scrolled -= h; }
    void RaiseScrolled(float step)
    {
        if (m_Scrolled)
            m_Scrolled.Invoke(step);
    }
    // Engine message: the content's move since the last frame, when there was one.
    void LateUpdate();

private:
    MulticastDelegate<void(float)> m_Scrolled;
    OrvanEngine::Ref<OrvanEngine::UI::ScrollRect> m_Scroll;
    bool m_HasLast = false;
    float m_LastY = 0.0f;
};

class ParallaxLayer : public OrvanEngine::MonoBehaviour
{
public:
    float factor = 0.0f;

    void Awake();
    void ResetPosition();
    // Vertical only: y moves by factor times the step.
    void Shift(float step);
    OrvanEngine::Vector2 get_HomePosition() const { return m_HomePosition; }

private:
    OrvanEngine::Ref<OrvanEngine::RectTransform> m_RectTransform;
    OrvanEngine::Vector2 m_HomePosition;
};

class ScrollParallax : public OrvanEngine::MonoBehaviour
{
public:
    // Engine message: the source subscribed, the layers collected.
    void Start() { Initialize(); }
    void OnDestroy();
    void Initialize();
    // The direct children's layers, in child order (grandchildren are not searched).
    void CollectLayers();
    void OnScrolled(float step);
    void ResetLayers();
    const std::vector<OrvanEngine::Ref<ParallaxLayer>>& get_Layers() const { return m_Layers; }

private:
    OrvanEngine::Ref<ScrollEventSource> m_ScrollSource;
    std::vector<OrvanEngine::Ref<ParallaxLayer>> m_Layers;
};
} // namespace Game
