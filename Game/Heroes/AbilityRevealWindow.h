#pragma once
// Window 16: one ability revealed over the window in front: its icon and its
// name, upper-cased from the ability's kind (not localised). The backdrop dims,
// then six parts come one after another with scale tweens; closing fades the
// backdrop and shrinks the parts. A tap on a slot of the ability slots window
// reveals the ability the slot holds.
#include <cstdint>

#include "Game/Heroes/RevealParts.h"
#include "Game/Menus/MenuBase.h"
#include "Game/Menus/MenuDirectory.h"
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/GameObject.h"
#include "UILibrary/Controls/Button.h"
#include "UILibrary/Graphics/Image.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
class AbilityRevealWindow : public CanvasMenuBase
{
public:
    static constexpr int32_t kMenuId = 16;
    static constexpr float kBackdropAlpha = RevealParts::kBackdropAlpha;
    static constexpr const char* kIconSheet = "HudSheet";
    static constexpr const char* kLogPrefix = "Ability reveal: ";

    // The ability shown.
    class InputParameters : public OrvanEngine::ScriptObject
    {
    public:
        int32_t AbilityId = 0;
    };

    OrvanEngine::Ref<MenuImageFader> Backdrop;
    OrvanEngine::Ref<OrvanEngine::Transform> ElementA;
    OrvanEngine::Ref<OrvanEngine::GameObject> ElementF;
    OrvanEngine::Ref<OrvanEngine::Transform> ElementD;
    OrvanEngine::Ref<OrvanEngine::Transform> ElementE;
    OrvanEngine::Ref<OrvanEngine::Transform> ElementB;
    OrvanEngine::Ref<OrvanEngine::GameObject> ElementC;
    OrvanEngine::Ref<OrvanEngine::UI::Image> Icon;
    OrvanEngine::Ref<OrvanEngine::UI::Text> NameText;
    OrvanEngine::Ref<OrvanEngine::UI::Button> CloseControl;

    int32_t MenuId() const override { return kMenuId; }
    bool StacksOnTop() const override { return true; }
    void OnAwake() override;
    OrvanEngine::Enumerator OpenRoutine(int32_t option, OrvanEngine::Ref<OrvanEngine::ScriptObject> parameters) override;
    OrvanEngine::Enumerator CloseRoutine(bool immediate) override;
    // Starts the reveal's steps (the part popper runs them).
    void PlayReveal();
    void OnCloseTapped();

    int32_t get_AbilityId() const { return m_AbilityId; }
    // The name the window shows for an ability: its kind's name upper-cased ("-" for an unknown kind).
    static std::string NameOf(int32_t ability);
    // Opens the window over the front one for the ability (the caller found the manager free).
    static void Reveal(int32_t ability);

private:
    RevealParts m_Parts;
    int32_t m_AbilityId = 0;
    bool m_Bound = false;
};
} // namespace Game
