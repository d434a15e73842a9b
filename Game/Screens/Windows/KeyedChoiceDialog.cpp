/*
 * Fills and reads a dialog whose texts are found by the names of the objects under its element
 * holder. RegisterElements builds the name map once, from OnAwake or from an opening, and the
 * label and visibility calls work from that map alone. An opening raises the static Shown event
 * after the map is in place, so a subscriber can set labels inside its handler. Marks are separate
 * flags and do not change the elements.
 */
#include "Game/Screens/Windows/KeyedChoiceDialog.h"

#include "Game/Base/GameLog.h"
#include "ScriptApi/Transform.h"

namespace Game
{
namespace
{
void KeyedDialogSetText(const OrvanEngine::Ref<OrvanEngine::UI::Text>& label, const std::string& text)
{
    if (label)
        label->set_text(OrvanEngine::String::New(text));
}
} // namespace

Event<KeyedChoiceDialog*>& KeyedChoiceDialog::Shown()
{
    static Event<KeyedChoiceDialog*> shown;
    return shown;
}

void KeyedChoiceDialog::RegisterElements()
{
    // While there is no holder the flag stays false, so the call from OnOpened tries again. Once
    // the map is built, children added later are not picked up.
    if (m_Registered || !ElementHolder)
        return;
    m_Registered = true;
    const OrvanEngine::Ref<OrvanEngine::Transform> holder = ElementHolder->get_transform();
    for (int32_t i = 0; i < holder->get_childCount(); ++i)
    {
        const OrvanEngine::Ref<OrvanEngine::GameObject> element = holder->GetChild(i)->get_gameObject();
        // Of two children with the same name only the later one stays reachable, since it replaces
        // the earlier entry.
        m_Elements[element->get_name()->ToUTF8()] = element;
    }
}

void KeyedChoiceDialog::OnAwake()
{
    RegisterElements();
    if (FirstButton)
        FirstButton->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(OrvanEngine::RefTo(this), &KeyedChoiceDialog::OnFirstClicked));
    if (SecondButton)
        SecondButton->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(OrvanEngine::RefTo(this), &KeyedChoiceDialog::OnSecondClicked));
}

void KeyedChoiceDialog::OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>&)
{
    RegisterElements();
    Shown().Raise(this);
}

OrvanEngine::Ref<OrvanEngine::UI::Text> KeyedChoiceDialog::GetLabel(const std::string& key) const
{
    const auto it = m_Elements.find(key);
    if (it == m_Elements.end() || !it->second)
        return nullptr;
    return it->second->GetComponentInChildren<OrvanEngine::UI::Text>(true);
}

void KeyedChoiceDialog::SetLabel(const std::string& key, const std::string& text)
{
    if (const OrvanEngine::Ref<OrvanEngine::UI::Text> label = GetLabel(key))
    {
        KeyedDialogSetText(label, text);
        return;
    }
    // The known keys are listed in the map's sorted order, so a misspelt key can be compared with
    // them: children b and a give {a, b}.
    std::string keys;
    for (const auto& [name, element] : m_Elements)
        keys += (keys.empty() ? "" : ", ") + name;
    LogError(std::string(kLogPrefix) + "no label for \"" + key + "\" among {" + keys + "} of " + get_gameObject()->get_name()->ToUTF8());
}

void KeyedChoiceDialog::SetTitle(const std::string& text)
{
    if (TitleHolder)
        KeyedDialogSetText(TitleHolder->GetComponentInChildren<OrvanEngine::UI::Text>(true), text);
}

std::string KeyedChoiceDialog::GetTitle() const
{
    const OrvanEngine::Ref<OrvanEngine::UI::Text> label = TitleHolder ? TitleHolder->GetComponentInChildren<OrvanEngine::UI::Text>(true) : nullptr;
    return label ? label->get_text()->ToUTF8() : std::string();
}

void KeyedChoiceDialog::SetElementVisible(const std::string& key, bool visible)
{
    // Unlike SetLabel, an unknown key is passed over without a log line.
    const auto it = m_Elements.find(key);
    if (it != m_Elements.end() && it->second)
        it->second->SetActive(visible);
}

bool KeyedChoiceDialog::IsMarked(const std::string& key) const
{
    // A key that was never marked reads as false.
    return m_Marked.Get(key).value_or(false);
}
} // namespace Game
