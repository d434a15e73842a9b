/*
 * Keeps the state, labels and price, and redraws every part from them in one place. The setters
 * store first and then redraw, so the parts can be rebuilt from the stored values at any time.
 */
#include "Game/Screens/Widgets/StateButton.h"

#include "ScriptApi/GameObject.h"
#include "ScriptApi/System.h"

namespace Game
{
const StateButton::Look& StateButton::LookOf(int32_t state)
{
    static constexpr Look kNone = {0, false, false, {0.45f, 0.47f, 0.55f, 1.0f}};
    // The state numbers have gaps, so they are searched for, not used as an index.
    for (const Look& look : kLooks)
        if (look.state == state)
            return look;
    return kNone;
}

void StateButton::SetState(int32_t state)
{
    m_State = state;
    Apply();
}

void StateButton::SetLabel(int32_t state, const std::string& text)
{
    m_Labels[state] = text;
    // Remembered even for a state that is not current. After labels for 1 and then 3, state 8
    // without its own shows the label of 3.
    m_LastLabel = text;
    if (state == m_State)
        Apply();
}

void StateButton::SetPrice(int32_t state, const std::string& price, const OrvanEngine::Ref<OrvanEngine::Sprite>& currency)
{
    // One price serves all states: after SetPrice for 1, SetState(2) shows the same amount greyed.
    m_Price = price;
    m_Currency = currency;
    SetState(state);
}

void StateButton::SetVisible(bool shown) { get_gameObject()->SetActive(shown); }

std::string StateButton::LabelOf(int32_t state) const
{
    const auto found = m_Labels.find(state);
    return found == m_Labels.end() ? m_LastLabel : found->second;
}

void StateButton::Apply()
{
    const Look& look = LookOf(m_State);
    if (Target)
        Target->set_interactable(look.interactable);
    if (Face)
        Face->set_color(OrvanEngine::Color(look.color[0], look.color[1], look.color[2], look.color[3]));
    if (Label)
        Label->set_text(OrvanEngine::String::New(LabelOf(m_State)));
    if (PriceText)
    {
        // Only the shown text is blanked; m_Price stays for the next state that shows it.
        PriceText->set_text(OrvanEngine::String::New(look.showsPrice ? m_Price : std::string()));
        PriceText->set_enabled(look.showsPrice);
    }
    if (CurrencyIcon)
    {
        CurrencyIcon->set_sprite(look.showsPrice ? m_Currency : nullptr);
        CurrencyIcon->set_enabled(look.showsPrice && m_Currency);
    }
}
} // namespace Game
