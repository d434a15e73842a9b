#include "Game/Hud/Hud/HudPopupText.h"

#include <cmath>

#include "ScriptApi/GameObject.h"
#include "ScriptApi/System.h"
#include "ScriptApi/Time.h"

namespace Game::Hud
{
PopupFrame PopupAt(float age, float hold, float fade, float riseSpeed)
{
    PopupFrame frame;
    const float a = std::isfinite(age) ? std::fmax(0.0f, age) : 0.0f;
    frame.rise = riseSpeed * a;
    if (a <= hold)
        return frame;
    if (!(fade > 0.0f) || a >= hold + fade)
    {
        frame.alpha = 0;
        frame.done = true;
        return frame;
    }
    frame.alpha = 1.0f - (a - hold) / fade;
    return frame;
}

void WorldPopupText::Play(const std::string& text, OrvanEngine::Color colour, int32_t fontSize, OrvanEngine::Vector2 at, float hold, float fade, float riseSpeed)
{
    m_Colour = colour;
    m_At = at;
    m_Age = 0;
    m_Hold = hold;
    m_Fade = fade;
    m_Rise = riseSpeed;
    m_Playing = true;
    const OrvanEngine::Ref<OrvanEngine::String> value = OrvanEngine::String::New(text);
    if (Label)
    {
        Label->set_text(value);
        Label->set_fontSize(fontSize);
    }
    if (Shadow)
    {
        // The shadow keeps the colour the prefab gives it.
        if (!m_ShadowKnown)
            m_ShadowColour = Shadow->get_color();
        m_ShadowKnown = true;
        Shadow->set_text(value);
        Shadow->set_fontSize(fontSize);
    }
    get_gameObject()->SetActive(true);
    Apply(PopupAt(0, hold, fade, riseSpeed));
}

void WorldPopupText::Update() { Step(OrvanEngine::Time::get_deltaTime()); }

void WorldPopupText::Step(float seconds)
{
    if (!m_Playing)
        return;
    m_Age += std::isfinite(seconds) ? std::fmax(0.0f, seconds) : 0.0f;
    Apply(PopupAt(m_Age, m_Hold, m_Fade, m_Rise));
}

void WorldPopupText::Apply(const PopupFrame& frame)
{
    if (const OrvanEngine::Ref<OrvanEngine::RectTransform> rect = get_transform().As<OrvanEngine::RectTransform>())
        rect->set_anchoredPosition(OrvanEngine::Vector2(m_At.x, m_At.y + frame.rise));
    OrvanEngine::Color c = m_Colour;
    c.a *= frame.alpha;
    if (Label)
        Label->set_color(c);
    OrvanEngine::Color s = m_ShadowColour;
    s.a *= frame.alpha;
    if (Shadow)
        Shadow->set_color(s);
    if (frame.done)
    {
        m_Playing = false;
        get_gameObject()->SetActive(false);
    }
}
} // namespace Game::Hud
