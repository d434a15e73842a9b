/*
 * Runs one pooled text through its life: Play stores the timing and draws age zero, each Update
 * adds the frame's time through Step, and Apply writes the frame that PopupAt computes from the
 * age alone. The text deactivates its own object at the end, so Play must run again before it
 * moves.
 */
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
    // With hold 0.35, fade 1 and speed 160, age 0.75 gives a rise of 160 * 7 / 10 = 112 and an
    // alpha of ceil(0.6 * 4) / 4 = 0.75.
    const float a = std::isfinite(age) ? std::fmax(0.0f, age) : 0.0f;
    // In steps of a tenth of a second: each move re-batches the HUD's canvas.
    frame.rise = riseSpeed * std::floor(a * 10.0f) / 10.0f;
    if (a <= hold)
        return frame;
    // A fade of zero ends the text as soon as the hold has passed, and never reaches the division
    // below.
    if (!(fade > 0.0f) || a >= hold + fade)
    {
        frame.alpha = 0;
        frame.done = true;
        return frame;
    }
    // In quarters: a text's colour change rebuilds its mesh, so it fades in four steps, not every frame.
    frame.alpha = std::ceil((1.0f - (a - hold) / fade) * 4.0f) / 4.0f;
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
        // Read only once, because Apply later overwrites the shadow's colour with faded values.
        m_ShadowKnown = true;
        Shadow->set_text(value);
        Shadow->set_fontSize(fontSize);
    }
    get_gameObject()->SetActive(true);
    // No computed alpha is -1, so a reused text gets its new colour even at full opacity.
    m_ShownAlpha = -1.0f;
    m_ShownRise = -1.0f;
    Apply(PopupAt(0, hold, fade, riseSpeed));
}

void WorldPopupText::Update() { Step(OrvanEngine::Time::get_deltaTime()); }

void WorldPopupText::Step(float seconds)
{
    if (!m_Playing)
        return;
    // Negative or non-finite steps add nothing, so the age never runs backwards.
    m_Age += std::isfinite(seconds) ? std::fmax(0.0f, seconds) : 0.0f;
    Apply(PopupAt(m_Age, m_Hold, m_Fade, m_Rise));
}

void WorldPopupText::Apply(const PopupFrame& frame)
{
    if (frame.rise != m_ShownRise)
        if (const OrvanEngine::Ref<OrvanEngine::RectTransform> rect = get_transform().As<OrvanEngine::RectTransform>())
            rect->set_anchoredPosition(OrvanEngine::Vector2(m_At.x, m_At.y + frame.rise));
    m_ShownRise = frame.rise;
    if (frame.alpha != m_ShownAlpha)
    {
        m_ShownAlpha = frame.alpha;
        OrvanEngine::Color c = m_Colour;
        c.a *= frame.alpha;
        if (Label)
            Label->set_color(c);
        OrvanEngine::Color s = m_ShadowColour;
        s.a *= frame.alpha;
        if (Shadow)
            Shadow->set_color(s);
    }
    if (frame.done)
    {
        m_Playing = false;
        get_gameObject()->SetActive(false);
    }
}
} // namespace Game::Hud
