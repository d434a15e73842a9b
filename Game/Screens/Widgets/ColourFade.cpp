/*
 * Moves a set of graphics together between their stored colours and the locked grey. Graphics and
 * colours sit in two parallel lists that are filled and cleared together, so one index serves
 * both. FadeRoutine and SetAll take their goal from TargetOf, so a fade ends on the colours an
 * instant switch gives.
 */
#include "Game/Screens/Widgets/ColourFade.h"

#include <cmath>

#include "Game/Menus/MenuHelper.h"
#include "ScriptApi/Time.h"

namespace Game
{
void GraphicColourFader::Add(const OrvanEngine::Ref<OrvanEngine::UI::Graphic>& graphic)
{
    if (graphic)
        Add(graphic, graphic->get_color());
}

void GraphicColourFader::Add(const OrvanEngine::Ref<OrvanEngine::UI::Graphic>& graphic, const OrvanEngine::Color& stored)
{
    if (!graphic)
        return;
    // Adding a graphic again while it is grey would otherwise store the grey as the colour to go
    // back to.
    for (const auto& kept : m_Graphics)
        if (kept.Get() == graphic.Get())
            return;
    m_Graphics.push_back(graphic);
    m_Stored.push_back(stored);
}

void GraphicColourFader::Clear()
{
    m_Graphics.clear();
    m_Stored.clear();
}

OrvanEngine::Color GraphicColourFader::TargetOf(size_t index, bool grey) const { return grey ? UiConstants::lockedTint : m_Stored.at(index); }

void GraphicColourFader::SetAll(bool grey)
{
    for (size_t i = 0; i < m_Graphics.size(); ++i)
        if (m_Graphics[i])
            m_Graphics[i]->set_color(TargetOf(i, grey));
}

OrvanEngine::Enumerator GraphicColourFader::FadeRoutine(float duration, bool grey)
{
    m_Fading = true;
    m_Timer.Restart(std::isfinite(duration) ? duration : 0.0f);
    if (m_Timer.get_Duration() <= 0.0f)
        m_Timer.Finish();
    while (!m_Timer.get_IsFinished())
    {
        // Each step starts from the current colour, so the steps compound: shares of 0, 0.25 and
        // 0.5 in turn leave 1, 0.75 and 0.375 of the way.
        const float share = m_Share = m_Timer.get_Progress();
        // Looked up by index each step: a graphic destroyed meanwhile is skipped, not touched.
        for (size_t i = 0; i < m_Graphics.size(); ++i)
            if (m_Graphics[i])
                m_Graphics[i]->set_color(OrvanEngine::Color::Lerp(m_Graphics[i]->get_color(), TargetOf(i, grey), share));
        m_Timer.Tick(OrvanEngine::Time::get_unscaledDeltaTime());
        co_yield nullptr;
    }
    SetAll(grey);
    m_Share = 1.0f;
    m_Fading = false;
}
} // namespace Game
