#pragma once
// Window 15: one newly gained item stack revealed over the window in front. The
// backdrop fades in, then the parts come one after another with scale tweens (a
// horizontal open, pops from nothing, a drop from five times the size: the badge
// with the item's icon and its stars); closing
// fades the backdrop out and shrinks every part to nothing. Its close control asks
// the manager to close the front window with no busy check of its own: a close
// while a transition runs is dropped with the manager's warning.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Game/Gameplay/Items/ItemStack.h"
#include "Game/Heroes/RevealParts.h"
#include "Game/Menus/MenuBase.h"
#include "Game/Menus/MenuDirectory.h"
#include "Game/Presentation/Tweens/Tween.h"
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/GameObject.h"
#include "UILibrary/Controls/Button.h"
#include "UILibrary/Graphics/Image.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
class ItemRevealMenu : public CanvasMenuBase
{
public:
    static constexpr int32_t kMenuId = 15;
    static constexpr float kBackdropAlpha = RevealParts::kBackdropAlpha;
    static constexpr const char* kMarkerKey = "item.reveal.new";
    static constexpr const char* kPlaceholder = "-";
    static constexpr const char* kLogPrefix = "Item reveal: ";

    // The stack revealed.
    class InputParameters : public OrvanEngine::ScriptObject
    {
    public:
        ItemStackRef Stack;
    };

    OrvanEngine::Ref<MenuImageFader> Backdrop;
    OrvanEngine::Ref<OrvanEngine::Transform> PartA;
    OrvanEngine::Ref<OrvanEngine::GameObject> PartB;
    OrvanEngine::Ref<OrvanEngine::Transform> PartC;
    OrvanEngine::Ref<OrvanEngine::Transform> PartD;
    OrvanEngine::Ref<OrvanEngine::Transform> PartE;
    OrvanEngine::Ref<OrvanEngine::GameObject> PartF;
    // The item's icon and its rarity in stars (five images laid out from their authored places).
    OrvanEngine::Ref<OrvanEngine::UI::Image> Icon;
    OrvanEngine::Ref<OrvanEngine::UI::Image> Star1, Star2, Star3, Star4, Star5;
    OrvanEngine::Ref<OrvanEngine::UI::Text> NameText;
    OrvanEngine::Ref<OrvanEngine::UI::Text> MarkerText;
    OrvanEngine::Ref<OrvanEngine::UI::Button> CloseControl;

    int32_t MenuId() const override { return kMenuId; }
    bool StacksOnTop() const override { return true; }
    void OnAwake() override;
    OrvanEngine::Enumerator OpenRoutine(int32_t option, OrvanEngine::Ref<OrvanEngine::ScriptObject> parameters) override;
    OrvanEngine::Enumerator CloseRoutine(bool immediate) override;
    // Starts the reveal's steps (the part popper runs them).
    void PlayReveal();
    // Asks the manager to close the front window (the overlay first); no busy check.
    void Close();

    const ItemStackRef& get_Stack() const { return m_Stack; }
    // Opens the window over the front one for the stack, as soon as the manager is free.
    static void RevealWhenFree(const ItemStackRef& stack);

private:
    void Show(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters);

    RevealParts m_Parts;
    std::vector<OrvanEngine::Ref<OrvanEngine::UI::Image>> m_Stars;
    std::vector<OrvanEngine::Vector3> m_StarAnchors;
    ItemStackRef m_Stack;
    bool m_Bound = false;
};
} // namespace Game
