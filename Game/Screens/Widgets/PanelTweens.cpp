/*
 * Plays queued scale tweens in order, moving only the front one. Each tween reads its start scale
 * as it begins, so it goes on from where the one before it ended.
 */
#include "Game/Screens/Widgets/PanelTweens.h"

#include "Game/Screens/Widgets/CanvasFader.h"
#include "Game/Utilities/Easing.h"

namespace Game
{
float PanelTweens::FrameTime() { return ScreenFrameTime(); }

void PanelTweens::EnqueueScale(const OrvanEngine::Ref<OrvanEngine::Transform>& target, OrvanEngine::Vector3 to, float duration, int32_t easing)
{
    m_Queue.push_back({target, to, duration, easing});
    // Only a tween that finds the queue empty begins at once. Begin also resets the elapsed time
    // that Clear leaves behind.
    if (m_Queue.size() == 1)
        Begin();
}

void PanelTweens::Begin()
{
    m_Elapsed = 0.0f;
    m_Begun = true;
    if (m_Queue.front().target)
        m_From = m_Queue.front().target->get_localScale();
}

void PanelTweens::Advance(float seconds)
{
    while (!m_Queue.empty())
    {
        if (!m_Begun)
            Begin();
        ScaleTween& tween = m_Queue.front();
        m_Elapsed += seconds;
        seconds = 0.0f;
        const bool done = m_Elapsed >= tween.duration;
        // A duration of zero or less goes straight to the end value, without a division by zero.
        const float t = done || tween.duration <= 0.0f ? 1.0f : m_Elapsed / tween.duration;
        const float e = Easing::Evaluate(tween.easing, t);
        if (tween.target)
            tween.target->set_localScale(m_From + (tween.to - m_From) * e);
        m_Applied = t * tween.duration;
        if (!done)
            return;
        // The time left over goes to the next tween.
        seconds = m_Elapsed - tween.duration;
        m_Queue.pop_front();
        m_Begun = false;
        if (m_Queue.empty() || seconds <= 0.0f)
        {
            // With no time left over, the next start scale is read now rather than at the next
            // step.
            if (!m_Queue.empty())
                Begin();
            return;
        }
    }
}
} // namespace Game
