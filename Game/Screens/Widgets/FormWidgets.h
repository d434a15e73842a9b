#pragma once
// A button that hands on the texts of a form's fields as one list (an empty field
// gives its placeholder's text), and a placeholder a prefab's copy takes the
// place of when the object wakes.
#include <string>
#include <utility>
#include <vector>

#include "Game/Base/Delegate.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/System.h"
#include "ScriptApi/Transform.h"
#include "UILibrary/Controls/Button.h"
#include "UILibrary/Graphics/Graphic.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
class FormSubmitButton : public OrvanEngine::MonoBehaviour
{
public:
    using Texts = std::vector<std::string>;
    OrvanEngine::Ref<OrvanEngine::UI::Button> Button;
    // Each field's text and its placeholder, in the form's order; filled by the owner.
    std::vector<std::pair<OrvanEngine::Ref<OrvanEngine::UI::Text>, OrvanEngine::Ref<OrvanEngine::UI::Graphic>>> Fields;

    void Awake();
    void OnDestroy();
    void Subscribe(const MulticastDelegate<void(const Texts&)>& handler) { m_Submitted += handler; }
    void Unsubscribe(const MulticastDelegate<void(const Texts&)>& handler) { m_Submitted -= handler; }
    // Nothing without a subscriber.
    void OnClicked();
    // A field's text, or its placeholder's when it is empty and the placeholder is a text, else empty.
    static std::string FieldText(const OrvanEngine::Ref<OrvanEngine::UI::Text>& text, const OrvanEngine::Ref<OrvanEngine::UI::Graphic>& placeholder);

private:
    Event<const Texts&> m_Submitted;
};

class PrefabPlaceholder : public OrvanEngine::MonoBehaviour
{
public:
    // Followed by this object's name, then (for the first) the prefab's path.
    static constexpr const char* kNoPlaceholder = "A prefab placeholder without a placeholder: ";
    static constexpr const char* kNoPrefab = "A prefab placeholder without a prefab: ";
    // A path under the resources, checked by the data builder.
    OrvanEngine::Ref<OrvanEngine::String> PrefabPath;
    OrvanEngine::Ref<OrvanEngine::Transform> Placeholder;

    void Awake() { Replace(); }
    // The prefab's copy where the placeholder stood, under its parent with its local place, turn and scale
    // (so a scaled canvas above does not scale it twice); the placeholder's object is then destroyed.
    // A missing prefab or placeholder warns and makes nothing.
    void Replace();
    const OrvanEngine::Ref<OrvanEngine::GameObject>& get_Instance() const { return m_Instance; }

private:
    OrvanEngine::Ref<OrvanEngine::GameObject> m_Instance;
};
} // namespace Game
