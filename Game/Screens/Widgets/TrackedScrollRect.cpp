/*
 * Compares the scroll position with the last one seen and passes listeners the vertical difference
 * scaled by the view's height.
 */
#include "Game/Screens/Widgets/TrackedScrollRect.h"

#include "ScriptApi/Rect.h"

namespace Game
{
void TrackedScrollRect::Awake()
{
    ScrollRect::Awake();
    m_ViewRectOwn = get_gameObject()->GetComponent<OrvanEngine::RectTransform>();
}

void TrackedScrollRect::Start()
{
    ScrollRect::Start();
    set_normalizedPosition(OrvanEngine::Vector2(0.5f, 0.0f));
}

void TrackedScrollRect::Update()
{
    const OrvanEngine::Vector2 current = get_normalizedPosition();
    // Below the vector's own inequality threshold the change waits, adding up with the next ones.
    if (!OrvanEngine::Vector2::IsNotEqual(current, m_LastPosition))
        return;
    if (m_Scrolled)
    {
        const float height = m_ViewRectOwn ? m_ViewRectOwn->get_rect().get_height() : 0.0f;
        // A move from 0.50 to 0.25 in a view 400 high reports -100. Without a rect the height is 0
        // and so is the distance.
        m_Scrolled.Invoke((current.y - m_LastPosition.y) * height);
    }
    // Follows the position even with no listeners, so one added later gets no backlog.
    m_LastPosition = current;
}

void RegisterTrackedScrollRectClass(OrvanEngine::ScriptImageBuilder& img)
{
    img.Class<TrackedScrollRect>("Game", "TrackedScrollRect").Base<OrvanEngine::UI::ScrollRect>().Method("Update", &TrackedScrollRect::Update);
}
} // namespace Game
