/*
 * Carries the tint of a button or toggle to the graphics below it. Both controls gather those
 * graphics on first use and hand them to one fade helper. The button is driven by its
 * selection-state transitions, while the toggle compares its on state with the last one recorded,
 * once a frame, and also refreshes when enabled.
 */
#include "Game/Screens/Widgets/TintWidgets.h"

#include "ScriptApi/GameObject.h"
#include "ScriptApi/System.h"

namespace Game
{
namespace
{
std::vector<OrvanEngine::Ref<OrvanEngine::UI::Graphic>> GraphicsBelow(const OrvanEngine::Component& self)
{
    std::vector<OrvanEngine::Ref<OrvanEngine::UI::Graphic>> found;
    for (const OrvanEngine::Ref<OrvanEngine::UI::Graphic>& g : self.GetComponentsInChildren<OrvanEngine::UI::Graphic>(true))
        if (g)
            found.push_back(g);
    return found;
}

OrvanEngine::Color TintOf(const OrvanEngine::UI::ColorBlock& colours, OrvanEngine::UI::Selectable::SelectionState state)
{
    using State = OrvanEngine::UI::Selectable::SelectionState;
    switch (state)
    {
    case State::Normal: return colours.get_normalColor();
    case State::Highlighted: return colours.get_highlightedColor();
    case State::Pressed: return colours.get_pressedColor();
    case State::Disabled: return colours.get_disabledColor();
    }
    // Reached only by a value outside the four named states, which gets opaque black.
    return OrvanEngine::Color(0, 0, 0, 1);
}
} // namespace

void TintGraphics(const std::vector<OrvanEngine::Ref<OrvanEngine::UI::Graphic>>& graphics, OrvanEngine::Color colour, float duration)
{
    for (const OrvanEngine::Ref<OrvanEngine::UI::Graphic>& g : graphics)
        if (g)
            g->CrossFadeColor(colour, duration, true, true);
}

const std::vector<OrvanEngine::Ref<OrvanEngine::UI::Graphic>>& TintButton::get_ChildGraphics()
{
    // The flag marks the search as done, so a control that has no graphics is not searched again
    // on every call. A graphic added after the first call does not join the list.
    if (!m_Looked)
    {
        m_ChildGraphics = GraphicsBelow(*this);
        m_Looked = true;
    }
    return m_ChildGraphics;
}

void TintButton::DoStateTransition(SelectionState state, bool instant)
{
    OrvanEngine::Color colour = TintOf(get_colors(), state);
    // An inactive object gets neither the tint nor the base transition.
    if (!get_gameObject()->get_activeInHierarchy())
        return;
    // Other transition kinds stay with the base button. For a colour tint the base is not called,
    // so the fade below is the whole transition.
    if (get_transition() != Transition::ColorTint)
    {
        Button::DoStateTransition(state, instant);
        return;
    }
    colour = colour * get_colors().get_colorMultiplier();
    TintGraphics(get_ChildGraphics(), colour, instant ? 0.0f : get_colors().get_fadeDuration());
}

OrvanEngine::Ref<OrvanEngine::UI::Text> TintButton::get_Label() { return GetComponentInChildren<OrvanEngine::UI::Text>(); }

void TintButton::SetLabel(const std::string& text)
{
    if (const OrvanEngine::Ref<OrvanEngine::UI::Text> label = get_Label())
        label->set_text(OrvanEngine::String::New(text));
}

void TintButton::SetVisible(bool visible) { get_gameObject()->SetActive(visible); }

void TintButton::DestroySelf() { OrvanEngine::Object::Destroy(get_gameObject()); }

void TintButton::OnDestroy()
{
    Button::OnDestroy();
    if (get_onClick())
        get_onClick()->RemoveAllListeners();
}

const std::vector<OrvanEngine::Ref<OrvanEngine::UI::Graphic>>& TintToggle::get_ChildGraphics()
{
    if (!m_Looked)
    {
        m_ChildGraphics = GraphicsBelow(*this);
        m_Looked = true;
    }
    return m_ChildGraphics;
}

void TintToggle::Refresh(bool instant)
{
    const OrvanEngine::Color colour = get_isOn() ? get_colors().get_pressedColor() : get_colors().get_normalColor();
    if (get_gameObject()->get_activeInHierarchy() && get_transition() == Transition::ColorTint)
        TintGraphics(get_ChildGraphics(), colour * get_colors().get_colorMultiplier(), instant ? 0.0f : get_colors().get_fadeDuration());
    // Recorded even when nothing was tinted; otherwise Update would call Refresh every frame for
    // as long as the two states differ.
    m_LastOn = get_isOn();
}

void TintToggle::OnEnable()
{
    Toggle::OnEnable();
    m_LastOn = false;
    // Applied at once, so a toggle enabled while on shows its pressed colour without a fade.
    Refresh(true);
}

void TintToggle::Update()
{
    if (get_isOn() != m_LastOn)
        Refresh(false);
}
} // namespace Game
