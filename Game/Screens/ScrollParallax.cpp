/*
 * The source turns the content's y into per-frame differences, and ScrollParallax hands each one
 * to its collected layers. Shifts add up on a layer's current position, so only ResetLayers brings
 * the layers back to the positions they stored in Awake.
 */
#include "Game/Screens/ScrollParallax.h"

#include "ScriptApi/GameObject.h"
#include "ScriptApi/Transform.h"

namespace Game
{
void ScrollEventSource::LateUpdate()
{
    if (!m_Scroll)
        m_Scroll = GetComponent<OrvanEngine::UI::ScrollRect>();
    const OrvanEngine::Ref<OrvanEngine::RectTransform> content = m_Scroll ? m_Scroll->get_content() : nullptr;
    if (!content)
        return;
    const float y = content->get_anchoredPosition().y;
    // The first reading only sets the baseline and raises nothing. After that, a move from 100 to
    // 130 raises a step of 30.
    const bool moved = m_HasLast && y != m_LastY;
    const float step = y - m_LastY;
    m_HasLast = true;
    m_LastY = y;
    if (moved)
        RaiseScrolled(step);
}

void ParallaxLayer::Awake()
{
    m_RectTransform = GetComponent<OrvanEngine::RectTransform>();
    if (m_RectTransform)
        m_HomePosition = m_RectTransform->get_anchoredPosition();
}

void ParallaxLayer::ResetPosition()
{
    if (m_RectTransform)
        m_RectTransform->set_anchoredPosition(m_HomePosition);
}

void ParallaxLayer::Shift(float step)
{
    if (!m_RectTransform)
        return;
    const OrvanEngine::Vector2 at = m_RectTransform->get_anchoredPosition();
    // With a factor of 0.5, a step of 30 adds 15 to y.
    m_RectTransform->set_anchoredPosition(OrvanEngine::Vector2(at.x, at.y + factor * step));
}

void ScrollParallax::Initialize()
{
    // Subscribes once: calling Initialize again finds the source set and only collects the layers
    // anew.
    if (!m_ScrollSource)
    {
        m_ScrollSource = GetComponent<ScrollEventSource>();
        if (m_ScrollSource)
            m_ScrollSource->add_Scrolled(ScrollEventSource::ScrollHandler::Bind<&ScrollParallax::OnScrolled>(OrvanEngine::RefTo(this)));
    }
    CollectLayers();
}

void ScrollParallax::OnDestroy()
{
    if (m_ScrollSource)
        m_ScrollSource->remove_Scrolled(ScrollEventSource::ScrollHandler::Bind<&ScrollParallax::OnScrolled>(OrvanEngine::RefTo(this)));
    m_ScrollSource = nullptr;
}

void ScrollParallax::CollectLayers()
{
    m_Layers.clear();
    const OrvanEngine::Ref<OrvanEngine::Transform> own = get_transform();
    for (int32_t i = 0; i < own->get_childCount(); ++i)
        if (OrvanEngine::Ref<ParallaxLayer> layer = own->GetChild(i)->GetComponent<ParallaxLayer>())
            m_Layers.push_back(layer);
}

void ScrollParallax::OnScrolled(float step)
{
    // By index: a layer's shift calls no script code, but the list stays the owner.
    for (size_t i = 0; i < m_Layers.size(); ++i)
        if (m_Layers[i])
            m_Layers[i]->Shift(step);
}

void ScrollParallax::ResetLayers()
{
    for (size_t i = 0; i < m_Layers.size(); ++i)
        if (m_Layers[i])
            m_Layers[i]->ResetPosition();
}
} // namespace Game
