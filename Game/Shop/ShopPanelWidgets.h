#pragma once
// Small widgets of the augment tab screen. Each shows what its caller hands it and
// changes no game state.
#include <string>

#include "ScriptApi/Behaviour.h"
#include "ScriptApi/Events/ScriptEvent.h"
#include "ScriptApi/GameObject.h"
#include "UILibrary/Controls/Button.h"
#include "UILibrary/Graphics/Image.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
// A button of one or two rows (each a button, its image and its label). The calls
// after `Setup` act on the row last set up.
class MenuActionButton : public OrvanEngine::MonoBehaviour
{
public:
    OrvanEngine::Ref<OrvanEngine::GameObject> FirstRow;
    OrvanEngine::Ref<OrvanEngine::UI::Button> FirstButton;
    OrvanEngine::Ref<OrvanEngine::UI::Image> FirstImage;
    OrvanEngine::Ref<OrvanEngine::UI::Text> FirstLabel;
    OrvanEngine::Ref<OrvanEngine::GameObject> SecondRow;
    OrvanEngine::Ref<OrvanEngine::UI::Button> SecondButton;
    OrvanEngine::Ref<OrvanEngine::UI::Image> SecondImage;
    OrvanEngine::Ref<OrvanEngine::UI::Text> SecondLabel;

    void Hide();
    // Shows the first row with the label; each call adds the action once more to its
    // button, so callers set a button up once.
    void Setup(const std::string& label, const OrvanEngine::ScriptAction<>& onClick);
    // The current row's button and the look of its image (null: the image's own material).
    void SetInteractable(bool interactable, const OrvanEngine::Ref<OrvanEngine::Material>& material);
    void SetLabel(const std::string& text);

    // 0 for the first row, 1 for the second, -1 before any set-up.
    int32_t get_CurrentRow() const { return m_Current; }
    const OrvanEngine::Ref<OrvanEngine::UI::Button>& get_CurrentButton() const;

private:
    int32_t m_Current = -1;
};
} // namespace Game
