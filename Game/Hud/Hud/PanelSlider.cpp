/*
 * Moves a panel between its laid-out place and one just past its parent's edge. The first Slide
 * calls SetUp, which measures both places and builds one tween for each; later slides reuse them.
 * A slide with a duration goes through the sequencer and sets m_IsIn on completion, while one
 * without sets place and flag directly.
 */
#include "Game/Hud/Hud/PanelSlider.h"

#include "Game/Generic/GameObjectUtil.h"
#include "Game/Generic/InspectorAttributes.h"
#include "ScriptApi/GameObject.h"

namespace Game
{
namespace
{
constexpr int32_t kUnscaledTime = 2;
} // namespace

// Both rectangles must be in the parent's space. For kLeft with anchored.x 20, a panel from -380
// to -180 and a parent starting at -400, the result is 20 - 400 + 180 = -200: a move of -220 that
// puts the panel's right edge on the parent's left one.
OrvanEngine::Vector2 PanelSlider::OutAnchored(int32_t direction, OrvanEngine::Vector2 anchored, OrvanEngine::Rect panel, OrvanEngine::Rect parent)
{
    switch (direction)
    {
    case kLeft: return OrvanEngine::Vector2(anchored.x + parent.x - (panel.x + panel.width), anchored.y);
    case kRight: return OrvanEngine::Vector2(anchored.x + parent.x + parent.width - panel.x, anchored.y);
    case kUp: return OrvanEngine::Vector2(anchored.x, anchored.y + parent.y + parent.height - panel.y);
    case kDown: return OrvanEngine::Vector2(anchored.x, anchored.y + parent.y - (panel.y + panel.height));
    // An unknown direction makes the out place equal the in place, so a slide changes the flag but
    // moves nothing.
    default: return anchored;
    }
}

void PanelSlider::Awake()
{
    m_Rect = get_transform().As<OrvanEngine::RectTransform>();
    m_Tweens = GameObjectUtil::GetOrAddComponent<TweenSequencer>(get_gameObject());
}

bool PanelSlider::get_IsAnimating() { return m_Tweens && m_Tweens->get_IsPlaying(); }

void PanelSlider::SetUp()
{
    // Set before the checks below, and nothing clears it, so the measuring happens once: a later
    // change of layout or parent size does not move either place.
    m_SetUp = true;
    // Looked up again because a slide may be asked before Awake has run.
    if (!m_Rect)
        m_Rect = get_transform().As<OrvanEngine::RectTransform>();
    if (!m_Tweens)
        m_Tweens = GameObjectUtil::GetOrAddComponent<TweenSequencer>(get_gameObject());
    if (!m_Rect)
        return;
    // Anchored places, not local ones: they hold when the canvas is fitted to another screen later.
    const OrvanEngine::Vector2 anchored = m_Rect->get_anchoredPosition();
    const OrvanEngine::Vector3 local = m_Rect->get_localPosition();
    // The panel's rectangle in its parent's space, and the parent's own.
    const OrvanEngine::Rect own = m_Rect->get_rect();
    // The rectangle is relative to the panel's own pivot, so the local position has to be added:
    // an own.x of -100 at local.x 30 starts at -70.
    const OrvanEngine::Rect panel(own.x + local.x, own.y + local.y, own.width, own.height);
    // Stands in when the parent has no RectTransform: the panel then moves by its own size, so one
    // 200 wide goes 200 to the left for kLeft.
    OrvanEngine::Rect parent = panel;
    if (const OrvanEngine::Ref<OrvanEngine::RectTransform> up = m_Rect->get_parent().As<OrvanEngine::RectTransform>())
        parent = up->get_rect();
    m_InAnchored = anchored;
    m_OutAnchored = OutAnchored(Direction, anchored, panel, parent);
    const OrvanEngine::WeakRef<PanelSlider> self(OrvanEngine::RefTo(this));
    // The tweens may outlive the slider on its sequencer: they reach it weakly.
    m_InTween = std::make_shared<Tween>(m_Rect.As<OrvanEngine::Transform>(), kUnscaledTime, 0.0f, 0.0f);
    m_InTween->MoveAnchoredTo(0, m_InAnchored.x, m_InAnchored.y);
    m_InTween->set_OnComplete([self](const OrvanEngine::Ref<TweenSequencer>&) {
        if (const OrvanEngine::Ref<PanelSlider> slider = self.Lock())
            slider->m_IsIn = true;
    });
    m_OutTween = std::make_shared<Tween>(m_Rect.As<OrvanEngine::Transform>(), kUnscaledTime, 0.0f, 0.0f);
    m_OutTween->MoveAnchoredTo(0, m_OutAnchored.x, m_OutAnchored.y);
    m_OutTween->set_OnComplete([self](const OrvanEngine::Ref<TweenSequencer>&) {
        if (const OrvanEngine::Ref<PanelSlider> slider = self.Lock())
            slider->m_IsIn = false;
    });
    m_Width = own.width;
    // Out until the slide that follows sets both place and flag.
    m_Rect->set_anchoredPosition(m_OutAnchored);
    m_IsIn = true;
}

void PanelSlider::Slide(bool in, int32_t easing, float duration, float delay)
{
    if (!m_SetUp)
        SetUp();
    if (!m_Rect)
        return;
    if (duration > 0.0f && m_Tweens)
    {
        const std::shared_ptr<Tween>& tween = in ? m_InTween : m_OutTween;
        tween->Reset(easing, duration, delay);
        // Earlier slides are dropped before the new one is queued, otherwise it would wait behind
        // them.
        m_Tweens->StopAll();
        m_Tweens->Enqueue(tween);
        return;
    }
    // A tween still running would go on moving the panel after it has been placed.
    if (m_Tweens)
        m_Tweens->StopAll();
    m_Rect->set_anchoredPosition(in ? m_InAnchored : m_OutAnchored);
    m_IsIn = in;
}

void RegisterPanelSliderClasses(OrvanEngine::ScriptImageBuilder& img)
{
    // The order of the listed names has to match the direction constants, Left 0 to Down 3, since
    // the field holds only the number.
    img.Class<PanelSlider>("Game", "PanelSlider")
        .Base<SliderBase>()
        .Field("Direction", &PanelSlider::Direction, OrvanEngine::kScriptFieldPublic, {ListInspectorAttribute::On("Left\nRight\nUp\nDown")})
        .Method("Awake", &PanelSlider::Awake);
}
} // namespace Game
