#include "Game/Shop/ShopPanelWidgets.h"

#include "ScriptApi/System.h"

namespace Game
{
namespace
{
const OrvanEngine::Ref<OrvanEngine::UI::Button> kNoActionButton;
} // namespace

void MenuActionButton::Hide()
{
    if (FirstRow)
        FirstRow->SetActive(false);
    if (SecondRow)
        SecondRow->SetActive(false);
}

void MenuActionButton::Setup(const std::string& label, const OrvanEngine::ScriptAction<>& onClick)
{
    if (FirstRow)
        FirstRow->SetActive(true);
    m_Current = 0;
    SetLabel(label);
    if (FirstButton)
        FirstButton->get_onClick()->AddListener(onClick);
}

const OrvanEngine::Ref<OrvanEngine::UI::Button>& MenuActionButton::get_CurrentButton() const
{
    return m_Current == 0 ? FirstButton : m_Current == 1 ? SecondButton : kNoActionButton;
}

void MenuActionButton::SetInteractable(bool interactable, const OrvanEngine::Ref<OrvanEngine::Material>& material)
{
    if (const auto& button = get_CurrentButton())
        button->set_interactable(interactable);
    const auto& image = m_Current == 0 ? FirstImage : m_Current == 1 ? SecondImage : OrvanEngine::Ref<OrvanEngine::UI::Image>();
    if (image)
        image->set_material(material);
}

void MenuActionButton::SetLabel(const std::string& text)
{
    const auto& label = m_Current == 0 ? FirstLabel : SecondLabel;
    if (m_Current >= 0 && label)
        label->set_text(OrvanEngine::String::New(text));
}
} // namespace Game
