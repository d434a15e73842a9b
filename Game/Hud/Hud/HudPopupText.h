#pragma once
// A combat text: a number over where a hit landed or a character was healed,
// with a shadow under it; it holds, then rises and fades, then puts itself away
// for the HUD to take again.
#include <string>

#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/RectTransform.h"
#include "UILibrary/Graphics/Text.h"

namespace Game::Hud
{
// Where a text stands after `age` seconds and how opaque it is (1 while it holds, then down to 0 over `fade`).
struct PopupFrame
{
    float rise = 0;
    float alpha = 1;
    bool done = false;
};
PopupFrame PopupAt(float age, float hold, float fade, float riseSpeed);

class WorldPopupText : public OrvanEngine::MonoBehaviour
{
public:
    OrvanEngine::Ref<OrvanEngine::UI::Text> Label;
    OrvanEngine::Ref<OrvanEngine::UI::Text> Shadow;

    // Shows the text at a point of the HUD's canvas (its units from the lower left corner).
    void Play(const std::string& text, OrvanEngine::Color colour, int32_t fontSize, OrvanEngine::Vector2 at, float hold, float fade, float riseSpeed);
    void Update();
    bool get_IsPlaying() const { return m_Playing; }
    // Advances the text by `seconds` (the frame's step; tests call it directly).
    void Step(float seconds);

private:
    void Apply(const PopupFrame& frame);
    OrvanEngine::Color m_Colour{1, 1, 1, 1};
    OrvanEngine::Color m_ShadowColour{0, 0, 0, 1};
    OrvanEngine::Vector2 m_At{};
    float m_Age = 0, m_Hold = 0, m_Fade = 0, m_Rise = 0;
    bool m_Playing = false;
    bool m_ShadowKnown = false;
    float m_ShownAlpha = -1.0f;
    float m_ShownRise = -1.0f;
};
} // namespace Game::Hud
