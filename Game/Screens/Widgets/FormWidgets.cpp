/*
 * Collects a form's texts on a click, and puts a prefab's copy in a placeholder's position on
 * waking. The button's click leads to OnClicked, which reads each field through FieldText and
 * raises one event with the whole list. Replace copies the placeholder's placement and destroys it
 * last, because the steps before still read from it.
 */
#include "Game/Screens/Widgets/FormWidgets.h"

#include "Game/Base/GameLog.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/RectTransform.h"
#include "ScriptApi/Resources.h"

namespace Game
{
void FormSubmitButton::Awake()
{
    if (Button)
        Button->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(OrvanEngine::RefTo(this), &FormSubmitButton::OnClicked));
}

void FormSubmitButton::OnDestroy()
{
    // Clears the button's click event as a whole, so listeners added by other code go along with
    // the one from Awake.
    if (Button)
        Button->get_onClick()->RemoveAllListeners();
    m_Submitted.Clear();
}

std::string FormSubmitButton::FieldText(const OrvanEngine::Ref<OrvanEngine::UI::Text>& text, const OrvanEngine::Ref<OrvanEngine::UI::Graphic>& placeholder)
{
    const auto read = [](const OrvanEngine::Ref<OrvanEngine::UI::Text>& t) {
        const OrvanEngine::Ref<OrvanEngine::String> s = t ? t->get_text() : nullptr;
        return s.IsNullReference() ? std::string() : s->ToUTF8();
    };
    std::string own = read(text);
    if (!own.empty())
        return own;
    // A placeholder that is another kind of graphic casts to null, which read turns into an empty
    // string.
    return read(placeholder.As<OrvanEngine::UI::Text>());
}

void FormSubmitButton::OnClicked()
{
    if (m_Submitted.Count() == 0)
        return;
    Texts texts;
    texts.reserve(Fields.size());
    // Empty results are kept, so a text's index in the list is its field's index in Fields.
    for (const auto& [text, placeholder] : Fields)
        texts.push_back(FieldText(text, placeholder));
    m_Submitted.Raise(texts);
}

void PrefabPlaceholder::Replace()
{
    const std::string path = PrefabPath.IsNullReference() ? std::string() : PrefabPath->ToUTF8();
    const std::string own = get_gameObject()->get_name()->ToUTF8();
    if (!Placeholder)
    {
        LogWarning(std::string(kNoPlaceholder) + own + ", " + (path.empty() ? std::string("no prefab") : path));
        return;
    }
    const OrvanEngine::Ref<OrvanEngine::GameObject> prefab = path.empty() ? nullptr : OrvanEngine::Resources::Load<OrvanEngine::GameObject>(path);
    if (!prefab)
    {
        LogWarning(std::string(kNoPrefab) + own + (path.empty() ? std::string() : ", nothing at " + path));
        return;
    }
    m_Instance = OrvanEngine::Object::Instantiate<OrvanEngine::GameObject>(prefab);
    const OrvanEngine::Ref<OrvanEngine::Transform> placed = m_Instance->get_transform();
    // The parent comes first because the local position, rotation and scale set next are relative
    // to it.
    placed->SetParent(Placeholder->get_parent(), false);
    placed->set_localPosition(Placeholder->get_localPosition());
    placed->set_localRotation(Placeholder->get_localRotation());
    placed->set_localScale(Placeholder->get_localScale());
    // A slot in a layout: the copy takes the slot's anchors and place (its own size stays) and its turn in the
    // drawing order, whatever size the parent has yet.
    const auto slot = Placeholder.As<OrvanEngine::RectTransform>();
    const auto rect = placed.As<OrvanEngine::RectTransform>();
    if (slot && rect)
    {
        // The anchored position is measured from the anchors to the pivot, so these three are set
        // before it.
        rect->set_anchorMin(slot->get_anchorMin());
        rect->set_anchorMax(slot->get_anchorMax());
        rect->set_pivot(slot->get_pivot());
        rect->set_anchoredPosition(slot->get_anchoredPosition());
    }
    // The placeholder still holds its index here and moves one on: with the slot at 2, the copy
    // gets 2 and the placeholder 3, and once it is gone the later siblings are back at their old
    // indices.
    placed->SetSiblingIndex(Placeholder->GetSiblingIndex());
    OrvanEngine::Object::Destroy(Placeholder->get_gameObject());
    // With no placeholder left, a second call warns and returns instead of making another copy.
    Placeholder = nullptr;
}
} // namespace Game
